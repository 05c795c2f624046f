#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "platform/WindowTypes.h"

#include "runtime/CActive.h"

namespace parlex {


// An active object that completes at a due time (a tick count).
class CTimedActive : public CActive {
public:
    std::uint32_t due_time() const { return m_due; }

protected:
    void set_due_time(std::uint32_t due) { m_due = due; }

private:
    friend class CActiveScheduler;
    std::uint32_t m_due = 0;
};

// Runs active objects on the user-interface thread. It has no thread and
// no loop of its own: a hidden window receives a wake-up message when
// objects completed and one window timer set to the nearest due time.
// Completion may be signalled from any thread.
class CActiveScheduler {
public:
    // The private wake-up message of the hidden window.
    static constexpr std::uint32_t wake_up_message = 1029;
    static constexpr std::uintptr_t timer_id = 1;

    // class_suffix is the application's window class name.
    explicit CActiveScheduler(const std::u16string& class_suffix);
    ~CActiveScheduler();
    CActiveScheduler(const CActiveScheduler&) = delete;
    CActiveScheduler& operator=(const CActiveScheduler&) = delete;

    // The scheduler of the running application.
    static CActiveScheduler& instance();

    void set_active(CActive& object);
    // The object's request completed. Any thread.
    void notify(CActive& object);
    bool process_actives();
    void cancel(CActive& object);
    // Makes the object complete after the given number of seconds.
    void after(CTimedActive& object, double seconds);
    void reschedule();

    platform::WindowHandle window() const { return m_window; }
    std::int32_t active_count() const { return m_active_count.load(); }

private:
    std::intptr_t window_procedure(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam);

    std::mutex m_lock;
    std::atomic<std::int32_t> m_active_count{0};
    std::list<CActive*> m_ready;
    std::list<CTimedActive*> m_timed;
    std::u16string m_class_name;
    platform::WindowHandle m_window = platform::no_window;
};

}  // namespace parlex
