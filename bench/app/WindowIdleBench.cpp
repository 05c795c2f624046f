// The program in its SDL window (under the virtual X server the test runs
// it in) with the chat list showing and nothing arriving, on a store of a
// hundred thousand messages:
//   window_idle_cpu                 share of a core it uses over 10 s
//   window_idle_wakeups_per_second  how often all its threads wake up
//   window_rss_vs_headless          its resident memory over that of the
//                                   same start without a window
// A still window must cost what the headless loop costs: it draws nothing
// and sleeps until input, a timer or a message comes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/support/BenchRunner.h"
#include "bench/support/ProgramRun.h"
#include "bench/support/ThreadWakeups.h"

namespace {

using namespace std::chrono_literals;
using namespace parlex::bench;

constexpr auto settle_time = 5s;
constexpr auto measured_time = 10s;
const char* const screen = "PARLEX_SCREEN=480x800@96";

struct Figures {
    double cpu = -1;
    double wakeups = -1;
    double window_rss = 0;
    double headless_rss = 0;
};

// Resident memory of a start without a window, once it has settled; 0
// when it could not be measured.
double headless_resident_bytes(const ScratchDevice& device) {
    pid_t program = spawn_program(device.root(), {PARLEX_PROGRAM}, {"PARLEX_BACKEND=headless", screen});
    if (program <= 0)
        return 0;
    std::this_thread::sleep_for(settle_time);
    double rss = process_resident_bytes(program);
    return stop_program(program) ? rss : 0;
}

Figures measure() {
    Figures figures;
    ScratchDevice device("parlex-window-idle");
    if (device.empty() || !run_program(device.root(), {PARLEX_DEVICE_TOOL, "init"}) ||
        !run_program(device.root(), {PARLEX_DEVICE_TOOL, "seed", "--chats", "200", "--messages", "100000"}))
        return figures;
    // The first start files the history and writes the chat cache; the
    // measured starts both begin from it.
    if (headless_resident_bytes(device) <= 0)
        return figures;

    pid_t program = spawn_program(device.root(), {PARLEX_PROGRAM}, {"PARLEX_BACKEND=sdl", screen});
    if (program <= 0)
        return figures;
    std::this_thread::sleep_for(settle_time);
    double cpu_from = process_cpu_seconds(program);
    WakeupSample from = sample_wakeups(program);
    std::this_thread::sleep_for(measured_time);
    double cpu_to = process_cpu_seconds(program);
    WakeupSample to = sample_wakeups(program);
    double rss = process_resident_bytes(program);
    if (!stop_program(program) || cpu_from < 0 || cpu_to < 0 || from.threads == 0 || to.threads == 0)
        return figures;
    double seconds = std::chrono::duration<double>(to.at - from.at).count();
    figures.cpu = (cpu_to - cpu_from) / seconds;
    figures.wakeups = wakeups_per_second(from, to);
    figures.window_rss = rss;
    std::printf("# window: %d threads, %.2f s of processor time and %llu wake-ups in %.1f s, %.1f MB resident\n",
                to.threads, cpu_to - cpu_from, static_cast<unsigned long long>(to.switches - from.switches), seconds,
                rss / 1e6);
    figures.headless_rss = headless_resident_bytes(device);
    std::printf("# headless: %.1f MB resident\n", figures.headless_rss / 1e6);
    return figures;
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::printf("GOAL MISSED: the window benchmarks need a display (run under xvfb-run)\n");
        return 1;
    }
    Figures figures = measure();
    if (figures.cpu < 0 || figures.headless_rss <= 0) {
        std::printf("GOAL MISSED: the idle window could not be measured\n");
        return 1;
    }
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    GoalCheck goals(reporter);
    // A figure of 0 counts as not measured: a window that used no
    // processor time at all in the span is reported at the clock's grain.
    goals.figure_at_most("window_idle_cpu", std::max(figures.cpu, 1e-4), 0.01);
    goals.figure_at_most("window_idle_wakeups_per_second", std::max(figures.wakeups, 1e-4), 5);
    goals.figure_at_most("window_rss_vs_headless", figures.window_rss / figures.headless_rss, 1.5);
    return goals.finish();
}
