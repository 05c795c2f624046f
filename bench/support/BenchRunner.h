#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace parlex::bench {

// Keeps the least time per iteration over the repetitions of every
// benchmark. Other work on a shared machine only ever adds time
// (preemption, cache evictions), so the minimum is the steadiest estimate
// of what an operation costs; and as the repetitions are interleaved in a
// random order, an operation and its peer see the same background load.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Processor time of the benchmark thread, or the time the benchmark
    // measured itself (manual time), in seconds per iteration.
    enum class Clock { Cpu, Measured };

    explicit RatioReporter(Clock clock);

    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration; 0 for a benchmark that did not run.
    double time(const std::string& name) const;
    const std::map<std::string, double>& times() const { return m_times; }

private:
    Clock m_clock;
    std::map<std::string, double> m_times;
};

// Runs the registered benchmarks with defaults for a run that is steady on
// a loaded machine (minimum time, repetitions, random interleaving); any of
// them given on the command line wins. False for unknown arguments.
bool run_benchmarks(int argc, char** argv, RatioReporter& reporter, const char* min_time, int repetitions);

}  // namespace parlex::bench
