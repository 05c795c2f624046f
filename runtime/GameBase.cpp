/*
 * Runs the main window of the program: the constructor registers a window class whose procedure
 * forwards to window_procedure, creates a full-screen window and starts the frame timer, and run
 * then drives everything from the message queue. Frames take one of two paths: with a Display
 * (direct mode) the loop calls frame_step to paint the back buffer and present it; without one
 * (GDI mode, or while the user types) the frame timer ticks the forms and invalidates the window,
 * and on_paint composes into m_paint_surface. While text is typed, the display is dropped and a
 * platform text box is laid over the NativeTextEdit, which follow_native_edit keeps in place.
 * Window messages become KeyEvent and PointerEvent values for the application's forms, and command
 * lines from other instances are queued through copy-data and handed over through a posted private
 * message.
 */
#include "runtime/GameBase.h"

#include <algorithm>

#include "platform/MessageIds.h"
#include "platform/NativeEditBox.h"
#include "platform/Platform.h"
#include "runtime/Application.h"
#include "runtime/FatalSingleton.h"
#include "runtime/Log.h"
#include "runtime/NativeEditPainter.h"
#include "runtime/NativeTextEdit.h"
#include "runtime/RegistryAccess.h"
#include "runtime/SingleInstance.h"
#include "runtime/Stopwatch.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace wm = platform::wm;

namespace {

// Marks the last pointer-up position as unknown: on_pointer_down sets both coordinates to it, and
// if capture changes before an up records a real position, on_capture_changed still finds it and
// flags the release as lost.
constexpr int lost_position = -1000000;

// Full-screen requests to the shell.
constexpr int full_screen_task_bar_shown = 5;
// apply_window_placement stores one of these in m_full_screen_flags; in this file only the
// full_screen_flags() accessor reads it.
constexpr int full_screen_task_bar_hidden = 6;
constexpr int full_screen_all_hidden = 10;

// The handheld's OS major version; 5 and above have the two-key menu bar.
constexpr int os_major_version = 5;

// Looked up on each call rather than cached, so every use goes to the platform instance current at
// that moment.
platform::WindowSystem& windows() { return platform::Platform::instance().windows(); }

// Split a message parameter into 16-bit halves; for example 0x00050003 gives a low word of 3 and a
// high word of 5.
std::uint16_t low_word(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
std::uint16_t high_word(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }

}  // namespace

bool GameBase::is_smartphone() {
    // Computed once for the device the process runs on (tests open several
    // devices one after another in one process).
    static std::string device;
    static bool smartphone = false;
    std::string current = platform::Platform::instance().device().root().string();
    // The device root is compared as a string, so the answer is worked out again only when a
    // different device has been opened since the last call.
    if (device != current) {
        std::u16string platform_type =
            windows().screen().smartphone ? std::u16string(u"SmartPhone") : std::u16string(u"PocketPC");
        log_stream() << "static_capability_is_smartphone=" << platform_type << "\n";
        // The name chosen above is lower-cased and compared, so the result is true exactly when
        // the screen reports a smartphone ("SmartPhone" lowers to "smartphone").
        smartphone = lower_case_copy(platform_type) == u"smartphone";
        device = current;
    }
    return smartphone;
}

GameBase::GameBase(Application& application, const std::u16string& name)
    : m_application(application),
      m_class_name(window_class_name(name)),
      m_name(name),
      m_text_painter(std::make_shared<NativeEditPainter>(m_text_edit)) {
    // Matched by the Singleton release at the very end of the destructor.
    claim_singleton(*this);
    m_scheduler = std::make_unique<CActiveScheduler>(m_class_name);

    // The first frame tick measures its elapsed time from construction; tick_forms clamps it to at
    // most a tenth of a second in any case.
    m_last_frame_tick = tick_count();
    // The input-panel preference is read here and written back by set_text_edit when typing ends.
    reg_read_bool(vendor_key, u"SIPPreference", m_sip_wanted);
    log_stream() << tick_count() << " GameBase 0\n";
    log_stream() << tick_count() << " GameBase 1\n";

    // The lambda captures this, so the window must not outlive the object; the destructor destroys
    // the window before it unregisters the class. If registration fails, no window is made and
    // m_window stays no_window, which makes apply_window_placement do nothing.
    bool registered = windows().register_class(platform::WindowClass{
        m_class_name, 3, [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            return window_procedure(w, m, wp, lp);
        }});
    log_stream() << tick_count() << " GameBase 2\n";
    if (!registered)
        return;
    log_stream() << tick_count() << " GameBase 3\n";
    m_screen = ScreenInfo::query();
    log_stream() << tick_count() << " GameBase 4\n";
    // The create message is sent while create_window is still running, before it has returned the
    // handle; window_procedure adopts the handle on that message so on_create already sees
    // m_window.
    m_window = windows().create_window(m_class_name, m_name, platform::window_style::visible,
                                       platform::Rect{0, 0, m_screen.width, m_screen.height}, platform::no_window);
    log_stream() << tick_count() << " GameBase 5\n";
    single_instance_window_created(m_window, m_class_name);
    // The object starts in GDI mode with no display, where frames come from this timer.
    windows().set_timer(m_window, frame_timer_id, frame_timer_ms);
}

GameBase::~GameBase() {
    single_instance_shutdown();
    windows().kill_timer(m_window, frame_timer_id);
    platform::WindowHandle window = m_window;
    // Clearing the handle first makes window_procedure pass the window's teardown messages
    // straight to the default procedure instead of handlers that would touch members being
    // released below.
    m_window = platform::no_window;  // the procedure ignores what comes from here on
    destroy_native_edit();
    m_hand_overs.clear();
    m_paint_surface = platform::Surface();
    m_display.reset();
    if (window != platform::no_window)
        windows().destroy_window(window);
    // Unregistering only after the window is destroyed, since a class cannot be removed while a
    // window still uses it.
    windows().unregister_class(m_class_name);
    m_scheduler.reset();
    platform::Singleton<GameBase>::release(*this);
}

// ---- the loop -------------------------------------------------------------

void GameBase::run() {
    // Whether the last frame step showed nothing new and nothing moves by
    // itself: then only input or a timer can change the screen, and the loop
    // waits for them in the platform rather than waking a hundred times a
    // second to find nothing to draw.
    bool still = false;
    for (;;) {
        // This branch blocks until a message arrives; get_message returning false means the quit
        // message came, which ends the loop.
        if (m_inactive || m_external || !m_display || still) {
            if (!windows().get_message(m_message))
                return;
            // Nothing moved while the loop waited: the next tick counts
            // from now, so an animation the message starts begins at its
            // start rather than a tenth of a second in.
            if (still)
                m_last_frame_tick = tick_count();
        } else if (!windows().peek_message(m_message)) {
            // The queue is empty: one frame step runs, and the loop becomes still when no frame
            // was shown and no animation is running.
            still = !frame_step(false) && !m_application.forms().animating();
            // Something is moving, so the loop polls again after 10 ms instead of spinning.
            if (!still)
                sleep_ms(10);
            continue;
        } else if (m_message.message == wm::quit) {
            return;
        }
        // Any message may change what is shown, so frame steps resume after it.
        still = false;
        windows().translate_message(m_message);
        windows().dispatch_message(m_message);
    }
}

// For callers outside the main loop: every queued message is handled, then frame_step(true) skips
// the frame when not a millisecond has passed since the last tick.
void GameBase::pump() {
    dispatch_queued_messages();
    frame_step(true);
}

void GameBase::dispatch(const platform::Message& message) {
    m_message = message;
    windows().translate_message(m_message);
    windows().dispatch_message(m_message);
}

void GameBase::dispatch_queued_messages() {
    platform::Message message;
    while (windows().peek_message(message)) {
        if (message.message == wm::quit) {
            // Leave the quit for the main loop to see.
            windows().post_quit_message(static_cast<int>(message.wparam));
            break;
        }
        dispatch(message);
    }
}

void GameBase::tick_forms() {
    std::uint32_t now = tick_count();
    // Unsigned subtraction keeps the interval right across a wrap of the tick counter (last
    // 0xFFFFFFF0, now 0x10 gives 32 ms). The interval is then held between 1 ms and 100 ms: a 250
    // ms gap ticks as 0.1 s, and two ticks in the same millisecond as 0.001 s.
    double elapsed = std::clamp(static_cast<double>(now - m_last_frame_tick) * 0.001, 0.001, 0.1);
    m_last_frame_tick = now;
    m_application.forms().tick(elapsed);
}

// With skip, a step in the same millisecond as the last tick does nothing, so pump can be called
// often without ticking by zero time.
bool GameBase::frame_step(bool skip) {
    if (skip && tick_count() == m_last_frame_tick)
        return false;
    tick_forms();
    // Forms are ticked even when no frame follows; no frame is shown without a display or when
    // begin_frame refuses one.
    if (!m_application.forms().needs_repaint(true) || !m_display || !m_display->begin_frame())
        return false;
    // The stale area is reported before painting so the forms also redraw whatever the back buffer
    // lost since their last frame.
    m_application.forms().target_stale(m_display->stale_area());
    platform::Rect changed = compose(m_display->back_buffer());
    // Only the changed area returned by paint is presented.
    m_display->present(0, changed);
    return true;
}

platform::Rect GameBase::compose(platform::Surface& target) {
    platform::Rect changed = m_application.forms().paint(target);
    // Follows the paint so the text box moves to the rect the edit holds after this frame.
    follow_native_edit();
    return changed;
}

// The platform's text box stands over its edit. The form may lay the edit
// out anew after typing began (on a touch screen the client area shrinks
// for the menu bar then), and the box goes with it.
void GameBase::follow_native_edit() {
    if (m_edit_window == platform::no_window || !m_text_edit)
        return;
    platform::Rect rect = m_text_edit->native_rect();
    // Unchanged rect: no move, so steady frames cost no window calls.
    if (rect == m_edit_rect)
        return;
    m_edit_rect = rect;
    windows().move_window(m_edit_window, rect);
}

void GameBase::force_repaint() { m_application.forms().set_needs_repaint(); }

// ---- modes ----------------------------------------------------------------

void GameBase::set_game_input(bool on) {
    // The wish is kept apart from the state: m_game_input_open follows it only while a display
    // exists, and set_direct_mode and set_text_edit close it when a display is made and it is not
    // wanted.
    m_game_input_wanted = on;
    if (m_display)
        m_game_input_open = on;
}

void GameBase::create_display() {
    // Width and height are reset to 0 while the orientation chosen earlier is kept.
    m_display_parameters = platform::DisplayParameters{0, 0, m_display_parameters.orientation, 1};
    m_display = platform::Display::create(windows(), m_window, m_display_parameters);
}

void GameBase::set_direct_mode(int orientation) {
    // Nothing to do when already in direct mode with this orientation.
    if (orientation == m_display_parameters.orientation && !m_gdi_mode)
        return;
    m_display_parameters.orientation = orientation;
    m_gdi_mode = false;
    m_display.reset();
    // While text is typed, only the wanted mode and orientation are recorded; set_text_edit
    // creates the display when typing ends and GDI mode is not set.
    if (m_text_edit)
        return;
    force_repaint();
    create_display();
    // With no form shown, the current screen is kept as the picture behind the first popup.
    if (m_application.forms().empty())
        m_application.forms().take_screen_snapshot(windows().screen_surface());
    // Direct mode draws from the main loop, so the GDI frame timer stops.
    windows().kill_timer(m_window, frame_timer_id);
    if (!m_game_input_wanted)
        m_game_input_open = false;
    apply_window_placement();
}

void GameBase::set_gdi_mode(bool task_bar_shown) {
    // Nothing to do when already in GDI mode with this task-bar state.
    if (m_gdi_mode && m_task_bar_shown == task_bar_shown)
        return;
    m_gdi_mode = true;
    m_task_bar_shown = task_bar_shown;
    // As in set_direct_mode, only the state is recorded while text is typed; the text edit already
    // runs with no display and the timer on.
    if (m_text_edit)
        return;
    force_repaint();
    m_display.reset();
    windows().set_timer(m_window, frame_timer_id, frame_timer_ms);
    apply_window_placement();
}

void GameBase::set_text_edit(NativeTextEdit* widget, bool create_window) {
    // Moving from one edit to another, or clearing a pointer that is already null, changes no
    // mode: only the pointer is replaced.
    if ((m_text_edit != nullptr) == (widget != nullptr)) {
        m_text_edit = widget;
        return;
    }
    m_text_edit = widget;
    force_repaint();
    // Typing starts: drawing moves to GDI with the frame timer, whatever mode was set.
    if (widget) {
        m_display.reset();
        windows().set_timer(m_window, frame_timer_id, frame_timer_ms);
    } else if (!m_gdi_mode) {
        create_display();
        windows().kill_timer(m_window, frame_timer_id);
        if (!m_game_input_wanted)
            m_game_input_open = false;
    }
    apply_window_placement();
    if (widget) {
        if (m_sip_wanted)
            raise_input_panel(true);
    } else {
        // When the panel is up as typing ends, the wish to see it is recorded, and the preference
        // is saved as 1 or 0 for the next session.
        if (windows().input_panel_shown())
            m_sip_wanted = true;
        reg_write_dword(vendor_key, u"SIPPreference", m_sip_wanted ? 1 : 0);
        raise_input_panel(false);
    }
    // Without create_window, the platform text box is neither made nor removed.
    if (!create_window)
        return;
    if (!widget)
        destroy_native_edit();
    else
        create_native_edit();
}

void GameBase::raise_input_panel(bool raise) {
    // The input panel covers the bottom of the screen, a third of a
    // portrait screen's height.
    windows().set_input_panel_shown(raise, raise ? m_screen.height / 3 : 0);
}

// Needs m_text_edit set. An existing box is reused and only moved, so switching edits does not
// make a new window.
void GameBase::create_native_edit() {
    platform::Rect rect = m_text_edit->native_rect();
    m_edit_rect = rect;
    if (m_edit_window != platform::no_window) {
        windows().move_window(m_edit_window, rect);
    } else {
        std::uint32_t style = platform::window_style::child | platform::window_style::visible |
                              (m_text_edit->native_multi_line()
                                   ? platform::window_style::multi_line | platform::window_style::auto_vertical_scroll
                                   : platform::window_style::auto_horizontal_scroll);
        m_edit_window = platform::NativeEditBox::create(windows(), m_window, rect, style, m_text_painter);
    }
    if (m_sip_window == platform::no_window)
        m_sip_window = platform::NativeEditBox::create_input_panel_preference(windows(), m_window);
    platform::NativeEditBox::set_colours(windows(), m_edit_window, m_text_edit->native_text_colour(),
                                         m_text_edit->native_background_colour());
    platform::NativeEditBox::set_font_height(windows(), m_edit_window, m_text_edit->native_font_height());
    std::u16string text = m_text_edit->native_text();
    // The text is copied into the box, then the selection is set to its end: both parameters equal
    // the length, so "abc" puts the caret after the third character with nothing selected.
    windows().send_message(m_edit_window, wm::set_text, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
    windows().send_message(m_edit_window, wm::edit_set_selection, text.size(), static_cast<std::intptr_t>(text.size()));
    // Focus goes to the box so keys reach it and not the main window.
    windows().set_focus(m_edit_window);
}

void GameBase::destroy_native_edit() {
    // The handle may already name no window (for example once the box has gone with its parent),
    // so it is checked before use; focus is cleared before the box is destroyed.
    if (m_edit_window != platform::no_window && windows().is_window(m_edit_window)) {
        windows().set_focus(platform::no_window);
        windows().destroy_window(m_edit_window);
    }
    if (m_sip_window != platform::no_window && windows().is_window(m_sip_window))
        windows().destroy_window(m_sip_window);
    // Both handles are cleared in any case so a later create_native_edit makes new windows.
    m_edit_window = platform::no_window;
    m_sip_window = platform::no_window;
}

void GameBase::minimise() { windows().show_window(m_window, platform::show_command::minimize); }

void GameBase::bring_to_front() {
    windows().show_window(m_window, platform::show_command::restore);
    windows().set_foreground_window(m_window);
}

void GameBase::quit() { windows().post_quit_message(0); }

// ---- geometry -------------------------------------------------------------

// While the user types from direct mode, a smartphone keeps the whole
// screen: it has keys instead of an input panel, and so no band for one.
bool GameBase::typing_full_screen() const { return !m_gdi_mode && m_text_edit && is_smartphone(); }

ScreenInfo GameBase::client_area() const {
    ScreenInfo info = m_screen;
    // In direct mode without typing, or while a smartphone types full screen, the client is the
    // whole screen, with the display's size and orientation when a display exists.
    if ((!m_gdi_mode && !m_text_edit) || typing_full_screen()) {
        if (m_display) {
            info.width = m_display_parameters.width;
            info.height = m_display_parameters.height;
            info.orientation = m_display_parameters.orientation;
        }
        info.client_x = 0;
        info.client_y = 0;
        info.client_width = info.width;
        info.client_height = info.height;
        return info;
    }
    int top = 0;
    int bottom = 0;
    if (is_smartphone()) {
        // Unlisted widths get no margin at all.
        switch (m_screen.width) {
        case 176: top = 20; break;
        case 240: case 320: case 400: top = 27; break;
        case 352: top = 40; break;
        case 480: case 640: case 800: top = 54; break;
        default: top = 0; break;
        }
        bottom = top;
    } else {
        top = m_screen.dpi < 97 ? 26 : 52;
        // Worked case: touch screen of 240 by 320 at 96 dpi, panel hidden, task bar shown: top and
        // bottom are 26, so the client starts at y 26 and is 268 high; with the task bar hidden it
        // starts at 0 and is 294 high.
        bottom = windows().input_panel_shown() ? windows().input_panel_height() : top;
    }
    info.client_x = 0;
    info.client_y = m_task_bar_shown ? top : 0;
    info.client_width = m_screen.width - info.client_x;
    info.client_height = m_screen.height - bottom - info.client_y;
    return info;
}

void GameBase::apply_window_placement() {
    // Nothing to place before the window exists or when class registration failed.
    if (m_window == platform::no_window)
        return;
    // When a smartphone types full screen, this branch still runs but client_area gives the whole
    // screen.
    if (m_gdi_mode || m_text_edit) {
        ScreenInfo client = client_area();
        windows().move_window(m_window, platform::Rect{client.client_x, client.client_y, client.client_width,
                                                       client.client_height});
        m_full_screen_flags = m_task_bar_shown ? full_screen_task_bar_shown : full_screen_task_bar_hidden;
        // The bar is the input panel's: a smartphone never shows it (its
        // soft keys are hot keys and need no bar in sight).
        if (m_menu_bar != platform::no_window && !is_smartphone()) {
            // The bar sits at the bottom of the screen, below the client area.
            windows().move_window(m_menu_bar, platform::Rect{-client.client_x, m_screen.height - m_menu_bar_height -
                                                                                   client.client_y,
                                                             m_screen.width, m_menu_bar_height});
            windows().show_window(m_menu_bar, platform::show_command::show);
        }
    } else {
        windows().move_window(m_window, platform::Rect{0, 0, m_screen.width, m_screen.height});
        m_full_screen_flags = full_screen_all_hidden;
        if (m_menu_bar != platform::no_window)
            windows().move_window(m_menu_bar, platform::Rect{0, m_screen.height, m_screen.width, m_menu_bar_height});
    }
}

void GameBase::resolution_changed() {
    ScreenInfo now = ScreenInfo::query();
    if (!(now == m_screen)) {
        // The forms hear of a turn before m_screen takes the new values.
        if (now.orientation != m_screen.orientation)
            m_application.forms().orientation_changed();
        m_screen = now;
        log_stream() << "Application::ResolutionChanged 2\n";
        if (auto* listener = m_application.listener())
            listener->resolution_changed();
    }
    // Placement is applied even when the screen is unchanged, since work-area and input-panel
    // changes also lead here and move the client area.
    apply_window_placement();
}

// ---- the window procedure -------------------------------------------------

std::intptr_t GameBase::window_procedure(platform::WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wparam, std::intptr_t lparam) {
    if (m_window == platform::no_window && message == wm::create)
        m_window = window;
    // Only the main window is handled here; any other window of the class gets default processing.
    if (window != m_window)
        return windows().default_window_proc(window, message, wparam, lparam);
    std::intptr_t result = 0;
    bool consumed = handle_message(message, wparam, lparam, result);
    if (consumed)
        return result;
    // The sink sees every message not consumed above, after this object's own handling.
    if (m_notification_sink)
        m_notification_sink->window_message(message, wparam, lparam);
    std::intptr_t fallback = windows().default_window_proc(window, message, wparam, lparam);
    // An edit-colour message left unhandled still returns result (0), not the default procedure's
    // answer.
    return message == wm::ctl_color_edit ? result : fallback;
}

// Returns true for the messages that are not offered further (close and a
// handled edit-colour message).
bool GameBase::handle_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                              std::intptr_t& result) {
    switch (message) {
    case wm::create: on_create(); break;
    case wm::destroy: windows().post_quit_message(0); break;
    // The low word holds the activation state; any value other than inactive counts as active.
    case wm::activate: on_activate(low_word(wparam) != wm::activation_inactive); break;
    case wm::paint: on_paint(); break;
    case wm::close: {
        ApplicationListener* listener = m_application.listener();
        // A listener may refuse the close; then the window stays and the message is still
        // consumed.
        if (!listener || listener->may_close())
            windows().destroy_window(m_window);
        result = 0;
        return true;
    }
    case wm::setting_change:
        // Only these setting changes can move the screen or work area; others are ignored.
        if (wparam == wm::setting_reset || wparam == wm::setting_work_area || wparam == wm::setting_input_panel)
            resolution_changed();
        break;
    case wm::copy_data:
        if (lparam)
            on_copy_data(*reinterpret_cast<const platform::CopyData*>(lparam));
        break;
    case wm::help:
        if (auto* listener = m_application.listener())
            listener->help();
        break;
    case wm::key_down:
    case wm::key_up: on_key(message, wparam, lparam); break;
    case wm::character: on_character(wparam, lparam); break;
    case wm::command:
        // Only commands from the text box are read; the high word carries the box's notification.
        if (m_edit_window != platform::no_window && static_cast<platform::WindowHandle>(lparam) == m_edit_window) {
            if (high_word(wparam) == wm::edit_notify_change)
                on_native_edit_changed();
            else if (high_word(wparam) == wm::edit_notify_caret)
                on_native_caret_changed();
        }
        break;
    case wm::timer:
        // In GDI mode the timer stands in for the loop's frame step: forms tick and the window is
        // invalidated, so the paint message composes the frame. While inactive or external, no
        // ticks run.
        if (wparam == frame_timer_id && is_active() && !m_display) {
            tick_forms();
            windows().invalidate(m_window);
        }
        break;
    case wm::ctl_color_edit:
        if (m_text_edit && static_cast<platform::WindowHandle>(lparam) == m_edit_window) {
            platform::NativeEditBox::set_colours(windows(), m_edit_window, m_text_edit->native_text_colour(),
                                                 m_text_edit->native_background_colour());
            result = 1;
            return true;
        }
        break;
    // User input on this window ends the external state set by mark_external, and the loop goes
    // back to frame steps.
    case wm::left_button_down:
        m_external = false;
        on_pointer_down(platform::point_param_x(lparam), platform::point_param_y(lparam));
        break;
    case wm::left_button_up:
        on_pointer_up(platform::point_param_x(lparam), platform::point_param_y(lparam));
        break;
    case wm::mouse_move:
        m_external = false;
        on_pointer_move(platform::point_param_x(lparam), platform::point_param_y(lparam));
        break;
    case wm::capture_changed:
        m_external = false;
        on_capture_changed();
        break;
    case wm::hot_key:
        m_external = false;
        on_hot_key(lparam);
        break;
    case hand_over_message:
        // One queued command line is handed over for each posted message.
        if (!m_hand_overs.empty()) {
            std::u16string command_line = std::move(m_hand_overs.front());
            m_hand_overs.pop_front();
            if (auto* listener = m_application.listener())
                listener->other_instance_started(command_line);
        }
        break;
    default: break;
    }
    return false;
}

void GameBase::on_create() {
    platform::WindowSystem& ws = windows();
    int resource = is_smartphone() || os_major_version >= 5 ? 1117 : 117;
    m_menu_bar = platform::NativeEditBox::create_menu_bar(ws, m_window, resource);
    // Without a menu bar the soft keys are not registered and the bar height stays 0.
    if (m_menu_bar != platform::no_window) {
        // The soft keys F1 and F2 come to the program instead of the bar.
        ws.register_hot_key(m_window, platform::vk::f1);
        ws.register_hot_key(m_window, platform::vk::f2);
        m_menu_bar_height = ws.window_rect(m_menu_bar).height;
    }
    apply_window_placement();
}

void GameBase::on_activate(bool active) {
    if (active) {
        apply_window_placement();
        m_inactive = false;
        m_external = false;
        if (auto* listener = m_application.listener())
            listener->activated();
    } else {
        m_inactive = true;
        if (auto* listener = m_application.listener())
            listener->deactivated();
    }
}

void GameBase::on_paint() {
    platform::Rect rect = windows().window_rect(m_window);
    // The surface is remade whenever the window size differs from it, which drops the kept frame,
    // so the next paint returns the whole target.
    if (m_paint_surface.width() != rect.width || m_paint_surface.height() != rect.height)
        m_paint_surface = platform::Surface::create_gdi(rect.width, rect.height);
    if (!m_paint_surface.empty()) {
        // The surface keeps the last frame; the window system shows only
        // what changed when that frame is still on the screen.
        platform::Rect changed = compose(m_paint_surface);
        windows().present(m_window, m_paint_surface, changed);
    }
    // Validated even when the surface could not be made, so the window system stops resending the
    // paint message.
    windows().validate(m_window);
}

void GameBase::on_copy_data(const platform::CopyData& data) {
    // Only copy-data with tag 0 carries a command line.
    if (data.tag != 0)
        return;
    // The bytes are read as little-endian UTF-16: bytes 0x41 0x00 give u'A'. An odd byte count
    // drops the last byte (5 bytes give 2 characters).
    std::u16string text(data.byte_count / 2, u'\0');
    const auto* bytes = static_cast<const std::uint8_t*>(data.data);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (text == empty_command_line_text)
        text.clear();
    m_hand_overs.push_back(std::move(text));
    // The listener hears of it from the posted message, not from inside this copy-data handler.
    windows().post_message(m_window, hand_over_message, 0, 0);
}

void GameBase::on_key(std::uint32_t message, std::uintptr_t virtual_key, std::intptr_t data) {
    m_external = false;
    bool down = message == wm::key_down;
    KeyEvent event;
    event.key = key_code_for_virtual_key(static_cast<std::uint32_t>(virtual_key));
    event.down = down ? 1 : 0;
    // first is 0 only for a key-down with the previously-down bit set (an auto-repeat); every
    // key-up has first 1.
    event.first = down && (data & wm::key_previously_down) ? 0 : 1;
    log_stream() << (down ? "WM_KEYDOWN = " : "WM_KEYUP = ") << static_cast<unsigned long>(virtual_key) << "("
                 << event.key << ")" << " lParam=" << static_cast<long>(data) << " ticks=" << tick_count() << "\n";
    ApplicationListener* listener = m_application.listener();
    // A listener's key preview may take the key; then the forms never see it.
    if (!listener || !listener->key_preview(event))
        m_application.forms().dispatch_key(event);
}

void GameBase::on_hot_key(std::intptr_t data) {
    auto bits = static_cast<std::uintptr_t>(data);
    // The virtual key is in the high word; the up bit decides down, and first is 1 for every hot
    // key.
    std::uint32_t virtual_key = high_word(bits);
    KeyEvent event;
    event.key = key_code_for_virtual_key(virtual_key);
    event.down = (bits & wm::hot_key_up) ? 0 : 1;
    event.first = 1;
    log_stream() << "WM_HOTKEY = " << virtual_key << "(" << event.key << ")" << " lParam=" << static_cast<long>(data)
                 << " ticks=" << tick_count() << "\n";
    m_application.forms().dispatch_key(event);
}

void GameBase::on_character(std::uintptr_t character, std::intptr_t data) {
    auto c = static_cast<char16_t>(character);
    log_stream() << "WM_CHAR=" << c << " lParam=" << static_cast<long>(data) << " ticks=" << tick_count() << "\n";
    // Characters below 32 (control characters such as backspace or return) are not passed on as
    // text.
    if (c >= 32)
        m_application.forms().dispatch_char(std::u16string(1, c));
}

void GameBase::on_pointer_down(int x, int y) {
    // Capture keeps pointer messages coming to this window when the stylus leaves it.
    windows().set_capture(m_window);
    m_last_up_x = lost_position;
    m_last_up_y = lost_position;
    // Only the press is dispatched here; the release is dispatched from on_capture_changed.
    m_application.forms().dispatch_pointer_button(PointerEvent{x, y, m_message.time, 0, 1, 0});
}

void GameBase::on_pointer_up(int x, int y) {
    m_last_up_x = x;
    m_last_up_y = y;
    // Releasing capture brings the capture-changed message, which dispatches the release at the
    // position stored here.
    windows().release_capture();
}

void GameBase::on_capture_changed() {
    // If no up came since the press, the position is still lost_position and the release goes out
    // flagged as lost.
    bool lost = m_last_up_x == lost_position && m_last_up_y == lost_position;
    m_application.forms().dispatch_pointer_button(
        PointerEvent{m_last_up_x, m_last_up_y, m_message.time, 0, 0, static_cast<std::uint8_t>(lost ? 1 : 0)});
}

void GameBase::on_pointer_move(int x, int y) {
    m_application.forms().dispatch_pointer_move(PointerEvent{x, y, m_message.time, 0, 0, 0});
}

void GameBase::on_native_edit_changed() {
    if (!m_text_edit)
        return;
    m_text_edit->native_text_changed(platform::NativeEditBox::text(windows(), m_edit_window));
    // A text change can also move the caret, so the caret is read again after it.
    on_native_caret_changed();
}

void GameBase::on_native_caret_changed() {
    if (!m_text_edit)
        return;
    // Caret and anchor are read from the box together and passed in one call, keeping the
    // selection's two ends consistent.
    m_text_edit->native_caret_changed(platform::NativeEditBox::caret(windows(), m_edit_window),
                                      platform::NativeEditBox::anchor(windows(), m_edit_window));
}

}  // namespace parlex
