#pragma once

#include <cstdint>

namespace parlex {

// The device's millisecond tick count (wrapping, 32 bits) and sleep.
std::uint32_t tick_count();
void sleep_ms(std::uint32_t milliseconds);

// Milliseconds since the last start or lap.
class Stopwatch {
public:
    Stopwatch() { start(); }
    void start() { m_start = tick_count(); }
    std::uint32_t lap() {
        std::uint32_t now = tick_count();
        std::uint32_t elapsed = now - m_start;
        m_start = now;
        return elapsed;
    }

private:
    std::uint32_t m_start = 0;
};

// Seconds as a real number.
class SecondsStopwatch {
public:
    SecondsStopwatch() { start(); }
    void start() { m_start = static_cast<double>(tick_count()); }
    void restart() { start(); }
    double elapsed() const { return (static_cast<double>(tick_count()) - m_start) * 0.001; }
    double lap() {
        auto old_start = static_cast<std::uint32_t>(m_start);
        std::uint32_t now = tick_count();
        m_start = static_cast<double>(now);
        return static_cast<double>(now - old_start) * 0.001;
    }

private:
    double m_start = 0;
};

}  // namespace parlex
