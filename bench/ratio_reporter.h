// What every benchmark program prints at its end: the time of a measured run against a plain
// baseline measured in the same run, as a ratio with its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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

// Prints "what: 1.234 s, baseline 0.987 s (CPU medians, sides by turns) ratio 1.25 (goal 2.0) ok" for
// the medians of the two sides of a loop that ran them by turns; a goal of 0 prints the ratio alone.
// Nothing when either side has no times.
inline void printSidesByTurns(const std::string& what, const std::string& baseline, const SideBySide& times,
                              double goal = 0)
{
    const double program = median(times.list), plain = median(times.baseline);
    if (program <= 0 || plain <= 0)
        return;
    const double ratio = program / plain;
    std::printf("%s: %.3f s, %s %.3f s (CPU medians, sides by turns) ratio %.2f", what.c_str(), program,
                baseline.c_str(), plain, ratio);
    if (goal > 0)
        std::printf(" (goal %.1f) %s", goal, ratio <= goal ? "ok" : "OVER");
    std::printf("\n");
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
            std::printf("%-60s ratio %.2f (goal %.1f) %s", what.c_str(), r, goal, r <= goal ? "ok" : "OVER");
        else
            std::printf("%-60s ratio %.2f", what.c_str(), r);
        if (!times.at(measured).manual && seconds(baseline) > 0)
            std::printf("   (CPU time; wall clock %.2f)", seconds(measured) / seconds(baseline));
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

} // namespace bench
