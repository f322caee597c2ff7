// The data layer against plain SQLite on the same file: adding a million records in one
// transaction, reading 50 records in key order at the end of the table, positioning at a key value
// in the middle and reading one page, and a loop of read-next-and-write steps. The two sides of each
// ratio run by turns in one loop, each timed by the CPU time of this thread. Prints each ratio at the
// end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"

namespace {

constexpr int Records = 1000000;
constexpr int Tail = 50;
constexpr int Page = 20;

const rt::TableDescription& table()
{
    static const rt::TableDescription d = bench::ownTable("BENCH",
                                                          {{"B:ID", rt::FieldType::Long, 0, 0},
                                                           {"B:NAME", rt::FieldType::String, 30, 0},
                                                           {"B:SUM", rt::FieldType::Real, 0, 0}},
                                                          "B:KID", {0});
    return d;
}

std::string folder()
{
    return bench::programFolder("yarven-data-bench");
}

std::string nameOf(int i)
{
    return "Запись номер " + std::to_string(i);
}

// Makes the empty table at path through the data layer, so that both sides write the same schema.
void makeEmpty(const std::string& path)
{
    std::filesystem::remove(path);
    rt::DataSession s;
    rt::TableCopy t(table(), s);
    t.open(path);
}

// The plain side's adding: a fresh file (made untimed), every record inserted in one transaction; its
// CPU seconds.
double addedRaw()
{
    const std::string path = folder() + "/RAW.TPS";
    makeEmpty(path);
    return bench::cpuSecondsOf(1, [&] {
        sqlite3* db = bench::openPlain(path);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BENCH (ID, NAME, SUM) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
        bool added = true;
        for (int i = 1; i <= Records; ++i) {
            const std::string name = nameOf(i);
            sqlite3_bind_int64(st, 1, i);
            sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_double(st, 3, i * 0.5);
            added = sqlite3_step(st) == SQLITE_DONE && added;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        added = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && added;
        sqlite3_close(db);
        return added;
    });
}

// Every record added to the table at path through the data layer in one transaction; false where an
// add failed.
bool fillThroughLayer(const std::string& path)
{
    rt::DataSession s;
    rt::TableCopy t(table(), s);
    t.open(path);
    rt::DataTransaction tr(s, {&t}, 5);
    auto& r = t.record();
    bool added = true;
    for (int i = 1; i <= Records; ++i) {
        r.setInteger(0, i);
        r.setText(1, nameOf(i));
        r.setReal(2, i * 0.5);
        added = t.add() == 0 && added;
    }
    tr.commit();
    return added;
}

// The data layer's adding into a fresh file (made untimed): its CPU seconds.
double addedThroughLayer()
{
    const std::string path = folder() + "/LAYER.TPS";
    makeEmpty(path);
    return bench::cpuSecondsOf(1, [&] { return fillThroughLayer(path); });
}

std::map<std::string, bench::SideBySide> series;

// Each side adds its million records into a fresh file each time.
void BM_AddBesideRaw(benchmark::State& state)
{
    bench::timeByTurns(state, series["add"], addedThroughLayer, addedRaw);
}

// The table the reading benchmarks use, made when the adding benchmarks have not run.
void ensureFilled(benchmark::State& state)
{
    const std::string path = folder() + "/LAYER.TPS";
    if (!std::filesystem::exists(path)) {
        makeEmpty(path);
        if (!fillThroughLayer(path))
            state.SkipWithError("add failed");
    }
}

// A turn of the tail's reading: the last 50 records read this many times.
constexpr int TailReads = 100;

void BM_ReadTailBesideRaw(benchmark::State& state)
{
    ensureFilled(state);
    sqlite3* db = bench::openPlain(folder() + "/LAYER.TPS");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, __rev, ID, NAME, SUM FROM BENCH WHERE ID > ?1 ORDER BY ID LIMIT ?2",
                       -1, &st, nullptr);
    rt::DataSession s;
    rt::TableCopy t(table(), s);
    t.open(folder() + "/LAYER.TPS");
    std::int64_t sum = 0;
    bench::timeByTurns(
        state, series["tail"],
        [&] {
            return bench::cpuSecondsOf(TailReads, [&] {
                t.record().setInteger(0, Records - Tail + 1);
                t.setAtBuffer(0);
                int n = 0;
                while (n < Tail && t.next() == 0) {
                    sum += t.record().integer(0);
                    ++n;
                }
                return n == Tail;
            });
        },
        [&] {
            return bench::cpuSecondsOf(TailReads, [&] {
                sqlite3_bind_int64(st, 1, Records - Tail);
                sqlite3_bind_int64(st, 2, Tail);
                int n = 0;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
                    sum += sqlite3_column_int64(st, 2) + sqlite3_column_int64(st, 0) +
                           sqlite3_column_int64(st, 1) + std::int64_t(sqlite3_column_double(st, 4)) +
                           sqlite3_column_bytes(st, 3);
                    ++n;
                }
                sqlite3_reset(st);
                return n == Tail;
            });
        });
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_PositionMiddlePageLayer(benchmark::State& state)
{
    ensureFilled(state);
    rt::DataSession s;
    rt::TableCopy t(table(), s);
    t.open(folder() + "/LAYER.TPS");
    int at = 1;
    for (auto _ : state) {
        at = int(std::int64_t(at) * 7919 % Records +
                 1); // a different place each time, away from the cache's last page
        t.record().setInteger(0, Records / 4 + at / 2);
        t.setAtBuffer(0);
        for (int n = 0; n < Page && t.next() == 0; ++n)
            benchmark::DoNotOptimize(t.record().integer(0));
    }
}

// ---- A loop of read-next-and-write steps: each record of one file read in key order and a record
// written to another file (a report filling its work table), all in one transaction.

constexpr int Steps = 100000;

// The plain side's steps into a fresh file: the connection and its two files opened untimed, as the
// layer's side opens its files; its CPU seconds, or -1 where it read short.
double readWrittenRaw()
{
    const std::string target = folder() + "/RAWOUT.TPS";
    makeEmpty(target);
    sqlite3* db = bench::openPlain(folder() + "/RAWMAIN.db");
    sqlite3_exec(db, ("ATTACH '" + folder() + "/LAYER.TPS' AS src; ATTACH '" + target + "' AS dst").c_str(),
                 nullptr, nullptr, nullptr);
    const double seconds = bench::cpuSecondsOf(1, [&] {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *read = nullptr, *write = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, __rev, ID, NAME, SUM FROM src.BENCH ORDER BY ID", -1, &read,
                           nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO dst.BENCH (ID, NAME, SUM) VALUES (?1, ?2, ?3)", -1, &write,
                           nullptr);
        int n = 0;
        while (n < Steps && sqlite3_step(read) == SQLITE_ROW) {
            sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 2));
            sqlite3_bind_text(write, 2, reinterpret_cast<const char*>(sqlite3_column_text(read, 3)),
                              sqlite3_column_bytes(read, 3), SQLITE_TRANSIENT);
            sqlite3_bind_double(write, 3, sqlite3_column_double(read, 4) * 2);
            sqlite3_step(write);
            sqlite3_reset(write);
            ++n;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return n == Steps;
    });
    sqlite3_close(db);
    return seconds;
}

// The data layer's steps into a fresh file, its files opened and closed untimed; its CPU seconds, or
// -1 where it read short or an add failed.
double readWrittenThroughLayer()
{
    const std::string target = folder() + "/LAYEROUT.TPS";
    makeEmpty(target);
    rt::DataSession s;
    rt::TableCopy source(table(), s), out(table(), s);
    source.open(folder() + "/LAYER.TPS");
    out.open(target);
    return bench::cpuSecondsOf(1, [&] {
        rt::DataTransaction tr(s, {&source, &out}, 5);
        source.setStart(0);
        int n = 0;
        bool added = true;
        while (n < Steps && source.next() == 0) {
            out.record().setInteger(0, source.record().integer(0));
            out.record().setText(1, source.record().text(1));
            out.record().setReal(2, source.record().real(2) * 2);
            added = out.add() == 0 && added;
            ++n;
        }
        tr.commit();
        return added && n == Steps;
    });
}

void BM_ReadWriteBesideRaw(benchmark::State& state)
{
    ensureFilled(state);
    bench::timeByTurns(state, series["read and write"], readWrittenThroughLayer, readWrittenRaw);
}

BENCHMARK(BM_AddBesideRaw)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTailBesideRaw)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionMiddlePageLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWriteBesideRaw)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter& reporter) {
        bench::printMedianRatio("BM_AddBesideRaw", "1,000,000 records added in one transaction",
                                series["add"], 2.0);
        bench::printMedianRatio("BM_ReadTailBesideRaw",
                                "50 records in key order at the end of the table, 100 times", series["tail"],
                                2.0);
        bench::printMedianRatio("BM_ReadWriteBesideRaw",
                                "100,000 steps of read-next and write to another file",
                                series["read and write"], 2.0);
        if (const double s = reporter.seconds("BM_PositionMiddlePageLayer"); s > 0)
            std::printf("%-60s %s ms (goal 5 ms)\n", "position in the middle and read a page",
                        bench::fixed(s * 1000.0, 3).c_str());
        std::filesystem::remove_all(folder());
    });
}
