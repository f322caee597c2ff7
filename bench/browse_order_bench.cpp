// ViewBrowse page steps with cell styles on every row against the same steps without styles, and
// page steps in a sort order of its own (names descending, which no index serves) against a plain
// SQLite keyset query in that order. Each step is timed inside the browse's own program thread.
// Prints each ratio at the end.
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

void runPageDowns(benchmark::State& state, Kind kind)
{
    ensureFilled();
    bench::timeSteps(
        state, hosts()[kind], [kind] { browseThread(kind); }, PageDown, Top, Page);
}

void BM_BrowsePageDown(benchmark::State& s)
{
    runPageDowns(s, Plain);
}
void BM_StyledPageDown(benchmark::State& s)
{
    runPageDowns(s, Styled);
}
void BM_OrderedPageDown(benchmark::State& s)
{
    runPageDowns(s, Ordered);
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

void BM_RawOrderedPageDown(benchmark::State& state)
{
    Raw r;
    r.page(r.top);
    for (auto _ : state)
        if (!r.page(r.after))
            state.SkipWithError("short page");
}

BENCHMARK(BM_BrowsePageDown)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StyledPageDown)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOrderedPageDown)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderedPageDown)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInWorkFolder(argc, argv, folder(), [](const bench::RatioReporter& reporter) {
        for (auto& [kind, h] : hosts())
            if (h.thread && rt::findThread(h.thread)) {
                rt::post(rt::event::CloseDown, h.thread);
                rt::processUntilIdle();
            }
        rt::closeDownAll();
        reporter.printRatio("page down, every row styled / no styles", "BM_StyledPageDown",
                            "BM_BrowsePageDown", 1.5);
        reporter.printRatio("page down in an order of its own / plain SQLite", "BM_OrderedPageDown",
                            "BM_RawOrderedPageDown", 3.0);
    });
}
