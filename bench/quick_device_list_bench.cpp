// The quick device list BRAA15X1 as the program runs it (its installation, its window on a program
// thread of its own) over the devices of 100 hospitals, 500,000 unless YARVEN_QUICK_LIST_DEVICES says
// otherwise (one in fifty a set, which the list never shows), each step against a plain SQLite keyset
// query of the same rows on the same index with the same kind looked up, each row of a step read
// whole as the window's record buffer takes it, each column as its type, and a page put into a toolkit
// list after it, as the window's step fills its own (goal: ratio 3 of the medians):
// opening the window on its first page with the count of "Кол-во:", whole (from the procedure's call to its
// first wait, against a plain toolkit program that builds the same window, counts the devices as the window
// does, when the file changed since its last count, and fills its list from the same query: goal 1.3
// in CPU time; goal also: under 100 ms), the inventory order's tab, a typed inventory number located
// (with the window's header for the located device: its department, branch and head hospital), a
// page down and a page up.
// A step is timed from its event to the end of the work it sets off (WindowSteps::step); the steps
// and their plain sides are timed by the CPU time of the OS thread that runs both.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/plain_texts.h"
#include "bench/ratio_reporter.h"
#include "bench/window_steps.h"
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/directory/table_directory.h"
#include "library/browse/list_control.h"
#include "library/globals/globals.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"

namespace {

constexpr int Hospitals = 100;
constexpr int Kinds = 50;
int Devices = 500000;

using bench::numbered;
using bench::since;
using bench::table;

// The name of device i: a few hundred names, so that one name holds many devices.
std::string deviceName(int i)
{
    return numbered("Изделие ", (i * 7919) % 997, 3);
}

std::string inventoryNumber(int i)
{
    return numbered("", (i * 104729) % Devices + 1, 7);
}

void fill()
{
    bench::withTables({"AA1", "AA10", "AA11", "AA15", "BB4"}, [] {
        rt::TableCopy &hospitals = table("AA1"), &branches = table("AA10"), &departments = table("AA11"),
                      &devices = table("AA15"), &kinds = table("BB4");
        {
            rt::DataTransaction tx(hospitals.session(), {&hospitals, &branches, &departments, &kinds}, 5);
            for (int h = 1; h <= Hospitals; ++h) {
                bench::add(hospitals, {{"AA1:ID", numbered("H", h)}, {"AA1:NAME", numbered("Больница ", h)}});
                bench::add(branches, {{"AA10:ID", numbered("H", h)},
                                      {"AA10:IDF", numbered("F", h)},
                                      {"AA10:NAME", numbered("Корпус ", h)},
                                      {"AA10:RNAME", "Область"},
                                      {"AA10:RANAME", "Район"}});
                bench::add(departments, {{"AA11:IDF", numbered("F", h)},
                                         {"AA11:IDO", numbered("O", h)},
                                         {"AA11:ID", numbered("H", h)},
                                         {"AA11:NAME", "Хирургия"}});
            }
            bench::addKinds(kinds, Kinds);
            tx.commit();
        }
        // The devices in transactions of 10,000 each.
        for (int from = 1; from <= Devices; from += 10000) {
            rt::DataTransaction tx(devices.session(), {&devices}, 5);
            for (int i = from; i < from + 10000 && i <= Devices; ++i) {
                const int h = i % Hospitals + 1;
                bench::add(devices, {{"AA15:IDLPU", numbered("H", h)},
                                     {"AA15:IDO", numbered("O", h)},
                                     {"AA15:IDMT", numbered("D", i, 7)},
                                     {"AA15:NAMEMT", deviceName(i)},
                                     {"AA15:MODEL", numbered("Модель ", i % 37, 2)},
                                     {"AA15:NAMEPR", numbered("Завод ", i % 300, 3)},
                                     {"AA15:INVN", inventoryNumber(i)},
                                     {"AA15:SERNUM", numbered("S", i, 7)},
                                     {"AA15:V", std::to_string(i % Kinds + 1)},
                                     {"AA15:NAME", numbered("Вид ", i % Kinds + 1)},
                                     {"AA15:PINV", "1"},
                                     {"AA15:PR1", i % 50 == 0 ? "9" : ""}});
            }
            tx.commit();
        }
    });
}

// ---- The window side.

bench::WindowBench b{{"BRAA15X1", "Быстрый просмотр", "?Q:BR"}};
bench::WindowSteps& win = b.win;

// ---- The plain side: pages of the same rows through prepared statements on the same indexes.

struct Plain : bench::KindsPlain {
    std::vector<QStringList> rows;      // the page as the list shows it
    std::string firstName, firstNumber; // the name and inventory number of the page's first device

    Plain() : KindsPlain("AA15", "NAME, DEL")
    {
        // The header's records stand in the devices' file; each statement's last column is the key
        // of the next record.
        placeStatements = {prepare("SELECT *, IDF FROM AA11 WHERE IDO <> '' AND IDO = ?1 COLLATE RU_NOCASE"),
                           prepare("SELECT *, ID FROM AA10 WHERE IDF <> '' AND IDF = ?1 COLLATE RU_NOCASE"),
                           prepare("SELECT *, NAME FROM AA1 WHERE ID <> '' AND ID = ?1 COLLATE RU_NOCASE")};
    }
    ~Plain()
    {
        for (sqlite3_stmt* st : placeStatements)
            sqlite3_finalize(st);
    }

    // The window's header for a device: its department, branch and head hospital, each record read
    // whole by its key, when the department is another than the one shown.
    std::string shownDepartment = "\x01";
    void followPlace(const std::string& department)
    {
        if (department == shownDepartment && !department.empty())
            return;
        shownDepartment = department;
        std::string code = department;
        for (sqlite3_stmt* st : placeStatements) {
            sqlite3_bind_text(st, 1, code.c_str(), int(code.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                keep(st);
                code = record.texts.back(); // the next record's key, the last column
            } else {
                code.clear();
            }
            sqlite3_reset(st);
        }
    }
    std::array<sqlite3_stmt*, 3> placeStatements{};
    // The department of the page's first row (the device a locate lands on).
    std::string firstDepartment;
    int departmentColumn = -1;

    // The list's columns: each a field of AA15 and how it shows.
    enum class Shown { Text, Date, Component, Stock, KindName, KindNumber, Kind, Number, Status };
    using Column = bench::FieldColumn<Shown>;
    std::vector<Column> columns = {
        {"NAMEMT", Shown::Text},  {"IDMTC", Shown::Component}, {"INVN", Shown::Text},
        {"MODEL", Shown::Text},   {"NAMEPR", Shown::Text},     {"SERNUM", Shown::Text},
        {"DBAL", Shown::Date},    {"DSBAL", Shown::Date},      {"SUMALL", Shown::Text},
        {"STSTAT", Shown::Stock}, {"V", Shown::KindName},      {"V", Shown::KindNumber},
        {"NAME", Shown::Kind},    {"V", Shown::Number},        {"IDO", Shown::Text},
        {"IDMT", Shown::Text},    {"IDMTC", Shown::Text},      {"DAT", Shown::Date},
        {"USERID", Shown::Text},  {"PR1", Shown::Status}};

    // The row of the statement, whose columns of AA15 start at `from`, formatted as the list shows
    // it, its kind read by its number; the fields are found among the columns at the first row.
    QStringList shownRow(sqlite3_stmt* st, int from)
    {
        bench::findFields(columns, st, from);
        const sqlite3_int64 number = sqlite3_column_int64(st, from + columns[11].offset);
        sqlite3_bind_int64(kind, 1, number);
        const bool kindFound = sqlite3_step(kind) == SQLITE_ROW;
        const QString kindName = kindFound ? bench::textCell(kind, 0) : QString();
        sqlite3_reset(kind);
        return bench::shownRow(columns, st, from, [&](Shown shown, int i) {
            switch (shown) {
            case Shown::Component:
                return bench::textCell(st, i).isEmpty() ? QString() : QStringLiteral("Комплектующее");
            case Shown::Stock: {
                const QString stock = bench::textCell(st, i);
                return stock == QLatin1String("0") ? QString() : stock;
            }
            case Shown::KindName:
                return kindName;
            case Shown::KindNumber:
                return kindFound && number != 0 ? bench::cell(bench::plainNumber(number, 0)) : QString();
            case Shown::Kind:
                return number == 0 ? QStringLiteral(" *Нет*") : bench::textCell(st, i);
            case Shown::Number:
                return bench::cell(bench::plainNumber(sqlite3_column_int64(st, i), 5));
            case Shown::Status:
                return status(text(st, i));
            default:
                return QString();
            }
        });
    }
    // A device's status as the list names it.
    static QString status(const std::string& code)
    {
        static const std::map<std::string, QString> names = {{"1", QStringLiteral("Нет в наличии")},
                                                             {"2", QStringLiteral("Заявлено")},
                                                             {"3", QStringLiteral("Заявка подтверждена")},
                                                             {"9", QStringLiteral("Группа/Набор/Комплект")}};
        const auto it = names.find(code);
        return it == names.end() ? QString() : it->second;
    }

    // A page of the order by `field` from the start, or after or before a key (`from`), sets left
    // out, each row with its kind's name, formatted as the list shows them, in the list's order;
    // whole: each row also read whole into storage kept from row to row, as the window's record
    // buffer takes it.
    double page(const std::string& field, bool descending, const std::string& from, bool whole = false)
    {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st =
            orderedPage("SELECT rowid, __rev, NAMEMT, INVN, MODEL, NAMEPR, V, * FROM AA15 WHERE " + field +
                            " <> '' AND PR1 <> '9'",
                        field, descending, from, b.page);
        rows.clear();
        firstDepartment.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (whole)
                keep(st);
            if (rows.empty()) {
                if (departmentColumn < 0)
                    for (int c = sqlite3_column_count(st) - 1; c >= 0 && departmentColumn < 0; --c)
                        if (std::string_view(sqlite3_column_name(st, c)) == "IDO")
                            departmentColumn = c;
                firstDepartment = text(st, departmentColumn);
                firstName = text(st, 2);
                firstNumber = text(st, 3);
            }
            rows.push_back(shownRow(st, 7));
        }
        sqlite3_reset(st);
        if (descending)
            std::reverse(rows.begin(), rows.end());
        return rows.size() == std::size_t(b.page) ? since(t0) : -1;
    }

    // Every column of the statement's row, each as its type, into storage kept from row to row.
    void keep(sqlite3_stmt* st) { record.read(st); }
    bench::TypedRow record;

    // The first page by name and the count of the devices, as the window opens. As the window
    // keeps its count while the file does not change, the count is taken again only when the
    // file's data version moved since the last.
    std::int64_t version = -1, counted = 0;
    std::string countText;
    double opening()
    {
        sqlite3_stmt* v = kept("PRAGMA data_version");
        const std::int64_t now = sqlite3_step(v) == SQLITE_ROW ? sqlite3_column_int64(v, 0) : -1;
        sqlite3_reset(v);
        if (now < 0 || now != version) {
            sqlite3_stmt* st = kept("SELECT count(*) FROM AA15");
            counted = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
            sqlite3_reset(st);
            version = now;
        }
        countText = std::to_string(counted);
        return page("NAMEMT", false, "", true);
    }
};

bench::PlainSide<Plain> plain;

void BM_QuickListOpen(benchmark::State& state)
{
    b.openingWhole(state, [] { return plain->opening(); });
}

// A change of order keeps the current device current: the new order's page is read from that device's
// key value, as the window reads it. The window opens on the first device by name, which no device
// of the same name precedes, so that its page in either order starts with it.
void BM_QuickListInventoryTab(benchmark::State& state)
{
    win.open();
    plain->page("NAMEMT", false, "");
    const std::string name = plain->firstName, number = plain->firstNumber;
    int tab = 1;
    b.sideBySide(
        state, "inventory order tab",
        [&] {
            tab = tab % 2 + 1;
            return win.chooseTab("?SHEET2", tab);
        },
        [&] {
            return bench::cpuTimed([&] {
                return tab == 2 ? plain->page("INVN", false, number, true)
                                : plain->page("NAMEMT", false, name, true);
            });
        });
    win.close();
}

void BM_QuickListLocate(benchmark::State& state)
{
    win.open();
    win.chooseTab("?SHEET2", 2);
    int i = 0;
    b.sideBySide(
        state, "typed number located",
        [&] { return win.locate(inventoryNumber((++i * 3571) % (Devices - 1000)).substr(0, 5)); },
        [&] {
            // The located device's page, and the window's header for it.
            return bench::cpuTimed([&] {
                const double s = plain->page(
                    "INVN", false, inventoryNumber((i * 3571) % (Devices - 1000)).substr(0, 5), true);
                plain->followPlace(plain->firstDepartment);
                return s;
            });
        });
    win.close();
}

void BM_QuickListPageDownAndUp(benchmark::State& state)
{
    b.pageDownAndUp(state, "page down and up", [](bool up) {
        return bench::cpuTimed([&] { return plain->page("NAMEMT", up, deviceName(3), true); });
    });
}

BENCHMARK(BM_QuickListOpen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickListInventoryTab)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickListLocate)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickListPageDownAndUp)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (const char* n = std::getenv("YARVEN_QUICK_LIST_DEVICES"); n && std::atoi(n) > 1000)
        Devices = std::atoi(n);
    b.win.cpuTime = true; // the steps (the whole opening reads both clocks itself)
    return bench::runWindowBench(
        argc, argv, "yarven-quick-list-bench", b,
        [] {
            const auto t0 = std::chrono::steady_clock::now();
            fill();
            std::printf("%d devices written in %s s\n", Devices, bench::fixed(since(t0), 1).c_str());
            bench::onProgramThread([] {
                data::TableDirectory("", "AA15", 1, 0);
                data::TableDirectory("", "BB4", 1, 0);
                plain.side = std::make_unique<Plain>();
            });
            b.plainPage = &plain->rows;
            b.plainFirstPage = [] { return plain->page("NAMEMT", false, ""); };
        },
        [] { plain.drop(); },
        [] {
            bench::printMillisecondsGoal("BM_QuickListOpen", "opening the quick list",
                                         bench::median(b.series["open, wall clock"].list) * 1000.0, 100);
            b.print("quick list of " + std::to_string(Devices) + " devices: ",
                    {{"open", 1.3, "BM_QuickListOpen"},
                     {"open, wall clock", 0, "BM_QuickListOpen"},
                     {"inventory order tab", 3.0, "BM_QuickListInventoryTab"},
                     {"typed number located", 3.0, "BM_QuickListLocate"},
                     {"page down and up", 3.0, "BM_QuickListPageDownAndUp"}});
        });
}
