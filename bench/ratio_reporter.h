// What every benchmark program prints at its end: the time of a measured run against a plain
// baseline measured in the same run, as a ratio with its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

// The seconds of each program step and of each baseline step of a side-by-side loop; timed once a
// benchmark has begun its loop (timeByTurns), whatever it measured.
struct SideBySide {
    std::vector<double> list, baseline;
    bool timed = false;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

inline double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// The program's step and the plain side's by turns in one loop, the side that goes first changing
// every time: a change of load on the machine during the run falls on both alike, where two
// benchmarks one after the other can each meet another. Each side answers its seconds (negative
// for a failure, which ends the benchmark; a side may name the failure by SkipWithError itself); the
// iteration's time is the program's. Both series go to `times`.
inline void timeByTurns(benchmark::State& state, SideBySide& times, const std::function<double()>& program,
                        const std::function<double()>& plain)
{
    times = {};
    times.timed = true;
    bool plainFirst = true;
    for (auto _ : state) {
        double plainSeconds = plainFirst ? plain() : 0;
        const double programSeconds = program();
        if (!plainFirst)
            plainSeconds = plain();
        plainFirst = !plainFirst;
        state.SetIterationTime(std::max(programSeconds, 0.0));
        if (programSeconds < 0 || plainSeconds < 0) {
            if (!state.error_occurred())
                state.SkipWithError("a side failed");
            break;
        }
        times.list.push_back(programSeconds);
        times.baseline.push_back(plainSeconds);
    }
    state.counters["plain_ms"] = median(times.baseline) * 1e3;
    state.counters["program_ms"] = median(times.list) * 1e3;
}

// A figure with the given decimals and a point, whatever the process's locale (the toolkit takes
// the users' one, whose decimal separator is a comma).
inline std::string fixed(double value, int decimals)
{
    char b[64];
    const auto end = std::to_chars(b, b + sizeof b, value, std::chars_format::fixed, decimals).ptr;
    return std::string(b, end);
}

// A whole number's digits, whatever the process's locale.
inline std::string whole(long long value)
{
    char b[24];
    const auto end = std::to_chars(b, b + sizeof b, value).ptr;
    return std::string(b, end);
}

// Every median is taken of at least this many steps of each side.
constexpr std::size_t MinimumRuns = 5;

// The figures this run printed "no figure" for: a figure the run was asked for and could not print
// fails the run (runSpecified).
inline std::vector<std::string>& missingFigures()
{
    static std::vector<std::string> missing;
    return missing;
}

// The benchmarks this run ran, which are those --benchmark_filter matched (every one without a
// filter): each by its name as registered ("BM_ReplaceOneOfMany") and with its arguments
// ("BM_ReplaceOneOfMany/100000"), whether it measured anything or failed. Filled by RatioReporter.
inline std::set<std::string>& ranBenchmarks()
{
    static std::set<std::string> ran;
    return ran;
}

// Prints "what  no figure: why" in place of a figure, and keeps it as missing.
inline void printNoFigure(const std::string& what, const std::string& why)
{
    std::printf("%-60s no figure: %s\n", what.c_str(), why.c_str());
    missingFigures().push_back(what + ": " + why);
}

// Whether this run's filter matches every benchmark of the program: none given, ".", "all" or ".*".
inline bool& wholeRun()
{
    static bool whole = true;
    return whole;
}

// Prints that the figure was left out by the filter, which fails nothing.
inline void printLeftOut(const std::string& what)
{
    std::printf("%-60s not run: left out by --benchmark_filter\n", what.c_str());
}

// Where a figure has nothing measured and the filter did not match `benchmark`, the benchmark that
// measures it (its name as registered, or with its arguments): prints that it was left out. Whether
// it was. A benchmark that ran and measured nothing is never left out: its figure is missing. A
// figure measured in every run, whatever the filter, names no benchmark.
inline bool leftOutByFilter(const std::string& what, const std::string& benchmark, bool nothingMeasured)
{
    if (!nothingMeasured || benchmark.empty() || wholeRun() || ranBenchmarks().count(benchmark) > 0)
        return false;
    printLeftOut(what);
    return true;
}

// Prints "what  ratio 1.23 (goal 2.5) ok" for the median program step over the median plain step,
// with the ratio of the means beside it (a loaded machine's outliers move the means); a goal of 0
// prints "(no goal)". `benchmark` names the benchmark that measures the series. Where a series has
// no figure (its benchmark failed or measured nothing), or too few steps for a median, the line says
// so in place of the ratio, and the run fails; where the filter left its benchmark out, it says that.
inline void printMedianRatio(const std::string& benchmark, const std::string& what, const SideBySide& times,
                             double goal)
{
    if (leftOutByFilter(what, benchmark, !times.timed && times.list.empty() && times.baseline.empty()))
        return;
    const double b = median(times.baseline);
    if (b <= 0 || times.list.empty()) {
        printNoFigure(what, "its benchmark failed or measured nothing");
        return;
    }
    if (times.list.size() < MinimumRuns || times.baseline.size() < MinimumRuns) {
        printNoFigure(what, whole((long long)std::min(times.list.size(), times.baseline.size())) +
                                " steps of each side, a median needs " + whole(MinimumRuns));
        return;
    }
    const double r = median(times.list) / b;
    std::printf("%-60s ratio %s ", what.c_str(), fixed(r, 2).c_str());
    if (goal > 0)
        std::printf("(goal %s) %s", fixed(goal, 1).c_str(), r <= goal ? "ok" : "OVER");
    else
        std::printf("(no goal)");
    std::printf("   medians %s / %s ms, ratio of means %s\n", fixed(median(times.list) * 1e3, 3).c_str(),
                fixed(b * 1e3, 3).c_str(), fixed(mean(times.list) / mean(times.baseline), 2).c_str());
}

// Prints "what  12.34 ms (goal 100 ms) ok" for a time in milliseconds against its goal, measured by
// `benchmark`; where there is no time (the benchmark failed or did not run) the line says so, and the
// run fails, unless the filter left the benchmark out.
inline void printMillisecondsGoal(const std::string& benchmark, const std::string& what, double ms,
                                  double goal)
{
    if (ms > 0)
        std::printf("%-60s %s ms (goal %s ms) %s\n", what.c_str(), fixed(ms, 2).c_str(),
                    fixed(goal, 0).c_str(), ms < goal ? "ok" : "OVER");
    else if (!leftOutByFilter(what, benchmark, true))
        printNoFigure(what, "its benchmark failed or did not run");
}

// Keeps each benchmark's wall seconds per iteration, under its name without the "/iterations:N",
// "/repeats:N", "/manual_time" and "/real_time" the library appends, for the times a program prints
// as information; aggregates are left out. Every benchmark it is told of, failed or not, is one the
// run ran (ranBenchmarks). A benchmark run with repetitions keeps every repetition,
// and its figure is their median. A failed run is kept apart with its message: it fails the program's
// run (runBenchmarks).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.benchmark_name();
            if (run.error_occurred) {
                failures.push_back(name + ": " + run.error_message);
                name.clear();
            }
            for (const char* suffix : {"/iterations", "/repeats", "/manual_time", "/real_time"})
                name = name.substr(0, name.find(suffix));
            ranBenchmarks().insert(run.run_name.function_name);
            if (!run.run_name.args.empty())
                ranBenchmarks().insert(run.run_name.function_name + "/" + run.run_name.args);
            if (name.empty())
                continue;
            times[name].push_back(run.GetAdjustedRealTime() /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
    }

    // Wall seconds per iteration (the median of the repetitions), or 0 when the benchmark did not run.
    double seconds(const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? 0 : median(it->second);
    }

    std::map<std::string, std::vector<double>> times;
    std::vector<std::string> failures; // "name: why" of each failed run
};

// Prints each failed run of the reporter's and each figure that could not be printed on stderr;
// whether there was none of either.
inline bool noneFailed(const RatioReporter& reporter)
{
    for (const std::string& failure : reporter.failures)
        std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    for (const std::string& figure : missingFigures())
        std::fprintf(stderr, "NO FIGURE %s\n", figure.c_str());
    return reporter.failures.empty() && missingFigures().empty();
}

// The benchmarks named on the command line (the library's options read already) run through a
// RatioReporter, then after(reporter) lets go what they leave and prints the figures; the program's
// exit code: 1 where a benchmark failed, a figure of a benchmark that ran could not be printed, or
// nothing ran at all (each said on stderr), else 0. A figure of a benchmark that --benchmark_filter
// did not match is said to be left out and fails nothing; without a filter every figure is asked for.
inline int runSpecified(const std::function<void(const RatioReporter&)>& after)
{
    missingFigures().clear();
    ranBenchmarks().clear();
    const std::string filter = benchmark::GetBenchmarkFilter();
    wholeRun() = filter.empty() || filter == "." || filter == "all" || filter == ".*";
    RatioReporter reporter;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    after(reporter);
    const bool sound = noneFailed(reporter);
    if (ran == 0)
        std::fprintf(stderr, "NO BENCHMARK matched --benchmark_filter=%s\n", filter.c_str());
    return sound && ran > 0 ? 0 : 1;
}

// A benchmark program's run: the benchmark library's options taken from the command line, then
// runSpecified(report); its exit code.
inline int runBenchmarks(int& argc, char** argv, const std::function<void(const RatioReporter&)>& report)
{
    benchmark::Initialize(&argc, argv);
    const int code = runSpecified(report);
    benchmark::Shutdown();
    return code;
}

} // namespace bench
