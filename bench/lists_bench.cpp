// BrVNT over an application table of 1,000,000 records with sorting off (the rows in the table's
// file order): the first page shown, and a page down and a page up against a plain SQLite keyset
// query on the row number for the same rows, put into a toolkit list of its own. BrVNT runs as the program
// runs it, with the program's installation and its formula vocabulary; a step is the list's handling of the
// scroll event, from the scheduler's pass that resumes the list's thread to the thread's next wait (the
// repaint that follows is not counted). Prints each ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/filled_table.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/page_steps.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/lists/browse_any_table.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Records = 1000000;
constexpr const char* Table = "STAT";
constexpr const char* Title = "Статьи отчетности";
constexpr const char* Columns = "ST:STAT,Код,@S20~ST:NAME,Наименование,@S60";
constexpr int ListControl = 1; // BrVNT's list

using bench::PageDown;
using bench::PageUp;
using bench::since;
using Step = bench::PageStep;

// ---- The list side: BrVNT on a program thread of its own, kept open from step to step.

// Opens BrVNT and runs the scheduler until it shows its first page; the seconds it took.
double openList(bench::ListHost& h)
{
    const auto t0 = std::chrono::steady_clock::now();
    h.thread = rt::start([] { lib::BrVNT("", Title, Columns, Table, "", "", "", "", ""); });
    rt::processUntilIdle();
    const double seconds = since(t0);
    h.rows = bench::shownRows(Title, ListControl);
    return seconds;
}

// One scroll event on the list: the scheduler's pass that runs it is the step.
void listStep(bench::ListHost& h, Step step)
{
    rt::post(rt::Event{bench::scrollEvent(step), ListControl, 0, 0}, h.thread);
    bench::timePostedPass(h, Title, ListControl);
}

// ---- The plain SQLite side: the same rows by keyset queries on the row number, each page put into a
// toolkit list of its own.

struct Raw : bench::KeysetPages<sqlite3_int64> {
    sqlite3_stmt *top = nullptr, *bottom = nullptr, *after = nullptr, *before = nullptr;
    explicit Raw(int pageRows) : KeysetPages(bench::statTable(Records).path, pageRows)
    {
        const std::string cols =
            "SELECT rowid, __rev, STAT, NAME FROM \"" + bench::statTable(Records).name + "\" ";
        const std::string limit = " LIMIT " + std::to_string(page);
        top = prepare(cols + "ORDER BY rowid" + limit);
        bottom = prepare(cols + "ORDER BY rowid DESC" + limit);
        after = prepare(cols + "WHERE rowid > ?1 ORDER BY rowid" + limit);
        before = prepare(cols + "WHERE rowid < ?1 ORDER BY rowid DESC" + limit);
    }
};

// The baseline's page down and up, going on from where its last step ended.
struct RawSteps : bench::KeysetSteps<Raw, sqlite3_int64> {
    // The step's seconds, its page put into the toolkit list; negative for a short page.
    double run(Step step)
    {
        return show(Title, ListControl, false, [&] { return turnPage(step); });
    }
};

// The page steps: the list's by turns with the baseline's.
bench::ListPageBench<RawSteps>& pages()
{
    static bench::ListPageBench<RawSteps> b{[] { bench::statTable(Records); }, openList, listStep};
    return b;
}

// Opening BrVNT on the table until its first page is shown.
void BM_ListsFirstPage(benchmark::State& state)
{
    bench::statTable(Records);
    bench::ListHost& h = pages().host;
    bench::closeList(h);
    for (auto _ : state) {
        const double seconds = openList(h);
        const int rows = h.rows;
        bench::closeList(h);
        state.SetIterationTime(seconds);
        if (rows == 0) {
            state.SkipWithError("nothing shown");
            break;
        }
    }
}

BENCHMARK(BM_ListsFirstPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // From the top (page down) or from the bottom (page up).
    pages().add("BM_ListsPageDown", bench::Top, PageDown, 2000);
    pages().add("BM_ListsPageUp", bench::Bottom, PageUp, 2000);
    return pages().run(
        argc, argv, "yarven-lists-bench", "YARVEN_LISTS_BENCH_KEEP", "yarven-lists-bench-kept-v1",
        [](const std::string&) {},
        [](const bench::RatioReporter& reporter) {
            bench::printMillisecondsGoal("BM_ListsFirstPage", "first page of 1,000,000 records",
                                         reporter.seconds("BM_ListsFirstPage") * 1000.0, 100);
            pages().printRatios({{PageDown, "page down"}, {PageUp, "page up"}});
        });
}
