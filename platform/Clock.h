#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace parlex::platform {

class VirtualClock;

// The tick count and sleep of the device. The tick count is a wrapping
// 32-bit millisecond counter, as the handheld's was.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t tick_count() const = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    // The clock itself when time only moves when somebody advances it
    // (tests); null on real time.
    virtual VirtualClock* as_virtual() { return nullptr; }
};

// Host monotonic time.
class RealClock final : public Clock {
public:
    RealClock();
    std::uint32_t tick_count() const override;
    void sleep(std::uint32_t milliseconds) override;

private:
    std::chrono::steady_clock::time_point m_origin;
};

// A clock that tests drive: sleeping and waiting advance it instantly, so a
// scenario that spans minutes of device time runs in microseconds and the
// same way every time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint32_t start = 1000) : m_now(start) {}
    std::uint32_t tick_count() const override { return m_now.load(); }
    void sleep(std::uint32_t milliseconds) override { advance(milliseconds); }
    VirtualClock* as_virtual() override { return this; }

    void advance(std::uint32_t milliseconds) { m_now.fetch_add(milliseconds); }
    void set(std::uint32_t now) { m_now.store(now); }

private:
    std::atomic<std::uint32_t> m_now;
};

}  // namespace parlex::platform
