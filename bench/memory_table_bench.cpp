// Summing rows of a memory table by an order list (the SUM word of the table operations) against a
// hand-written std::map accumulation of the same values: 100,000 sums into 10,000 keys. The two
// sides are timed by turns in one loop, in CPU time, so that a change of load on the machine falls
// on both alike.
#include <benchmark/benchmark.h>

#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"

#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/memtables/memory_table.h"

namespace {

constexpr int Sums = 100000;
constexpr int Keys = 10000;

using Values = std::vector<std::pair<std::string, int>>;

const Values& values()
{
    static const Values made = [] {
        std::mt19937 rng(7);
        Values v;
        v.reserve(Sums);
        for (int i = 0; i < Sums; ++i)
            v.emplace_back("Код " + std::to_string(rng() % Keys), int(rng() % 100));
        return v;
    }();
    return made;
}

// The keys the values hold, each once: the rows both sides end with.
std::size_t keysHeld()
{
    static const std::size_t held = [] {
        std::map<std::string, int> keys;
        for (const auto& [key, value] : values())
            keys[key] = value;
        return keys.size();
    }();
    return held;
}

double mapAccumulation()
{
    const double start = bench::threadCpuSeconds();
    std::map<std::string, std::int64_t> sums;
    for (const auto& [key, value] : values())
        sums[key] += value;
    benchmark::DoNotOptimize(sums.size());
    const double seconds = bench::cpuSince(start);
    return sums.size() == keysHeld() ? seconds : -1;
}

double memoryTableSum()
{
    const double start = bench::threadCpuSeconds();
    lib::MemoryTable table;
    lib::MemoryRow buffer;
    for (const auto& [key, value] : values()) {
        // Each SUM reads its order list and its sum list as the formula passes them.
        const lib::MemoryOrder order = lib::parseMemoryOrder("M_1", "M_", nullptr);
        const lib::MemoryOrder sum = lib::parseMemoryOrder("M_I1", "M_", nullptr);
        buffer.text[0] = key;
        buffer.integer[0] = value;
        table.sum(buffer, order, {sum[0].field}, true);
    }
    benchmark::DoNotOptimize(table.size());
    const double seconds = bench::cpuSince(start);
    return table.size() == keysHeld() ? seconds : -1;
}

bench::SideBySide series;

void BM_MemoryTableSum(benchmark::State& state)
{
    bench::timeByTurns(state, series, memoryTableSum, mapAccumulation);
}

BENCHMARK(BM_MemoryTableSum)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    keysHeld();
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_MemoryTableSum",
                                "SUM into a memory table / std::map accumulation (CPU time)", series, 5.0);
    });
}
