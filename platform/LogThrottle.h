#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace parlex::platform {

// Bounds the lines a repeated event writes to a log: the first few events
// of an interval get a line each, the rest are only counted, and the count
// is reported once the interval is over. Someone who can cause the event
// at will then cannot fill the disk through the log.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    LogThrottle(std::size_t lines_per_interval, Clock::duration interval)
        : m_lines_per_interval(lines_per_interval), m_interval(interval) {}

    // Counts an event; true when it gets a line of its own.
    bool admit(Clock::time_point now);
    // The events held back, once their interval is over (or at once with
    // Flush::Now); 0 when there is nothing to report yet. Reporting starts
    // a new interval.
    enum class Flush { WhenDue, Now };
    std::size_t take_held_back(Clock::time_point now, Flush flush = Flush::WhenDue);
    // When the held-back count is due; nullopt while nothing is held back.
    std::optional<Clock::time_point> report_due() const;

private:
    void start_interval(Clock::time_point now);

    std::size_t m_lines_per_interval;
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_interval_start;
    std::size_t m_logged = 0;
    std::size_t m_held_back = 0;
};

}  // namespace parlex::platform
