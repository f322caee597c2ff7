// GetVNT over a table of 100,000 records in the installed program: copying every record's two
// fields into the memory table M_, and counting the records in "CALC" mode with the per-record
// expression "B_1:=B_1+1", each against a hand-written loop over the same view of the same table
// that appends the same rows to the memory table, or adds the same number. Every run is timed
// inside a program thread of its own with the vocabulary bound. Prints each ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/table_view_bench.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/functions/text_helpers.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "library/setup/installation.h"
#include "reports/formula_state.h"
#include "reports/record_lookups.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace {

constexpr int Records = 100000;

// Runs body on a program thread of its own to its end, with the memory table emptied before and
// after; the seconds it took.
double timedOnThread(const std::function<void()>& body)
{
    return bench::timedOnProgramThread(body, [] { lib::memoryTable(0).clear(); });
}

void fill()
{
    timedOnThread([] {
        data::TableDirectory("", "AA131", 1, 0);
        rt::TableCopy& t = data::threadTable(data::tableNumber("AA131"));
        rt::DataTransaction tx(data::threadSession(), {&t}, 5);
        for (int i = 0; i < Records; ++i) {
            t.record().clear();
            t.record().setText("AA131:ID", "ЗАПИСЬ" + std::to_string(i));
            t.record().setText("AA131:IDO", "ОТД" + std::to_string(i % 200));
            t.record().setText("AA131:IDU", "ВРАЧ" + std::to_string(i));
            t.add();
        }
        tx.commit();
        data::TableDirectory("", "AA131", 0, 0);
    });
}

rt::DataView& openedView()
{
    return bench::openedView("AA131");
}

void done(rt::DataView& view)
{
    bench::closeView(view);
}

void measure(benchmark::State& state, const std::function<void()>& body)
{
    bench::measureOnProgramThread(state, body, [] { lib::memoryTable(0).clear(); });
}

void BM_HandCopy(benchmark::State& state)
{
    measure(state, [] {
        rt::DataView& view = openedView();
        rt::Record& r = data::threadTable(data::tableNumber("AA131")).record();
        const int id = r.description().fieldIndex("AA131:ID"), ido = r.description().fieldIndex("AA131:IDO");
        lib::MemoryRow& row = reports::formulaState().memory[0];
        while (view.next() == 0) {
            row.text[0] = r.text(id);
            row.text[1] = r.text(ido);
            lib::memoryTable(0).append(row);
        }
        done(view);
        if (lib::memoryTable(0).size() != Records)
            std::abort();
    });
}

void BM_GetVNTCopy(benchmark::State& state)
{
    measure(state, [] {
        if (reports::GetVNT("AA131", "AA131:ID,AA131:IDO", "", "", "M_", "", "", "", "") !=
            std::to_string(Records))
            std::abort();
    });
}

void handCount()
{
    rt::DataView& view = openedView();
    std::string& counted = reports::formulaState().B[0];
    counted.clear();
    while (view.next() == 0)
        counted = lib::texts::numberText(lib::texts::wholeNumber(counted) + 1);
    done(view);
    if (counted != std::to_string(Records))
        std::abort();
}

void BM_HandCount(benchmark::State& state)
{
    measure(state, handCount);
}

void BM_GetVNTCount(benchmark::State& state)
{
    measure(state, [] {
        std::string& counted = reports::formulaState().B[0];
        counted.clear();
        reports::GetVNT("AA131,CALC", "", "", "", "", "B_1:=B_1+1", "", "", "");
        if (counted != std::to_string(Records))
            std::abort();
    });
}

BENCHMARK(BM_HandCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVNTCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVNTCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string folder = bench::runFolder("yarven-lookups-bench") + "/";
    rt::setDataWorkFolder(folder);
    data::clearTableFileNames();
    {
        lib::Installation installed(app::programParts());
        data::SETPATH(folder, "BASE");
        fill();
        // One reading before the measurements, so that none of them reads the file cold.
        timedOnThread(handCount);
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("GetVNT copying into M_ / hand-written loop", "BM_GetVNTCopy", "BM_HandCopy",
                            3.0);
        reporter.printRatio("GetVNT CALC counting / hand-written loop", "BM_GetVNTCount", "BM_HandCount",
                            3.0);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
