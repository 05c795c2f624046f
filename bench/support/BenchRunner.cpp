/*
 * RatioReporter prints the usual console table and keeps the least seconds per iteration for each
 * benchmark function name. GoalCheck then reads those times to print RATIO lines, judge each goal
 * and count the misses, and finish turns that count into an exit status. run_benchmarks adds
 * defaults for steady runs and sends every result through the reporter. It must return before any
 * goal is checked, because until then every time is 0 and each goal is skipped.
 */
#include "bench/support/BenchRunner.h"

#include <cstdio>
#include <cstring>

namespace parlex::bench {

namespace {

// Matches only the exact flag or the flag followed by "=", so a longer flag that merely starts
// with the name is not taken for it; argv[0] is skipped.
bool has_flag(int argc, char** argv, const char* name) {
    std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 && (argv[i][length] == '=' || argv[i][length] == 0))
            return true;
    return false;
}

}  // namespace

// Without colour codes, so that the RATIO lines printed after the table
// start their lines for the tools that read them.
RatioReporter::RatioReporter(Clock clock) : ConsoleReporter(OO_Tabular), m_clock(clock) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Skips aggregate rows such as mean and median, as well as runs with no iterations or an
        // error, so that only real repetitions feed the minimum.
        if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.error_occurred)
            continue;
        // The adjusted time is in the run's time unit, and dividing by the unit multiplier gives
        // seconds: 250 ns / 1e9 = 2.5e-7 s.
        double time = (m_clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime()) /
                      benchmark::GetTimeUnitMultiplier(run.time_unit);
        // The first repetition inserts its time, and each later one replaces it only when smaller;
        // the key is the function name alone.
        auto [entry, added] = m_times.emplace(run.run_name.function_name, time);
        if (!added && time < entry->second)
            entry->second = time;
    }
}

double RatioReporter::time(const std::string& name) const {
    auto found = m_times.find(name);
    return found == m_times.end() ? 0.0 : found->second;
}

void GoalCheck::time_at_most(const char* name, const char* ours, const char* peer, double maximum) {
    ratio(name, ours, peer, false, maximum);
}

// The caller passes the peer first, but ratio always takes ours before peer.
void GoalCheck::speed_at_least(const char* name, const char* peer, const char* ours, double minimum) {
    ratio(name, ours, peer, true, minimum);
}

void GoalCheck::ratio(const char* name, const char* ours, const char* peer, bool speed, double limit) {
    double our_time = m_reporter.time(ours);
    double peer_time = m_reporter.time(peer);
    // A benchmark that did not run reads as 0, and the goal is then neither printed nor counted as
    // measured.
    if (our_time <= 0 || peer_time <= 0)
        return;
    // For ours 2 us and peer 3 us, a time ratio is 2/3 = 0.667 and a speed ratio is 3/2 = 1.5.
    double value = speed ? peer_time / our_time : our_time / peer_time;
    std::printf("RATIO %s %.3f\n", name, value);
    char detail[256];
    // Times are held in seconds, so multiplying by 1e6 gives microseconds; snprintf cuts the text
    // at 255 characters.
    std::snprintf(detail, sizeof(detail), "%s %.3f us against %s %.3f us", ours, our_time * 1e6, peer,
                  peer_time * 1e6);
    count(name, speed ? value >= limit : value <= limit, value, speed ? "at least" : "at most", limit, detail);
}

void GoalCheck::time_ratio(const char* name, const char* ours, const char* peer) const {
    double our_time = m_reporter.time(ours);
    double peer_time = m_reporter.time(peer);
    if (our_time > 0 && peer_time > 0)
        std::printf("RATIO %s %.3f (no goal)\n", name, our_time / peer_time);
}

void GoalCheck::figure_at_most(const char* name, double value, double maximum) {
    if (value <= 0)
        return;
    // Small figures (shares of a core) keep their leading digits.
    std::printf("RATIO %s %.*f\n", name, value < 1 ? 4 : 1, value);
    count(name, value <= maximum, value, "at most", maximum, nullptr);
}

void GoalCheck::count(const char* name, bool met, double value, const char* need, double limit, const char* detail) {
    // Every goal that reaches this point counts as measured, whether or not it was met.
    ++m_measured;
    if (met)
        return;
    ++m_missed;
    std::printf("GOAL MISSED: %s is %.3f, needs %s %.2f", name, value, need, limit);
    if (detail)
        std::printf(" (%s)", detail);
    std::printf("\n");
}

int GoalCheck::finish() const {
    if (m_missed > 0)
        std::printf("%d of %d goals missed\n", m_missed, m_measured);
    else
        std::printf("all %d measured goals met\n", m_measured);
    return m_missed > 0 ? 1 : 0;
}

bool run_benchmarks(int argc, char** argv, RatioReporter& reporter, const char* min_time, int repetitions) {
    // A copy, so that defaults can be appended; the flag strings below must stay alive until the
    // run ends, because only pointers to their data are passed.
    std::vector<char*> arguments(argv, argv + argc);
    std::string min_time_flag = std::string("--benchmark_min_time=") + min_time;
    std::string repetitions_flag = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleaving_flag = "--benchmark_enable_random_interleaving=true";
    if (!has_flag(argc, argv, "--benchmark_min_time"))
        arguments.push_back(min_time_flag.data());
    if (!has_flag(argc, argv, "--benchmark_repetitions"))
        arguments.push_back(repetitions_flag.data());
    if (!has_flag(argc, argv, "--benchmark_enable_random_interleaving"))
        arguments.push_back(interleaving_flag.data());
    // The count excludes the null terminator pushed next, which keeps the argv convention.
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // Initialize removes the flags it recognises, so anything left besides the program name is
    // unknown.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace parlex::bench
