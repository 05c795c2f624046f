/*
 * Runs an in-process window manager: a table of window records keyed by handle, a posted-message
 * queue, timers, focus, capture and activation, and one screen surface that the backend shows.
 * Window procedures run on the UI thread; a send from any other thread is queued and blocks until
 * take_message runs it there. take_message serves pending sends first, then posted messages, a
 * quit request, made-up paint messages and due timers, while get_message and peek_message let the
 * backend pump host events between tries. present copies a window's frame onto the screen,
 * repaints its children's overlays and tells the backend which area changed.
 */
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/MessageIds.h"

namespace parlex::platform {

// One record per window, owned by the table and keyed by handle. invalid marks a visible window
// for which take_message keeps offering a paint message; overlay, when set on a child, paints that
// child over its parent's frame in present.
struct WindowSystem::Window {
    WindowHandle handle = no_window;
    std::u16string class_name;
    std::u16string title;
    std::uint32_t style = 0;
    WindowHandle parent = no_window;
    Rect rect;
    bool visible = false;
    bool minimized = false;
    bool invalid = false;
    WindowProc procedure;
    std::function<void(Surface&, Rect)> overlay;
};

// Carries a send from another thread; the UI thread fulfils the promise with the procedure's
// result, or with 0 when sends are abandoned.
struct WindowSystem::PendingSend {
    Message message;
    std::promise<std::intptr_t> result;
};

// due is an absolute tick count and may wrap, so it is compared only through due_now or a signed
// difference.
struct WindowSystem::TimerEntry {
    WindowHandle window = no_window;
    std::uintptr_t id = 0;
    std::uint32_t interval = 0;
    std::uint32_t due = 0;
};

namespace {

constexpr std::uint16_t desktop_colour = rgb565(40, 44, 52);

// Wrap-safe: with due 0xFFFFFFF0 and now 0x10 the difference is 0x20, a positive signed value, so
// the timer is due.
bool due_now(std::uint32_t due, std::uint32_t now) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

}  // namespace

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend, ScreenProfile screen)
    : m_backend(std::move(backend)), m_profile(screen), m_ui_thread(std::this_thread::get_id()) {
    // An odd orientation swaps width and height, as each step of rotate_screen does.
    if (m_profile.orientation % 2 == 1)
        std::swap(m_profile.width, m_profile.height);
    m_screen = Surface::create_memory(m_profile.width, m_profile.height);
    paint_desktop();
    // The backend is attached last, once the screen surface exists and shows the desktop.
    m_backend->attach(*this);
}

WindowSystem::~WindowSystem() {
    // Closing sends first wakes every thread blocked in send_message with a result of 0 and makes
    // later cross-thread sends return 0 at once.
    abandon_pending_sends();
    // Windows still alive at this point belong to nobody who will destroy
    // them; drop them without running their procedures.
    m_windows.clear();
}

WindowSystem::Window* WindowSystem::find(WindowHandle window) {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

const WindowSystem::Window* WindowSystem::find(WindowHandle window) const {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

bool WindowSystem::register_class(WindowClass window_class) {
    // Rejects an empty name, a class without a procedure and a name already taken.
    if (window_class.name.empty() || !window_class.procedure || m_classes.count(window_class.name))
        return false;
    // The name is copied before the class is moved into the map, because the key cannot be taken
    // from an object that is moved in the same call.
    auto name = window_class.name;
    m_classes.emplace(std::move(name), std::move(window_class));
    return true;
}

bool WindowSystem::unregister_class(const std::u16string& name) {
    // A class cannot be removed while any window of it remains.
    for (auto& [handle, window] : m_windows)
        if (window->class_name == name)
            return false;
    return m_classes.erase(name) > 0;
}

WindowHandle WindowSystem::create_window(const std::u16string& class_name, const std::u16string& title,
                                         std::uint32_t style, Rect rect, WindowHandle parent) {
    auto cls = m_classes.find(class_name);
    if (cls == m_classes.end())
        return no_window;
    // A parent handle that names no live window fails the call.
    if (parent != no_window && !find(parent))
        return no_window;
    auto window = std::make_unique<Window>();
    window->handle = m_next_handle++;
    window->class_name = class_name;
    window->title = title;
    window->style = style;
    window->parent = parent;
    window->rect = rect;
    window->procedure = cls->second.procedure;
    WindowHandle handle = window->handle;
    // The record is in the table before wm::create, so the procedure can already call back with
    // its handle; a result of -1 drops the record again without any wm::destroy.
    m_windows.emplace(handle, std::move(window));

    if (send_message(handle, wm::create) == -1) {
        m_windows.erase(handle);
        return no_window;
    }
    // Shown only after a successful create; showing also activates a top-level window that is not
    // a popup when nothing is active.
    if (style & window_style::visible)
        show_window(handle, show_command::show);
    return handle;
}

bool WindowSystem::destroy_window(WindowHandle window) {
    Window* record = find(window);
    if (!record)
        return false;
    // The procedure hears wm::destroy while its record and its children still exist.
    send_message(window, wm::destroy);
    // Children go with their parent.
    std::vector<WindowHandle> children;
    // Handles are gathered first because each recursive call erases from the table being walked;
    // grandchildren go by the same recursion.
    for (auto& [handle, child] : m_windows)
        if (child->parent == window)
            children.push_back(handle);
    for (WindowHandle child : children)
        destroy_window(child);
    // Capture is released while the record exists, so this window still receives
    // wm::capture_changed.
    if (m_capture == window)
        release_capture();
    if (m_focus == window)
        m_focus = no_window;
    if (m_active == window)
        m_active = no_window;
    // Timers and hot keys would otherwise keep naming a dead handle; the record itself goes last.
    std::erase_if(m_timers, [window](const TimerEntry& t) { return t.window == window; });
    unregister_hot_keys(window);
    m_windows.erase(window);
    return true;
}

bool WindowSystem::is_window(WindowHandle window) const { return find(window) != nullptr; }

std::u16string WindowSystem::class_name(WindowHandle window) const {
    const Window* record = find(window);
    return record ? record->class_name : std::u16string();
}

std::u16string WindowSystem::title(WindowHandle window) const {
    const Window* record = find(window);
    return record ? record->title : std::u16string();
}

WindowHandle WindowSystem::parent(WindowHandle window) const {
    const Window* record = find(window);
    return record ? record->parent : no_window;
}

std::vector<WindowHandle> WindowSystem::top_level_windows() const {
    std::vector<WindowHandle> result;
    for (auto& [handle, window] : m_windows)
        if (window->parent == no_window)
            result.push_back(handle);
    return result;
}

void WindowSystem::set_overlay(WindowHandle window, std::function<void(Surface&, Rect)> painter) {
    // An unknown window is ignored; an empty painter turns the overlay off, since present and
    // direct_frame skip children without one.
    if (Window* record = find(window))
        record->overlay = std::move(painter);
}

std::intptr_t WindowSystem::send_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
    if (!on_ui_thread()) {
        // Another thread's send waits until the pumping thread has run the
        // window procedure, as a synchronous send between threads does.
        auto pending = std::make_shared<PendingSend>();
        pending->message = Message{window, message, wparam, lparam, tick_count()};
        auto future = pending->result.get_future();
        {
            std::lock_guard lock(m_queue_mutex);
            // Once abandon_pending_sends has run, a send from another thread returns 0 instead of
            // being queued.
            if (m_sends_closed)
                return 0;
            m_sends.push_back(pending);
        }
        // Wakes the backend so that the UI thread, which may be waiting in pump_events, takes the
        // send.
        m_backend->wake();
        return future.get();
    }
    Window* record = find(window);
    // A send to a handle with no record returns 0 without calling anything.
    if (!record)
        return 0;
    WindowProc procedure = record->procedure;  // the window may go away inside the call
    return procedure(window, message, wparam, lparam);
}

bool WindowSystem::post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    {
        std::lock_guard lock(m_queue_mutex);
        // The window is not checked here; a message for a dead handle stays queued, and
        // dispatch_message then finds no record and returns 0.
        m_posted.push_back(Message{window, message, wparam, lparam, tick_count()});
    }
    // The UI thread reads the queue on its next take_message, so only other threads need to wake
    // it.
    if (!on_ui_thread())
        m_backend->wake();
    return true;
}

void WindowSystem::post_quit_message(int exit_code) {
    {
        std::lock_guard lock(m_queue_mutex);
        // A second request before the quit is taken replaces the exit code.
        m_quit_posted = true;
        m_quit_code = exit_code;
    }
    if (!on_ui_thread())
        m_backend->wake();
}

void WindowSystem::abandon_pending_sends() {
    std::deque<std::shared_ptr<PendingSend>> sends;
    {
        std::lock_guard lock(m_queue_mutex);
        // Closing and emptying under one lock means no send can slip in after the swap; the
        // promises are kept outside the lock.
        m_sends_closed = true;
        sends.swap(m_sends);
    }
    for (auto& pending : sends)
        pending->result.set_value(0);
}

void WindowSystem::run_pending_sends() {
    for (;;) {
        std::shared_ptr<PendingSend> pending;
        {
            // One send is taken per locking, so the procedure runs without the lock held, since it
            // may post messages, which takes the same lock.
            std::lock_guard lock(m_queue_mutex);
            if (m_sends.empty())
                return;
            pending = m_sends.front();
            m_sends.pop_front();
        }
        const Message& m = pending->message;
        pending->result.set_value(send_message(m.window, m.message, m.wparam, m.lparam));
    }
}

bool WindowSystem::matches(const Message& m, WindowHandle filter, std::uint32_t min, std::uint32_t max) const {
    if (filter != no_window && m.window != filter) {
        // A filter on a window also takes the messages of its children.
        const Window* record = find(m.window);
        // Only a direct child passes, not a grandchild, and a message for a window with no record
        // never passes a filter.
        if (!record || record->parent != filter)
            return false;
    }
    // A range of 0 to 0 takes every message; otherwise both bounds are included.
    if (min == 0 && max == 0)
        return true;
    return m.message >= min && m.message <= max;
}

bool WindowSystem::take_message(Message& out, WindowHandle filter, std::uint32_t min, std::uint32_t max,
                                PeekRemove remove) {
    // Pending sends run first whatever the filter, so cross-thread senders are not held up by a
    // narrow wait.
    run_pending_sends();
    {
        std::lock_guard lock(m_queue_mutex);
        // The oldest matching message wins; the others stay queued in order, and a peek leaves
        // this one in place.
        for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
            if (!matches(*it, filter, min, max))
                continue;
            out = *it;
            if (remove == PeekRemove::Yes)
                m_posted.erase(it);
            return true;
        }
        // Reached only when no posted message matches, so matching posts come before the quit.
        if (m_quit_posted) {
            // The quit message ends every wait, whatever the filter.
            out = Message{no_window, wm::quit, static_cast<std::uintptr_t>(m_quit_code), 0, tick_count()};
            if (remove == PeekRemove::Yes)
                m_quit_posted = false;
            return true;
        }
    }
    // A paint message is made up on demand for an invalid visible window and is never queued.
    for (auto& [handle, window] : m_windows) {
        if (!window->invalid || !window->visible)
            continue;
        Message paint{handle, wm::paint, 0, 0, tick_count()};
        if (!matches(paint, filter, min, max))
            continue;
        out = paint;
        return true;  // the paint message stays until the window is validated
    }
    std::uint32_t now = tick_count();
    for (auto& timer : m_timers) {
        if (!due_now(timer.due, now))
            continue;
        Message tick{timer.window, wm::timer, timer.id, 0, now};
        if (!matches(tick, filter, min, max))
            continue;
        out = tick;
        // A taken tick is rescheduled from now rather than from due, so ticks missed during a long
        // wait arrive as one; a peek leaves the timer due.
        if (remove == PeekRemove::Yes)
            timer.due = now + timer.interval;
        return true;
    }
    return false;
}

// The longest the pump may wait: the delay to the nearest matching timer, 0 for an overdue one, or
// wait_forever when there is none. A timer due in 250 ms gives 250; one 10 ms late gives -10,
// clamped to 0.
std::uint32_t WindowSystem::wait_budget(WindowHandle filter, std::uint32_t min, std::uint32_t max) {
    std::uint32_t now = tick_count();
    std::uint32_t budget = Backend::wait_forever;
    for (auto& timer : m_timers) {
        Message tick{timer.window, wm::timer, timer.id, 0, now};
        if (!matches(tick, filter, min, max))
            continue;
        std::int32_t delay = static_cast<std::int32_t>(timer.due - now);
        budget = std::min(budget, static_cast<std::uint32_t>(std::max<std::int32_t>(delay, 0)));
    }
    return budget;
}

bool WindowSystem::peek_message(Message& out, WindowHandle filter, std::uint32_t min, std::uint32_t max,
                                PeekRemove remove) {
    if (take_message(out, filter, min, max, remove))
        return true;
    // Lets the backend turn host events into messages without waiting, then looks once more.
    m_backend->pump_events(0);
    return take_message(out, filter, min, max, remove);
}

bool WindowSystem::get_message(Message& out, WindowHandle filter, std::uint32_t min, std::uint32_t max) {
    for (;;) {
        // A quit ends the loop with false; any other message returns true.
        if (take_message(out, filter, min, max, PeekRemove::Yes))
            return out.message != wm::quit;
        m_backend->pump_events(0);
        if (take_message(out, filter, min, max, PeekRemove::Yes))
            return out.message != wm::quit;
        // Only after a non-waiting pump found nothing does the pump block, for no longer than the
        // next matching timer.
        m_backend->pump_events(wait_budget(filter, min, max));
    }
}

void WindowSystem::translate_message(const Message& message) {
    if (message.message != wm::key_down)
        return;
    char16_t typed = 0;
    // Only these four keys become characters here, with their control codes; other typed text
    // comes through input_character.
    switch (message.wparam) {
    case vk::back: typed = 8; break;
    case vk::tab: typed = 9; break;
    case vk::enter: typed = 13; break;
    case vk::escape: typed = 27; break;
    default: return;
    }
    // Posted, so the character follows anything already queued.
    post_message(message.window, wm::character, typed, message.lparam);
}

std::intptr_t WindowSystem::dispatch_message(const Message& message) {
    // A message without a window, such as the quit message take_message builds, is not dispatched.
    if (message.window == no_window)
        return 0;
    return send_message(message.window, message.message, message.wparam, message.lparam);
}

std::intptr_t WindowSystem::default_window_proc(WindowHandle window, std::uint32_t message, std::uintptr_t,
                                                std::intptr_t) {
    switch (message) {
    case wm::paint:
        // Validating is what stops take_message from offering the paint again.
        validate(window);
        return 0;
    case wm::close:
        destroy_window(window);
        return 0;
    default:
        return 0;
    }
}

bool WindowSystem::set_timer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
    if (!find(window))
        return false;
    // Setting the same window and id again replaces the interval and restarts the timer from now
    // instead of adding a second one.
    std::uint32_t due = tick_count() + milliseconds;
    for (auto& timer : m_timers) {
        if (timer.window == window && timer.id == id) {
            timer.interval = milliseconds;
            timer.due = due;
            return true;
        }
    }
    m_timers.push_back(TimerEntry{window, id, milliseconds, due});
    return true;
}

bool WindowSystem::kill_timer(WindowHandle window, std::uintptr_t id) {
    return std::erase_if(m_timers, [&](const TimerEntry& t) { return t.window == window && t.id == id; }) > 0;
}

WindowHandle WindowSystem::set_capture(WindowHandle window) {
    WindowHandle previous = m_capture;
    if (previous == window)
        return previous;
    m_capture = window;
    // Only the window losing capture is told, with the new holder in lparam; the window gaining it
    // gets no message and is not checked.
    if (previous != no_window)
        send_message(previous, wm::capture_changed, 0, static_cast<std::intptr_t>(window));
    return previous;
}

bool WindowSystem::release_capture() {
    WindowHandle previous = m_capture;
    if (previous == no_window)
        return true;
    m_capture = no_window;
    send_message(previous, wm::capture_changed, 0, 0);
    return true;
}

WindowHandle WindowSystem::set_focus(WindowHandle window) {
    WindowHandle previous = m_focus;
    // A handle with no record leaves focus unchanged and returns no_window.
    if (window != no_window && !find(window))
        return no_window;
    if (previous == window)
        return previous;
    m_focus = window;
    // The window losing focus gets the new one in wparam, and the window gaining it gets the old
    // one.
    if (previous != no_window)
        send_message(previous, wm::kill_focus, window);
    if (window != no_window)
        send_message(window, wm::set_focus, previous);
    // Text input is on only while focus is on a child window; a top-level window or no focus turns
    // it off.
    bool text_box = window != no_window && find(window)->parent != no_window;
    m_backend->set_text_input(text_box);
    return previous;
}

bool WindowSystem::show_window(WindowHandle window, int command) {
    Window* record = find(window);
    if (!record)
        return false;
    // The result is whether the window was visible before this call.
    bool was_visible = record->visible;
    switch (command) {
    case show_command::hide:
        record->visible = false;
        if (m_active == window)
            deactivate();
        break;
    case show_command::minimize:
        // A minimized window still counts as visible; the backend hears only when a top-level
        // window goes from restored to minimized.
        record->visible = true;
        if (!record->minimized) {
            record->minimized = true;
            if (record->parent == no_window)
                m_backend->window_state_changed(true, false);
        }
        if (m_active == window)
            deactivate();
        break;
    default:
        // Any other command shows and restores; the backend is told of a top-level restore
        // together with whether that window is active.
        record->visible = true;
        if (record->minimized) {
            record->minimized = false;
            if (record->parent == no_window)
                m_backend->window_state_changed(false, m_active == window);
        }
        // Popups and children never take activation here, and an active window is not displaced.
        if (record->parent == no_window && !(record->style & window_style::popup) && m_active == no_window)
            activate(window);
        break;
    }
    // Anything left visible is marked for a paint.
    if (record->visible)
        record->invalid = true;
    return was_visible;
}

bool WindowSystem::is_visible(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->visible;
}

bool WindowSystem::is_minimized(WindowHandle window) const {
    const Window* record = find(window);
    return record && record->minimized;
}

bool WindowSystem::set_foreground_window(WindowHandle window) {
    Window* record = find(window);
    if (!record)
        return false;
    if (record->minimized) {
        record->minimized = false;
        record->invalid = true;
    }
    // The backend is told the window is restored and active even when it was neither minimized nor
    // inactive.
    m_backend->window_state_changed(false, true);
    if (m_active != window)
        activate(window);
    return true;
}

void WindowSystem::activate(WindowHandle window) {
    // The old window hears it is inactive before the new one hears it is active.
    if (m_active != no_window && m_active != window)
        deactivate();
    m_active = window;
    send_message(window, wm::activate, wm::activation_active, 0);
}

void WindowSystem::deactivate() {
    WindowHandle previous = m_active;
    // Cleared before the message, so the procedure already sees no active window.
    m_active = no_window;
    if (previous != no_window)
        send_message(previous, wm::activate, wm::activation_inactive, 0);
}

// On host activation, picks the first visible top-level window that is not a popup and restores
// it; with a window already active it does nothing.
void WindowSystem::host_activation(bool active) {
    if (active) {
        if (m_active != no_window)
            return;
        // The device window is the visible top-level window that is not a
        // hidden helper; there is one in practice.
        for (auto& [handle, window] : m_windows) {
            if (window->parent == no_window && window->visible && !(window->style & window_style::popup)) {
                window->minimized = false;
                activate(handle);
                return;
            }
        }
    } else if (m_active != no_window) {
        deactivate();
    }
}

bool WindowSystem::move_window(WindowHandle window, Rect rect) {
    Window* record = find(window);
    if (!record)
        return false;
    // An unchanged rect sends no wm::size and repaints nothing.
    if (record->rect == rect)
        return true;
    record->rect = rect;
    record->invalid = record->visible;
    // Moving a top-level window wipes the screen to the desktop, which also makes the next present
    // a full one.
    if (record->parent == no_window)
        paint_desktop();
    // lparam packs the new width and height.
    send_message(window, wm::size, 0, make_point_param(rect.width, rect.height));
    return true;
}

Rect WindowSystem::window_rect(WindowHandle window) const {
    const Window* record = find(window);
    return record ? record->rect : Rect{};
}

bool WindowSystem::invalidate(WindowHandle window) {
    Window* record = find(window);
    if (!record)
        return false;
    record->invalid = true;
    return true;
}

void WindowSystem::validate(WindowHandle window) {
    if (Window* record = find(window))
        record->invalid = false;
}

void WindowSystem::paint_desktop() {
    m_screen.fill(Rect{0, 0, m_screen.width(), m_screen.height()}, desktop_colour);
    // Forgetting the shown window and its overlays makes the next present copy the whole frame and
    // report the whole screen.
    m_shown_window = no_window;
    m_overlay_rects.clear();
    ++m_screen_serial;
}

void WindowSystem::present(WindowHandle window, const Surface& frame) {
    present(window, frame, Rect{0, 0, frame.width(), frame.height()});
}

// Lends the window the screen's own pixels at its position so it can draw straight onto the
// screen. That happens only for a visible, unminimized top-level window of exactly this size,
// wholly on the screen, whose frame the screen shows now at this rect; otherwise an empty surface
// says to draw into a buffer of its own. stale receives, in window coordinates, the union of old
// overlay areas that no visible overlay child still covers.
Surface WindowSystem::direct_frame(WindowHandle window, int width, int height, Rect& stale) {
    stale = Rect{};
    const Window* record = find(window);
    if (!record || record->parent != no_window || !record->visible || record->minimized)
        return Surface();
    Rect rect = record->rect;
    if (rect.width != width || rect.height != height || rect.x < 0 || rect.y < 0 ||
        rect.right() > m_screen.width() || rect.bottom() > m_screen.height())
        return Surface();
    if (m_shown_window != window || !(m_shown_rect == rect))
        return Surface();
    // An overlay still where it was is painted over its own picture again;
    // where one stood that has moved or gone, the window's frame is missing.
    for (Rect painted : m_overlay_rects) {
        bool covered = false;
        // An old overlay area counts as covered only when one overlay child's current rect holds
        // it whole.
        for (const auto& [handle, child] : m_windows)
            if (child->parent == window && child->visible && child->overlay)
                covered = covered || intersect(painted, Rect{rect.x + child->rect.x, rect.y + child->rect.y,
                                                             child->rect.width, child->rect.height}) == painted;
        // An uncovered area at screen (10, 300), 100 by 20, under a window at (0, 40) is reported
        // as (10, 260), 100 by 20.
        if (!covered)
            stale = unite(stale, Rect{painted.x - rect.x, painted.y - rect.y, painted.width, painted.height});
    }
    // Wraps without owning and steps by the screen's pitch, so its rows are the screen's rows.
    return Surface(width, height, m_screen.pitch(), m_screen.row(rect.y) + rect.x);
}

void WindowSystem::present(WindowHandle window, const Surface& frame, Rect changed) {
    const Window* record = find(window);
    // Unknown windows, empty frames and minimized windows are ignored.
    if (!record || frame.empty() || record->minimized)
        return;
    Rect rect = record->rect;
    Rect screen{0, 0, m_screen.width(), m_screen.height()};
    // A frame drawn straight into the screen (see direct_frame) is already
    // in place. Had the window moved meanwhile, it is copied from aside.
    auto address = [](const std::uint16_t* pixel) { return reinterpret_cast<std::uintptr_t>(pixel); };
    std::uintptr_t first = address(frame.pixels());
    // A frame whose first pixel lies inside the screen buffer is taken as one lent by
    // direct_frame.
    bool on_screen = first >= address(m_screen.pixels()) &&
                     first < address(m_screen.pixels()) + static_cast<std::size_t>(m_screen.pitch()) * m_screen.height();
    bool in_place = on_screen && rect.x >= 0 && rect.y >= 0 && rect.y < m_screen.height() &&
                    first == address(m_screen.row(rect.y) + rect.x);
    Surface moved;
    const Surface* source = &frame;
    if (on_screen && !in_place) {
        // Copied row by row into a buffer of its own, because its pixels sit in the screen that
        // the copy below overwrites; forgetting the shown window also makes this a full present.
        moved = Surface::create_memory(frame.width(), frame.height());
        for (int y = 0; y < frame.height(); ++y)
            std::memcpy(moved.row(y), frame.row(y), static_cast<std::size_t>(frame.width()) * 2);
        source = &moved;
        m_shown_window = no_window;
    }
    // Frame pixels are written only where the frame covers the window and the screen shows it.
    Rect shown = intersect(Rect{rect.x, rect.y, std::min(rect.width, frame.width()), std::min(rect.height, frame.height())},
                           screen);
    // Until the window's frame is on the screen, all of the screen is new
    // to the backend (the desktop around the window too).
    bool partial = m_shown_window == window && m_shown_rect == rect;
    // The changed rect is in window coordinates: under a window at (0, 40), a change at (0, 0) of
    // 240 by 20 becomes screen (0, 40), 240 by 20.
    Rect area = partial ? intersect(shown, Rect{rect.x + changed.x, rect.y + changed.y, changed.width, changed.height})
                        : shown;
    // The overlays are painted anew over a fresh copy of the frame, and
    // where they were before gets the frame back.
    std::vector<std::pair<const Window*, Rect>> overlays;
    Rect overlay_area;
    for (auto& [handle, child] : m_windows) {
        if (child->parent != window || !child->visible || !child->overlay)
            continue;
        Rect on_screen{rect.x + child->rect.x, rect.y + child->rect.y, child->rect.width, child->rect.height};
        overlays.emplace_back(child.get(), on_screen);
        // An overlay's part off the screen (a bar moved below it) is nowhere.
        overlay_area = unite(overlay_area, intersect(on_screen, shown));
    }
    // Where overlays stood last time is copied too, giving the frame back there before the
    // overlays are redrawn.
    for (Rect painted : m_overlay_rects)
        area = unite(area, painted);
    area = intersect(unite(area, overlay_area), shown);
    // A frame drawn in place is already on the screen and is not copied, so old overlay areas are
    // left as they were, which is what the stale rect of direct_frame reports.
    if (!in_place)
        for (int y = area.y; y < area.bottom(); ++y)
            std::memcpy(m_screen.row(y) + area.x, source->row(y - rect.y) + (area.x - rect.x),
                        static_cast<std::size_t>(area.width) * 2);
    // Overlay painters get the whole screen and their rect in screen coordinates, after the frame
    // is down.
    for (const auto& [child, on_screen] : overlays)
        child->overlay(m_screen, on_screen);
    m_shown_window = window;
    m_shown_rect = rect;
    m_overlay_rects.clear();
    // Only the on-screen part of each overlay is remembered for the next present.
    for (const auto& [child, on_screen] : overlays)
        if (Rect part = intersect(on_screen, shown); !part.empty())
            m_overlay_rects.push_back(part);
    ++m_screen_serial;
    // A partial present reports just the changed area and the overlays; otherwise the whole screen
    // is reported, desktop included.
    m_backend->show_screen(m_screen, partial ? unite(area, intersect(overlay_area, screen)) : screen);
}

void WindowSystem::rotate_screen() {
    // Orientation cycles through 0 to 3, each step swapping the sides, and the old screen contents
    // are dropped for a fresh desktop.
    m_profile.orientation = (m_profile.orientation + 1) % 4;
    std::swap(m_profile.width, m_profile.height);
    m_screen = Surface::create_memory(m_profile.width, m_profile.height);
    paint_desktop();
    m_backend->screen_resized(m_profile.width, m_profile.height);
    for (WindowHandle window : top_level_windows())
        post_message(window, wm::setting_change, wm::setting_reset, 0);
}

void WindowSystem::set_input_panel_shown(bool shown, int height) {
    // An unchanged state posts nothing; any change posts wm::setting_change to every top-level
    // window.
    if (m_input_panel_shown == shown && m_input_panel_height == height)
        return;
    m_input_panel_shown = shown;
    m_input_panel_height = height;
    for (WindowHandle window : top_level_windows())
        post_message(window, wm::setting_change, wm::setting_input_panel, 0);
}

WindowHandle WindowSystem::keyboard_target() const {
    // The focused window while it still exists, otherwise the active window, which may be
    // no_window.
    if (m_focus != no_window && find(m_focus))
        return m_focus;
    return m_active;
}

void WindowSystem::register_hot_key(WindowHandle window, std::uint32_t virtual_key) {
    // One window per key: a later registration takes the key over.
    m_hot_keys[virtual_key] = window;
}

void WindowSystem::unregister_hot_keys(WindowHandle window) {
    std::erase_if(m_hot_keys, [window](const auto& entry) { return entry.second == window; });
}

void WindowSystem::input_key(std::uint32_t message, std::uint32_t virtual_key, bool repeat) {
    // A registered hot key goes to its window instead of the keyboard target as long as that
    // window exists; otherwise the key is handled as ordinary input.
    if (auto hot = m_hot_keys.find(virtual_key); hot != m_hot_keys.end() && find(hot->second)) {
        if (repeat)
            return;
        // The key sits in the high bits from bit 16 up, so key 5 gives 0x50000, with
        // wm::hot_key_up added for a release.
        std::intptr_t data = static_cast<std::intptr_t>(virtual_key) << 16;
        if (message == wm::key_up)
            data |= static_cast<std::intptr_t>(wm::hot_key_up);
        post_message(hot->second, wm::hot_key, 0, data);
        return;
    }
    WindowHandle target = keyboard_target();
    if (target == no_window)
        return;
    // The low bits hold 1; a repeat adds wm::key_previously_down and a release sets the two
    // highest bits.
    std::intptr_t data = 1;
    if (repeat)
        data |= wm::key_previously_down;
    if (message == wm::key_up)
        data |= static_cast<std::intptr_t>(0xC0000000u);
    post_message(target, message, virtual_key, data);
}

void WindowSystem::input_character(char16_t character) {
    WindowHandle target = keyboard_target();
    if (target != no_window)
        post_message(target, wm::character, character, 1);
}

WindowHandle WindowSystem::pointer_target(int screen_x, int screen_y) const {
    // Capture takes every pointer event, wherever it lands.
    if (m_capture != no_window)
        return m_capture;
    if (m_active == no_window)
        return no_window;
    const Window* top = find(m_active);
    Rect rect = top->rect;
    // Only the active window's direct children are hit-tested, in screen coordinates from the
    // parent's origin; the first visible child holding the point wins, else the active window
    // itself.
    for (auto& [handle, child] : m_windows) {
        if (child->parent != m_active || !child->visible)
            continue;
        Rect r{rect.x + child->rect.x, rect.y + child->rect.y, child->rect.width, child->rect.height};
        if (screen_x >= r.x && screen_x < r.right() && screen_y >= r.y && screen_y < r.bottom())
            return handle;
    }
    return m_active;
}

void WindowSystem::input_pointer(std::uint32_t message, int screen_x, int screen_y) {
    WindowHandle target = pointer_target(screen_x, screen_y);
    const Window* record = find(target);
    if (!record)
        return;
    // Converts to the target's own coordinates by taking off its offset and, for a child, its
    // parent's; under capture the result may be negative or lie outside the window.
    int x = screen_x - record->rect.x;
    int y = screen_y - record->rect.y;
    if (record->parent != no_window) {
        Rect parent_rect = window_rect(record->parent);
        x -= parent_rect.x;
        y -= parent_rect.y;
    }
    // wparam is 0 for a move and 1 for every other pointer message.
    post_message(target, message, message == wm::mouse_move ? 0 : 1, make_point_param(x, y));
}

}  // namespace parlex::platform
