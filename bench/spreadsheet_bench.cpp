// Writing 10,000 cells of a workbook with E_, one request to the office process each, against the
// bridge writing the same cells in one request inside the office process: the cost of a round
// trip per request. Needs LibreOffice Calc and python3-uno, as the program does.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

namespace {

using namespace reports::spreadsheet;

constexpr int Rows = 500;
constexpr int Columns = 20; // 10,000 cells

std::string value(int row, int column)
{
    return "значение " + std::to_string(row * Columns + column);
}

void BM_CellsWithE(benchmark::State& state)
{
    for (auto _ : state)
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Columns; ++c)
                benchmark::DoNotOptimize(E_(std::to_string(r), std::to_string(c), value(r, c)));
}

void BM_CellsInOneRequest(benchmark::State& state)
{
    std::vector<OfficeRequest> writes;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Columns; ++c)
            writes.push_back({OfficeRequest::Set,
                              "Application.Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value",
                              value(r, c)});
    for (auto _ : state) {
        OfficeConnection* app = threadApplication();
        if (!app || app->batch(writes) != 0)
            state.SkipWithError("the office process did not write the cells");
    }
}

BENCHMARK(BM_CellsInOneRequest)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CellsWithE)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    setBridgeScript(QDir(QCoreApplication::applicationDirPath()).filePath("calc_bridge.py").toStdString());
    QTemporaryDir folder;
    const std::string file = QDir(folder.path()).filePath("bench.xls").toStdString();
    OfficeConnection* app = openThreadApplication();
    if (!app || !app->call("Application.Workbooks.Add") ||
        !app->call("Application.ActiveWorkbook.SaveAs(\"" + file + "\")") ||
        XLSwork("OPEN", file, "", "", "").empty()) {
        std::fprintf(stderr, "no office process (LibreOffice Calc and python3-uno are needed)\n");
        return 1;
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("10,000 cells: E_ / one request in the office process", "BM_CellsWithE",
                        "BM_CellsInOneRequest", 5.0);
    closeThreadApplication();
    benchmark::Shutdown();
    return 0;
}
