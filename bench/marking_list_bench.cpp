// The marking list of a BROWSE line over an application table of 1,000,000 records, read by its
// key, as a running job shows it: opening at the end, a page down, a page up and a locator entry,
// each against a plain SQLite keyset query on the same index for the same rows, put into a toolkit
// list of its own. The job runs on a program thread of its own with the program installed; a step is
// the list's handling of its event, from the scheduler's pass that resumes the job's thread to the
// thread's next wait (the repaint that follows is not counted). Prints each ratio at the end.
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
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "reports/executor/job_run.h"
#include "reports/jobs/job_file.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Records = 1000000;
constexpr int Page = 20;
constexpr const char* Title = "Статьи";
constexpr int ListControl = 1; // the marking list's list

enum Step { Top = 1, Bottom, PageDown, PageUp, Locate };

using bench::since;
using bench::TableFile;

const TableFile& tableFile()
{
    static const TableFile f = bench::fillStatTable(Records);
    return f;
}

std::string& jobFile()
{
    static std::string f;
    return f;
}

// The job: a BROWSE line over STAT in its key ST:KKOD (mode 4, 20 rows) with two columns.
void writeJob()
{
    rt::start([] {
        rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
        t.create(jobFile(), "FMS");
        t.record().clear();
        lib::setFieldNumber(t, "ZSQ:GR", 0);
        lib::setFieldNumber(t, "ZSQ:PGR", 4);
        lib::setFieldNumber(t, "ZSQ:NUM", 1);
        lib::setField(t, "ZSQ:NAME", "Отметка");
        std::string settings = " 4  20";
        settings.resize(88, ' ');
        auto line = [](std::string typ, std::string prog, std::string descr, std::string frm = {}) {
            reports::jobs::JobLine l;
            l.TYP = std::move(typ);
            l.PROG = std::move(prog);
            l.DESCR = std::move(descr);
            l.FRM = std::move(frm);
            return l;
        };
        reports::jobs::WriteJobLines(reports::jobs::JobEdit{
            {},
            {},
            {},
            {line("SELECT", "BROWSE(STAT<" + settings + ">)··‡ST:NAME····· +ST:STAT",
                  "'" + std::string(Title) + "'"),
             line("STRING", "ST:STAT", "'Код'", "@S20"), line("STRING", "ST:NAME", "'Наименование'", "@S60"),
             line("END", "", "")}});
        t.add();
        t.close();
    });
    rt::processUntilIdle();
}

// ---- The list side: the job on a program thread of its own, its list kept open from step to step.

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

void openList(bench::ListHost& h)
{
    h.thread = rt::start([] {
        rt::TableCopy& t = lib::libraryThreadTable(lib::ZSQL);
        t.open(jobFile(), "FMS");
        lib::setFieldNumber(t, "ZSQ:GR", 0);
        lib::setFieldNumber(t, "ZSQ:PGR", 4);
        lib::setFieldNumber(t, "ZSQ:NUM", 1);
        if (t.get(0) == 0) {
            lib::jobState().clear();
            reports::executor::RunJobWithoutWindow(t);
        }
        t.close();
    });
    rt::processUntilIdle();
    h.rows = shownRows();
}

void closeList(bench::ListHost& h)
{
    if (h.thread && rt::findThread(h.thread)) {
        rt::post(rt::event::CloseWindow, h.thread);
        rt::processUntilIdle();
    }
    h.thread = 0;
}

void post(bench::ListHost& h, int number, int key = 0)
{
    rt::post(rt::Event{number, ListControl, key, 0}, h.thread);
}

// One event on the list: the scheduler's pass that resumes the job's thread is the step.
void listStep(bench::ListHost& h, Step step)
{
    static const std::map<Step, int> events = {{Top, rt::event::ScrollTop},
                                               {Bottom, rt::event::ScrollBottom},
                                               {PageDown, rt::event::PageDown},
                                               {PageUp, rt::event::PageUp}};
    if (step == Locate) {
        // "C0" typed before the step (from the top, which empties the locator), "5" in it: the list
        // goes to C05.....
        post(h, rt::event::ScrollTop);
        rt::processUntilIdle();
        for (int c : {'C', '0'}) {
            post(h, rt::event::AlertKey, c);
            rt::processUntilIdle();
        }
        post(h, rt::event::AlertKey, '5');
    } else {
        post(h, events.at(step));
    }
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    h.seconds = since(t0);
    rt::processUntilIdle();
    h.rows = shownRows();
}

int pageRows()
{
    bench::ListHost& h = host();
    if (!h.thread || !rt::findThread(h.thread))
        openList(h);
    return h.rows;
}

// ---- The plain SQLite side: the same rows by keyset queries on the key's index, each page put into a
// toolkit list of its own.

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt *top = nullptr, *bottom = nullptr, *after = nullptr, *before = nullptr, *from = nullptr;
    int page = 0;
    explicit Raw(int pageRows) : page(pageRows)
    {
        const TableFile& f = tableFile();
        db = bench::openPlain(f.path);
        const std::string cols =
            "SELECT rowid, __rev, STAT, NAME, LVL, NS FROM \"" + f.name + "\" WHERE STAT <> '' ";
        const std::string asc = " ORDER BY STAT COLLATE RU_NOCASE LIMIT " + std::to_string(page);
        const std::string desc = " ORDER BY STAT COLLATE RU_NOCASE DESC LIMIT " + std::to_string(page);
        sqlite3_prepare_v2(db, (cols + asc).c_str(), -1, &top, nullptr);
        sqlite3_prepare_v2(db, (cols + desc).c_str(), -1, &bottom, nullptr);
        sqlite3_prepare_v2(db, (cols + "AND STAT COLLATE RU_NOCASE > ?1" + asc).c_str(), -1, &after, nullptr);
        sqlite3_prepare_v2(db, (cols + "AND STAT COLLATE RU_NOCASE < ?1" + desc).c_str(), -1, &before,
                           nullptr);
        sqlite3_prepare_v2(db, (cols + "AND STAT COLLATE RU_NOCASE >= ?1" + asc).c_str(), -1, &from, nullptr);
    }
    ~Raw()
    {
        for (auto* st : {top, bottom, after, before, from})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Runs the statement; the key of its last row ('' on a short page). Each row's texts are copied
    // into storage kept from page to page, as the list keeps its rows'.
    std::string run(sqlite3_stmt* st, const std::string& key = {})
    {
        if (!key.empty())
            sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        int n = 0;
        std::string last;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row& r = rows[std::size_t(n++ % 64)];
            r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
            last = r.code;
        }
        sqlite3_reset(st);
        return n == page ? last : std::string();
    }
    struct Row {
        std::string code, name;
    };
    Row rows[64];
};

// The baseline's steps, page down and up going on from where its last step ended.
struct RawSteps {
    std::unique_ptr<Raw> raw;
    std::string downKey, upKey;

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
        bool full = true;
        if (step == Bottom) {
            full = !raw->run(raw->bottom).empty();
        } else if (step == Locate) {
            full = !raw->run(raw->from, "C05").empty();
        } else {
            std::string& key = step == PageDown ? downKey : upKey;
            key = raw->run(step == PageDown ? raw->after : raw->before, key);
            full = !key.empty();
        }
        const int shown = std::min(raw->page, int(std::size(raw->rows)));
        texts.resize(std::size_t(shown));
        // The list's columns: the mark column (empty, as the list shows an unmarked row) and the two;
        // a page read backwards shown in the key's order.
        const bool backwards = step == Bottom || step == PageUp;
        for (int i = 0; i < shown; ++i) {
            const Raw::Row& r = raw->rows[backwards ? shown - 1 - i : i];
            texts[std::size_t(i)] =
                QStringList{QString(), bench::toolkitText(r.code), bench::toolkitText(r.name)};
        }
        toolkit.replace(texts);
        const double seconds = since(t0);
        // Painted untimed, as the list's page is after its step: left pending, the repaint would
        // fall into the list's next step.
        rt::processUntilIdle();
        return full ? seconds : -1;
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

void runStep(benchmark::State& state, Step step)
{
    tableFile();
    const int page = pageRows();
    bench::ListHost& h = host();
    listStep(h, step == PageUp ? Bottom : Top);
    RawSteps& raw = rawSteps();
    raw.start(step, page);
    bench::timeBesideBaseline(
        state, h, [&] { listStep(h, step); }, page, [&] { return raw.run(step); }, sideBySide()[step]);
}

void BM_MarkingOpenAtEnd(benchmark::State& s)
{
    runStep(s, Bottom);
}
void BM_MarkingPageDown(benchmark::State& s)
{
    runStep(s, PageDown);
}
void BM_MarkingPageUp(benchmark::State& s)
{
    runStep(s, PageUp);
}
void BM_MarkingLocate(benchmark::State& s)
{
    runStep(s, Locate);
}

BENCHMARK(BM_MarkingOpenAtEnd)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkingPageDown)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkingPageUp)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkingLocate)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInstalled(argc, argv, "yarven-marking-bench", [](const std::string& work) {
        data::SETPATH(bench::dataFolder(work, "YARVEN_MARKING_BENCH_KEEP", "yarven-marking-bench-kept-v1"),
                      "DICT");
        jobFile() = work + "marking.j";
        writeJob();
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        closeList(host());
        rawSteps().raw.reset();
        rawSteps().toolkit.tree.reset(); // before the toolkit goes
        rt::closeDownAll();
        const std::map<int, std::string> steps = {{Bottom, "opening at the end"},
                                                  {PageDown, "page down"},
                                                  {PageUp, "page up"},
                                                  {Locate, "locator entry"}};
        for (const auto& [step, what] : steps)
            if (const auto it = sideBySide().find(step); it != sideBySide().end())
                bench::printMedianRatio(what, it->second, 2.0);
        const double ms = bench::median(sideBySide()[Bottom].list) * 1000.0;
        if (ms > 0)
            std::printf("%-60s %s ms (goal 100 ms) %s\n", "opening at the end of 1,000,000 records",
                        bench::fixed(ms, 2).c_str(), ms < 100.0 ? "ok" : "OVER");
    });
}
