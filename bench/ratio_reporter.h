// What every benchmark program prints at its end: the time of a measured run against a plain
// baseline measured in the same run, as a ratio with its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps each benchmark's time per iteration in seconds, under its name without the
// "/iterations:N" and "/manual_time" the library appends; aggregates and failed runs are left out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations"));
            name = name.substr(0, name.find("/manual_time"));
            times[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // Seconds per iteration, or 0 when the benchmark did not run.
    double seconds(const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }

    // Prints "what  ratio 1.23 (goal 3.0) ok" for measured / baseline; a goal of 0 prints the ratio
    // alone. Nothing when either did not run.
    void printRatio(const std::string& what, const std::string& measured, const std::string& baseline,
                    double goal = 0) const
    {
        const double m = seconds(measured), b = seconds(baseline);
        if (m <= 0 || b <= 0)
            return;
        const double r = m / b;
        if (goal > 0)
            std::printf("%-60s ratio %.2f (goal %.1f) %s\n", what.c_str(), r, goal,
                        r <= goal ? "ok" : "OVER");
        else
            std::printf("%-60s ratio %.2f\n", what.c_str(), r);
    }

    std::map<std::string, double> times;
};

} // namespace bench
