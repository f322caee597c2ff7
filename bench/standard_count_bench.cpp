// The standard count as a hospital's tree computes it while it expands one department: the
// department's unit has 40 device-kind rows, the department holds 2,000 devices (kinds 1..50, every
// tenth a component, every twentieth written off) and 200 of them are linked to rows of other
// kinds. Two measures, each against a plain SQLite reading of the same quantities (the held ones by
// two grouped queries, the required ones by one join), the two by turns in one loop:
//   (a) the count alone: the unit's rows read and "held/required" of each computed with a fresh
//       DepartmentHoldings;
//   (b) the hospital window "Стандарты оснащения ЛПУ" as the program runs it: its second tab's
//       department contracted and expanded again with its kind of help open, the tree reloading
//       from the root and drawing the 40 rows with their counts, against the same reading with a
//       plain toolkit tree of the same rows filled and shown open (goal: ratio 5 of the medians,
//       and the expansion under 200 ms).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/standard_count/standard_count.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"
#include "standards/comparison_windows.h"
#include "standards/department_standard.h"

namespace {

constexpr int Devices = 2000;
constexpr int Links = 200;
constexpr int Rows = 40;
constexpr const char* Department = "O1";
constexpr const char* Unit = "U1";
constexpr const char* Capacity = "15";

using bench::add;
using bench::numbered;
using bench::since;
using bench::table;

void fill()
{
    rt::start([] {
        data::OpenTables tables({"AA15", "AA15V", "BB93", "BB94", "BB95"});
        rt::TableCopy &devices = table("AA15"), &links = table("AA15V");
        {
            rt::DataTransaction tx(devices.session(), {&devices, &links}, 5);
            for (int d = 1; d <= Devices; ++d)
                add(devices, {{"AA15:IDO", Department},
                              {"AA15:IDMT", numbered("D", d)},
                              {"AA15:IDMTC", d % 10 == 0 ? numbered("D", d - 1) : ""},
                              {"AA15:NAMEMT", numbered("Прибор ", d)},
                              {"AA15:INVN", std::to_string(d)},
                              {"AA15:V", std::to_string(d % 50 + 1)},
                              {"AA15:KOL", "1"},
                              {"AA15:DSBAL", d % 20 == 1 ? "80000" : "0"}});
            for (int l = 1; l <= Links; ++l)
                add(links, {{"AA15V:IDO", Department},
                            {"AA15V:IDMT", numbered("D", l * 7 % Devices + 1)},
                            {"AA15V:ID", numbered("R", l % Rows + 1)}});
            tx.commit();
        }
        rt::TableCopy &levels = table("BB93"), &rows = table("BB94"), &quantities = table("BB95");
        rt::DataTransaction tx(levels.session(), {&levels, &rows, &quantities}, 5);
        const char* bounds[] = {"  10", "  20", ">"};
        for (int l = 0; l < 3; ++l)
            add(levels, {{"BB93:IDO", Unit}, {"BB93:MAX", bounds[l]}, {"BB93:IDM", numbered("L", l + 1)}});
        for (int r = 1; r <= Rows; ++r) {
            add(rows, {{"BB94:IDO", Unit},
                       {"BB94:NAME", numbered("Вид ", r)},
                       {"BB94:V", std::to_string(r)},
                       {"BB94:IDV", numbered("R", r)}});
            for (int l = 1; l <= 3; ++l)
                add(quantities, {{"BB95:IDM", numbered("L", l)},
                                 {"BB95:IDV", numbered("R", r)},
                                 {"BB95:KOL", std::to_string(l + r % 3)},
                                 {"BB95:COM", r % 4 == 0 ? "По требованию" : ""}});
        }
        tx.commit();
    });
    rt::start([] {
        // The hospital, its branch and the department of capacity 15, declaring the kind of work
        // whose kind of help has the unit for the department's kind.
        data::OpenTables tables({"AA1", "AA10", "AA11", "AA1LV", "BB9", "BB91", "BB92"});
        rt::TableCopy &hospitals = table("AA1"), &branches = table("AA10"), &departments = table("AA11"),
                      &declared = table("AA1LV");
        {
            rt::DataTransaction tx(hospitals.session(), {&hospitals, &branches, &departments, &declared}, 5);
            add(hospitals, {{"AA1:ID", "H1"}, {"AA1:NAME", "Больница"}});
            add(branches, {{"AA10:ID", "H1"}, {"AA10:IDF", "F1"}, {"AA10:NAME", "Корпус"}});
            add(departments, {{"AA11:IDF", "F1"},
                              {"AA11:IDO", Department},
                              {"AA11:ID", "H1"},
                              {"AA11:PP", "1"},
                              {"AA11:CODOID", "1"},
                              {"AA11:NAME", "Хирургия"},
                              {"AA11:MO", Capacity}});
            add(declared, {{"AA1LV:ID", "H1"}, {"AA1LV:KOD", "1"}});
            tx.commit();
        }
        rt::TableCopy &works = table("BB9"), &helps = table("BB91"), &units = table("BB92");
        rt::DataTransaction tx(works.session(), {&works, &helps, &units}, 5);
        add(works, {{"B9:NUM", "1"}, {"B9:NAME", "Хирургия"}});
        add(helps, {{"B91:NUM", "1"}, {"B91:NAME", "Плановая"}, {"B91:ID", "K1"}});
        add(units,
            {{"B912:ID", "K1"}, {"B912:NAME", "Операционная"}, {"B912:CODOID", "1"}, {"B912:IDO", Unit}});
        tx.commit();
    });
    rt::processUntilIdle();
}

// ---- The program's side: the unit's rows in their key order, each row's count.

std::vector<std::string> counted;
double countSeconds = 0;

// The tables are open as the tree has them while it draws; the time runs from the first row read.
void countRows()
{
    data::OpenTables tables({"AA15", "AA15V", "BB93", "BB94", "BB95"});
    const auto t0 = std::chrono::steady_clock::now();
    rt::TableCopy& rows = table("BB94");
    const rt::TableDescription& d = rows.description();
    const int ido = d.fieldIndex("BB94:IDO"), idv = d.fieldIndex("BB94:IDV"), kind = d.fieldIndex("BB94:V");
    standards::DepartmentHoldings holdings;
    counted.clear();
    rows.record().clear();
    rows.record().setText(ido, Unit);
    rows.setAtBuffer(d.keyIndex("BB94:KNAME"));
    while (rows.next() == 0 && rt::clip(rows.record().text(ido)) == Unit)
        counted.push_back(holdings.countText(Department, Capacity, Unit,
                                             std::string(rt::clip(rows.record().text(idv))),
                                             rows.record().integer(kind)));
    countSeconds = since(t0);
}

double programCount()
{
    rt::start(countRows);
    rt::processUntilIdle();
    return countSeconds;
}

// ---- The plain side.

struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt *byKind = nullptr, *byRow = nullptr, *required = nullptr, *levels = nullptr;
    std::vector<std::string> rows;

    Plain(const std::string& lpu, const std::string& base)
    {
        db = bench::openPlain(lpu);
        sqlite3_exec(db, ("ATTACH '" + base + "' AS base").c_str(), nullptr, nullptr, nullptr);
        auto prepare = [this](const std::string& sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            return st;
        };
        byKind =
            prepare("SELECT V, SUM(KOL) FROM AA15 WHERE IDO = ?1 AND IDMTC = '' AND DSBAL = 0 GROUP BY V");
        byRow = prepare("SELECT v.ID, SUM(d.KOL) FROM AA15V v JOIN AA15 d ON d.IDMT = v.IDMT "
                        "WHERE v.IDO = ?1 AND d.DSBAL = 0 GROUP BY v.ID");
        levels = prepare("SELECT MAX, IDM FROM base.BB93 WHERE IDO = ?1 ORDER BY MAX COLLATE RU_NOCASE");
        required =
            prepare("SELECT r.IDV, r.V, q.KOL, q.COM, r.NAME FROM base.BB94 r LEFT JOIN base.BB95 q "
                    "ON q.IDV = r.IDV AND q.IDM = ?2 WHERE r.IDO = ?1 ORDER BY r.NAME COLLATE RU_NOCASE");
    }
    ~Plain()
    {
        for (sqlite3_stmt* st : {byKind, byRow, required, levels})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }

    static std::string text(sqlite3_stmt* st, int column)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return t ? std::string(rt::clip(t)) : std::string();
    }

    void count()
    {
        rows.clear();
        names.clear();
        std::map<std::int64_t, std::int64_t> kinds;
        std::map<std::string, std::int64_t> linked;
        sqlite3_bind_text(byKind, 1, Department, -1, SQLITE_STATIC);
        while (sqlite3_step(byKind) == SQLITE_ROW)
            kinds[sqlite3_column_int64(byKind, 0)] = sqlite3_column_int64(byKind, 1);
        sqlite3_reset(byKind);
        sqlite3_bind_text(byRow, 1, Department, -1, SQLITE_STATIC);
        while (sqlite3_step(byRow) == SQLITE_ROW)
            linked[text(byRow, 0)] = sqlite3_column_int64(byRow, 1);
        sqlite3_reset(byRow);
        std::vector<std::string> labels, ids;
        sqlite3_bind_text(levels, 1, Unit, -1, SQLITE_STATIC);
        while (sqlite3_step(levels) == SQLITE_ROW) {
            labels.push_back(reinterpret_cast<const char*>(sqlite3_column_text(levels, 0)));
            ids.push_back(text(levels, 1));
        }
        sqlite3_reset(levels);
        const int chosen = lib::chooseCapacityLevel(labels, 15);
        const std::string level = chosen >= 0 ? ids[std::size_t(chosen)] : std::string();
        sqlite3_bind_text(required, 1, Unit, -1, SQLITE_STATIC);
        sqlite3_bind_text(required, 2, level.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(required) == SQLITE_ROW) {
            const std::string row = text(required, 0);
            const std::int64_t held = kinds[sqlite3_column_int64(required, 1)] + linked[row];
            rows.push_back(
                lib::standardCountText(held, sqlite3_column_int64(required, 2), text(required, 3)));
            names.push_back(text(required, 4));
        }
        sqlite3_reset(required);
    }
    std::vector<std::string> names; // of the counted rows

    // The counted rows put into a plain toolkit tree, shown, in place of its rows: the path to the
    // department (the window's texts), the department's rows with their counts under it, open.
    void fill(QTreeWidget& tree, const std::vector<QString>& path)
    {
        tree.clear();
        QTreeWidgetItem* parent = nullptr;
        QList<QTreeWidgetItem*> open;
        for (const QString& text : path) {
            auto* item = new QTreeWidgetItem(QStringList{text});
            if (parent)
                parent->addChild(item);
            else
                tree.addTopLevelItem(item);
            open.append(item);
            parent = item;
        }
        QList<QTreeWidgetItem*> counted;
        for (std::size_t i = 0; i < rows.size(); ++i)
            counted.append(new QTreeWidgetItem(
                QStringList{QString::fromStdString(names[i]), QString::fromStdString(rows[i])}));
        if (parent)
            parent->addChildren(counted);
        for (QTreeWidgetItem* item : open)
            item->setExpanded(true);
    }
};

std::unique_ptr<Plain> plain;

bench::SideBySide& sideBySide()
{
    static bench::SideBySide times;
    return times;
}

void BM_DepartmentExpansion(benchmark::State& state)
{
    bench::timeByTurns(
        state, sideBySide(), [] { return programCount(); },
        [] {
            const auto t0 = std::chrono::steady_clock::now();
            plain->count();
            return since(t0);
        });
    if (counted.size() != std::size_t(Rows) || counted != plain->rows)
        state.SkipWithError("the program's counts and the plain ones differ");
}

BENCHMARK(BM_DepartmentExpansion)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// ---- The window's side.

constexpr const char* Title = "Стандарты оснащения ЛПУ";
int windowThread = 0;

rt::Window* window()
{
    return rt::findWindow(Title);
}

int secondTree()
{
    rt::Window* w = window();
    return w ? w->controlNumber("?Q:BR:1") : 0;
}

// Expands or contracts a row of the second tab's tree as a user does; the seconds of the pass that
// handles it.
double treeStep(int event, int row)
{
    rt::post(rt::Event{event, secondTree(), 0, row}, windowThread);
    const auto t0 = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    const double seconds = since(t0);
    rt::processUntilIdle();
    return seconds;
}

bench::SideBySide& windowSideBySide()
{
    static bench::SideBySide times;
    return times;
}

void BM_WindowDepartmentExpansion(benchmark::State& state)
{
    windowThread = rt::start([] { standards::TRLPUSTD(); });
    rt::processUntilIdle();
    for (int row = 1; row <= 5; ++row) // the root is open: the hospital, branch, department, kind of help
        treeStep(rt::event::Expanded, row);
    constexpr int Expected = 5 + Rows;
    // The plain tree, shown as large as the window's, and the window's texts of the path to the
    // department.
    QTreeWidget plainTree;
    plainTree.setColumnCount(2);
    std::vector<QString> path;
    if (rt::Window* w = window()) {
        if (QWidget* shown = w->control(secondTree()))
            plainTree.resize(shown->size());
        for (int row = 1; row <= 5; ++row)
            path.push_back(QString::fromStdString(w->cell(secondTree(), row, 1)));
    }
    plainTree.show();
    rt::processUntilIdle();
    bench::timeByTurns(
        state, windowSideBySide(),
        [] {
            treeStep(rt::event::Contracted, 4);
            const double seconds = treeStep(rt::event::Expanded, 4);
            const int rows = window() ? window()->rowCount(secondTree()) : 0;
            return rows == Expected ? seconds : -1;
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            plain->count();
            plain->fill(plainTree, path);
            const double seconds = since(t0);
            rt::processUntilIdle();
            return seconds;
        });
    rt::post(rt::event::CloseWindow, windowThread);
    rt::processUntilIdle();
}

BENCHMARK(BM_WindowDepartmentExpansion)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBesidePlain(
        argc, argv, "yarven-standard-count-bench", "LPU", fill, plain, "AA15", "BB94", [] {
            const double ms = bench::median(sideBySide().list) * 1000.0;
            if (ms > 0)
                std::printf("%-60s %s ms\n", "a department's 40 standard counts",
                            bench::fixed(ms, 2).c_str());
            bench::printMedianRatio("BM_DepartmentExpansion", "40 standard counts over 2,000 devices",
                                    sideBySide(), 5.0);
            const double expansion = bench::median(windowSideBySide().list) * 1000.0;
            if (expansion > 0)
                std::printf("%-60s %s ms (goal 200 ms) %s\n",
                            "the department expanded in the hospital window",
                            bench::fixed(expansion, 2).c_str(), expansion < 200.0 ? "ok" : "OVER");
            bench::printMedianRatio("BM_WindowDepartmentExpansion", "the department expanded, 40 counts",
                                    windowSideBySide(), 5.0);
        });
}
