#pragma once

#include <memory>

namespace parlex {

class Timer;

class TimerListener {
public:
    virtual ~TimerListener() = default;
    virtual void expiry(Timer& timer) = 0;
};

// A one-shot timer run by the active-object scheduler. Its expiry always
// runs from the message loop, never inside start().
class Timer {
public:
    explicit Timer(TimerListener& listener);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Replaces any pending expiry with one after the given seconds.
    void start(double seconds);
    void cancel();
    bool is_pending() const;

private:
    class Object;
    std::unique_ptr<Object> m_object;
    TimerListener* m_listener = nullptr;
};

}  // namespace parlex
