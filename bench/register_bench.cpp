// The register of medical devices BRR1REG as the program runs it (its installation, its window on a
// program thread of its own) over 100,000 entries, each step against a plain SQLite keyset query of
// the same rows on the same index with a page put into a toolkit list after it, as the window's step
// fills its own, the two by turns in one loop (goal: ratio 3 of the medians):
//   opening the window on its first page, whole (from the procedure's call to its first wait, against
//   a plain toolkit program that builds the same window and fills its list from the same query: goal
//   1.3 in CPU time); the last page (End)
//   and the first (Home); a page down and a page up; each sort tab; a typed prefix located;
// and the list's search filter over the five texts (number, technical conditions, maker, name,
// country) for a text that only the last entries hold, against a hand-written loop over the same
// rows (goal: ratio 20). A step is timed from its event to the end of the work it sets off
// (WindowSteps::step).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/plain_texts.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include "bench/window_steps.h"
#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/browse/list_control.h"
#include "library/browse/view_browse.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace {

int Entries = 100000; // YARVEN_REGISTER_ENTRIES sets another count
constexpr const char* Title = "Госреестр МИ";
constexpr const char* Countries[] = {"Россия", "Германия", "Китай", "Индия", "США", "Япония", "Франция"};
// The search text: the name of the last hundred entries only.
constexpr const char* Rare = "ЗОНД РЕДКИЙ";

using bench::since;
using bench::table;

std::string numbered(const char* prefix, int i)
{
    return bench::numbered(prefix, i, 6);
}

void fill()
{
    bench::withTables({"R1REG", "BB4"}, [] {
        rt::TableCopy& entries = table("R1REG");
        rt::TableCopy& kinds = table("BB4");
        rt::DataTransaction tx(entries.session(), {&entries, &kinds}, 5);
        bench::addKinds(kinds, 50, 6);
        for (int i = 1; i <= Entries; ++i) {
            rt::Record& r = entries.record();
            r.clear();
            r.setText("RG:ID", std::to_string(i));
            // Scattered numbers and names, computed in 64 bits (i * 104729 passes INT_MAX).
            const std::int64_t n = i;
            r.setText("RG:REGNUM", numbered("ФС ", int(n * 7919 % Entries + 1)));
            r.setText("RG:NAME", i > Entries - 100 ? Rare : numbered("Изделие ", int(n * 104729 % Entries)));
            r.setText("RG:CTRANA", Countries[i % 7]);
            r.setText("RG:NAMEP", numbered("Завод ", i % 3000));
            r.setText("RG:TU", numbered("ТУ ", i % 5000));
            r.setText("RG:V", std::to_string(i % 50 + 1));
            r.setText("RG:DTR", std::to_string(70000 + i % 9000));
            entries.add();
        }
        tx.commit();
    });
}

// ---- The window side.

bench::WindowBench b{{"BRR1REG", Title, "?List"}};
bench::WindowSteps& win = b.win;

// ---- The plain side: pages of the same rows through prepared statements on the same indexes.

struct Plain : bench::KindsPlain {
    std::vector<QStringList> rows;  // the page as the list shows it
    std::vector<std::string> found; // the numbers of the entries the search found

    Plain() : KindsPlain("R1REG", "NAME") {}

    // The list's columns: each a field of R1REG and how it shows.
    enum class Shown { Text, Date, Kind, Number, Grouped };
    using Column = bench::FieldColumn<Shown>;
    std::vector<Column> columns = {{"REGNUM", Shown::Text},  {"NAME", Shown::Text},   {"DTR", Shown::Date},
                                   {"NAMEP", Shown::Text},   {"CTRANA", Shown::Text}, {"TU", Shown::Text},
                                   {"NPRIKAZ", Shown::Text}, {"COMM", Shown::Text},   {"DK", Shown::Date},
                                   {"CLRISK", Shown::Text},  {"OKP", Shown::Text},    {"V", Shown::Kind},
                                   {"NEWNUM", Shown::Text},  {"ISKL", Shown::Text},   {"DEL", Shown::Text},
                                   {"CP", Shown::Number},    {"V", Shown::Number},    {"ID", Shown::Grouped}};

    // The row of the statement, whose columns of R1REG start at `from`, formatted as the list shows
    // it, the kind's name looked up; the fields are found among the columns at the first row.
    QStringList shownRow(sqlite3_stmt* st, int from)
    {
        return bench::shownRow(columns, st, from, [&](Shown shown, int i) {
            switch (shown) {
            case Shown::Kind:
                return bench::cell(lookedUp(kind, sqlite3_column_int64(st, i)));
            case Shown::Number:
                return bench::cell(bench::plainNumber(sqlite3_column_int64(st, i), 6));
            case Shown::Grouped:
                return bench::cell(bench::plainNumber(sqlite3_column_int64(st, i), 9, true));
            default:
                return QString();
            }
        });
    }

    // A page of the order by `field`: from the start or the end, or after or before a key (`from`),
    // each row with its kind's name, formatted as the list shows them, in the list's order.
    double around(const std::string& field, const std::string& where, const std::string& id, int row,
                  int count);
    double page(const std::string& field, const std::string& where, bool descending, const std::string& from)
    {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st = orderedPage("SELECT rowid, __rev, REGNUM, NAME, V, * FROM R1REG WHERE " + where,
                                       field, descending, from, b.page);
        rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(shownRow(st, 5));
        sqlite3_reset(st);
        if (descending)
            std::reverse(rows.begin(), rows.end());
        return rows.size() == std::size_t(b.page) ? since(t0) : -1;
    }

    // The hand-written search: every entry in number order, its five texts joined in capitals,
    // until a page of entries holding the text is found. Its statement is kept from search to
    // search and its texts joined in one buffer, as the list keeps its filter's statement.
    double search()
    {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st = kept("SELECT REGNUM, TU, NAMEP, NAME, CTRANA FROM R1REG WHERE REGNUM <> '' "
                                "ORDER BY REGNUM COLLATE RU_NOCASE, rowid");
        const std::string wanted = rt::upperText(Rare);
        found.clear();
        std::string joined;
        while (found.size() < std::size_t(b.page) && sqlite3_step(st) == SQLITE_ROW) {
            joined.clear();
            for (int c = 0; c < 5; ++c) {
                std::string_view t(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                   std::size_t(sqlite3_column_bytes(st, c)));
                while (!t.empty() && t.back() == ' ')
                    t.remove_suffix(1);
                joined += t;
            }
            if (rt::upperText(joined).find(wanted) != std::string::npos)
                found.push_back(text(st, 0));
        }
        sqlite3_reset(st);
        return found.size() == std::size_t(b.page) ? since(t0) : -1;
    }
};

// The rows the window shows after a change of order: `count` rows of the order by `field` with the
// entry `id` at row `row` where rows stand above and below it: those below read first, then those
// above with as many more as the end left short, then, where the start came first, the rest below;
// each row with its kind's name.
double Plain::around(const std::string& field, const std::string& where, const std::string& id, int row,
                     int count)
{
    // Untimed: where the entry stands in the order.
    sqlite3_stmt* at = prepare("SELECT " + field + ", rowid FROM R1REG WHERE ID = ?1");
    sqlite3_bind_text(at, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(at) != SQLITE_ROW) {
        sqlite3_finalize(at);
        return -1;
    }
    std::string value = text(at, 0);
    sqlite3_int64 rowid = sqlite3_column_int64(at, 1);
    sqlite3_finalize(at);
    const auto t0 = std::chrono::steady_clock::now();
    rows.clear();
    std::vector<QStringList> before; // the rows above the entry, read upwards
    const std::string term = field + " COLLATE RU_NOCASE";
    // Reads up to `limit` rows beyond (value, rowid) in the direction, formatted, into the rows below
    // or those above; the last one read is kept.
    const auto read = [&](bool backward, bool withIt, std::string& v, sqlite3_int64& r, int limit) {
        if (limit <= 0)
            return 0;
        const std::string cmp = backward ? " <" : " >";
        const std::string dir = backward ? " DESC" : "";
        // Prepared once, as the list keeps its statements.
        const std::string sql = "SELECT rowid, __rev, REGNUM, NAME, V, " + field + ", * FROM R1REG WHERE " +
                                where + " AND (" + term + cmp + " ?1 OR (" + term + " = ?1 AND rowid" + cmp +
                                (withIt ? "=" : "") + " ?2)) ORDER BY " + term + dir + ", rowid" + dir +
                                " LIMIT ?3";
        sqlite3_stmt* st = kept(sql);
        sqlite3_bind_text(st, 1, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, r);
        sqlite3_bind_int(st, 3, limit);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            (backward ? before : rows).push_back(shownRow(st, 6));
            v = text(st, 5);
            r = sqlite3_column_int64(st, 0);
            ++n;
        }
        sqlite3_reset(st);
        return n;
    };
    const int below = count - std::clamp(row - 1, 0, count - 1);
    std::string lastValue = value, firstValue = value;
    sqlite3_int64 lastRow = rowid, firstRow = rowid;
    const int got = read(false, true, lastValue, lastRow, below);
    const int above = read(true, false, firstValue, firstRow, count - got);
    if (got == below)
        read(false, false, lastValue, lastRow, count - got - above);
    rows.insert(rows.begin(), before.rbegin(), before.rend());
    return rows.size() == std::size_t(count) ? since(t0) : -1;
}

bench::PlainSide<Plain> plain;

const std::string Numbered = "REGNUM <> ''";

void BM_RegisterOpen(benchmark::State& state)
{
    b.openingWhole(state, [] { return plain->page("REGNUM", Numbered, false, ""); });
}

void BM_RegisterEndAndHome(benchmark::State& state)
{
    b.endAndHome(state, [](bool atEnd) { return plain->page("REGNUM", Numbered, atEnd, ""); });
}

void BM_RegisterPageDownAndUp(benchmark::State& state)
{
    b.pageDownAndUp(state, "page down and up", [](bool up) {
        return plain->page("REGNUM", Numbered, up, numbered("ФС ", 2 * b.page + 1));
    });
}

void BM_RegisterSortTabs(benchmark::State& state)
{
    win.open();
    int tab = 1;
    bool stepped = false;
    static const char* fields[] = {"REGNUM", "NAME", "CTRANA"};
    b.sideBySide(
        state, "sort tabs",
        [&] {
            tab = tab % 3 + 1;
            stepped = true;
            return win.chooseTab("?Sheet", tab);
        },
        [&] {
            // The rows the window shows in the order of the tab: after its step, those it shows
            // now; before it, those it will show, around its current entry at its row.
            const int order = stepped ? tab : tab % 3 + 1;
            stepped = false;
            rt::Window* w = win.window();
            const int list = win.control(win.list);
            const int row = w->choice(list);
            std::string id; // the entry's unique code, the last column, as digits
            for (const char c : w->cell(list, row, 18))
                if (c >= '0' && c <= '9')
                    id += c;
            const std::string f = fields[order - 1];
            return plain->around(f, order == 3 ? "1" : f + " <> ''", id, row, win.shownRows());
        });
    win.close();
}

void BM_RegisterLocate(benchmark::State& state)
{
    win.open();
    int i = 0;
    b.sideBySide(
        state, "typed prefix located",
        [&] { return win.locate(numbered("ФС ", (++i * 3571) % (Entries - 100)).substr(0, 8)); },
        [&] {
            return plain->page("REGNUM", Numbered, false,
                               numbered("ФС ", (i * 3571) % (Entries - 100)).substr(0, 8));
        });
    win.close();
}

// ---- The search filter: a list of the register in a window of its own.

struct SearchHost {
    int thread = 0;
    double seconds = 0;
    int rows = 0; // the rows the search listed
    int page = 0; // the rows a page of the search's own window shows
};

SearchHost& searchHost()
{
    static SearchHost h;
    return h;
}

constexpr int SearchStep = 1501;

void searchThread()
{
    data::TableDirectory("", "R1REG", 1, 1); // its fields bound for the filter
    rt::TableCopy& t = table("R1REG");
    rt::Window w("Поиск");
    lib::BrowseDescription d;
    d.list = w.addList({"Рег. номер", "Наименование МИ", "Изготовитель", "Страна"});
    const auto& desc = t.description();
    d.columns = {{desc.fieldIndex("RG:REGNUM"), "@s30"},
                 {desc.fieldIndex("RG:NAME"), "@s255"},
                 {desc.fieldIndex("RG:NAMEP"), "@s255"},
                 {desc.fieldIndex("RG:CTRANA"), "@s125"}};
    d.orders = {lib::BrowseOrder(desc.keyIndex("RG:KREGNUM"), desc.fieldIndex("RG:REGNUM"))};
    lib::ViewBrowse b(w, t, d);
    const std::string expression =
        "instring('" + rt::upperText(Rare) +
        "', upper(clip(RG:REGNUM) & clip(RG:TU) & clip(RG:NAMEP) & clip(RG:NAME) & clip(RG:CTRANA)), 1, 1)";
    rt::Event ev;
    bool on = false;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow)
            w.post(rt::event::AfterResize);
        if (ev.number == SearchStep) {
            on = !on;
            const auto t0 = std::chrono::steady_clock::now();
            b.SetSearch(on ? expression : std::string(), on ? Rare : "");
            searchHost().seconds = since(t0);
            searchHost().rows = w.rowCount(d.list);
            searchHost().page = b.pageRows();
            continue;
        }
        b.TakeEvent(ev);
    }
    data::TableDirectory("", "R1REG", 0, 0);
}

void BM_RegisterSearch(benchmark::State& state)
{
    SearchHost& h = searchHost();
    h.thread = rt::start(searchThread);
    rt::processUntilIdle();
    // The list's search and the plain one by turns; each search is timed, the step that lifts it
    // again is not.
    bench::timeByTurns(
        state, b.series["search"],
        [&] {
            rt::post(rt::Event{SearchStep, 0, 0, 0}, h.thread);
            rt::processUntilIdle();
            const double listed = h.seconds;
            const int rows = h.rows, page = h.page;
            rt::post(rt::Event{SearchStep, 0, 0, 0}, h.thread);
            rt::processUntilIdle();
            if (page < 1 || rows < page) {
                state.SkipWithError("the search found no page");
                return -1.0;
            }
            return listed;
        },
        [] { return plain->search(); });
    rt::post(rt::event::CloseWindow, h.thread);
    rt::processUntilIdle();
}

BENCHMARK(BM_RegisterOpen)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterEndAndHome)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterPageDownAndUp)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterSortTabs)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterLocate)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterSearch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Entries = bench::sizeFromEnvironment("YARVEN_REGISTER_ENTRIES", Entries);
    const std::string register_ = "register of " + bench::grouped(Entries) + " entries: ";
    return bench::runWindowBench(
        argc, argv, "yarven-register-bench", b,
        [] {
            fill();
            plain.make({"R1REG", "BB4"});
            b.plainPage = &plain->rows;
            b.plainFirstPage = [] { return plain->page("REGNUM", Numbered, false, ""); };
            b.plainLastPage = [] { return plain->page("REGNUM", Numbered, true, ""); };
        },
        [] { plain.drop(); },
        [&register_] {
            b.print(register_, {{"open", 1.3, "BM_RegisterOpen"},
                                {"open, wall clock", 0, "BM_RegisterOpen"},
                                {"end and home", 3.0, "BM_RegisterEndAndHome"},
                                {"page down and up", 3.0, "BM_RegisterPageDownAndUp"},
                                {"sort tabs", 3.0, "BM_RegisterSortTabs"},
                                {"typed prefix located", 3.0, "BM_RegisterLocate"},
                                {"search", 20.0, "BM_RegisterSearch"}});
            std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
        });
}
