// TreeBrowse over a two-level tree (groups and their leaves) against plain SQLite loops that read
// the same rows on the same indexes:
//   (a) the first load with every group contracted, on 1,000 groups of 1,000 leaves (1,000,000
//       leaves), against reading the groups in key order and probing each group's first leaf, the
//       groups put into a plain toolkit tree, shown;
//   (b) expanding one group there (the tree reloads from the root), against (a)'s loop plus a read
//       of that group's leaves into the plain tree, shown open;
//   (c) expand all on 100 groups of 1,000 leaves (100,100 rows, the control filled from the 100
//       contracted groups), against reading the same rows into a plain toolkit tree of the same
//       rows, shown open (its 100 contracted groups put back untimed before each); its reading is
//       timed apart inside the step, from the start of the load to the last row filled, before the
//       control is given them, against reading the same rows alone; and the control's fill with
//       those rows given whole, in a window of its own, against the same reading;
//   (d) contracting and expanding one group while those 100,100 rows are shown.
// Each step is timed inside the tree's own program thread, by the CPU time of the OS thread that
// runs it, as the plain side is timed; (a), (b) and (c) by turns with their plain side in one loop.
// Prints each ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/list_host.h"
#include "bench/offscreen_run.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "library/browse/tree_browse.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace {

constexpr int Leaves = 1000;
constexpr int BigGroups = 1000;
constexpr int SmallGroups = 100;

enum Step { ContractAll = 1, ExpandOne, ContractOne, ExpandAll };

const rt::TableDescription& groups()
{
    static const rt::TableDescription d = bench::ownTable(
        "G", {{"G:ID", rt::FieldType::Long, 0, 0}, {"G:NAME", rt::FieldType::String, 40, 0}}, "G:KID", {0});
    return d;
}
const rt::TableDescription& leaves()
{
    static const rt::TableDescription d = bench::ownTable("L",
                                                          {{"L:G", rt::FieldType::Long, 0, 0},
                                                           {"L:ID", rt::FieldType::Long, 0, 0},
                                                           {"L:NAME", rt::FieldType::String, 40, 0}},
                                                          "L:KID", {0, 1});
    return d;
}

std::string folder()
{
    return bench::programFolder("yarven-tree-bench");
}

std::string fileOf(int groupCount)
{
    return folder() + "/TREE" + std::to_string(groupCount) + ".TPS";
}

void ensureFilled(int groupCount)
{
    const std::string file = fileOf(groupCount);
    if (std::filesystem::exists(file))
        return;
    rt::DataSession s;
    rt::TableCopy g(groups(), s), l(leaves(), s);
    rt::createTables(s, file, {{&groups(), {}}, {&leaves(), {}}});
    g.open(file);
    l.open(file);
    rt::DataTransaction tx(s, {&g, &l}, 5);
    for (int i = 1; i <= groupCount; ++i) {
        g.record().setInteger(0, i);
        g.record().setText(1, "Группа " + std::to_string(i));
        g.add();
        for (int k = 1; k <= Leaves; ++k) {
            l.record().setInteger(0, i);
            l.record().setInteger(1, k);
            l.record().setText(2, "Элемент " + std::to_string(i) + "." + std::to_string(k));
            l.add();
        }
    }
    tx.commit();
}

using bench::since;

// ---- The tree side: a program thread per tree that keeps its window open and runs the steps sent.

class Tree final : public lib::TreeBrowse {
public:
    // Its callbacks only read the tables it has open: a load reads in one transaction, as the
    // plain side's reads share the one of its outer statement.
    Tree(rt::Window& w, int list) : lib::TreeBrowse(w, list, true, false, true, false)
    {
        readInOneTransaction = true;
    }
    int CallBack(int level, int code, int) override
    {
        if (code == lib::treeCode::FillRow) {
            rt::TableCopy& t = levelTable(level);
            std::vector<std::string>& cells = fillingRow().shown.cells;
            cells.resize(1);
            cells[0].assign(rt::clip(t.record().slot(level == 1 ? 1 : 2).s));
            // The clock is read at the last row only: reading it costs a call into the kernel.
            if (++filled == lastRowWanted)
                lastRow = bench::threadCpuSeconds();
            return 0;
        }
        if (code == lib::treeCode::Root) {
            loadStart = lastRow = bench::threadCpuSeconds();
            filled = 0;
        }
        return code == lib::treeCode::Root ? 0 : 2;
    }
    // The last load's reading: from its start to its last row filled, when it filled `rows`.
    double reading() const { return lastRow - loadStart; }
    int lastRowWanted = 0;

private:
    double loadStart = 0, lastRow = 0; // CPU seconds
    int filled = 0;
};

struct TreeHost : bench::ListHost {
    int groupCount = 0;
    double reading = 0; // the last step's reading, without the control's update
};

TreeHost& host(int groupCount)
{
    static TreeHost big, small;
    TreeHost& h = groupCount == BigGroups ? big : small;
    h.groupCount = groupCount;
    return h;
}

// The row of group n (from 1) among the rows shown, when groups before it are contracted or fully open.
int rowOfGroup(const Tree& t, int n)
{
    int seen = 0;
    for (std::size_t i = 0; i < t.rows().size(); ++i)
        if (std::abs(t.rows()[i].level) == 1 && ++seen == n)
            return int(i) + 1;
    return 0;
}

void treeThread(int groupCount)
{
    rt::DataSession session;
    rt::TableCopy g(groups(), session), l(leaves(), session);
    g.open(fileOf(groupCount));
    l.open(fileOf(groupCount));
    rt::Window w("Дерево");
    const int list = w.addTree({"Название"});
    Tree t(w, list);
    t.AddLevel(g, 0, false, false);
    t.AddLevel(l, 0, false, false);
    t.AddRange(0, 0);
    t.lastRowWanted = groupCount * (Leaves + 1); // the reading is taken of expand all
    const int middle = groupCount / 2;
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number != bench::StepCommand) {
            t.TakeEvent(ev);
            continue;
        }
        TreeHost& h = host(groupCount);
        const double t0 = bench::threadCpuSeconds();
        switch (ev.param) {
        case ContractAll:
            t.ContractAll();
            break;
        case ExpandAll:
            t.ExpandAll();
            break;
        case ExpandOne:
        case ContractOne:
            t.TakeEvent({ev.param == ExpandOne ? rt::event::Expanded : rt::event::Contracted, list, 0,
                         rowOfGroup(t, middle)});
            break;
        default:
            break;
        }
        h.seconds = bench::cpuSince(t0);
        h.reading = t.reading();
        h.rows = w.rowCount(list);
    }
}

// The tree's host running, and `once` run in it when given; the runner of one step.
std::function<void(int)> startTree(int groupCount, Step once)
{
    ensureFilled(groupCount);
    TreeHost& h = host(groupCount);
    auto run = [&h](int s) {
        rt::post(rt::Event{bench::StepCommand, 0, 0, s}, h.thread);
        rt::processUntilIdle();
    };
    if (!h.thread || !rt::findThread(h.thread)) {
        h.thread = rt::start([groupCount] { treeThread(groupCount); });
        rt::processUntilIdle();
    }
    if (once)
        run(once);
    return run;
}

// One step of the tree after `each` (untimed): its seconds (readingOnly: its reading's), or -1 when
// it did not show the rows.
double treeStep(const std::function<void(int)>& run, int groupCount, Step step, Step each, int rows,
                bool readingOnly = false)
{
    TreeHost& h = host(groupCount);
    if (each)
        run(each);
    run(step);
    if (h.rows != rows) {
        std::fprintf(stderr, "rows shown: %d\n", h.rows);
        return -1;
    }
    return readingOnly ? h.reading : h.seconds;
}

// Times step in each iteration: once runs before the first, each (untimed) before every one.
void timeStep(benchmark::State& state, int groupCount, Step step, Step once, Step each, int rows)
{
    const auto run = startTree(groupCount, once);
    for (auto _ : state) {
        const double seconds = treeStep(run, groupCount, step, each, rows);
        state.SetIterationTime(std::max(seconds, 0.0));
        if (seconds < 0)
            state.SkipWithError("the rows shown are not the step's");
    }
}

void BM_TreeContractOneOfAll(benchmark::State& s)
{
    timeStep(s, SmallGroups, ContractOne, ExpandAll, ExpandOne, SmallGroups * (Leaves + 1) - Leaves);
}
void BM_TreeExpandOneOfAll(benchmark::State& s)
{
    timeStep(s, SmallGroups, ExpandOne, ExpandAll, ContractOne, SmallGroups * (Leaves + 1));
}

// The control's share of (c): giving an empty tree the 100,100 rows that expand all shows.
// The control's fill of 100,100 rows in a window of its own: its CPU seconds.
double controlFill(const std::vector<rt::TreeRow>& rows)
{
    double seconds = -1;
    rt::start([&] {
        rt::Window w("Дерево");
        const int list = w.addTree({"Название"});
        const double t0 = bench::threadCpuSeconds();
        w.setTreeRows(list, rows);
        seconds = bench::cpuSince(t0);
    });
    rt::processUntilIdle();
    return seconds;
}

// ---- The plain SQLite side.

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt *groupsInOrder = nullptr, *probe = nullptr, *children = nullptr;
    std::string name;
    explicit Raw(int groupCount)
    {
        ensureFilled(groupCount);
        db = bench::openPlain(fileOf(groupCount));
        sqlite3_prepare_v2(db, "SELECT rowid, __rev, ID, NAME FROM G ORDER BY ID", -1, &groupsInOrder,
                           nullptr);
        sqlite3_prepare_v2(db, "SELECT rowid, __rev, G, ID, NAME FROM L WHERE G = ?1 ORDER BY G, ID LIMIT 1",
                           -1, &probe, nullptr);
        sqlite3_prepare_v2(db, "SELECT rowid, __rev, G, ID, NAME FROM L WHERE G = ?1 ORDER BY G, ID", -1,
                           &children, nullptr);
    }
    ~Raw()
    {
        for (auto* st : {groupsInOrder, probe, children})
            sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int read(sqlite3_stmt* st, int group)
    {
        sqlite3_bind_int(st, 1, group);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
            ++n;
        }
        sqlite3_reset(st);
        return n;
    }
    // The groups in key order; each probed (or read whole when open says so). Rows read.
    int tree(bool openAll, int openGroup = 0)
    {
        int rows = 0;
        while (sqlite3_step(groupsInOrder) == SQLITE_ROW) {
            const int id = sqlite3_column_int(groupsInOrder, 2);
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(groupsInOrder, 3)));
            ++rows;
            if (openAll || id == openGroup)
                rows += read(children, id);
            else
                read(probe, id);
        }
        sqlite3_reset(groupsInOrder);
        return rows;
    }
    static QTreeWidgetItem* item(sqlite3_stmt* st, int column)
    {
        return new QTreeWidgetItem(
            QStringList{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)))});
    }
    // The groups in key order put into the plain tree in place of its rows, each probed for a first
    // leaf (then shown with its indicator), the open group with its leaves, shown open. Rows shown.
    int shownContracted(QTreeWidget& shownTree, int openGroup)
    {
        shownTree.clear();
        QList<QTreeWidgetItem*> shownGroups;
        QTreeWidgetItem* open = nullptr;
        int rows = 0;
        while (sqlite3_step(groupsInOrder) == SQLITE_ROW) {
            const int id = sqlite3_column_int(groupsInOrder, 2);
            QTreeWidgetItem* group = item(groupsInOrder, 3);
            ++rows;
            sqlite3_stmt* st = id == openGroup ? children : probe;
            sqlite3_bind_int(st, 1, id);
            while (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1));
                if (id == openGroup) {
                    group->addChild(item(st, 4));
                    ++rows;
                } else {
                    group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                }
            }
            sqlite3_reset(st);
            if (id == openGroup)
                open = group;
            shownGroups.append(group);
        }
        sqlite3_reset(groupsInOrder);
        shownTree.addTopLevelItems(shownGroups);
        if (open)
            open->setExpanded(true);
        return rows;
    }
    // Every group with its leaves, each row made an item of the plain tree as it is read; the
    // groups take the place of those shown and are shown open. Rows read.
    int shown(QTreeWidget& shownTree)
    {
        shownTree.clear();
        QList<QTreeWidgetItem*> shownGroups;
        int rows = 0;
        while (sqlite3_step(groupsInOrder) == SQLITE_ROW) {
            const int id = sqlite3_column_int(groupsInOrder, 2);
            auto* group = new QTreeWidgetItem(QStringList{
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(groupsInOrder, 3)))});
            ++rows;
            sqlite3_bind_int(children, 1, id);
            while (sqlite3_step(children) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(children, 0) +
                                         sqlite3_column_int64(children, 1));
                group->addChild(new QTreeWidgetItem(QStringList{
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(children, 4)))}));
                ++rows;
            }
            sqlite3_reset(children);
            shownGroups.append(group);
        }
        sqlite3_reset(groupsInOrder);
        shownTree.addTopLevelItems(shownGroups);
        for (QTreeWidgetItem* group : shownGroups)
            group->setExpanded(true);
        return rows;
    }
};

// A plain toolkit tree, shown, as the tree's window shows its control.
struct PlainTree {
    QTreeWidget shownTree;
    PlainTree()
    {
        shownTree.setHeaderLabels({QString::fromUtf8("Название")});
        shownTree.show();
        rt::processUntilIdle();
    }
};

// Each series of the tree's steps and their plain side's, by turns.
std::map<std::string, bench::SideBySide> series;

// The CPU seconds of a plain step, or -1 when it did not read the rows.
double plainTimed(const std::function<int()>& step, int rows)
{
    const double start = bench::threadCpuSeconds();
    const int read = step();
    const double seconds = bench::cpuSince(start);
    rt::processUntilIdle();
    return read == rows ? seconds : -1;
}

// (a): against the groups read and probed into a plain tree.
void BM_FirstLoad(benchmark::State& state)
{
    Raw r(BigGroups);
    PlainTree plainTree;
    const auto run = startTree(BigGroups, Step(0));
    bench::timeByTurns(
        state, series["first load"],
        [&] { return treeStep(run, BigGroups, ContractAll, Step(0), BigGroups); },
        [&] { return plainTimed([&] { return r.shownContracted(plainTree.shownTree, 0); }, BigGroups); });
}

// (b): against (a)'s plain side with the group's leaves read into the plain tree and shown open.
void BM_ExpandOne(benchmark::State& state)
{
    Raw r(BigGroups);
    PlainTree plainTree;
    const auto run = startTree(BigGroups, ContractAll);
    bench::timeByTurns(
        state, series["expand one"],
        [&] { return treeStep(run, BigGroups, ExpandOne, ContractOne, BigGroups + Leaves); },
        [&] {
            return plainTimed([&] { return r.shownContracted(plainTree.shownTree, BigGroups / 2); },
                              BigGroups + Leaves);
        });
}

// (c): every expand all starts from the contracted tree, so that the control builds the 100,000
// leaves' rows each time (a reload that yields the same rows would keep them); against the same rows
// read into a plain tree that held the 100 groups contracted (put back untimed before each).
void BM_ExpandAll(benchmark::State& state)
{
    Raw r(SmallGroups);
    PlainTree plainTree;
    constexpr int Rows = SmallGroups * (Leaves + 1);
    const auto run = startTree(SmallGroups, Step(0));
    bench::timeByTurns(
        state, series["expand all"], [&] { return treeStep(run, SmallGroups, ExpandAll, ContractAll, Rows); },
        [&] {
            plainTree.shownTree.clear();
            QList<QTreeWidgetItem*> contracted;
            for (int i = 1; i <= SmallGroups; ++i) {
                contracted.append(
                    new QTreeWidgetItem(QStringList{QString::fromStdString("Группа " + std::to_string(i))}));
                contracted.back()->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
            plainTree.shownTree.addTopLevelItems(contracted);
            rt::processUntilIdle();
            return plainTimed([&] { return r.shown(plainTree.shownTree); }, Rows);
        });
}

// (c)'s reading, timed apart inside the tree's step, against reading the same rows alone.
void BM_ExpandAllReading(benchmark::State& state)
{
    Raw r(SmallGroups);
    constexpr int Rows = SmallGroups * (Leaves + 1);
    const auto run = startTree(SmallGroups, Step(0));
    bench::timeByTurns(
        state, series["expand all, reading"],
        [&] { return treeStep(run, SmallGroups, ExpandAll, ContractAll, Rows, true); },
        [&] { return plainTimed([&] { return r.tree(true); }, Rows); });
}

// (c)'s control fill against the raw read of the same rows, by turns.
void BM_ControlFill(benchmark::State& state)
{
    std::vector<rt::TreeRow> rows;
    for (int i = 1; i <= SmallGroups; ++i) {
        rows.push_back({1, {"Группа " + std::to_string(i)}});
        for (int k = 1; k <= Leaves; ++k)
            rows.push_back({2, {"Элемент " + std::to_string(i) + "." + std::to_string(k)}});
    }
    Raw r(SmallGroups);
    bench::timeByTurns(
        state, series["control fill"], [&] { return controlFill(rows); },
        [&] { return plainTimed([&] { return r.tree(true); }, SmallGroups * (Leaves + 1)); });
}

BENCHMARK(BM_FirstLoad)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandOne)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAll)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAllReading)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlFill)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeContractOneOfAll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeExpandOneOfAll)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runInWorkFolder(argc, argv, folder(), [](const bench::RatioReporter& reporter) {
        std::printf("\n");
        bench::printMedianRatio("BM_FirstLoad", "(a) first load, 1,000 groups contracted",
                                series["first load"], 3);
        bench::printMedianRatio("BM_ExpandOne", "(b) expanding one group (reload from the root)",
                                series["expand one"], 3);
        bench::printMedianRatio("BM_ExpandAll", "(c) expand all, 100,100 rows, control filled",
                                series["expand all"], 3);
        bench::printMedianRatio("BM_ExpandAllReading",
                                "(c) expand all, the reading (timed apart in the step)",
                                series["expand all, reading"], 3);
        bench::printMedianRatio("BM_ControlFill", "(c) the control's fill of 100,100 rows / the raw read",
                                series["control fill"], 0);
        std::printf("%-60s %s ms (goal 100)\n", "(a) first load",
                    bench::fixed(bench::median(series["first load"].list) * 1000, 1).c_str());
        std::printf("%-60s %s ms (goal 1000)\n", "(c) expand all",
                    bench::fixed(bench::median(series["expand all"].list) * 1000, 1).c_str());
        std::printf("%-60s %s ms (goal 300)\n", "(d) contract one group of 100,100 rows",
                    bench::fixed(reporter.seconds("BM_TreeContractOneOfAll") * 1000, 1).c_str());
        std::printf("%-60s %s ms (goal 300)\n", "(d) expand one group of 100,100 rows",
                    bench::fixed(reporter.seconds("BM_TreeExpandOneOfAll") * 1000, 1).c_str());
        rt::closeDownAll();
    });
}
