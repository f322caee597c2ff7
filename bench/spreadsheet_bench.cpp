// Writing 10,000 cells of a workbook with E_, one request to the office process each, against the
// bridge writing the same cells in one request inside the office process: the cost of a round
// trip per request. The two by turns in one loop, each timed by the wall clock (the office process
// does the work). Needs LibreOffice Calc and python3-uno, as the program does.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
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

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The cells written with E_, one request each: the wall seconds (the work is in the office process).
double cellsWithE()
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Columns; ++c)
            benchmark::DoNotOptimize(E_(std::to_string(r), std::to_string(c), value(r, c)));
    return since(t0);
}

// The same cells written by the bridge in one request: its wall seconds, or -1 where it failed.
double cellsInOneRequest(const std::vector<OfficeRequest>& writes)
{
    const auto t0 = std::chrono::steady_clock::now();
    OfficeConnection* app = threadApplication();
    if (!app || app->batch(writes) != 0)
        return -1;
    return since(t0);
}

bench::SideBySide series;

void BM_CellsWithEBesideOneRequest(benchmark::State& state)
{
    std::vector<OfficeRequest> writes;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Columns; ++c)
            writes.push_back({OfficeRequest::Set,
                              "Application.Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value",
                              value(r, c)});
    bench::timeByTurns(state, series, cellsWithE, [&] {
        const double seconds = cellsInOneRequest(writes);
        if (seconds < 0)
            state.SkipWithError("the office process did not write the cells");
        return seconds;
    });
}

BENCHMARK(BM_CellsWithEBesideOneRequest)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
    const int code = bench::runSpecified([](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_CellsWithEBesideOneRequest",
                                "10,000 cells: E_ / one request in the office process (wall clock)", series,
                                5.0);
    });
    closeThreadApplication();
    benchmark::Shutdown();
    return code;
}
