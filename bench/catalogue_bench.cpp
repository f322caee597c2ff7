// The device catalogue BRPRODSERT as the program runs it (its installation, its window on a program
// thread of its own) over 100,000 products, each with its device kind (DV, BB4) and, for every
// second one, a codifier entry (CL5) read per row; each step against a plain SQLite keyset query of
// the same rows with the same lookups and a page put into a toolkit list after it, as the window's
// step fills its own, the two by turns in one loop (goal: ratio 3 of the medians):
//   opening the window on its first page, whole (from the procedure's call to its first wait, against
//   a plain toolkit program that builds the same window and fills its list from the same query: goal
//   1.3 in CPU time); a page down and a
//   page up; a typed name located;
// and the same page steps and locate with "Только СИ", where one product in ten is a measuring
// instrument. A step is timed from its event to the end of the work it sets off (WindowSteps::step).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/plain_texts.h"
#include "bench/ratio_reporter.h"
#include "bench/window_steps.h"
#include <sqlite3.h>

#include <QApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/list_control.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

// YARVEN_CATALOGUE_PRODUCTS sets the number of products (a smaller file fills faster).
int Products = 100000;
constexpr int Kinds = 50;
constexpr const char* Title = "Медицинские изделия";
const std::vector<const char*> Tables = {"R1PROD", "DV", "BB4", "CL5"};

using bench::since;
using bench::table;

std::string name(int i)
{
    return bench::numbered("Изделие ", i, 6);
}

void fill()
{
    bench::withTables(Tables, [] {
        rt::TableCopy& products = table("R1PROD");
        rt::TableCopy& kinds = table("DV");
        rt::TableCopy& kindNames = table("BB4");
        rt::TableCopy& codifier = table("CL5");
        rt::DataTransaction tx(products.session(), {&products, &kinds, &kindNames, &codifier}, 5);
        bench::addKinds(kindNames, Kinds);
        for (int i = 1; i <= Products; ++i) {
            rt::Record& p = products.record();
            p.clear();
            p.setText("PRO:SYSMT", std::to_string(i));
            p.setText("PRO:NAME", name((i * 104729) % Products));
            p.setText("PRO:LNAME", bench::numbered("М-", i % 100));
            p.setText("PRO:SIMN", i % 10 == 0 ? "1" : "0");
            p.setText("PRO:PINV", "1");
            products.add();
            kinds.record().clear();
            kinds.record().setText("DV:SYSMT", std::to_string(i));
            kinds.record().setText("DV:V", std::to_string(i % Kinds + 1));
            kinds.add();
            if (i % 2 == 0) {
                rt::Record& c = codifier.record();
                c.clear();
                c.setText("CL5:CLA", "1");
                c.setText("CL5:PCLA", "2");
                c.setText("CL5:GRU", "3");
                c.setText("CL5:PGRU", std::to_string(i / 1000));
                c.setText("CL5:TYP", std::to_string(i % 1000));
                c.setText("CL5:SYSMT", std::to_string(i));
                codifier.add();
            }
        }
        tx.commit();
    });
}

bench::WindowBench b{{"BRPRODSERT", Title, "?List"}};
bench::WindowSteps& win = b.win;

// "Только СИ" ticked as a user ticks it.
double onlyInstruments(bool on)
{
    win.window()->setValue(win.control("?SI"), on ? "1" : "0");
    return win.step({rt::event::Accepted, win.control("?SI"), 0, 0});
}

// ---- The plain side: pages of the same rows with the kind joined and the codifier read per row.

struct Plain : bench::PlainConnection {
    sqlite3_stmt* code = nullptr;
    std::vector<QStringList> rows; // the page as the list shows it

    Plain() : PlainConnection(table("R1PROD").path())
    {
        int n = 0;
        for (const char* t : {"DV", "BB4", "CL5"}) {
            const std::string path = table(t).path();
            if (path != table("R1PROD").path())
                attach(path, "f" + std::to_string(++n));
        }
        // With the key's condition on empty values, so that SQLite reads the key's partial index.
        code = prepare("SELECT CLA, PCLA, GRU, PGRU, TYP FROM CL5 WHERE SYSMT = ?1 AND SYSMT <> 0 LIMIT 1");
    }
    ~Plain() { sqlite3_finalize(code); }

    // A page in the order of name and mark, from the start or from a name on, forwards or
    // backwards, each row with the seventeen fields the list shows (its kind's among them) and its
    // codifier code, formatted as the list shows them, in the list's order.
    double page(bool instruments, bool descending, const std::string& from)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string nc = " COLLATE RU_NOCASE";
        const std::string dir = descending ? " DESC" : "";
        // The joins and the filter carry the keys' conditions on empty values, so that SQLite uses
        // the keys' partial indexes, as the list's query does.
        std::string sql = "SELECT p.NAME, p.LNAME, p.MOD, p.TU, p.REGNUM, p.NPRIZ, p.PINV, p.SIMN, p.DAT,"
                          " p.USERID, p.SYSMT, k.NAME, d.V, d.SYSMT, k.V, p.DEL, p.SYSMTNEW FROM R1PROD p"
                          " LEFT JOIN DV d ON d.SYSMT = p.SYSMT AND d.SYSMT <> 0"
                          " LEFT JOIN BB4 k ON k.V = d.V AND k.V <> 0"
                          " WHERE p.NAME <> '' AND p.DEL = '' AND (p.NAME <> '' OR p.LNAME <> '')";
        if (instruments)
            sql += " AND p.SIMN <> 0";
        if (!from.empty())
            sql += " AND p.NAME" + nc + (descending ? " < ?1" : " >= ?1");
        sql += " ORDER BY p.NAME" + nc + dir + ", p.LNAME" + nc + dir + ", p.rowid" + dir + " LIMIT " +
               std::to_string(b.page);
        sqlite3_stmt* st = kept(sql);
        if (!from.empty())
            sqlite3_bind_text(st, 1, from.c_str(), int(from.size()), SQLITE_TRANSIENT);
        rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            sqlite3_bind_int64(code, 1, sqlite3_column_int64(st, 10));
            std::string codifier;
            if (sqlite3_step(code) == SQLITE_ROW && sqlite3_column_int64(code, 0) != 0) {
                static constexpr int digits[] = {2, 2, 2, 3, 3};
                for (int i = 0; i < 5; ++i)
                    codifier += (i ? "." : "") + bench::zeroPadded(sqlite3_column_int64(code, i), digits[i]);
            }
            sqlite3_reset(code);
            const auto number = [st](int column, int width) {
                return bench::plainNumber(sqlite3_column_int64(st, column), width);
            };
            const auto kindNumber = [st](int column) {
                // A kind's field where no kind was joined is blank.
                return sqlite3_column_type(st, column) == SQLITE_NULL
                           ? std::string()
                           : bench::plainNumber(sqlite3_column_int64(st, column), column == 13 ? 9 : 6);
            };
            const std::string texts[] = {text(st, 0),    text(st, 1),
                                         text(st, 2),    text(st, 3),
                                         text(st, 4),    text(st, 5),
                                         codifier,       number(6, 0),
                                         number(7, 0),   bench::plainDate(sqlite3_column_int64(st, 8)),
                                         text(st, 9),    number(10, 9),
                                         text(st, 11),   kindNumber(12),
                                         kindNumber(13), kindNumber(14),
                                         text(st, 15),   number(16, 9)};
            QStringList& row = rows.emplace_back();
            for (const std::string& t : texts)
                row << bench::cell(t);
        }
        sqlite3_reset(st);
        if (descending)
            std::reverse(rows.begin(), rows.end());
        return rows.size() == std::size_t(b.page) ? since(t0) : -1;
    }
};

bench::PlainSide<Plain> plain;

void BM_CatalogueOpen(benchmark::State& state)
{
    b.openingWhole(state, [] { return plain->page(false, false, ""); });
}

void pageDownAndUp(benchmark::State& state, bool instruments)
{
    // The plain side starts where a second page starts: one instrument in ten in the name order.
    const int from = instruments ? 20 * b.page : 2 * b.page;
    b.pageDownAndUp(
        state, instruments ? "page down and up, only instruments" : "page down and up",
        [&](bool up) { return plain->page(instruments, up, name(from)); },
        [&] {
            if (instruments)
                onlyInstruments(true);
        });
}

// The first twelve characters of a product's name, as a user types them ("Изделие 0123").
std::string typedName(int i)
{
    return QString::fromStdString(name((i * 3571) % (Products - 1000))).left(12).toStdString();
}

// The locate and its plain side timed by the CPU time of the OS thread that runs both.
void locate(benchmark::State& state, bool instruments)
{
    win.open();
    if (instruments)
        onlyInstruments(true);
    int i = 0;
    win.cpuTime = true;
    b.sideBySide(
        state, instruments ? "typed name located, only instruments" : "typed name located",
        [&] { return win.locate(typedName(++i)); },
        [&] { return bench::cpuTimed([&] { return plain->page(instruments, false, typedName(i)); }); });
    win.cpuTime = false;
    win.close();
}

void BM_CataloguePageDownAndUp(benchmark::State& state)
{
    pageDownAndUp(state, false);
}

void BM_CatalogueLocate(benchmark::State& state)
{
    locate(state, false);
}

void BM_InstrumentsPageDownAndUp(benchmark::State& state)
{
    pageDownAndUp(state, true);
}

void BM_InstrumentsLocate(benchmark::State& state)
{
    locate(state, true);
}

BENCHMARK(BM_CatalogueOpen)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CataloguePageDownAndUp)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogueLocate)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstrumentsPageDownAndUp)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstrumentsLocate)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (const char* n = std::getenv("YARVEN_CATALOGUE_PRODUCTS"))
        Products = std::max(2000, std::atoi(n));
    return bench::runWindowBench(
        argc, argv, "yarven-catalogue-bench", b,
        [] {
            fill();
            plain.make(Tables);
            b.plainPage = &plain->rows;
            b.plainFirstPage = [] { return plain->page(false, false, ""); };
        },
        [] { plain.drop(); },
        [] {
            b.print("catalogue of " + std::to_string(Products) + " products: ",
                    {{"open", 1.3, "BM_CatalogueOpen"},
                     {"open, wall clock", 0, "BM_CatalogueOpen"},
                     {"page down and up", 3.0, "BM_CataloguePageDownAndUp"},
                     {"typed name located", 3.0, "BM_CatalogueLocate"},
                     {"page down and up, only instruments", 3.0, "BM_InstrumentsPageDownAndUp"},
                     {"typed name located, only instruments", 3.0, "BM_InstrumentsLocate"}});
        });
}
