// The list "Подчиненность" of the region's window "Оснащение" over 100 healthcare organisations of
// one region and 10,000 hospitals (100 under each organisation), as the window builds its rows on a
// program thread, against one plain SQLite query that joins the regions, organisations and
// hospitals in the same order and builds the same rows (text, level, code), the two by turns in one loop
// (goal: ratio 3 of the medians), each timed by the CPU time of the OS thread that runs both.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/installed_program.h"
#include "bench/list_host.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/stores/library_tables.h"
#include "region/subordination.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"

namespace {

// Fills three linked tables with made-up rows, then lets the window's own function and a single
// prepared query build the same list again and again. The table files' paths, gathered on a
// program thread, are what the plain side opens for itself. A turn counts only when its list has
// the expected length, and the last two lists are compared whole at the end. The times outlive the
// benchmark in one static object, from which main prints the ratio.
constexpr int Organisations = 100;
constexpr int Hospitals = 10000;
constexpr const char* Labels[] = {"AA_R1", "AA_RO1", "AA1"};

using bench::add;
using bench::numbered;
using bench::since;
using bench::table;

// Called with 1 before a program thread uses the tables and with 0 when it is done with them; each
// caller here pairs the two within one thread body.
void openTables(int how)
{
    for (const char* l : Labels)
        data::TableDirectory("", l, how, 0);
}

// One region, its organisations, and the hospitals spread over them (and a few of another region).
void fill()
{
    rt::start([] {
        openTables(1);
        rt::TableCopy &regions = table("AA_R1"), &organisations = table("AA_RO1"), &hospitals = table("AA1");
        rt::DataTransaction tx(regions.session(), {&regions, &organisations, &hospitals}, 5);
        add(regions, {{"AAR1:GAI", "77"}, {"AAR1:OKATO1", "45"}, {"AAR1:NAME", "Москва"}});
        // Every tenth organisation has an empty VID and the others "0"; the query's cast makes 0
        // of both, so all 100 are listed.
        for (int o = 1; o <= Organisations; ++o)
            add(organisations, {{"RO1:OKPO", numbered("O", o)},
                                {"RO1:NAME", numbered("Орган ", o)},
                                {"RO1:VID", o % 10 == 0 ? "" : "0"},
                                {"RO1:OKATO1", "45"},
                                {"RO1:GAI", "77"}});
        // 7919 shares no factor with 10,000, so the names are all different and out of insertion
        // order (h = 1 gives 7919, h = 2 gives 5838), which leaves real sorting to do. Every 50th
        // hospital has region code 50 and drops out of the join; these all fall to organisations 1
        // and 51, which are therefore listed with no hospitals.
        for (int h = 1; h <= Hospitals; ++h)
            add(hospitals, {{"AA1:ID", numbered("H", h)},
                            {"AA1:NAME", numbered("Больница ", (h * 7919) % Hospitals)},
                            {"AA1:OKPOV", numbered("O", h % Organisations + 1)},
                            {"AA1:GAI", h % 50 == 0 ? "50" : "77"}});
        tx.commit();
        openTables(0);
    });
    // Runs the filling thread to its end, so that the rows are there before a benchmark starts.
    rt::processUntilIdle();
}

// The same rows through one query.
struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;

    Plain(const std::vector<std::string>& paths)
    {
        db = bench::openPlain(paths[0]);
        // The main file counts as attached already, so tables that share a file are not attached
        // twice.
        std::set<std::string> attached = {paths[0]};
        int n = 0;
        for (const std::string& p : paths)
            if (attached.insert(p).second)
                sqlite3_exec(db, ("ATTACH '" + p + "' AS f" + std::to_string(++n)).c_str(), nullptr, nullptr,
                             nullptr);
        const std::string nc = " COLLATE RU_NOCASE";
        // The conditions stand in the joins, not in a WHERE, so a region or organisation without
        // matches keeps its row. The order keeps the rows of one organisation together, which
        // load() relies on to list each heading once.
        const std::string sql = "SELECT r.NAME, r.GAI, o.NAME, o.OKPO, h.NAME, h.ID FROM AA_R1 r "
                                "LEFT JOIN AA_RO1 o ON o.OKATO1 = r.OKATO1" +
                                nc +
                                " AND o.GAI = r.GAI AND CAST(o.VID AS INTEGER) = 0 "
                                "LEFT JOIN AA1 h ON h.OKPOV = o.OKPO" +
                                nc + " AND h.GAI = o.GAI ORDER BY r.NAME" + nc + ", r.rowid, o.OKATO1" + nc +
                                ", o.GAI, o.OKATO2" + nc + ", o.OKATO3" + nc + ", o.NAME" + nc +
                                ", o.rowid, h.NAME" + nc + ", h.rowid";
        // After a failure rows stays null, load() yields the heading alone, and the length check
        // rejects the turn.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    }
    ~Plain()
    {
        // The statement goes first: sqlite3_close refuses a connection that still has one.
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }

    // The list's rows built as the window's are (text, level, code): the heading, then each region,
    // organisation and hospital once; a new list each time, as the window's.
    const std::vector<region::SubordinationRow>& load()
    {
        std::vector<region::SubordinationRow> list{{"Регионы", 0, ""}};
        // A value no code in the data has, so the first row always opens a region and an
        // organisation.
        std::string region = "\x01", organisation = "\x01";
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            const auto* o = reinterpret_cast<const char*>(sqlite3_column_text(rows, 3));
            if (r && region != r) {
                region = r;
                // Forgotten with each new region, so that an organisation code met again under the
                // next region is listed there too.
                organisation = "\x01";
                list.push_back(
                    {bench::columnText(rows, 0), 1, std::to_string(sqlite3_column_int64(rows, 1))});
            }
            if (o && organisation != o) {
                organisation = o;
                list.push_back({bench::columnText(rows, 2), 2, bench::columnText(rows, 3)});
            }
            // Null where the left join found no hospital, as for organisations 1 and 51: the
            // organisation's row stands alone.
            if (sqlite3_column_type(rows, 5) != SQLITE_NULL)
                list.push_back({bench::columnText(rows, 4), 3, bench::columnText(rows, 5)});
        }
        sqlite3_reset(rows);
        // Kept in the member for the final comparison; the reference returned shows the next list
        // after another load().
        built = std::move(list);
        return built;
    }
    std::vector<region::SubordinationRow> built;
};

// Shared by the benchmark, which adds the times, and main, which prints their ratio after the run.
bench::SideBySide& sideBySide()
{
    static bench::SideBySide times;
    return times;
}

void BM_SubordinationList(benchmark::State& state)
{
    std::vector<std::string> paths;
    rt::start([&paths] {
        openTables(1);
        for (const char* l : Labels)
            paths.push_back(table(l).path());
        openTables(0);
    });
    // The thread body writes to the local paths by reference, so it must have ended before they
    // are read.
    rt::processUntilIdle();
    Plain plain(paths);
    // The heading, 1 region, 100 organisations and 10,000 - 200 hospitals: 9,902 rows.
    constexpr std::size_t Expected = 1 + 1 + Organisations + Hospitals - Hospitals / 50;
    std::vector<region::SubordinationRow> built;
    bench::timeByTurns(
        state, sideBySide(),
        [&] {
            double seconds = 0;
            rt::start([&] {
                openTables(1);
                // Only the building of the rows is timed; opening and closing the tables stays
                // outside.
                const double t0 = bench::threadCpuSeconds();
                built = region::subordinationRows();
                seconds = bench::cpuSince(t0);
                openTables(0);
            });
            rt::processUntilIdle();
            // -1 stands for a turn whose list has the wrong length.
            return built.size() == Expected ? seconds : -1;
        },
        [&] {
            const double t0 = bench::threadCpuSeconds();
            const std::size_t rows = plain.load().size();
            const double seconds = bench::cpuSince(t0);
            return rows == Expected ? seconds : -1;
        });
    // Equal lengths do not prove equal rows, so the last list of each side is compared row by row,
    // order included.
    if (built != plain.built)
        state.SkipWithError("the plain side built other rows than the window");
}

BENCHMARK(BM_SubordinationList)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runAtLevel(argc, argv, "yarven-subordination-bench", "REGION", [](const std::string&) {
        // The tables must be filled before the benchmarks run, since both sides only read them.
        fill();
        return bench::runSpecified([](const bench::RatioReporter&) {
            rt::closeDownAll();
            bench::printMedianRatio("BM_SubordinationList",
                                    "the subordination list of 100 organisations, 10,000 hospitals",
                                    sideBySide(), 3.0);
        });
    });
}
