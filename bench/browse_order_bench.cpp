// ViewBrowse page steps with cell styles on every row against the same steps without styles, and
// page steps in a sort order of its own (names descending, which no index serves) against a plain
// SQLite keyset query in that order. Each step is timed inside the browse's own program thread, the
// two sides of each ratio by turns in one loop. Prints each ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/list_host.h"
#include "bench/offscreen_run.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "library/browse/view_browse.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Records = 50000;
constexpr int Page = 20;

enum Step { Top = 1, PageDown };
enum Kind { Plain = 0, Styled, Ordered };

const rt::TableDescription& table()
{
    static const rt::TableDescription d = bench::ownTable("DICT",
                                                          {{"D:KOD", rt::FieldType::String, 10, 0},
                                                           {"D:NAME", rt::FieldType::String, 60, 0},
                                                           {"D:LVL", rt::FieldType::Long, 0, 0}},
                                                          "D:KKOD", {0}, true);
    return d;
}

std::string folder()
{
    return bench::programFolder("yarven-order-bench");
}

std::string path()
{
    return folder() + "/DICT.TPS";
}

void ensureFilled()
{
    if (std::filesystem::exists(path()))
        return;
    rt::setDataWorkFolder(folder());
    rt::DataSession s;
    rt::TableCopy t(table(), s);
    t.create(path());
    rt::DataTransaction tx(s, {&t}, 5);
    for (int i = 1; i <= Records; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "D%07d", i);
        t.record().setText(0, code);
        // Names in another order than the codes, with a few equal names.
        t.record().setText(1, "Наименование " + std::to_string((i * 7919) % (Records / 2)));
        t.record().setInteger(2, i % 3);
        t.add();
    }
    tx.commit();
}

// ---- The browse side: one program thread per kind that keeps its window open and runs steps.

using Host = bench::ListHost;

std::map<int, Host>& hosts()
{
    static std::map<int, Host> h;
    return h;
}

using bench::since;

void browseThread(Kind kind)
{
    rt::DataSession session;
    rt::TableCopy t(table(), session);
    t.open(path());
    rt::Window w("Справочник");
    lib::BrowseDescription d;
    d.list = w.addList({"Код", "Наименование"});
    d.columns = {{0, "@s10"}, {1, "@s60"}};
    lib::BrowseOrder order(0, 0);
    if (kind == Ordered)
        order.viewOrder = "-D:NAME";
    d.orders = {order};
    if (kind == Styled) {
        // Every row styled: a level on the name column and colours by the level.
        d.columns[1].levelField = 2;
        rt::Record* r = &t.record();
        d.colours = {{[r] { return r->integer(2) == 1; }, 255, -1, 255, -1, 2},
                     {[r] { return r->integer(2) != 1; }, 0, 12632256, 0, 12632256, 0}};
    }
    d.pageRows = Page;
    lib::ViewBrowse b(w, t, d);
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow)
            w.post(rt::event::AfterResize);
        if (ev.number != bench::StepCommand) {
            b.TakeEvent(ev);
            continue;
        }
        Host& h = hosts()[kind];
        const auto t0 = std::chrono::steady_clock::now();
        b.TakeEvent({ev.param == Top ? lib::listEvent::ScrollTop : lib::listEvent::PageDown, d.list, 0, 0});
        h.seconds = since(t0);
        h.rows = int(b.rows().size()) == Page && b.ITEMFILL == 0 ? Page : 0;
    }
}

// The page down of the browse of the kind, its thread started (and put at the top) where it does not
// run: its seconds, or -1 where the page is not full.
double pageDown(benchmark::State& state, Kind kind)
{
    Host& h = hosts()[kind];
    const auto run = bench::startHost(
        h, [kind] { browseThread(kind); }, h.thread ? 0 : Top);
    return bench::fullPageSeconds(
        state, h, [&] { run(PageDown); }, Page);
}

std::map<std::string, bench::SideBySide> series;

// The styled browse's page down against the plain one's, by turns.
void BM_StyledPageDown(benchmark::State& state)
{
    ensureFilled();
    bench::timeByTurns(
        state, series["styled"], [&] { return pageDown(state, Styled); },
        [&] { return pageDown(state, Plain); });
}

// ---- The plain SQLite side: the same pages by keyset queries in names descending, read ahead as
// the list's view reads ahead (64 rows, doubling up to 256), so that both sort the table as often.

struct Raw {
    struct Row {
        sqlite3_int64 rowid = 0;
        std::string code, name;
    };
    sqlite3* db = nullptr;
    sqlite3_stmt *top = nullptr, *after = nullptr;
    Raw()
    {
        ensureFilled();
        db = bench::openPlain(path());
        const std::string cols = "SELECT rowid, __rev, KOD, NAME, LVL FROM DICT ";
        const std::string order = " ORDER BY NAME COLLATE RU DESC, rowid LIMIT ?3";
        sqlite3_prepare_v2(db, (cols + order).c_str(), -1, &top, nullptr);
        sqlite3_prepare_v2(
            db,
            (cols + "WHERE NAME COLLATE RU < ?1 OR (NAME COLLATE RU = ?1 AND rowid > ?2)" + order).c_str(),
            -1, &after, nullptr);
    }
    ~Raw()
    {
        sqlite3_finalize(top);
        sqlite3_finalize(after);
        sqlite3_close(db);
    }
    // Reads the next batch after the last row read into the rows ahead.
    void fill(sqlite3_stmt* st)
    {
        if (st == after) {
            sqlite3_bind_text(st, 1, last.name.data(), int(last.name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, last.rowid);
        }
        sqlite3_bind_int(st, 3, batch);
        batch = std::min(batch * 2, 256);
        count = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The rows' storage serves from batch to batch.
            if (count == ahead.size())
                ahead.emplace_back();
            Row& r = ahead[count++];
            r.rowid = sqlite3_column_int64(st, 0);
            r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 4) + sqlite3_column_int64(st, 1));
        }
        sqlite3_reset(st);
        next = 0;
    }
    // Takes a page of rows; false on a short page.
    bool page(sqlite3_stmt* st)
    {
        if (st == top) {
            batch = 64;
            fill(top);
        }
        int n = 0;
        for (; n < Page; ++n) {
            if (next >= count) {
                fill(after);
                if (count == 0)
                    break;
            }
            std::swap(last, ahead[next++]);
        }
        return n == Page;
    }
    std::vector<Row> ahead;
    std::size_t count = 0, next = 0;
    Row last;
    int batch = 64;
};

// A turn of the ordered steps: both sides read ahead (the browse's view and the plain side's batches),
// so that most single pages read nothing; a turn of this many pages holds about two reads ahead.
constexpr int OrderedTurn = 25;

// The browse's page downs in its own order against the plain keyset query's, a turn of each by
// turns, each timed by the wall clock.
void BM_OrderedPageDown(benchmark::State& state)
{
    Raw r;
    r.page(r.top);
    bench::timeByTurns(
        state, series["ordered"],
        [&] {
            double seconds = 0;
            for (int i = 0; i < OrderedTurn && seconds >= 0; ++i) {
                const double step = pageDown(state, Ordered);
                seconds = step < 0 ? step : seconds + step;
            }
            return seconds;
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            bool full = true;
            for (int i = 0; i < OrderedTurn && full; ++i)
                full = r.page(r.after);
            return full ? since(t0) : -1;
        });
}

BENCHMARK(BM_StyledPageDown)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedPageDown)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInWorkFolder(argc, argv, folder(), [](const bench::RatioReporter&) {
        for (auto& [kind, h] : hosts())
            if (h.thread && rt::findThread(h.thread)) {
                rt::post(rt::event::CloseDown, h.thread);
                rt::processUntilIdle();
            }
        rt::closeDownAll();
        bench::printMedianRatio("BM_StyledPageDown", "page down, every row styled / no styles",
                                series["styled"], 1.5);
        bench::printMedianRatio("BM_OrderedPageDown", "25 pages down in an order of its own / plain SQLite",
                                series["ordered"], 3.0);
    });
}
