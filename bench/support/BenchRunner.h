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

// Checks the goals of a benchmark program: prints "RATIO <name> <value>"
// for each goal measured and "GOAL MISSED: ..." for each one missed, and
// at the end a summary and the exit status. A goal whose benchmarks did
// not run (left out by a filter) is skipped.
class GoalCheck {
public:
    explicit GoalCheck(const RatioReporter& reporter) : m_reporter(reporter) {}

    // Our time over the peer's must stay at or below the maximum.
    void time_at_most(const char* name, const char* ours, const char* peer, double maximum);
    // The peer's time over ours must reach the minimum.
    void speed_at_least(const char* name, const char* peer, const char* ours, double minimum);
    // A figure measured otherwise must stay at or below the maximum; a
    // figure of 0 or less was not measured.
    void figure_at_most(const char* name, double value, double maximum);

    // Our time over the peer's, printed beside the goals for what it tells
    // and held to no limit.
    void time_ratio(const char* name, const char* ours, const char* peer) const;

    // Prints the summary; 0 when every measured goal was met, else 1.
    int finish() const;

private:
    // Our time over the peer's (or, for a speed, the peer's over ours) against the limit.
    void ratio(const char* name, const char* ours, const char* peer, bool speed, double limit);
    void count(const char* name, bool met, double value, const char* need, double limit, const char* detail);

    const RatioReporter& m_reporter;
    int m_measured = 0;
    int m_missed = 0;
};

// Runs the registered benchmarks with defaults for a run that is steady on
// a loaded machine (minimum time, repetitions, random interleaving); any of
// them given on the command line wins. False for unknown arguments.
bool run_benchmarks(int argc, char** argv, RatioReporter& reporter, const char* min_time, int repetitions);

}  // namespace parlex::bench
