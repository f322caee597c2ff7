// The collation against a plain byte comparison, on keys like those of the tables: blank-padded
// codes and Russian names. Prints the ratio of each collation run to the byte baseline.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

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
} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_CollationAscii / the byte comparison", "BM_CollationAscii", "BM_BytesAscii");
        reporter.printRatio("BM_CollationAsciiNoCase / the byte comparison", "BM_CollationAsciiNoCase",
                            "BM_BytesAscii");
        reporter.printRatio("BM_CollationRussian / the byte comparison", "BM_CollationRussian",
                            "BM_BytesRussian");
        reporter.printRatio("BM_CollationRussianNoCase / the byte comparison", "BM_CollationRussianNoCase",
                            "BM_BytesRussian");
    });
}
