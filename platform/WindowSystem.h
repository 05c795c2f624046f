#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/ScreenProfile.h"
#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {

struct WindowClass {
    std::u16string name;
    std::uint32_t style = 0;
    WindowProc procedure;
};

enum class PeekRemove { No, Yes };

// The handheld's window system, reduced to what the program calls: windows
// with procedures, one message queue (posts may come from any thread),
// synchronous sends, waiting and peeking with filters, window timers,
// pointer capture, focus, show and activation state, and the device screen
// that windows present their frames to.
class WindowSystem {
public:
    WindowSystem(std::unique_ptr<Backend> backend, ScreenProfile screen);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    Backend& backend() { return *m_backend; }
    std::uint32_t tick_count() const { return m_backend->clock().tick_count(); }
    void sleep(std::uint32_t milliseconds) { m_backend->clock().sleep(milliseconds); }

    // Classes and windows.
    bool register_class(WindowClass window_class);
    bool unregister_class(const std::u16string& name);
    WindowHandle create_window(const std::u16string& class_name, const std::u16string& title, std::uint32_t style,
                               Rect rect, WindowHandle parent);
    bool destroy_window(WindowHandle window);
    bool is_window(WindowHandle window) const;
    std::u16string class_name(WindowHandle window) const;
    std::u16string title(WindowHandle window) const;
    WindowHandle parent(WindowHandle window) const;
    std::vector<WindowHandle> top_level_windows() const;
    // A custom painter for a window whose content the window system draws
    // itself over the frames of its parent (the native text box). It paints
    // every pixel of the rectangle it is given.
    void set_overlay(WindowHandle window, std::function<void(Surface& screen, Rect rect)> painter);

    // Messages.
    std::intptr_t send_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam = 0,
                               std::intptr_t lparam = 0);
    bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam = 0,
                      std::intptr_t lparam = 0);
    void post_quit_message(int exit_code);
    // Waits for a message that passes the filters; false when it is the quit message.
    bool get_message(Message& out, WindowHandle filter = no_window, std::uint32_t min = 0, std::uint32_t max = 0);
    bool peek_message(Message& out, WindowHandle filter = no_window, std::uint32_t min = 0, std::uint32_t max = 0,
                      PeekRemove remove = PeekRemove::Yes);
    // Key-down messages of keys that type a control character also queue that character.
    void translate_message(const Message& message);
    std::intptr_t dispatch_message(const Message& message);
    std::intptr_t default_window_proc(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam);
    // Completes every cross-thread send still waiting with 0, and every later
    // one at once; used when the thread that pumps messages stops doing so.
    void abandon_pending_sends();

    // Timers.
    bool set_timer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds);
    bool kill_timer(WindowHandle window, std::uintptr_t id);

    // Capture, focus, activation and placement.
    WindowHandle set_capture(WindowHandle window);
    bool release_capture();
    WindowHandle capture() const { return m_capture; }
    WindowHandle set_focus(WindowHandle window);
    WindowHandle focus() const { return m_focus; }
    bool show_window(WindowHandle window, int command);
    bool is_visible(WindowHandle window) const;
    bool is_minimized(WindowHandle window) const;
    bool set_foreground_window(WindowHandle window);
    WindowHandle active_window() const { return m_active; }
    bool move_window(WindowHandle window, Rect rect);
    Rect window_rect(WindowHandle window) const;

    // Painting.
    bool invalidate(WindowHandle window);
    void validate(WindowHandle window);
    // Copies a frame to the window's place on the device screen and shows
    // the screen. When the window's last frame is still on the screen, only
    // the `changed` area of the frame (frame coordinates) is copied; the
    // overlays of its child windows are painted again all the same.
    void present(WindowHandle window, const Surface& frame);
    void present(WindowHandle window, const Surface& frame, Rect changed);
    // The window's place on the device screen itself, to draw a frame of
    // `width` x `height` straight into and present, while the window is
    // shown in full and its last frame is still what the screen shows
    // there, but for the overlays of its child windows: `stale` gets where
    // they were painted (window coordinates). Empty otherwise; the frame is
    // then drawn aside and copied.
    Surface direct_frame(WindowHandle window, int width, int height, Rect& stale);
    // Counts every change to the device screen's pixels (frames presented,
    // the desktop painted).
    std::uint64_t screen_serial() const { return m_screen_serial; }
    // What the device screen shows now.
    const Surface& screen_surface() const { return m_screen; }

    // The emulated screen.
    const ScreenProfile& screen() const { return m_profile; }
    void rotate_screen();
    void set_input_panel_shown(bool shown, int height);
    bool input_panel_shown() const { return m_input_panel_shown; }
    int input_panel_height() const { return m_input_panel_height; }

    // Keys that arrive at a window as hot-key messages instead of key
    // messages (the soft keys the menu bar passes on).
    void register_hot_key(WindowHandle window, std::uint32_t virtual_key);
    void unregister_hot_keys(WindowHandle window);

    // Input from the backend, in screen coordinates for the pointer. Routed
    // to the capture, focus or active window as the handheld routes it.
    void input_key(std::uint32_t message, std::uint32_t virtual_key, bool repeat);
    void input_character(char16_t character);
    void input_pointer(std::uint32_t message, int screen_x, int screen_y);
    // The host window gained or lost the focus.
    void host_activation(bool active);

private:
    struct Window;
    struct PendingSend;
    struct TimerEntry;

    Window* find(WindowHandle window);
    const Window* find(WindowHandle window) const;
    bool on_ui_thread() const { return std::this_thread::get_id() == m_ui_thread; }
    bool matches(const Message& m, WindowHandle filter, std::uint32_t min, std::uint32_t max) const;
    void run_pending_sends();
    bool take_message(Message& out, WindowHandle filter, std::uint32_t min, std::uint32_t max, PeekRemove remove);
    std::uint32_t wait_budget(WindowHandle filter, std::uint32_t min, std::uint32_t max);
    void activate(WindowHandle window);
    void deactivate();
    WindowHandle pointer_target(int screen_x, int screen_y) const;
    WindowHandle keyboard_target() const;
    void paint_desktop();

    std::unique_ptr<Backend> m_backend;
    ScreenProfile m_profile;
    Surface m_screen;
    // The window whose frame the screen shows in full, where it showed it,
    // and where the overlays of its children were painted over it; no
    // window once anything else drew on the screen.
    WindowHandle m_shown_window = no_window;
    Rect m_shown_rect;
    std::vector<Rect> m_overlay_rects;  // each overlay's place, as painted
    std::uint64_t m_screen_serial = 0;
    std::thread::id m_ui_thread;

    std::map<std::u16string, WindowClass> m_classes;
    std::map<WindowHandle, std::unique_ptr<Window>> m_windows;
    WindowHandle m_next_handle = 0x100;
    std::vector<TimerEntry> m_timers;
    WindowHandle m_capture = no_window;
    WindowHandle m_focus = no_window;
    WindowHandle m_active = no_window;
    std::map<std::uint32_t, WindowHandle> m_hot_keys;
    bool m_input_panel_shown = false;
    int m_input_panel_height = 0;

    mutable std::mutex m_queue_mutex;
    std::deque<Message> m_posted;
    std::deque<std::shared_ptr<PendingSend>> m_sends;
    bool m_sends_closed = false;
    bool m_quit_posted = false;
    int m_quit_code = 0;
};

}  // namespace parlex::platform
