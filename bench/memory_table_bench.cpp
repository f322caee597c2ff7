// Summing rows of a memory table by an order list (the SUM word of the table operations) against a
// hand-written std::map accumulation of the same values: 100,000 sums into 10,000 keys.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/memtables/memory_table.h"

namespace {

constexpr int Sums = 100000;
constexpr int Keys = 10000;

std::vector<std::pair<std::string, int>> makeValues()
{
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, int>> values;
    values.reserve(Sums);
    for (int i = 0; i < Sums; ++i)
        values.emplace_back("Код " + std::to_string(rng() % Keys), int(rng() % 100));
    return values;
}

void BM_MapAccumulation(benchmark::State& state)
{
    const auto values = makeValues();
    for (auto _ : state) {
        std::map<std::string, std::int64_t> sums;
        for (const auto& [key, value] : values)
            sums[key] += value;
        benchmark::DoNotOptimize(sums.size());
    }
}

void BM_MemoryTableSum(benchmark::State& state)
{
    const auto values = makeValues();
    for (auto _ : state) {
        lib::MemoryTable table;
        lib::MemoryRow buffer;
        for (const auto& [key, value] : values) {
            // Each SUM reads its order list and its sum list as the formula passes them.
            const lib::MemoryOrder order = lib::parseMemoryOrder("M_1", "M_", nullptr);
            const lib::MemoryOrder sum = lib::parseMemoryOrder("M_I1", "M_", nullptr);
            buffer.text[0] = key;
            buffer.integer[0] = value;
            table.sum(buffer, order, {sum[0].field}, true);
        }
        benchmark::DoNotOptimize(table.size());
    }
}

BENCHMARK(BM_MapAccumulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryTableSum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_MemoryTableSum / std::map accumulation", "BM_MemoryTableSum",
                            "BM_MapAccumulation", 5.0);
    });
}
