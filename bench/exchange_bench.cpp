// Loading a hospital's exchange file (100,000 devices in 200 departments, each device with two
// periods of use, one service work with one part and one status record) into a working base: adding
// into an empty base and loading it again (every record matched), against raw SQLite INSERT ...
// SELECT (columns named, so that the base builds its own key entries as a load of an outside file
// must) of the same tables between the same two attached files in one transaction, with the same
// indexes and our collations; and replacing the hospital with itself, against a raw transaction
// that first empties the tables (which hold that hospital alone) and then fills them so, the two
// sides by turns. The peak memory is printed after a file of a quarter of the size and after the
// whole one: it must not grow with the file. YARVEN_EXCHANGE_DEVICES sets another count of devices
// for the whole file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "shell/exchange/exchange_load.h"

namespace {

namespace fs = std::filesystem;

constexpr int Departments = 200;
const char* const Loaded[] = {"AA1", "AA10", "AA11", "AA15", "AA15S", "AA151", "AA152", "AA156"};

std::string folder;

const rt::TableDescription& table(const char* label)
{
    return *data::tableByLabel(label);
}

void setText(rt::Record& r, const char* label, const std::string& v)
{
    r.setText(label, v);
}

// The hospital file: every table of the hospital part, the devices' records filled.
void writeSource(const std::string& path, int devices)
{
    rt::DataSession session;
    std::vector<rt::TableInFile> all;
    for (const char* label :
         {"AA1",   "AA1OR", "AA1OKV", "AA1L",  "AA1LP", "AA1LV", "AA1V",  "AA10",  "AA11",   "AA12",
          "AA13",  "AA15",  "AA15V",  "AA15S", "AA131", "AA132", "AA133", "AA134", "AA150",  "AA151",
          "AA152", "AA153", "AA155",  "AA156", "AA16",  "AA3",   "AA31",  "AA17",  "AA17VD", "AA18"})
        all.push_back({&table(label), {}});
    rt::createTables(session, path, all);
    std::vector<std::unique_ptr<rt::TableCopy>> copies;
    std::vector<rt::TableCopy*> list;
    for (const char* label : Loaded) {
        copies.push_back(std::make_unique<rt::TableCopy>(table(label), session));
        copies.back()->open(path);
        list.push_back(copies.back().get());
    }
    rt::TableCopy *hospital = list[0], *sub = list[1], *departments = list[2], *devicesT = list[3],
                  *status = list[4], *works = list[5], *parts = list[6], *periods = list[7];
    rt::DataTransaction tr(session, list, 5);
    hospital->record().clear();
    setText(hospital->record(), "AA1:ID", "H1");
    hospital->add();
    sub->record().clear();
    setText(sub->record(), "AA10:ID", "H1");
    setText(sub->record(), "AA10:IDF", "H1F");
    sub->add();
    for (int d = 0; d < Departments; ++d) {
        rt::Record& r = departments->record();
        r.clear();
        setText(r, "AA11:ID", "H1");
        setText(r, "AA11:IDF", "H1F");
        setText(r, "AA11:IDO", "H1O" + std::to_string(d));
        setText(r, "AA11:NAME", "Отделение " + std::to_string(d));
        departments->add();
    }
    for (int i = 0; i < devices; ++i) {
        const std::string id = "H1M" + std::to_string(i);
        rt::Record& dev = devicesT->record();
        dev.clear();
        setText(dev, "AA15:IDMT", id);
        setText(dev, "AA15:IDO", "H1O" + std::to_string(i % Departments));
        setText(dev, "AA15:IDLPU", "H1");
        setText(dev, "AA15:NAMEMT", "Аппарат " + std::to_string(i));
        devicesT->add();
        rt::Record& s = status->record();
        s.clear();
        setText(s, "AA15S:IDMT", id);
        s.setInteger(table("AA15S").fieldIndex("AA15S:DT"), 80000 + i % 300);
        status->add();
        rt::Record& w = works->record();
        w.clear();
        setText(w, "AA151:IDMT", id);
        setText(w, "AA151:ID", id + "W");
        w.setInteger(table("AA151").fieldIndex("AA151:DN"), 80000 + i % 300);
        works->add();
        rt::Record& p = parts->record();
        p.clear();
        setText(p, "AA152:ID", id + "W");
        setText(p, "AA152:NAME", "Деталь");
        parts->add();
        for (int k = 0; k < 2; ++k) {
            rt::Record& u = periods->record();
            u.clear();
            setText(u, "AA156:IDMT", id);
            u.setInteger(table("AA156").fieldIndex("AA156:DT"), 80000 + 100 * k);
            u.setInteger(table("AA156").fieldIndex("AA156:DK"), 80000 + 100 * k + 50);
            periods->add();
        }
    }
    tr.commit();
}

std::string source(int devices)
{
    const std::string dir = folder + "/source" + std::to_string(devices) + "/";
    if (!fs::exists(dir + "LPU_MT.TPS")) {
        fs::create_directories(dir);
        writeSource(dir + "LPU_MT.TPS", devices);
    }
    return dir;
}

// An empty working base: the hospital tables created.
std::string emptyBase(const std::string& name)
{
    const std::string dir = folder + "/" + name + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    rt::DataSession session;
    std::vector<rt::TableInFile> all;
    for (const rt::TableDescription& d : data::applicationTables())
        if (d.file == "LPU_MT.TPS" && d.aliasOf.empty())
            all.push_back({&d, {}});
    rt::createTables(session, dir + "LPU_MT.TPS", all);
    return dir;
}

void load(benchmark::State& state, const std::string& base, int devices, bool replace)
{
    const shell::FileLoad f = shell::loadHospitalFile(source(devices) + "LPU_MT.TPS", base, replace, {});
    if (f.error)
        state.SkipWithError(f.reason.c_str());
}

// The working base's file on a plain connection with the loader's page cache, the source attached.
sqlite3* openRaw(const std::string& base, const std::string& src)
{
    sqlite3* db = bench::openPlain(base + "LPU_MT.TPS");
    sqlite3_exec(db, ("PRAGMA main.cache_size = -" + std::to_string(shell::LoadCacheKiB)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, ("ATTACH DATABASE '" + src + "' AS src").c_str(), nullptr, nullptr, nullptr);
    return db;
}

// The statements in one transaction; the first failure is the benchmark's error.
void runInTransaction(benchmark::State& state, sqlite3* db, const std::vector<std::string>& statements)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            state.SkipWithError(error ? error : "statement failed");
            sqlite3_free(error);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Each table's rows added with their columns named, in the order they are stored: the base builds
// its own key entries, as a load of a file from outside must (an unnamed SELECT * into an empty table
// would move the file's stored key entries across unchecked).
std::vector<std::string> insertSelects(sqlite3* db)
{
    std::vector<std::string> statements;
    for (const char* t : Loaded) {
        std::string columns;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("PRAGMA src.table_info(\"") + t + "\")").c_str(), -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns += (columns.empty() ? "\"" : ", \"") + bench::columnText(st, 1) + "\"";
        sqlite3_finalize(st);
        statements.push_back(std::string("INSERT INTO main.\"") + t + "\" (" + columns + ") SELECT " +
                             columns + " FROM src.\"" + t + "\" ORDER BY rowid");
    }
    return statements;
}

void BM_RawInsertSelect(benchmark::State& state)
{
    const std::string src = source(int(state.range(0))) + "LPU_MT.TPS";
    for (auto _ : state) {
        state.PauseTiming();
        const std::string base = emptyBase("raw");
        state.ResumeTiming();
        sqlite3* db = openRaw(base, src);
        runInTransaction(state, db, insertSelects(db));
        sqlite3_close(db);
    }
}

// The raw replacing: the base holds the incoming hospital alone, so that every stored record of
// the loaded tables goes; the tables are emptied (as the loader empties a table whose records all
// go) and filled by INSERT ... SELECT, in one transaction.
std::vector<std::string> rawReplace(sqlite3* db)
{
    std::vector<std::string> statements;
    for (const char* t : Loaded)
        statements.push_back(std::string("DELETE FROM main.\"") + t + "\"");
    for (const std::string& insert : insertSelects(db))
        statements.push_back(insert);
    return statements;
}

// CPU seconds of each side's replacings, by file size.
std::map<int, bench::SideBySide> replacings;

// The program's replacing and the raw one by turns, each on a base of its own that a load filled
// first, the side that goes first changing every time: a change in the machine's speed during the
// run falls on both sides alike. Each is timed by the CPU time of this thread, which runs both.
// Each side opens its connection for its turn and closes it after, as the loader does: neither
// starts with the other's pages in its cache, and the two caches are never held at once.
void BM_ReplaceBesideRaw(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const std::string src = source(devices) + "LPU_MT.TPS";
    const std::string base = emptyBase("replace"), rawBase = emptyBase("rawreplace");
    load(state, base, devices, false);
    load(state, rawBase, devices, false);
    sqlite3* db = openRaw(rawBase, src);
    const std::vector<std::string> statements = rawReplace(db);
    sqlite3_close(db);
    bench::SideBySide& times = replacings[devices];
    times = {};
    bool rawFirst = true;
    for (auto _ : state) {
        double raw = 0;
        const auto rawSide = [&] {
            const double start = bench::threadCpuSeconds();
            sqlite3* connection = openRaw(rawBase, src);
            runInTransaction(state, connection, statements);
            sqlite3_close(connection);
            raw = bench::cpuSince(start);
        };
        if (rawFirst)
            rawSide();
        const double start = bench::threadCpuSeconds();
        load(state, base, devices, true);
        const double program = bench::cpuSince(start);
        if (!rawFirst)
            rawSide();
        rawFirst = !rawFirst;
        state.SetIterationTime(program);
        times.list.push_back(program);
        times.baseline.push_back(raw);
    }
}

void BM_AddIntoEmptyBase(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string base = emptyBase("add");
        state.ResumeTiming();
        load(state, base, int(state.range(0)), false);
    }
}

void BM_LoadAgain(benchmark::State& state)
{
    const std::string base = emptyBase("again");
    load(state, base, int(state.range(0)), false);
    for (auto _ : state)
        load(state, base, int(state.range(0)), false);
}

void BM_PeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
    }
    std::printf("peak memory after the loads of %lld devices: %ld KiB\n",
                static_cast<long long>(state.range(0)), bench::peakKilobytes());
}

int Whole = 100000;

// Each benchmark on a quarter of the file, then on the whole of it.
void registerSizes()
{
    const std::pair<const char*, void (*)(benchmark::State&)> timed[] = {
        {"BM_RawInsertSelect", BM_RawInsertSelect},
        {"BM_AddIntoEmptyBase", BM_AddIntoEmptyBase},
        {"BM_LoadAgain", BM_LoadAgain},
    };
    for (const int devices : {Whole / 4, Whole}) {
        for (const auto& [name, function] : timed)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(devices)
                ->Iterations(devices == Whole ? 3 : 1)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ReplaceBesideRaw", BM_ReplaceBesideRaw)
            ->Arg(devices)
            ->Iterations(devices == Whole ? 5 : 3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PeakMemory", BM_PeakMemory)->Arg(devices)->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    folder = bench::runFolder("exchange_bench");
    rt::setDataWorkFolder(folder);
    Whole = bench::sizeFromEnvironment("YARVEN_EXCHANGE_DEVICES", Whole);
    registerSizes();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string whole = "/" + std::to_string(Whole);
    const std::string devices = bench::grouped(Whole) + " devices";
    reporter.printRatio("adding " + devices + " / INSERT ... SELECT", "BM_AddIntoEmptyBase" + whole,
                        "BM_RawInsertSelect" + whole, 2.0);
    reporter.printRatio("loading them again / INSERT ... SELECT", "BM_LoadAgain" + whole,
                        "BM_RawInsertSelect" + whole, 3.0);
    for (const auto& [size, times] : replacings)
        bench::printSidesByTurns("replacing " + bench::grouped(size) + " devices with themselves",
                                 "DELETE, INSERT ... SELECT", times, size == Whole ? 3.0 : 0);
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
