#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace parlex::device_tool {

// A line on standard error that tells how far a long verb has come ("done
// of total", and the rate), redrawn a few times a second in place. It is
// drawn only when standard error is a terminal, so that scripts and logs
// that read the tool's output never see it.
class ProgressLine {
public:
    // what: the action ("importing"); unit: what is counted ("messages").
    ProgressLine(std::string what, std::string unit);
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // A total of 0 means the total is not known yet (the file is being read).
    void show(std::size_t done, std::size_t total);
    // Erases the line, so that the verb's own output starts on a clean line.
    void clear();

private:
    std::string m_what;
    std::string m_unit;
    bool m_terminal = false;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace parlex::device_tool
