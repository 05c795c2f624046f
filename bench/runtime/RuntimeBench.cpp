// The application loop at rest. Active and in direct mode with nothing to
// draw, the loop polls for messages, ticks the forms and sleeps 10 ms, a
// hundred times a second for as long as the program runs: what that costs
// is paid all day. Prints "RATIO idle_loop_cpu <value>": the process's
// processor time per second of the real loop on the headless backend and
// its real-time clock, as a fraction of one core.

#include <benchmark/benchmark.h>

#include "bench/support/BenchRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "runtime/Application.h"

namespace parlex::bench {
namespace {

constexpr auto loop_interval = std::chrono::seconds(1);

double g_idle_cpu = std::numeric_limits<double>::infinity();  // least core share seen

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::filesystem::path temp_root() {
    static std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("parlex-runtime-bench-" + std::to_string(::getpid()));
    return root;
}

// One wall interval of the real loop; the processor time it took, divided
// by the interval, is the share of one core the idle program keeps busy.
void BM_IdleLoop(benchmark::State& state) {
    platform::PlatformOptions options;
    options.device_root = temp_root() / "device";
    options.data_dir = temp_root() / "data";
    options.backend = platform::BackendKind::Headless;
    options.clock = platform::HeadlessBackend::ClockKind::Real;
    auto opened = platform::Platform::open(options);
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    platform::Platform& device = **opened;
    Application application(u"Parlex");
    application.set_direct_mode(0);
    if (!application.engine().has_display() || !application.is_active()) {
        state.SkipWithError("the loop is not in its active direct mode");
        return;
    }
    // The first frame is drawn before the clock starts: at rest there is
    // nothing more to draw.
    application.pump();
    for (auto _ : state) {
        double cpu_before = process_cpu_seconds();
        auto wall_before = std::chrono::steady_clock::now();
        std::thread stopper([&device] {
            std::this_thread::sleep_for(loop_interval);
            device.windows().post_quit_message(0);
        });
        application.run();
        stopper.join();
        double cpu = process_cpu_seconds() - cpu_before;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.SetIterationTime(wall);
        g_idle_cpu = std::min(g_idle_cpu, cpu / wall);
    }
}

BENCHMARK(BM_IdleLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parlex::bench

int main(int argc, char** argv) {
    using namespace parlex::bench;
    RatioReporter reporter(RatioReporter::Clock::Measured);
    // Each repetition is one second of the loop.
    if (!run_benchmarks(argc, argv, reporter, "0.01", 3))
        return 2;
    GoalCheck goals(reporter);
    if (g_idle_cpu != std::numeric_limits<double>::infinity())
        goals.figure_at_most("idle_loop_cpu", g_idle_cpu, 0.01);
    int status = goals.finish();
    std::error_code error;
    std::filesystem::remove_all(temp_root(), error);
    return status;
}
