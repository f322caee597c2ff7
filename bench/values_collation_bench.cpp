// The collation against a plain byte comparison, on keys like those of the tables: blank-padded
// codes and Russian names, each sort of the collation and the byte comparison's by turns in one loop,
// timed by the CPU time of this thread. Prints the ratio of each collation sort to the byte one.
#include <benchmark/benchmark.h>

#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdint>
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

const std::vector<std::string>& keys(bool russian)
{
    static const std::vector<std::string> ascii = makeKeys(false), cyrillic = makeKeys(true);
    return russian ? cyrillic : ascii;
}

// One sort of the keys by `less`: its CPU seconds.
template <typename Less> double sorted(bool russian, Less less)
{
    return bench::cpuSecondsOf(1, [&] {
        std::vector<std::string_view> v(keys(russian).begin(), keys(russian).end());
        std::sort(v.begin(), v.end(), less);
        benchmark::DoNotOptimize(v.data());
        return true;
    });
}

bool byBytes(std::string_view a, std::string_view b)
{
    return a < b;
}
bool byCollation(std::string_view a, std::string_view b)
{
    return rt::compareText(a, b) < 0;
}
bool byCollationNoCase(std::string_view a, std::string_view b)
{
    return rt::compareText(a, b, rt::Case::Insensitive) < 0;
}

// By the arguments: Russian names * 2 + without case.
std::map<std::int64_t, bench::SideBySide> series;

// The collation's sort and the byte comparison's of the same keys by turns (argument 0: Russian
// names rather than codes; 1: without case).
void BM_CollationBesideBytes(benchmark::State& state)
{
    const bool russian = state.range(0) != 0, noCase = state.range(1) != 0;
    bench::timeByTurns(
        state, series[state.range(0) * 2 + state.range(1)],
        [&] { return noCase ? sorted(russian, byCollationNoCase) : sorted(russian, byCollation); },
        [&] { return sorted(russian, byBytes); });
}

BENCHMARK(BM_CollationBesideBytes)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_CollationBesideBytes/0/0",
                                "ASCII codes: the collation / the byte comparison", series[0], 0);
        bench::printMedianRatio("BM_CollationBesideBytes/0/1",
                                "ASCII codes without case / the byte comparison", series[1], 0);
        bench::printMedianRatio("BM_CollationBesideBytes/1/0",
                                "Russian names: the collation / the byte comparison", series[2], 0);
        bench::printMedianRatio("BM_CollationBesideBytes/1/1",
                                "Russian names without case / the byte comparison", series[3], 0);
    });
}
