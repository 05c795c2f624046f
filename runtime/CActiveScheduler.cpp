/*
 * Runs active objects on the thread that owns the hidden window. set_active marks an object and
 * counts it. notify queues the object under m_lock and posts a wake-up message. The window
 * procedure then drains that queue in process_actives, which calls each object's run(). Timed
 * objects wait in m_timed, and reschedule moves the due ones to the ready queue and keeps one
 * timer for the nearest of the rest. cancel pumps wake-up messages until the cancelled request
 * shows up in the ready queue. The destructor requires the active count to be back at zero.
 */
#include "runtime/CActiveScheduler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/MessageIds.h"
#include "platform/Platform.h"
#include "runtime/CActive.h"
#include "runtime/FatalSingleton.h"
#include "runtime/Log.h"
#include "runtime/Stopwatch.h"

namespace parlex {

namespace {

constexpr std::int32_t no_delay = 10000000;

platform::WindowSystem& windows() { return platform::Platform::instance().windows(); }

}  // namespace

// The singleton is claimed before any window work, so a second scheduler fails before it registers
// a class of the same name. The lambda captures this, which is why the destructor unregisters the
// class.
CActiveScheduler::CActiveScheduler(const std::u16string& class_suffix) : m_class_name(u"CActive" + class_suffix) {
    claim_singleton(*this);
    windows().register_class(platform::WindowClass{
        m_class_name, 0x0B, [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            return window_procedure(w, m, wp, lp);
        }});
    m_window = windows().create_window(m_class_name, m_class_name, platform::window_style::popup, platform::Rect{},
                                       platform::no_window);
}

// Objects that were set active but never ran still count here, so every owner must cancel before
// the scheduler goes.
CActiveScheduler::~CActiveScheduler() {
    if (m_active_count.load() != 0)
        fatal_error("", "Some active objects still live while scheduler is terminating active_counter=" +
                            std::to_string(m_active_count.load()));
    if (m_window != platform::no_window)
        windows().destroy_window(m_window);
    windows().unregister_class(m_class_name);
    std::lock_guard guard(m_lock);
    m_ready.clear();
    m_timed.clear();
    platform::Singleton<CActiveScheduler>::release(*this);
}

CActiveScheduler& CActiveScheduler::instance() {
    return singleton_instance<CActiveScheduler>("CActiveScheduler::instance()", "no scheduler");
}

// Setting an object active twice is fatal, so a request may be issued again only after run() has
// started or after cancel().
void CActiveScheduler::set_active(CActive& object) {
    if (object.m_active)
        fatal_error("CActiveScheduler::set_active()", "Object " + std::to_string(object.m_id) + " is already active");
    object.m_active = true;
    m_active_count.fetch_add(1);
}

// Each call posts its own wake-up. Because process_actives drains the whole queue, later wake-ups
// may find it empty and do nothing.
void CActiveScheduler::notify(CActive& object) {
    if (!object.m_active)
        fatal_error("CActiveScheduler::notify()", "Active object " + std::to_string(object.m_id) + " is not active");
    std::lock_guard guard(m_lock);
    m_ready.push_back(&object);
    windows().post_message(m_window, wake_up_message, 0, 0);
}

// The lock is held only while popping. This lets run() call notify, set_active or after on this
// thread without deadlocking on the non-recursive mutex. The object is marked inactive before
// run(), so run() may issue its next request.
bool CActiveScheduler::process_actives() {
    for (;;) {
        CActive* object = nullptr;
        {
            std::lock_guard guard(m_lock);
            if (m_ready.empty())
                return true;
            object = m_ready.front();
            m_ready.pop_front();
        }
        if (!object->m_active)
            fatal_error("CActiveScheduler::process_actives()",
                        "Active object " + std::to_string(object->m_id) + " is not marked active");
        object->m_active = false;
        m_active_count.fetch_sub(1);
        object->run();
    }
}

// do_cancel must make the request reach notify. Until it does, only this window's wake-up messages
// are pumped. Those are not dispatched here, so one is posted again afterwards to drain whatever
// else became ready.
void CActiveScheduler::cancel(CActive& object) {
    if (!object.m_active)
        return;
    object.do_cancel();
    bool took_wake_up = false;
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            auto found = std::find(m_ready.begin(), m_ready.end(), &object);
            if (found != m_ready.end()) {
                m_ready.erase(found);
                object.m_active = false;
                m_active_count.fetch_sub(1);
                break;
            }
        }
        platform::Message message;
        if (!windows().get_message(message, m_window, wake_up_message, wake_up_message)) {
            // The quit message ended the wait; the main loop must still see it.
            windows().post_quit_message(static_cast<int>(message.wparam));
            break;
        }
        took_wake_up = true;
    }
    if (took_wake_up)
        windows().post_message(m_window, wake_up_message, 0, 0);
    // An object whose wait ended on quit never completes; it is no longer
    // waited for either.
    m_timed.remove_if([&object](CTimedActive* timed) { return timed == &object; });
}

void CActiveScheduler::after(CTimedActive& object, double seconds) {
    if (object.is_active())
        cancel(object);
    // The delay is rounded to whole milliseconds. For example, 1.5 s gives due = now + 1500, and
    // 0.0004 s gives due = now, which reschedule notifies at once.
    object.m_due = tick_count() + static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
    set_active(object);
    m_timed.push_back(&object);
    reschedule();
}

// Differences are taken in 32 bits, so tick-count wraparound still works: due 5 and now 0xFFFFFFFE
// give a delay of 7. The one timer is killed first and set again only for the smallest delay still
// pending.
void CActiveScheduler::reschedule() {
    windows().kill_timer(m_window, timer_id);
    std::uint32_t now = tick_count();
    std::int32_t smallest = no_delay;
    for (auto it = m_timed.begin(); it != m_timed.end();) {
        auto delay = static_cast<std::int32_t>((*it)->m_due - now);
        if (delay < 1) {
            CTimedActive* due = *it;
            it = m_timed.erase(it);
            notify(*due);
        } else {
            smallest = std::min(smallest, delay);
            ++it;
        }
    }
    // If smallest still holds its starting value, no timed object is pending and no timer is set.
    if (smallest != no_delay)
        windows().set_timer(m_window, timer_id, static_cast<std::uint32_t>(smallest));
}

// Every message, these two included, still goes on to the default procedure.
std::intptr_t CActiveScheduler::window_procedure(platform::WindowHandle window, std::uint32_t message,
                                                 std::uintptr_t wparam, std::intptr_t lparam) {
    if (message == wake_up_message)
        process_actives();
    else if (message == platform::wm::timer)
        reschedule();
    return windows().default_window_proc(window, message, wparam, lparam);
}

}  // namespace parlex
