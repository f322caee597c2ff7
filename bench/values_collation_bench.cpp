// The collation against a plain byte comparison, on keys like those of the tables: blank-padded
// codes and Russian names. Prints the ratio of each collation run to the byte baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace {

std::vector<std::string> makeKeys(bool russian)
{
    const std::vector<std::string> names = {"Иванов", "Петрова",   "Сидоренко", "Ёлкин",
                                            "Жуков",  "Медведева", "Алексеев",  "Яковлев"};
    std::mt19937 rng(42);
    std::vector<std::string> keys;
    keys.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        std::string key;
        if (russian)
            key = names[rng() % names.size()] + " " + names[rng() % names.size()] + " " +
                  std::to_string(rng() % 1000);
        else
            key = "AA15-" + std::to_string(rng() % 1000000);
        keys.push_back(rt::fixedString(key, 40));
    }
    return keys;
}

template <typename Less> void sortKeys(benchmark::State& state, bool russian, Less less)
{
    const std::vector<std::string> keys = makeKeys(russian);
    for (auto _ : state) {
        std::vector<std::string_view> v(keys.begin(), keys.end());
        std::sort(v.begin(), v.end(), less);
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_BytesAscii(benchmark::State& s)
{
    sortKeys(s, false, [](std::string_view a, std::string_view b) { return a < b; });
}
void BM_CollationAscii(benchmark::State& s)
{
    sortKeys(s, false, [](std::string_view a, std::string_view b) { return rt::compareText(a, b) < 0; });
}
void BM_CollationAsciiNoCase(benchmark::State& s)
{
    sortKeys(s, false, [](std::string_view a, std::string_view b) {
        return rt::compareText(a, b, rt::Case::Insensitive) < 0;
    });
}
void BM_BytesRussian(benchmark::State& s)
{
    sortKeys(s, true, [](std::string_view a, std::string_view b) { return a < b; });
}
void BM_CollationRussian(benchmark::State& s)
{
    sortKeys(s, true, [](std::string_view a, std::string_view b) { return rt::compareText(a, b) < 0; });
}
void BM_CollationRussianNoCase(benchmark::State& s)
{
    sortKeys(s, true, [](std::string_view a, std::string_view b) {
        return rt::compareText(a, b, rt::Case::Insensitive) < 0;
    });
}

BENCHMARK(BM_BytesAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollationAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollationAsciiNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesRussian)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollationRussian)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollationRussianNoCase)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* run, const char* baseline) {
        if (reporter.times.count(run) && reporter.times.count(baseline) && reporter.times[baseline] > 0)
            std::printf("%-28s %.2fx the byte comparison\n", run,
                        reporter.times[run] / reporter.times[baseline]);
    };
    ratio("BM_CollationAscii", "BM_BytesAscii");
    ratio("BM_CollationAsciiNoCase", "BM_BytesAscii");
    ratio("BM_CollationRussian", "BM_BytesRussian");
    ratio("BM_CollationRussianNoCase", "BM_BytesRussian");
    benchmark::Shutdown();
    return 0;
}
