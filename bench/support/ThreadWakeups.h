#pragma once

#include <chrono>
#include <cstdint>

#include <sys/types.h>

namespace parlex::bench {

// How often the threads of this process wake up: the voluntary context
// switches of every thread (each one is a wait that ended: a sleep, a
// blocking read, a condition), summed over /proc/self/task/*/status.
// A thread that ends takes its count with it, so a span is measured while
// the threads of interest live.
struct WakeupSample {
    std::uint64_t switches = 0;
    std::chrono::steady_clock::time_point at;
    int threads = 0;
};

WakeupSample sample_wakeups();
// The same for every thread of another process.
WakeupSample sample_wakeups(pid_t process);
// Wake-ups per second between two samples; 0 when no time passed.
double wakeups_per_second(const WakeupSample& from, const WakeupSample& to);

}  // namespace parlex::bench
