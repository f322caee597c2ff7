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

enum Step { Top = 1, Bottom, PageDown, PageUp };

using bench::since;
using bench::TableFile;

const TableFile& tableFile()
{
    static const TableFile f = bench::fillStatTable(Records);
    return f;
}

// ---- The list side: BrVNT on a program thread of its own, kept open from step to step.

bench::ListHost& host()
{
    static bench::ListHost h;
    return h;
}

int shownRows()
{
    rt::Window* w = rt::findWindow(Title);
    auto* tree = w ? qobject_cast<QTreeWidget*>(w->control(ListControl)) : nullptr;
    return tree ? tree->topLevelItemCount() : 0;
}

// Opens BrVNT and runs the scheduler until it shows its first page; the seconds it took.
double openList(bench::ListHost& h)
{
    const auto t0 = std::chrono::steady_clock::now();
    h.thread = rt::start([] { lib::BrVNT("", Title, Columns, Table, "", "", "", "", ""); });
    rt::processUntilIdle();
    const double seconds = since(t0);
    h.rows = shownRows();
    return seconds;
}

void closeList(bench::ListHost& h)
{
    if (h.thread && rt::findThread(h.thread)) {
        rt::post(rt::event::CloseWindow, h.thread);
        rt::processUntilIdle();
    }
    h.thread = 0;
}

// One scroll event on the list: the posted event wakes the list's thread, and the scheduler's pass
// that runs it (sent alone: events posted during it wait for the next round) is the step.
void listStep(bench::ListHost& h, Step step)
{
    static const std::map<Step, int> events = {{Top, rt::event::ScrollTop},
                                               {Bottom, rt::event::ScrollBottom},
                                               {PageDown, rt::event::PageDown},
                                               {PageUp, rt::event::PageUp}};
    rt::post(rt::Event{events.at(step), ListControl, 0, 0}, h.thread);
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    h.seconds = since(t0);
    rt::processUntilIdle();
    h.rows = shownRows();
}

// The page size the list shows in its window.
int pageRows()
{
    bench::ListHost& h = host();
    if (!h.thread || !rt::findThread(h.thread))
        openList(h);
    return h.rows;
}

// ---- The plain SQLite side: the same rows by keyset queries on the row number, each page put into a
// toolkit list of its own.

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt *top = nullptr, *bottom = nullptr, *after = nullptr, *before = nullptr;
    int page = 0;
    explicit Raw(int pageRows) : page(pageRows)
    {
        const TableFile& f = tableFile();
        db = bench::openPlain(f.path);
        const std::string cols = "SELECT rowid, __rev, STAT, NAME FROM \"" + f.name + "\" ";
        const std::string limit = " LIMIT " + std::to_string(page);
        sqlite3_prepare_v2(db, (cols + "ORDER BY rowid" + limit).c_str(), -1, &top, nullptr);
        sqlite3_prepare_v2(db, (cols + "ORDER BY rowid DESC" + limit).c_str(), -1, &bottom, nullptr);
        sqlite3_prepare_v2(db, (cols + "WHERE rowid > ?1 ORDER BY rowid" + limit).c_str(), -1, &after,
                           nullptr);
        sqlite3_prepare_v2(db, (cols + "WHERE rowid < ?1 ORDER BY rowid DESC" + limit).c_str(), -1, &before,
                           nullptr);
    }
    ~Raw()
    {
        for (auto* st : {top, bottom, after, before})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Runs the statement and returns the row number of its last row (0 on a short page). Each row's
    // texts are copied into storage kept from page to page, as the list keeps its rows'.
    sqlite3_int64 run(sqlite3_stmt* st, sqlite3_int64 key = 0)
    {
        if (key)
            sqlite3_bind_int64(st, 1, key);
        int n = 0;
        sqlite3_int64 last = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row& r = rows[std::size_t(n++ % 64)];
            last = sqlite3_column_int64(st, 0);
            r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
        }
        sqlite3_reset(st);
        return n == page ? last : 0;
    }
    struct Row {
        std::string code, name;
    };
    Row rows[64];
};

// The baseline's page down and up, going on from where its last step ended.
struct RawSteps {
    std::unique_ptr<Raw> raw;
    sqlite3_int64 downKey = 0, upKey = 0;

    void start(Step step, int page)
    {
        if (!raw || raw->page != page)
            raw = std::make_unique<Raw>(page);
        if (step == PageDown)
            downKey = raw->run(raw->top);
        if (step == PageUp)
            upKey = raw->run(raw->bottom);
    }
    // The toolkit list the step puts its page into, as the list fills its own, shaped as the
    // window's list the first time.
    bench::ToolkitList toolkit;
    std::vector<QStringList> texts;
    // The step's seconds, its page put into the toolkit list; negative for a short page.
    double run(Step step)
    {
        if (!toolkit.shaped())
            toolkit.likeListOf(Title, ListControl, 3);
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_int64& key = step == PageDown ? downKey : upKey;
        key = raw->run(step == PageDown ? raw->after : raw->before, key);
        const int shown = std::min(raw->page, int(std::size(raw->rows)));
        texts.resize(std::size_t(shown));
        // The list's columns: the mark column (empty, as the list shows an unmarked row) and the two.
        for (int i = 0; i < shown; ++i)
            texts[std::size_t(i)] = QStringList{QString(), bench::toolkitText(raw->rows[i].code),
                                                bench::toolkitText(raw->rows[i].name)};
        toolkit.replace(texts);
        const double seconds = since(t0);
        // Painted untimed, as the list's page is after its step: left pending, the repaint would
        // fall into the list's next step.
        rt::processUntilIdle();
        return key ? seconds : -1;
    }
};

RawSteps& rawSteps()
{
    static RawSteps r;
    return r;
}

std::map<int, bench::SideBySide>& sideBySide()
{
    static std::map<int, bench::SideBySide> m;
    return m;
}

// Opening BrVNT on the table until its first page is shown.
void BM_ListsFirstPage(benchmark::State& state)
{
    tableFile();
    bench::ListHost& h = host();
    closeList(h);
    for (auto _ : state) {
        const double seconds = openList(h);
        const int rows = h.rows;
        closeList(h);
        state.SetIterationTime(seconds);
        if (rows == 0) {
            state.SkipWithError("nothing shown");
            break;
        }
    }
}

// The list's page steps and the baseline's alternately in one loop, from the top (page down) or
// from the bottom (page up).
void runStep(benchmark::State& state, Step step)
{
    tableFile();
    const int page = pageRows();
    bench::ListHost& h = host();
    listStep(h, step == PageDown ? Top : Bottom);
    RawSteps& raw = rawSteps();
    raw.start(step, page);
    bench::timeBesideBaseline(
        state, h, [&] { listStep(h, step); }, page, [&] { return raw.run(step); }, sideBySide()[step]);
}

void BM_ListsPageDown(benchmark::State& s)
{
    runStep(s, PageDown);
}
void BM_ListsPageUp(benchmark::State& s)
{
    runStep(s, PageUp);
}

BENCHMARK(BM_ListsFirstPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListsPageDown)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListsPageUp)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInstalled(argc, argv, "yarven-lists-bench", [](const std::string& work) {
        data::SETPATH(bench::dataFolder(work, "YARVEN_LISTS_BENCH_KEEP", "yarven-lists-bench-kept-v1"),
                      "DICT");
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        closeList(host());
        rawSteps().raw.reset();
        rawSteps().toolkit.tree.reset(); // before the toolkit goes
        rt::closeDownAll();
        const double ms = reporter.seconds("BM_ListsFirstPage") * 1000.0;
        if (ms > 0)
            std::printf("%-60s %s ms (goal 100 ms) %s\n", "first page of 1,000,000 records",
                        bench::fixed(ms, 2).c_str(), ms < 100.0 ? "ok" : "OVER");
        for (const auto& [step, what] :
             std::map<int, std::string>{{PageDown, "page down"}, {PageUp, "page up"}})
            if (const auto it = sideBySide().find(step); it != sideBySide().end())
                bench::printMedianRatio(what, it->second, 2.0);
    });
}
