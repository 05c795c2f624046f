// background_wakeups_per_second: the program as the notification broker
// starts it ("message"), on a device with a history and nothing arriving:
// after it settles, how often all its threads together wake up. The poll
// runs once a second; everything else should sleep.

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/support/BenchRunner.h"
#include "bench/support/ProgramRun.h"
#include "bench/support/ThreadWakeups.h"

namespace {

using namespace std::chrono_literals;
using namespace parlex::bench;

constexpr auto settle_time = 2s;
constexpr auto measured_time = 5s;

// Wake-ups per second of the background program; 0 when it could not be
// measured (it did not start, or ended on its own).
double background_wakeups_per_second() {
    ScratchDevice device("parlex-background");
    if (device.empty() || !run_program(device.root(), {PARLEX_DEVICE_TOOL, "init"}) ||
        !run_program(device.root(), {PARLEX_DEVICE_TOOL, "seed", "--chats", "100", "--messages", "5000"}))
        return 0;
    pid_t program = spawn_program(device.root(), {PARLEX_PROGRAM, "message"}, {"PARLEX_BACKEND=headless"});
    if (program <= 0)
        return 0;
    std::this_thread::sleep_for(settle_time);
    WakeupSample from = sample_wakeups(program);
    std::this_thread::sleep_for(measured_time);
    WakeupSample to = sample_wakeups(program);
    double result = 0;
    if (stop_program(program) && from.threads > 0 && to.threads > 0) {
        result = wakeups_per_second(from, to);
        std::printf("# %d threads, %llu wake-ups in %.1f seconds\n", to.threads,
                    static_cast<unsigned long long>(to.switches - from.switches),
                    std::chrono::duration<double>(to.at - from.at).count());
    }
    return result;
}

}  // namespace

int main() {
    double wakeups = background_wakeups_per_second();
    if (wakeups <= 0) {
        std::printf("GOAL MISSED: background_wakeups_per_second could not be measured\n");
        return 1;
    }
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    GoalCheck goals(reporter);
    goals.figure_at_most("background_wakeups_per_second", wakeups, 1.2);
    return goals.finish();
}
