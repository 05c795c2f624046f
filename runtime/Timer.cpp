#include "runtime/Timer.h"

#include "runtime/CActiveScheduler.h"
#include "runtime/Stopwatch.h"

namespace parlex {

class Timer::Object final : public CTimedActive {
public:
    explicit Object(Timer& owner) : m_owner(owner) {}
    ~Object() override = default;

private:
    void run() override { m_owner.m_listener->expiry(m_owner); }
    // Making the expiry due now lets reschedule complete it at once, so the
    // scheduler's cancel finds it in the ready list on its first look.
    void do_cancel() override {
        set_due_time(tick_count());
        CActiveScheduler::instance().reschedule();
    }

    Timer& m_owner;
};

Timer::Timer(TimerListener& listener) : m_object(std::make_unique<Object>(*this)), m_listener(&listener) {}

Timer::~Timer() {
    m_object->cancel();
    m_object.reset();
}

void Timer::start(double seconds) { CActiveScheduler::instance().after(*m_object, seconds); }

void Timer::cancel() { m_object->cancel(); }

bool Timer::is_pending() const { return m_object->is_active(); }

}  // namespace parlex
