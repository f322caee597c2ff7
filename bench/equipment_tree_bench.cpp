// The hospital equipment tree TRLPU1 as the program runs it (its installation, its window on a
// program thread of its own), over 100 hospitals, one of whose departments holds 5,000 devices
// (every tenth with two components, every seventh with a built-in measuring instrument); with
// YARVEN_EQUIPMENT_TREE_DEVICES above 5,000, the devices beyond them stand in one department of each
// other hospital, so that the base holds that many while the steps show the same rows:
//   (a) opening the tree: the root row and the 100 hospitals, until the window waits (goal 100 ms);
//   (b) expanding the department: the tree reloads from the root with every open node, reading
//       each device with its product, its built-in instruments and its components, against plain
//       SQLite keyset queries of the same rows on the same indexes with the same lookups written
//       by hand, the rows put into a plain toolkit tree, shown open, the two by turns in one loop (goal:
//       ratio 3 of the medians), each timed by the CPU time of the OS thread that runs both.
// A step is the scheduler's pass that resumes the tree's thread up to the thread's next wait.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include "bench/toolkit_list.h"
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "hospital/hospital_procedures.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Hospitals = 100;
constexpr int Devices = 5000;  // in the department expanded
int BaseDevices = Devices;     // in the base
constexpr int TreeControl = 3; // the tree list of the window
constexpr const char* Title = "Оснащение конкретного ЛПУ";

using bench::add;
using bench::numbered;
using bench::since;
using bench::table;

// The hospitals, one branch each, the first branch's department and its devices.
void fill()
{
    bench::withTables({"AA1", "AA10", "AA11", "AA15", "AA150", "BB5", "R1PROD"}, [] {
        rt::TableCopy &hospitals = table("AA1"), &branches = table("AA10"), &departments = table("AA11"),
                      &devices = table("AA15"), &instruments = table("AA150"), &kinds = table("BB5"),
                      &products = table("R1PROD");
        {
            rt::DataTransaction tx(hospitals.session(),
                                   {&hospitals, &branches, &departments, &devices, &instruments}, 5);
            for (int h = 1; h <= Hospitals; ++h) {
                add(hospitals, {{"AA1:ID", numbered("H", h)}, {"AA1:NAME", numbered("Больница ", h)}});
                add(branches, {{"AA10:ID", numbered("H", h)},
                               {"AA10:IDF", numbered("F", h)},
                               {"AA10:NAME", numbered("Корпус ", h)}});
                if (h > 1 && BaseDevices > Devices)
                    add(departments, {{"AA11:IDF", numbered("F", h)},
                                      {"AA11:IDO", numbered("O", h)},
                                      {"AA11:ID", numbered("H", h)},
                                      {"AA11:NAME", "Терапия"},
                                      {"AA11:PP", "1"},
                                      {"AA11:CODOID", "1"}});
            }
            add(departments, {{"AA11:IDF", numbered("F", 1)},
                              {"AA11:IDO", "O1"},
                              {"AA11:ID", numbered("H", 1)},
                              {"AA11:NAME", "Хирургия"},
                              {"AA11:PP", "1"},
                              {"AA11:CODOID", "1"}});
            for (int d = 1; d <= BaseDevices; ++d) {
                if (d > Devices) {
                    // A device of another hospital's department, which the steps never open.
                    const int h = 2 + d % (Hospitals - 1);
                    add(devices, {{"AA15:IDLPU", numbered("H", h)},
                                  {"AA15:IDO", numbered("O", h)},
                                  {"AA15:IDMT", numbered("D", d)},
                                  {"AA15:NAMEMT", numbered("Прибор ", d)},
                                  {"AA15:MODEL", "Модель " + std::to_string(d % 37)},
                                  {"AA15:SYSMT", std::to_string(d % 50 + 1)},
                                  {"AA15:INVN", std::to_string(d)}});
                    continue;
                }
                const std::string id = numbered("D", d);
                auto device = [&](const std::string& idmt, const std::string& name,
                                  const std::string& parent) {
                    add(devices, {{"AA15:IDLPU", numbered("H", 1)},
                                  {"AA15:IDO", "O1"},
                                  {"AA15:IDMT", idmt},
                                  {"AA15:IDMTC", parent},
                                  {"AA15:NAMEMT", name},
                                  {"AA15:MODEL", "Модель " + std::to_string(d % 37)},
                                  {"AA15:SYSMT", std::to_string(d % 50 + 1)},
                                  {"AA15:PR1", d % 11 == 0 ? "1" : ""},
                                  {"AA15:PINV", d % 3 == 0 ? "0" : "1"},
                                  {"AA15:KOL", "4"},
                                  {"AA15:OKOF", d % 2 ? "14331" : ""},
                                  {"AA15:INVN", std::to_string(d)}});
                };
                device(id, numbered("Прибор ", d), "");
                if (d % 10 == 0)
                    for (int c = 1; c <= 2; ++c)
                        device(id + "-" + std::to_string(c), "Часть " + std::to_string(c), id);
                if (d % 7 == 0)
                    add(instruments, {{"AA150:IDMT", id}, {"AA150:PP", "1"}, {"AA150:NAMEMT", "Датчик"}});
            }
            tx.commit();
        }
        {
            rt::DataTransaction tx(kinds.session(), {&kinds, &products}, 5);
            add(kinds, {{"B5:KOD", "1"}, {"B5:NAME", "Хирургическое"}});
            for (int p = 1; p <= 50; ++p)
                add(products, {{"PRO:SYSMT", std::to_string(p)}, {"PRO:NAME", numbered("Изделие ", p)}});
            tx.commit();
        }
    });
}

// ---- The tree side.

int treeThread = 0;

int shownRows()
{
    rt::Window* w = rt::findWindow(Title);
    return w ? w->rowCount(TreeControl) : 0;
}

double openTree()
{
    const auto t0 = std::chrono::steady_clock::now();
    treeThread = rt::start([] { hospital::TRLPU1(); });
    rt::processUntilIdle();
    return since(t0);
}

void closeTree()
{
    if (treeThread && rt::findThread(treeThread)) {
        rt::post(rt::event::CloseWindow, treeThread);
        rt::processUntilIdle();
    }
    treeThread = 0;
}

// Expands or contracts the row as a user does; the seconds of the pass that handles it.
double treeStep(int event, int row)
{
    rt::post(rt::Event{event, TreeControl, 0, row}, treeThread);
    const double t0 = bench::threadCpuSeconds();
    QCoreApplication::sendPostedEvents();
    const double seconds = bench::cpuSince(t0);
    rt::processUntilIdle();
    return seconds;
}

// ---- The plain side: the same rows and lookups through prepared statements.

struct Plain {
    sqlite3* lpu = nullptr;
    sqlite3_stmt *hospitals, *branchProbe, *branches, *departmentProbe, *departments, *kind, *deviceProbe,
        *devices, *product, *instrument, *component;
    std::vector<std::string> rows;
    std::vector<int> levels; // each row's depth in the tree, the root's 0

    void add(int level, std::string row)
    {
        rows.push_back(std::move(row));
        levels.push_back(level);
    }

    Plain()
    {
        const std::string work = data::threadTable(data::tableNumber("AA15")).path();
        lpu = bench::openPlain(work);
        const std::string dictionaries = data::threadTable(data::tableNumber("BB5")).path();
        sqlite3_exec(lpu, ("ATTACH '" + dictionaries + "' AS base").c_str(), nullptr, nullptr, nullptr);
        auto prepare = [this](const std::string& sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(lpu, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(lpu));
            return st;
        };
        // Each key's own terms, so that the partial indexes of keys that leave empty values out
        // serve the queries.
        const std::string nc = " COLLATE RU_NOCASE";
        hospitals = prepare("SELECT rowid, __rev, ID, NAME FROM AA1 WHERE \"NAME\" <> '' ORDER BY NAME" + nc +
                            ", rowid");
        const std::string kid = " AND (\"ID\" <> '' OR \"NAME\" <> '') ORDER BY ID" + nc + ", NAME" + nc;
        branchProbe = prepare("SELECT rowid FROM AA10 WHERE ID = ?1" + nc + kid + " LIMIT 1");
        branches =
            prepare("SELECT rowid, __rev, ID, IDF, NAME FROM AA10 WHERE ID = ?1" + nc + kid + ", rowid");
        const std::string kpp = " AND (\"IDF\" <> '' OR \"PP\" <> 0) ORDER BY IDF" + nc + ", PP";
        departmentProbe = prepare("SELECT rowid FROM AA11 WHERE IDF = ?1" + nc + kpp + " LIMIT 1");
        departments = prepare("SELECT rowid, __rev, IDF, IDO, NAME, CODOID, CHILD FROM AA11 WHERE IDF = ?1" +
                              nc + kpp + ", rowid");
        kind = prepare("SELECT KOD, DEL FROM base.BB5 WHERE KOD = ?1");
        const std::string kidon = " AND (\"IDO\" <> '' OR \"NAMEMT\" <> '' OR \"INVN\" <> '') ORDER BY IDO" +
                                  nc + ", NAMEMT" + nc + ", INVN" + nc;
        deviceProbe = prepare("SELECT rowid, IDMTC FROM AA15 WHERE IDO = ?1" + nc + kidon + " LIMIT 1");
        // The devices and their products whole, as the tree's record buffers hold them; the fields the
        // rows show come first.
        devices =
            prepare("SELECT rowid, __rev, IDMT, IDMTC, NAMEMT, MODEL, PR1, PINV, KOL, OKOF, INVN, SYSMT, "
                    "DSBAL, SIMN, NFORM, * FROM AA15 WHERE IDO = ?1" +
                    nc + kidon + ", rowid");
        product = prepare("SELECT * FROM base.R1PROD WHERE SYSMT = ?1 AND \"SYSMT\" <> 0");
        instrument = prepare("SELECT rowid FROM AA150 WHERE IDMT = ?1" + nc +
                             " AND (\"IDMT\" <> '' OR \"PP\" <> 0) ORDER BY IDMT" + nc + ", PP LIMIT 1");
        component = prepare("SELECT rowid FROM AA15 WHERE IDMTC = ?1" + nc +
                            " AND (\"IDMTC\" <> '' OR \"NAMEMT\" <> '' OR \"INVN\" <> '') ORDER BY IDMTC" +
                            nc + ", NAMEMT" + nc + ", INVN" + nc + " LIMIT 1");
        for (auto* st : {hospitals, branchProbe, branches, departmentProbe, departments, kind, deviceProbe,
                         devices, product, instrument, component})
            if (qEnvironmentVariableIsSet("YARVEN_BENCH_PLAN"))
                explain(st);
    }
    void explain(sqlite3_stmt* st)
    {
        sqlite3_stmt* plan = nullptr;
        sqlite3_prepare_v2(lpu, ("EXPLAIN QUERY PLAN " + std::string(sqlite3_sql(st))).c_str(), -1, &plan,
                           nullptr);
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::fprintf(stderr, "  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }
    ~Plain()
    {
        for (auto* st : {hospitals, branchProbe, branches, departmentProbe, departments, kind, deviceProbe,
                         devices, product, instrument, component})
            sqlite3_finalize(st);
        sqlite3_close(lpu);
    }

    static std::string text(sqlite3_stmt* st, int column)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        std::string s = t ? t : "";
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // Every column of the statement's row, each as its type, into storage kept from row to row, as
    // a record buffer.
    static void keep(sqlite3_stmt* st, bench::TypedRow& record) { record.read(st); }
    bench::TypedRow device, productRecord;

    static bool any(sqlite3_stmt* st, const std::string& value)
    {
        sqlite3_bind_text(st, 1, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_reset(st);
        return found;
    }

    // The rows of the tree with the hospital's branch and the branch's department open.
    void load(const std::string& hospital, const std::string& branch, const std::string& department)
    {
        rows.clear();
        levels.clear();
        add(0, "    Л П У");
        while (sqlite3_step(hospitals) == SQLITE_ROW) {
            const std::string id = text(hospitals, 2);
            add(1, text(hospitals, 3));
            any(branchProbe, id);
            if (id != hospital)
                continue;
            sqlite3_bind_text(branches, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(branches) == SQLITE_ROW) {
                const std::string idf = text(branches, 3);
                add(2, text(branches, 4));
                any(departmentProbe, idf);
                if (idf == branch)
                    loadDepartments(idf, department);
            }
            sqlite3_reset(branches);
        }
        sqlite3_reset(hospitals);
    }

    // The rows read put into the plain tree in place of its items, each under the row above it of
    // one level less, the parents shown open, as the tree's window shows its control.
    void show(QTreeWidget& tree) const
    {
        tree.clear();
        std::vector<QTreeWidgetItem*> parents;
        QTreeWidgetItem* root = nullptr;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem(QStringList{bench::toolkitText(rows[i])});
            const auto level = std::size_t(levels[i]);
            parents.resize(level);
            if (level == 0)
                root = item;
            else if (!parents.empty())
                parents.back()->addChild(item);
            parents.push_back(item);
        }
        if (!root)
            return;
        tree.addTopLevelItem(root);
        for (QTreeWidgetItem* open = root; open;) {
            open->setExpanded(true);
            QTreeWidgetItem* next = nullptr;
            for (int c = 0; c < open->childCount() && !next; ++c)
                if (open->child(c)->childCount() > 0)
                    next = open->child(c);
            open = next;
        }
    }

    void loadDepartments(const std::string& branch, const std::string& open)
    {
        sqlite3_bind_text(departments, 1, branch.c_str(), int(branch.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(departments) == SQLITE_ROW) {
            const std::string ido = text(departments, 3);
            sqlite3_bind_int64(kind, 1, sqlite3_column_int64(departments, 5));
            const bool deleted = sqlite3_step(kind) == SQLITE_ROW && !text(kind, 1).empty();
            sqlite3_reset(kind);
            benchmark::DoNotOptimize(deleted);
            add(3, text(departments, 4));
            any(deviceProbe, ido);
            if (ido == open)
                loadDevices(ido);
        }
        sqlite3_reset(departments);
    }

    void loadDevices(const std::string& department)
    {
        sqlite3_bind_text(devices, 1, department.c_str(), int(department.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(devices) == SQLITE_ROW) {
            if (!text(devices, 3).empty())
                continue; // a component is no device row
            const std::string idmt = text(devices, 2);
            keep(devices, device);
            sqlite3_bind_int64(product, 1, sqlite3_column_int64(devices, 11));
            if (sqlite3_step(product) == SQLITE_ROW)
                keep(product, productRecord);
            sqlite3_reset(product);
            const bool builtIn = any(instrument, idmt);
            const bool parts = any(component, idmt);
            std::string row = text(devices, 4) + "  " + text(devices, 5);
            const std::string status = text(devices, 6);
            if (status == "1")
                row += "   (Нет в наличии)";
            else if (sqlite3_column_int64(devices, 7) == 0)
                row += "   [Кол-во:" + std::to_string(sqlite3_column_int64(devices, 8)) + "]";
            else if (!text(devices, 9).empty())
                row += "   [ Инв.  " + text(devices, 10) + " ]";
            else
                row += "   [ Не инв. учет " + text(devices, 10) + " ]";
            benchmark::DoNotOptimize(builtIn);
            benchmark::DoNotOptimize(parts);
            add(4, std::move(row));
        }
        sqlite3_reset(devices);
    }
};

std::unique_ptr<Plain>& plain()
{
    static std::unique_ptr<Plain> p;
    return p;
}

void BM_EquipmentTreeOpen(benchmark::State& state)
{
    closeTree();
    for (auto _ : state) {
        const double seconds = openTree();
        const int rows = shownRows();
        closeTree();
        state.SetIterationTime(seconds);
        if (rows != Hospitals + 1) {
            state.SkipWithError("the hospitals are not shown");
            break;
        }
    }
}

// A plain toolkit tree, shown, as large as the tree's window shows its control; made at its first
// use (with the window open) and gone before the toolkit.
struct PlainTree {
    QTreeWidget tree;
    PlainTree()
    {
        rt::Window* w = rt::findWindow(Title);
        if (const QWidget* shown = w ? w->control(TreeControl) : nullptr) {
            tree.setFont(shown->font());
            tree.resize(shown->size());
        }
        tree.setHeaderHidden(true);
        tree.show();
        rt::processUntilIdle();
    }
};

std::unique_ptr<PlainTree>& plainTreeMade()
{
    static std::unique_ptr<PlainTree> t;
    return t;
}

PlainTree& plainTree()
{
    if (!plainTreeMade())
        plainTreeMade() = std::make_unique<PlainTree>();
    return *plainTreeMade();
}

// The tree's expansion and the plain reading put into a plain toolkit tree by turns in one loop, so that the
// machine's load falls on both alike; the ratio of their medians is printed at the end.
bench::SideBySide& sideBySide()
{
    static bench::SideBySide times;
    return times;
}

void BM_EquipmentTreeExpandDepartment(benchmark::State& state)
{
    closeTree();
    openTree();
    treeStep(rt::event::Expanded, 2); // the first hospital
    treeStep(rt::event::Expanded, 3); // its branch
    bench::withTables({"AA15", "BB5"}, [] { plain() = std::make_unique<Plain>(); });
    PlainTree& shown = plainTree();
    constexpr std::size_t Expected = Hospitals + 2 + 1 + Devices;
    bench::timeByTurns(
        state, sideBySide(),
        [&] {
            const double seconds = treeStep(rt::event::Expanded, 4); // its department
            const int rows = shownRows();
            treeStep(rt::event::Contracted, 4);
            if (std::size_t(rows) != Expected) {
                state.SkipWithError("the devices are not shown");
                return -1.0;
            }
            return seconds;
        },
        [&] {
            const double t0 = bench::threadCpuSeconds();
            plain()->load(numbered("H", 1), numbered("F", 1), "O1");
            plain()->show(shown.tree);
            const double seconds = bench::cpuSince(t0);
            rt::processUntilIdle();
            if (plain()->rows.size() != Expected) {
                state.SkipWithError("the devices are not read");
                return -1.0;
            }
            return seconds;
        });
    plain().reset();
    closeTree();
}

BENCHMARK(BM_EquipmentTreeOpen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquipmentTreeExpandDepartment)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BaseDevices = std::max(Devices, bench::sizeFromEnvironment("YARVEN_EQUIPMENT_TREE_DEVICES", Devices));
    return bench::runAtLevel(argc, argv, "yarven-equipment-tree-bench", "LPU", [](const std::string&) {
        fill();
        std::printf("%s devices in the base; peak memory after writing them: %ld KiB\n",
                    bench::grouped(BaseDevices).c_str(), bench::peakKilobytes());
        return bench::runSpecified([](const bench::RatioReporter& reporter) {
            closeTree();
            rt::closeDownAll();
            plainTreeMade().reset();
            bench::printMillisecondsGoal("BM_EquipmentTreeOpen", "opening the tree on 100 hospitals",
                                         reporter.seconds("BM_EquipmentTreeOpen") * 1000.0, 100);
            bench::printMedianRatio("BM_EquipmentTreeExpandDepartment",
                                    "a department of 5,000 devices expanded", sideBySide(), 3.0);
            std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
        });
    });
}
