// What every benchmark program prints at its end: the time of a measured run against a plain
// baseline measured in the same run, as a ratio with its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The seconds of each program step and of each baseline step of a side-by-side loop.
struct SideBySide {
    std::vector<double> list, baseline;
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

// Prints "what  ratio 1.23 (goal 2.5) ok" for the median program step over the median plain step,
// with the ratio of the means beside it (a loaded machine's outliers move the means); a goal of 0
// prints "(no goal)".
// A figure with the given decimals and a point, whatever the process's locale (the toolkit takes
// the users' one, whose decimal separator is a comma).
inline std::string fixed(double value, int decimals)
{
    char b[64];
    const auto end = std::to_chars(b, b + sizeof b, value, std::chars_format::fixed, decimals).ptr;
    return std::string(b, end);
}

inline void printMedianRatio(const std::string& what, const SideBySide& times, double goal)
{
    const double b = median(times.baseline);
    if (b <= 0 || times.list.empty())
        return;
    const double r = median(times.list) / b;
    std::printf("%-60s ratio %s ", what.c_str(), fixed(r, 2).c_str());
    if (goal > 0)
        std::printf("(goal %s) %s", fixed(goal, 1).c_str(), r <= goal ? "ok" : "OVER");
    else
        std::printf("(no goal)");
    std::printf("   medians %s / %s ms, ratio of means %s\n", fixed(median(times.list) * 1e3, 3).c_str(),
                fixed(b * 1e3, 3).c_str(), fixed(mean(times.list) / mean(times.baseline), 2).c_str());
}

// Prints "what  12.34 ms (goal 100 ms) ok" for a time in milliseconds against its goal; nothing
// where there is no time (the benchmark did not run).
inline void printMillisecondsGoal(const std::string& what, double ms, double goal)
{
    if (ms > 0)
        std::printf("%-60s %s ms (goal %s ms) %s\n", what.c_str(), fixed(ms, 2).c_str(),
                    fixed(goal, 0).c_str(), ms < goal ? "ok" : "OVER");
}

// Keeps each benchmark's times per iteration in seconds, under its name without the
// "/iterations:N", "/repeats:N", "/manual_time" and "/real_time" the library appends; aggregates and
// failed runs are left out. A benchmark run with repetitions keeps every repetition, and its figures
// are their medians. Its CPU time is kept beside the wall time: a step that does no waiting is
// compared by its CPU time, which another process on the machine moves less; a step timed by hand
// (manual time) or one that waits for another process (real time) is compared by the wall clock.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            const bool manual = name.find("/manual_time") != std::string::npos ||
                                name.find("/real_time") != std::string::npos;
            for (const char* suffix : {"/iterations", "/repeats", "/manual_time", "/real_time"})
                name = name.substr(0, name.find(suffix));
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Times& t = times[name];
            t.manual = manual;
            t.wall.push_back(run.GetAdjustedRealTime() / unit);
            t.cpu.push_back(run.GetAdjustedCPUTime() / unit);
        }
    }

    // Wall seconds per iteration (the median of the repetitions), or 0 when the benchmark did not run.
    double seconds(const std::string& name) const { return figure(name, false); }
    // The seconds its ratio is taken from: CPU time unless the benchmark timed itself by hand.
    double comparedSeconds(const std::string& name) const { return figure(name, true); }

    // Prints "what  ratio 1.23 (goal 3.0) ok" for measured / baseline, with the wall clock's ratio
    // beside a CPU time's; a goal of 0 prints the ratio alone. Nothing when either did not run.
    void printRatio(const std::string& what, const std::string& measured, const std::string& baseline,
                    double goal = 0) const
    {
        const double m = comparedSeconds(measured), b = comparedSeconds(baseline);
        if (m <= 0 || b <= 0)
            return;
        const double r = m / b;
        if (goal > 0)
            std::printf("%-60s ratio %s (goal %s) %s", what.c_str(), fixed(r, 2).c_str(),
                        fixed(goal, 1).c_str(), r <= goal ? "ok" : "OVER");
        else
            std::printf("%-60s ratio %s", what.c_str(), fixed(r, 2).c_str());
        if (!times.at(measured).manual && seconds(baseline) > 0)
            std::printf("   (CPU time; wall clock %s)",
                        fixed(seconds(measured) / seconds(baseline), 2).c_str());
        std::printf("\n");
    }

    struct Times {
        bool manual = false;
        std::vector<double> wall, cpu;
    };
    std::map<std::string, Times> times;

private:
    double figure(const std::string& name, bool compared) const
    {
        const auto it = times.find(name);
        if (it == times.end())
            return 0;
        return median(compared && !it->second.manual ? it->second.cpu : it->second.wall);
    }
};

// A benchmark program's run: the benchmark library's options taken from the command line, the
// benchmarks it names run through a RatioReporter, then report(reporter) prints the figures.
inline int runBenchmarks(int& argc, char** argv, const std::function<void(const RatioReporter&)>& report)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
