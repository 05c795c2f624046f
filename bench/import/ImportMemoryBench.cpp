// import_peak_memory_growth: the most memory the device tool holds while
// it imports a backup of 200,000 messages with 2,000 MMS of 200 KB media
// each, over the same for a backup of 20,000 messages with 200 such MMS.
// The import reads the file as a stream and stores each record as it
// ends, so the peak stays flat in the file's size. Measured on the tool as
// a process of its own, as its peak resident memory.

#include <cstdio>
#include <string>

#include "testkit/SyntheticBackup.h"
#include "bench/support/BenchRunner.h"
#include "bench/support/ProgramRun.h"

using namespace parlex::testkit;

namespace {

using namespace parlex::bench;

constexpr std::size_t media_bytes = 200 * 1024;

// The peak of one import into a fresh device; 0 when it failed.
double import_peak(const char* name, const std::filesystem::path& backup) {
    ScratchDevice device(name);
    if (device.empty() || !run_program(device.root(), {PARLEX_DEVICE_TOOL, "init"}))
        return 0;
    return run_program_peak_bytes(device.root(), {PARLEX_DEVICE_TOOL, "import", backup.string()});
}

}  // namespace

int main() {
    ScratchDevice files("import-memory-files");
    if (files.empty()) {
        std::fprintf(stderr, "cannot make a folder for the backups\n");
        return 2;
    }
    auto small = files.root() / "small.xml";
    auto large = files.root() / "large.xml";
    write_backup(small, 20000, 200, media_bytes);
    write_backup(large, 200000, 2000, media_bytes);
    double small_peak = import_peak("import-memory-small", small);
    double large_peak = import_peak("import-memory-large", large);
    std::printf("# peak resident memory: %.1f MB for 20,000 messages, %.1f MB for 200,000\n", small_peak / 1e6,
                large_peak / 1e6);
    RatioReporter reporter(RatioReporter::Clock::Measured);
    GoalCheck goals(reporter);
    if (small_peak <= 0 || large_peak <= 0) {
        std::fprintf(stderr, "an import failed\n");
        return 2;
    }
    goals.figure_at_most("import_peak_memory_growth", large_peak / small_peak, 1.2);
    return goals.finish();
}
