// What the page-step benchmarks of a list kept open on a program thread share: the list side's
// steps (one scroll event, timed as the scheduler's pass that runs it) and the plain side's pages of
// the same rows by keyset queries, each put into a toolkit list of its own.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/filled_table.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/ratio_reporter.h"
#include "bench/toolkit_list.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace bench {

enum PageStep { Top = 1, Bottom, PageDown, PageUp, Locate };

// ---- The list side.

// The rows the list `control` of the window titled `title` shows (0 where there is none).
inline int shownRows(const char* title, int control)
{
    rt::Window* w = rt::findWindow(title);
    auto* tree = w ? qobject_cast<QTreeWidget*>(w->control(control)) : nullptr;
    return tree ? tree->topLevelItemCount() : 0;
}

// Closes the host's window where its thread runs.
inline void closeList(ListHost& h)
{
    if (h.thread && rt::findThread(h.thread)) {
        rt::post(rt::event::CloseWindow, h.thread);
        rt::processUntilIdle();
    }
    h.thread = 0;
}

// The scroll event of a step other than Locate.
inline int scrollEvent(PageStep step)
{
    static const std::map<PageStep, int> events = {{Top, rt::event::ScrollTop},
                                                   {Bottom, rt::event::ScrollBottom},
                                                   {PageDown, rt::event::PageDown},
                                                   {PageUp, rt::event::PageUp}};
    return events.at(step);
}

// The step of the event just posted to the host's thread: the scheduler's pass that runs it (sent
// alone: events posted during it wait for the next round) timed into h.seconds, the rest run
// untimed, then the rows the list shows into h.rows.
inline void timePostedPass(ListHost& h, const char* title, int control)
{
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    h.seconds = since(t0);
    rt::processUntilIdle();
    h.rows = shownRows(title, control);
}

// The page size the list shows in its window, opened by `open` where it is not.
inline int pageRows(ListHost& h, const std::function<void(ListHost&)>& open)
{
    if (!h.thread || !rt::findThread(h.thread))
        open(h);
    return h.rows;
}

// ---- The plain side.

// A plain connection's pages of a list by keyset queries: its statements (prepared by the user's
// constructor through prepare(), finalized here) read rows of the row number, __rev, the code and
// the name in columns 0 to 3. Key is the keyset's key: the row number (sqlite3_int64) or the code
// (std::string).
template <class Key> struct KeysetPages {
    sqlite3* db = nullptr;
    int page = 0;
    std::vector<sqlite3_stmt*> statements;

    KeysetPages(const std::string& path, int pageRows) : db(openPlain(path)), page(pageRows) {}
    ~KeysetPages()
    {
        for (auto* st : statements)
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    KeysetPages(const KeysetPages&) = delete;
    KeysetPages& operator=(const KeysetPages&) = delete;

    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        statements.push_back(st);
        return st;
    }
    // Runs the statement from the key when one is given; the key of its last row (none on a short
    // page). Each row's texts are copied into storage kept from page to page, as the list keeps its
    // rows'.
    Key run(sqlite3_stmt* st, const Key& key = {})
    {
        constexpr bool byRow = std::is_same_v<Key, sqlite3_int64>;
        if constexpr (byRow) {
            if (key)
                sqlite3_bind_int64(st, 1, key);
        } else {
            if (!key.empty())
                sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        }
        int n = 0;
        Key last{};
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row& r = rows[std::size_t(n++ % 64)];
            if constexpr (byRow)
                last = sqlite3_column_int64(st, 0);
            r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
            if constexpr (!byRow)
                last = r.code;
        }
        sqlite3_reset(st);
        return n == page ? last : Key{};
    }
    struct Row {
        std::string code, name;
    };
    Row rows[64];
};

// The baseline's steps over Raw (a KeysetPages with the statements top, bottom, after and before,
// made from the page size), page down and up going on from where its last step ended.
template <class Raw, class Key> struct KeysetSteps {
    std::unique_ptr<Raw> raw;
    Key downKey{}, upKey{};

    void start(PageStep step, int page)
    {
        if (!raw || raw->page != page)
            raw = std::make_unique<Raw>(page);
        if (step == PageDown)
            downKey = raw->run(raw->top);
        if (step == PageUp)
            upKey = raw->run(raw->bottom);
    }
    // Page down or up from the key its last such step ended on; whether the page was full.
    bool turnPage(PageStep step)
    {
        Key& key = step == PageDown ? downKey : upKey;
        key = raw->run(step == PageDown ? raw->after : raw->before, key);
        return key != Key{};
    }
    // The toolkit list the step puts its page into, as the list fills its own, shaped as the
    // window's list the first time.
    ToolkitList toolkit;
    std::vector<QStringList> texts;
    // The step's seconds: its page read by `read` (answering whether it was full) and put into the
    // toolkit list, backwards where asked, its row `current` (from 0) made current as the list makes
    // its own; negative for a short page.
    template <class Read>
    double show(const char* title, int control, bool backwards, Read read, int current = 0)
    {
        if (!toolkit.shaped())
            toolkit.likeListOf(title, control, 3);
        const auto t0 = std::chrono::steady_clock::now();
        const bool full = read();
        const int shown = std::min(raw->page, int(std::size(raw->rows)));
        texts.resize(std::size_t(shown));
        // The list's columns: the mark column (empty, as the list shows an unmarked row) and the two.
        for (int i = 0; i < shown; ++i) {
            const auto& r = raw->rows[backwards ? shown - 1 - i : i];
            texts[std::size_t(i)] = QStringList{QString(), toolkitText(r.code), toolkitText(r.name)};
        }
        toolkit.replace(texts, current);
        // Painted after, untimed, by the runner of the steps (timeFromOtherEnd), as the list's page is.
        const double seconds = since(t0);
        return full ? seconds : -1;
    }
    // Lets the connection and the toolkit list go, before the toolkit does.
    void drop()
    {
        raw.reset();
        toolkit.tree.reset();
    }
};

// The step that puts a list at its other end before each timed step to one end (Top or Bottom), so
// that every timed step reads and fills a page: a step to the end the list already shows reads
// nothing. None (0) for the other steps, which go on from where the last one ended.
inline PageStep otherEnd(PageStep step)
{
    return step == Top ? Bottom : step == Bottom ? Top : PageStep(0);
}

// The list's steps (listStep, its page opened by `open` where it is not, first stepped to `from`) and
// the baseline's (raw, a KeysetSteps with a run(step)) by turns in one loop, both series to `times`;
// a step to one end comes from the other on both sides (otherEnd), the move there untimed, and every
// step of both sides ends painted (timeFromOtherEnd).
template <class Steps>
void runSteps(benchmark::State& state, ListHost& h, const std::function<void(ListHost&)>& open,
              const std::function<void(ListHost&, PageStep)>& listStep, PageStep from, PageStep step,
              Steps& raw, SideBySide& times)
{
    const int page = pageRows(h, open);
    listStep(h, from);
    raw.start(step, page);
    timeFromOtherEnd<PageStep>(
        state, h, page, step, otherEnd(step), [&](PageStep s) { listStep(h, s); },
        [&](PageStep s) { return raw.run(s); }, times);
}

// A list benchmark's page steps and its run. Each step added is a benchmark of its own: the list's
// steps (listStep, its page opened by `open` where it is not) and the baseline's (RawSteps, a
// KeysetSteps with a run(step)) by turns, the table made by `ready` where it is not yet, each step's
// series kept apart.
template <class RawSteps> struct ListPageBench {
    ListPageBench(std::function<void()> ready, std::function<void(ListHost&)> open,
                  std::function<void(ListHost&, PageStep)> listStep)
        : ready(std::move(ready)), open(std::move(open)), listStep(std::move(listStep))
    {
    }

    std::function<void()> ready;
    std::function<void(ListHost&)> open;
    std::function<void(ListHost&, PageStep)> listStep;
    ListHost host;
    RawSteps raw;
    std::map<int, SideBySide> sideBySide;
    std::map<int, std::string> benchmarks; // each step's benchmark by name

    // The benchmark `name`: `iterations` steps of `step` by turns, the list first stepped to `from`.
    void add(const std::string& name, PageStep from, PageStep step, int iterations)
    {
        benchmarks[step] = name;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [this, from, step](benchmark::State& state) {
                                         ready();
                                         runSteps(state, host, open, listStep, from, step, raw,
                                                  sideBySide[step]);
                                     })
            ->UseManualTime()
            ->Iterations(iterations)
            ->Unit(benchmark::kMicrosecond);
    }
    // The run in the installed program on a work folder `name`, the table's folder DICT kept between
    // runs where the environment variable `keep` is set (in the temporary folder `kept`): prepare(work)
    // readies what the list needs, the benchmarks run, the list closes, the baseline is let go before
    // the toolkit goes, the program threads close down and report(reporter) prints the figures; 1
    // where a benchmark failed.
    int run(int argc, char** argv, const std::string& name, const char* keep, const char* kept,
            const std::function<void(const std::string& work)>& prepare,
            const std::function<void(const RatioReporter&)>& report)
    {
        return runInstalled(argc, argv, name, [&](const std::string& work) {
            data::SETPATH(dataFolder(work, keep, kept), "DICT");
            prepare(work);
            return runSpecified([&](const RatioReporter& reporter) {
                closeList(host);
                raw.drop();
                rt::closeDownAll();
                report(reporter);
            });
        });
    }
    // Each step's ratio of medians, list to baseline, against the goal of 2.
    void printRatios(const std::map<int, std::string>& steps)
    {
        for (const auto& [step, what] : steps)
            printMedianRatio(benchmarks[step], what, sideBySide[step], 2.0);
    }
};

} // namespace bench
