#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/Display.h"
#include "platform/Surface.h"
#include "platform/TextPainter.h"
#include "platform/WindowTypes.h"
#include "runtime/CActiveScheduler.h"
#include "runtime/KeyCode.h"
#include "runtime/ScreenInfo.h"

namespace parlex {

class Application;
class NativeTextEdit;

// Sees every window message of the main window (the contacts' change
// notifications hook in here).
class WindowMessageSink {
public:
    virtual ~WindowMessageSink() = default;
    virtual void window_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
};

// The window engine: the main window and its procedure, the message loop
// and the frame step, the switch between direct and GDI drawing, text
// entry through the platform's text box, and the scheduler's home.
class GameBase {
public:
    // The window's frame timer in GDI mode, and the private message that
    // carries a queued hand-over.
    static constexpr std::uintptr_t frame_timer_id = 1;
    static constexpr std::uint32_t frame_timer_ms = 40;
    static constexpr std::uint32_t hand_over_message = 1058;

    GameBase(Application& application, const std::u16string& name);
    ~GameBase();
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

    platform::WindowHandle window() const { return m_window; }
    CActiveScheduler& scheduler() { return *m_scheduler; }

    void run();
    void pump();
    // Handles every queued message as the loop would, without a frame step.
    void dispatch_queued_messages();
    // Handles one message as the loop does; its handlers read its time (a
    // stylus event's time is the one its message was queued at).
    void dispatch(const platform::Message& message);
    // Ticks the forms and shows a new frame when one is needed; true when a
    // frame was shown.
    bool frame_step(bool skip);

    void set_game_input(bool on);
    void set_gdi_mode(bool task_bar_shown);
    void set_direct_mode(int orientation);
    void set_text_edit(NativeTextEdit* widget, bool create_window);
    NativeTextEdit* text_edit() const { return m_text_edit; }

    void minimise();
    void bring_to_front();
    void quit();
    void mark_external() { m_external = true; }
    bool is_active() const { return !m_inactive && !m_external; }
    bool gdi_mode() const { return m_gdi_mode; }
    bool has_display() const { return m_display != nullptr; }
    bool task_bar_shown() const { return m_task_bar_shown; }
    int full_screen_flags() const { return m_full_screen_flags; }
    const ScreenInfo& screen() const { return m_screen; }
    ScreenInfo client_area() const;
    void set_notification_sink(WindowMessageSink* sink) { m_notification_sink = sink; }
    platform::WindowHandle native_edit_window() const { return m_edit_window; }

    void resolution_changed();

    // Whether the device is a smartphone (keypad, no touch screen).
    static bool is_smartphone();

private:
    std::intptr_t window_procedure(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam);
    bool handle_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t& result);
    void on_create();
    void on_activate(bool active);
    void on_paint();
    void on_copy_data(const platform::CopyData& data);
    void on_key(std::uint32_t message, std::uintptr_t virtual_key, std::intptr_t data);
    void on_hot_key(std::intptr_t data);
    void on_character(std::uintptr_t character, std::intptr_t data);
    void on_pointer_down(int x, int y);
    void on_pointer_up(int x, int y);
    void on_capture_changed();
    void on_pointer_move(int x, int y);
    void on_native_edit_changed();
    void on_native_caret_changed();
    void tick_forms();
    // Paints the forms into the target; the area that changed.
    platform::Rect compose(platform::Surface& target);
    // Moves the platform's text box to where its edit stands now.
    void follow_native_edit();
    void force_repaint();
    void create_display();
    void apply_window_placement();
    bool typing_full_screen() const;
    void raise_input_panel(bool raise);
    void create_native_edit();
    void destroy_native_edit();

    Application& m_application;
    std::u16string m_class_name;
    std::u16string m_name;
    std::unique_ptr<CActiveScheduler> m_scheduler;
    platform::WindowHandle m_window = platform::no_window;
    platform::WindowHandle m_edit_window = platform::no_window;
    platform::Rect m_edit_rect{};  // where the platform's text box was put
    platform::WindowHandle m_sip_window = platform::no_window;
    platform::WindowHandle m_menu_bar = platform::no_window;
    int m_menu_bar_height = 0;
    platform::Message m_message;
    int m_last_up_x = -1000000;
    int m_last_up_y = -1000000;
    bool m_sip_wanted = false;
    bool m_inactive = false;
    bool m_external = false;
    std::uint32_t m_last_frame_tick = 0;
    std::unique_ptr<platform::Display> m_display;
    bool m_gdi_mode = true;
    bool m_task_bar_shown = true;
    bool m_game_input_wanted = true;
    bool m_game_input_open = false;
    platform::DisplayParameters m_display_parameters;
    platform::Surface m_paint_surface;
    std::deque<std::u16string> m_hand_overs;
    ScreenInfo m_screen;
    NativeTextEdit* m_text_edit = nullptr;
    // The platform's text box draws through the active edit.
    std::shared_ptr<platform::TextPainter> m_text_painter;
    WindowMessageSink* m_notification_sink = nullptr;
    int m_full_screen_flags = 0;
};

}  // namespace parlex
