// The incidents window BRAA3 as the program runs it (its installation, its window on a program
// thread of its own) over 200,000 incidents of 20,000 devices, half of them with administrative
// actions, each step against a plain SQLite keyset query of the same rows with the same joins (the
// device, the actions and the two directory names) on the same index, the two by turns in one loop
// (goal: ratio 3 of the medians): opening the window on its first page (from its showing until its
// opening is done: its thread's first wait, the passes it posted and the toolkit's layouts, its
// painting untimed), against the plain query with a toolkit list of its page filled after it until
// the toolkit is done with it (the bare query's figure printed beside, with no goal); the last page (End) and
// the first (Home); a page down and a page up; a typed date located (each of these with a page put into a
// toolkit list after the query, as the window's step fills its own).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/plain_texts.h"
#include "bench/ratio_reporter.h"
#include "bench/window_steps.h"
#include <sqlite3.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/list_control.h"
#include "library/globals/globals.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Devices = 20000;
constexpr int PerDevice = 10;
constexpr const char* Title = "Неблагоприятные события (инциденты), связанные с МИ";
const std::vector<const char*> Tables = {"AA3", "AA15", "AA_RO2", "S6NSKAT"};

using bench::since;
using bench::table;

std::string device(int i)
{
    return bench::numbered("MT", i, 6);
}

std::int32_t day(int k)
{
    return rt::dayNumber(2020, 1, 1) + 37 * k;
}

void fill()
{
    bench::withTables(Tables, [] {
        rt::TableCopy& incidents = table("AA3");
        rt::TableCopy& devices = table("AA15");
        rt::TableCopy& actions = table("AA_RO2");
        rt::TableCopy& names = table("S6NSKAT");
        rt::DataTransaction tx(incidents.session(), {&incidents, &devices, &actions, &names}, 5);
        for (int category = 1; category <= 2; ++category)
            for (int code = 1; code <= 20; ++code) {
                rt::Record& r = names.record();
                r.clear();
                r.setText("S6:KOD14", std::to_string(category));
                r.setText("S6:KOD", std::to_string(code));
                r.setText("S6:NAME", bench::numbered(category == 1 ? "Пострадавший " : "Вред ", code, 2));
                names.add();
            }
        for (int i = 1; i <= Devices; ++i) {
            rt::Record& d = devices.record();
            d.clear();
            d.setText("AA15:IDMT", device(i));
            d.setText("AA15:NAMEMT", bench::numbered("Изделие ", i % 700));
            d.setText("AA15:MODEL", bench::numbered("М-", i % 90));
            d.setText("AA15:NAMEPR", bench::numbered("Завод ", i % 300));
            d.setText("AA15:INVN", std::to_string(i));
            devices.add();
            for (int k = 0; k < PerDevice; ++k) {
                rt::Record& r = incidents.record();
                r.clear();
                r.setText("AA3:IDMT", device(i));
                r.setText("AA3:DATNS", std::to_string(day(k)));
                r.setText("AA3:KOD1", std::to_string((i + k) % 20 + 1));
                r.setText("AA3:KOD2", std::to_string((i * 7 + k) % 20 + 1));
                r.setText("AA3:ZMES", "Заключение");
                incidents.add();
                if ((i + k) % 2 == 0) {
                    rt::Record& a = actions.record();
                    a.clear();
                    a.setText("RO2:IDMT", device(i));
                    a.setText("RO2:DATNS", std::to_string(day(k)));
                    a.setText("RO2:KOR", "Изъять");
                    actions.add();
                }
            }
        }
        tx.commit();
    });
}

// ---- The window side.

bench::WindowBench b{{"BRAA3", Title, "?Q:BR"}};
bench::WindowSteps& win = b.win;

// ---- The plain side: pages of the same rows through prepared statements on the same index.

struct Plain : bench::PlainConnection {
    sqlite3_stmt* name = nullptr;
    std::vector<QStringList> rows; // the page as the list shows it
    std::string incidents, devices, actions;
    std::string action; // the last row's administrative action, read as the list reads it

    Plain() : PlainConnection(table("AA3").path())
    {
        const std::string main = table("AA3").path();
        std::set<std::string> attached = {main};
        const auto in = [&](const char* label, const char* alias) {
            const std::string path = table(label).path();
            if (path == main)
                return std::string("main.") + label;
            if (attached.insert(path).second)
                attach(path, alias);
            return std::string(alias) + "." + label;
        };
        incidents = "main.AA3";
        devices = in("AA15", "dev");
        actions = in("AA_RO2", "act");
        name = prepare("SELECT NAME FROM " + in("S6NSKAT", "dir") +
                       " WHERE KOD14 = ?1 AND KOD = ?2 AND (KOD14 <> 0 OR KOD <> 0)");
    }
    ~Plain() { sqlite3_finalize(name); }
    std::string category(int kind, sqlite3_int64 code)
    {
        sqlite3_bind_int(name, 1, kind);
        sqlite3_bind_int64(name, 2, code);
        std::string s = sqlite3_step(name) == SQLITE_ROW ? text(name, 0) : std::string();
        sqlite3_reset(name);
        return s;
    }

    // A page in the key's order (device, newest event first) or backwards from the end, from the
    // incident (device, day) on when one is given, each row with its device, actions and names,
    // formatted as the list shows it (the date, the two names, the device's name, model and maker,
    // its code), in the list's order.
    double page(bool backward, const std::string& fromDevice = {}, std::int32_t fromDay = 0)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string nc = " COLLATE RU_NOCASE";
        // The conditions of the partial indexes (a key that leaves out empty values) stand in the
        // query, so that it reads through the same indexes as the list.
        std::string sql = "SELECT a.DATNS, a.KOD1, a.KOD2, a.IDMT, d.NAMEMT, d.MODEL, d.NAMEPR, r.KOR FROM " +
                          incidents + " a LEFT JOIN " + devices + " d ON d.IDMT" + nc + " = a.IDMT" + nc +
                          " AND d.IDMT <> '' LEFT JOIN " + actions + " r ON r.IDMT" + nc + " = a.IDMT" + nc +
                          " AND r.DATNS = a.DATNS AND (r.IDMT <> '' OR r.DATNS <> 0)" +
                          " WHERE (a.IDMT <> '' OR a.DATNS <> 0)";
        if (!fromDevice.empty())
            sql += " AND a.IDMT" + nc + " >= ?1 AND NOT (a.IDMT" + nc + " = ?1 AND a.DATNS > ?2)";
        sql += backward ? " ORDER BY a.IDMT" + nc + " DESC, a.DATNS"
                        : " ORDER BY a.IDMT" + nc + ", a.DATNS DESC";
        sql += " LIMIT " + std::to_string(b.page);
        sqlite3_stmt* st = kept(sql);
        if (!fromDevice.empty()) {
            sqlite3_bind_text(st, 1, fromDevice.c_str(), int(fromDevice.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, fromDay);
        }
        rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            action = text(st, 7);
            rows.push_back({bench::cell(bench::plainDate(sqlite3_column_int64(st, 0), '0')),
                            bench::cell(category(1, sqlite3_column_int64(st, 1))),
                            bench::cell(category(2, sqlite3_column_int64(st, 2))), bench::cell(text(st, 4)),
                            bench::cell(text(st, 5)), bench::cell(text(st, 6)), bench::cell(text(st, 3))});
        }
        sqlite3_reset(st);
        if (backward)
            std::reverse(rows.begin(), rows.end());
        return rows.size() == std::size_t(b.page) ? since(t0) : -1;
    }
};

bench::PlainSide<Plain> plain;

void BM_IncidentsOpen(benchmark::State& state)
{
    b.opening(state, [] { return plain->page(false); });
}

void BM_IncidentsEndAndHome(benchmark::State& state)
{
    b.endAndHome(state, [](bool atEnd) { return plain->page(atEnd); });
}

void BM_IncidentsPageDownAndUp(benchmark::State& state)
{
    b.pageDownAndUp(state, "page down and up", [](bool) {
        return plain->page(false, device(b.page / PerDevice + 1), day(PerDevice - 1));
    });
}

void BM_IncidentsLocate(benchmark::State& state)
{
    win.open();
    int i = 0;
    b.sideBySide(
        state, "typed date located",
        [&] {
            ++i;
            return win.locate(rt::formatValue(std::to_string(day(i % PerDevice)), "@d6"));
        },
        [&] { return plain->page(false, device(1), day(i % PerDevice)); });
    win.close();
}

BENCHMARK(BM_IncidentsOpen)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncidentsEndAndHome)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncidentsPageDownAndUp)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncidentsLocate)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBench(
        argc, argv, "yarven-incidents-bench", b,
        [] {
            fill();
            plain.make(Tables);
            b.plainPage = &plain->rows;
            b.plainFirstPage = [] { return plain->page(false); };
            b.plainLastPage = [] { return plain->page(true); };
        },
        [] { plain.drop(); },
        [] {
            b.print("incidents of 200,000: ", {{"open beside a toolkit list", 3.0, "BM_IncidentsOpen"},
                                               {"open", 0, "BM_IncidentsOpen"},
                                               {"end and home", 3.0, "BM_IncidentsEndAndHome"},
                                               {"page down and up", 3.0, "BM_IncidentsPageDownAndUp"},
                                               {"typed date located", 3.0, "BM_IncidentsLocate"}});
        });
}
