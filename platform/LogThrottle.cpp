#include "platform/LogThrottle.h"

namespace parlex::platform {

void LogThrottle::start_interval(Clock::time_point now) {
    m_interval_start = now;
    m_logged = 0;
}

bool LogThrottle::admit(Clock::time_point now) {
    // A quiet interval simply ends; one with events held back ends only
    // when its count has been taken, so no event goes unreported.
    if (!m_interval_start || (m_held_back == 0 && now - *m_interval_start >= m_interval))
        start_interval(now);
    if (m_logged < m_lines_per_interval) {
        ++m_logged;
        return true;
    }
    ++m_held_back;
    return false;
}

std::size_t LogThrottle::take_held_back(Clock::time_point now, Flush flush) {
    if (m_held_back == 0 || (flush == Flush::WhenDue && now < *report_due()))
        return 0;
    std::size_t count = m_held_back;
    m_held_back = 0;
    start_interval(now);
    return count;
}

std::optional<LogThrottle::Clock::time_point> LogThrottle::report_due() const {
    if (m_held_back == 0)
        return std::nullopt;
    return *m_interval_start + m_interval;
}

}  // namespace parlex::platform
