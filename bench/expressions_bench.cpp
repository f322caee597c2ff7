// The expression evaluator as a list filter: a compiled expression evaluated over 1,000,000 records
// of bound fields, against the same test written as a C++ lambda over the same record buffer, the
// two by turns in one loop, each pass timed by the CPU time of this thread. Prints each ratio at the
// end (goal: 20 or less).
#include <benchmark/benchmark.h>

#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/expressions/expression.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace {

constexpr int Records = 1000000;

struct Device {
    std::string name;  // STRING(60), blank-padded
    std::string model; // STRING(30), blank-padded
    std::int32_t price = 0;
    std::int32_t year = 0;
};

const std::vector<Device>& devices()
{
    static const std::vector<Device> all = [] {
        static const char* names[] = {"Аппарат ЭКГ", "Монитор пациента", "Дефибриллятор", "Аппарат ИВЛ",
                                      "Электрокардиограф"};
        static const char* models[] = {"X-1", "МП-2000", "ДФР-02", "Zeus", "ЭК12Т-01"};
        std::vector<Device> v(Records);
        for (int i = 0; i < Records; ++i) {
            v[std::size_t(i)].name = rt::fixedString(names[i % 5], 60);
            v[std::size_t(i)].model = rt::fixedString(models[(i / 5) % 5], 30);
            v[std::size_t(i)].price = std::int32_t(1000 + (std::int64_t(i) * 7919) % 100000);
            v[std::size_t(i)].year = 1990 + i % 35;
        }
        return v;
    }();
    return all;
}

// The record buffer of the table: the list reads each record into it, then tests the filter.
class DeviceBuffer : public rt::BoundRecord {
public:
    int fieldCount() const override { return 4; }
    std::string_view fieldLabel(int f) const override
    {
        static const char* labels[] = {"AA15:NAMEMT", "AA15:MODEL", "AA15:PRICE", "AA15:YEAR"};
        return labels[f];
    }
    void getField(int f, rt::Value& out) const override
    {
        switch (f) {
        case 0:
            out.setText(current.name);
            break;
        case 1:
            out.setText(current.model);
            break;
        case 2:
            out.setInteger(current.price);
            break;
        default:
            out.setInteger(current.year);
            break;
        }
    }
    bool setField(int, std::string_view) override { return false; }
    Device current;
};

const char* const TextFilter = "clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) = 'Аппарат ЭКГ X-1'";
const char* const RangeFilter =
    "AA15:PRICE >= 20000 and AA15:PRICE <= 60000 and AA15:YEAR >= 2000 and AA15:YEAR <= 2010";

bool textLambda(const Device& d)
{
    // The joined text goes into storage kept from row to row, as the evaluator keeps its values.
    static std::string shown;
    shown.assign(rt::clip(d.name));
    shown += ' ';
    shown.append(rt::clip(d.model));
    return rt::compareText(shown, "Аппарат ЭКГ X-1") == 0;
}

bool rangeLambda(const Device& d)
{
    return d.price >= 20000 && d.price <= 60000 && d.year >= 2000 && d.year <= 2010;
}

// One pass of the lambda over every record: its CPU seconds.
template <bool (*Test)(const Device&)> double lambdaPass()
{
    static DeviceBuffer buffer;
    return bench::cpuSecondsOf(1, [] {
        int passed = 0;
        for (const Device& d : devices()) {
            buffer.current = d;
            passed += Test(buffer.current) ? 1 : 0;
        }
        benchmark::DoNotOptimize(passed);
        return true;
    });
}

// The compiled filter's passes over every record, its buffer bound once.
struct ExpressionPass {
    explicit ExpressionPass(const char* text) : filter(rt::Expression::compile(text))
    {
        scope.bindRecord(buffer, "AA15");
    }
    // One pass: its CPU seconds, or -1 where the filter failed.
    double operator()()
    {
        return bench::cpuSecondsOf(1, [this] {
            int passed = 0;
            for (const Device& d : devices()) {
                buffer.current = d;
                passed += filter.test(scope) ? 1 : 0;
            }
            benchmark::DoNotOptimize(passed);
            return scope.errorCode() == 0;
        });
    }
    DeviceBuffer buffer;
    rt::Bindings scope;
    rt::Expression filter;
};

std::map<std::string, bench::SideBySide> series;

void BM_TextExpressionBesideLambda(benchmark::State& state)
{
    ExpressionPass expression(TextFilter);
    bench::timeByTurns(state, series["text"], std::ref(expression), lambdaPass<textLambda>);
}
void BM_RangeExpressionBesideLambda(benchmark::State& state)
{
    ExpressionPass expression(RangeFilter);
    bench::timeByTurns(state, series["range"], std::ref(expression), lambdaPass<rangeLambda>);
}

BENCHMARK(BM_TextExpressionBesideLambda)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeExpressionBesideLambda)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    devices();
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_TextExpressionBesideLambda",
                                "1,000,000 records: clip(NAMEMT) & ' ' & clip(MODEL) = text", series["text"],
                                20);
        bench::printMedianRatio("BM_RangeExpressionBesideLambda",
                                "1,000,000 records: range test over PRICE and YEAR", series["range"], 20);
    });
}
