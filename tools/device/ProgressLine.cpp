#include "tools/device/ProgressLine.h"

#include <cstdio>
#include <utility>
#include <unistd.h>

namespace parlex::device_tool {

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto redraw_every = std::chrono::milliseconds(200);

// The text drawn for a state: "importing 4500 of 10000 messages, 1500 a second".
std::string text(const std::string& what, const std::string& unit, std::size_t done, std::size_t total,
                 double seconds) {
    if (total == 0)
        return what + ": reading the file";
    std::string line = what + " " + std::to_string(done) + " of " + std::to_string(total) + " " + unit;
    if (seconds > 0)
        line += ", " + std::to_string(static_cast<long long>(static_cast<double>(done) / seconds)) + " a second";
    return line;
}

}  // namespace

ProgressLine::ProgressLine(std::string what, std::string unit)
    : m_what(std::move(what)),
      m_unit(std::move(unit)),
      m_terminal(::isatty(STDERR_FILENO) == 1),
      m_start(std::chrono::steady_clock::now()),
      m_last(m_start) {}

void ProgressLine::show(std::size_t done, std::size_t total) {
    if (!m_terminal)
        return;
    auto now = std::chrono::steady_clock::now();
    bool finished = total > 0 && done == total;
    if (m_drawn && now - m_last < redraw_every && !finished)
        return;
    m_last = now;
    double seconds = std::chrono::duration<double>(now - m_start).count();
    // "\r" goes back to the start of the line and "\033[K" erases what a
    // longer earlier text left behind.
    std::fprintf(stderr, "\r%s\033[K", text(m_what, m_unit, done, total, seconds).c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressLine::clear() {
    if (!m_drawn)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_drawn = false;
}

}  // namespace parlex::device_tool
