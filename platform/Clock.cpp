#include "platform/Clock.h"

#include <thread>

namespace parlex::platform {

RealClock::RealClock() : m_origin(std::chrono::steady_clock::now()) {}

std::uint32_t RealClock::tick_count() const {
    auto elapsed = std::chrono::steady_clock::now() - m_origin;
    // Start well above zero, as a device that has been on for a while does;
    // the counter wraps like the handheld's.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::uint32_t>(ms + 100000);
}

void RealClock::sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace parlex::platform
