#include "bench/support/ThreadWakeups.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace parlex::bench {

namespace {

// The "voluntary_ctxt_switches:" line of one thread's status file; 0 when
// the thread ended while it was being read.
std::uint64_t voluntary_switches(const std::filesystem::path& status) {
    std::ifstream in(status);
    std::string line;
    const std::string label = "voluntary_ctxt_switches:";
    while (std::getline(in, line))
        if (line.compare(0, label.size(), label) == 0)
            return std::stoull(line.substr(label.size()));
    return 0;
}

}  // namespace

WakeupSample sample_wakeups() { return sample_wakeups(0); }

WakeupSample sample_wakeups(pid_t process) {
    WakeupSample sample;
    std::error_code error;
    std::filesystem::path tasks =
        std::filesystem::path("/proc") / (process == 0 ? std::string("self") : std::to_string(process)) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        sample.switches += voluntary_switches(task.path() / "status");
        ++sample.threads;
    }
    sample.at = std::chrono::steady_clock::now();
    return sample;
}

double wakeups_per_second(const WakeupSample& from, const WakeupSample& to) {
    double seconds = std::chrono::duration<double>(to.at - from.at).count();
    // A thread that ended in between can leave the later sum the smaller.
    if (seconds <= 0 || to.switches < from.switches)
        return 0;
    return static_cast<double>(to.switches - from.switches) / seconds;
}

}  // namespace parlex::bench
