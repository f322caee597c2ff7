// Loading a hospital's exchange file (100,000 devices in 200 departments, each device with two
// periods of use, one service work with one part and one status record) into a working base, each
// against raw SQLite with the same indexes and our collations, the same attached source, in one
// transaction, the two sides by turns in one loop and timed by the CPU time of this thread:
//   - adding into an empty base, against INSERT ... SELECT (columns named, so that the base builds its
//     own key entries as a load of an outside file must);
//   - loading it again (every record matched and found equal), against the same matching in SQL:
//     each incoming record's stored one of the same key values found through the key's index, one
//     that differs updated, the ones without added;
//   - replacing the hospital with itself where the base holds it alone, against emptying the tables
//     and filling them by INSERT ... SELECT;
//   - replacing one hospital in a region base of 20 (100,000 and 1,000,000 devices), against
//     deleting that hospital's records in SQL and adding the file's.
// The peak memory is printed after a file of a quarter of the size and after the whole one: it
// must not grow with the file. YARVEN_EXCHANGE_DEVICES sets another count of devices for the whole
// file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cpu_clock.h"
#include "bench/hospital_data.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "shell/exchange/exchange_load.h"

namespace {

namespace fs = std::filesystem;

// The tables a hospital's file loads, in its order.
const auto& Loaded = bench::HospitalTables;

std::string folder;

const rt::TableDescription& table(const char* label)
{
    return *data::tableByLabel(label);
}

// The hospital file: every table of the hospital part, the records of `hospitals` hospitals ("H1",
// "H2", ...) filled, each with `devices` devices in 200 departments.
void writeSource(const std::string& path, int devices, int hospitals = 1)
{
    if (!bench::writeHospitals(path, devices, hospitals,
                               {"AA1",   "AA1OR", "AA1OKV", "AA1L",  "AA1LP",  "AA1LV", "AA1V",  "AA10",
                                "AA11",  "AA12",  "AA13",   "AA15",  "AA15V",  "AA15S", "AA131", "AA132",
                                "AA133", "AA134", "AA150",  "AA151", "AA152",  "AA153", "AA155", "AA156",
                                "AA16",  "AA3",   "AA31",   "AA17",  "AA17VD", "AA18"}))
        std::fprintf(stderr, "%s could not be written\n", path.c_str());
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

// The working base's file on a plain connection with the loader's page cache, the source attached.
sqlite3* openRaw(const std::string& base, const std::string& src)
{
    sqlite3* db = bench::openPlain(base + "LPU_MT.TPS");
    sqlite3_exec(db, ("PRAGMA main.cache_size = -" + std::to_string(shell::LoadCacheKiB)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, ("ATTACH DATABASE '" + src + "' AS src").c_str(), nullptr, nullptr, nullptr);
    return db;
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

// The key of the table by its label.
int keyIndex(const rt::TableDescription& d, const std::string& label)
{
    for (std::size_t k = 0; k < d.keys.size(); ++k)
        if (d.keys[k].label == label)
            return int(k);
    std::abort();
}

// The key the loader matches each loaded table by.
const char* matchingKey(const std::string& label)
{
    static const std::map<std::string, const char*> keys = {
        {"AA1", "AA1:KID"},     {"AA10", "AA10:KIDF"},    {"AA11", "AA11:KIDO"},
        {"AA15", "AA15:KIDMT"}, {"AA15S", "AA15S:KIDMT"}, {"AA151", "AA151:KIDMTPP"},
        {"AA152", "AA152:KID"}, {"AA156", "AA156:KMDT"}};
    return keys.at(label);
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// "m.a COLLATE RU_NOCASE = s.a AND ... AND (the key's condition on m)": a stored record of the
// incoming one's key values, found through the key's index.
std::string sameKey(const rt::TableDescription& d, int key)
{
    const auto& names = rt::schema::columnNames(d);
    const rt::KeyDescription& k = d.keys[std::size_t(key)];
    std::string c;
    for (const rt::KeyComponent& part : k.components)
        c += (c.empty() ? "" : " AND ") + rt::schema::fieldExpr(d, part.field, k.caseInsensitive, "m.") +
             " = s." + quoted(names[part.field]);
    const std::string condition = rt::schema::keyCondition(d, key, "m.");
    return condition.empty() ? c : c + " AND (" + condition + ")";
}

// The plain matching of every loaded table: each incoming record's stored one of the same key values
// found; one that differs takes the incoming values, and the incoming records without one are added.
std::vector<std::string> rawMatch()
{
    std::vector<std::string> statements;
    for (const char* t : Loaded) {
        const rt::TableDescription& d = table(t);
        const std::string key = sameKey(d, keyIndex(d, matchingKey(t)));
        std::string columns, stored, incoming;
        for (const std::string& n : rt::schema::columnNames(d)) {
            columns += (columns.empty() ? "" : ", ") + quoted(n);
            stored += (stored.empty() ? "m." : ", m.") + quoted(n);
            incoming += (incoming.empty() ? "s." : ", s.") + quoted(n);
        }
        const std::string target = "main." + quoted(t), from = "src." + quoted(t);
        statements.push_back("UPDATE " + target + " AS m SET (" + columns + ") = (" + incoming + ") FROM " +
                             from + " AS s WHERE " + key + " AND (" + stored + ") IS NOT (" + incoming + ")");
        statements.push_back("INSERT INTO " + target + " (" + columns + ") SELECT " + incoming + " FROM " +
                             from + " AS s WHERE NOT EXISTS (SELECT 1 FROM " + target + " AS m WHERE " + key +
                             ") ORDER BY s.rowid");
    }
    return statements;
}

// Each series of the program's loads and their plain side's, by turns, by name and file size.
std::map<std::string, std::map<int, bench::SideBySide>> series;

// The CPU seconds of a load into the base, or -1 when it failed.
double timedLoad(const std::string& base, const std::string& src, bool replace)
{
    const double start = bench::threadCpuSeconds();
    const shell::FileLoad f = shell::loadHospitalFile(src, base, replace, {});
    const double seconds = bench::cpuSince(start);
    if (f.error)
        std::fprintf(stderr, "%s\n", f.reason.c_str());
    return f.error ? -1 : seconds;
}

// The CPU seconds of the statements in one transaction on the base with the source attached, the
// connection opened for the turn and closed after, as the loader does: neither side starts with the
// other's pages in its cache, and the two caches are never held at once. -1 when one failed.
double timedRaw(const std::string& base, const std::string& src, const std::vector<std::string>& statements)
{
    const double start = bench::threadCpuSeconds();
    sqlite3* db = openRaw(base, src);
    bool failed = false;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
        char* error = nullptr;
        if (!failed && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "failed");
            failed = true;
        }
        sqlite3_free(error);
    }
    sqlite3_exec(db, failed ? "ROLLBACK" : "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return failed ? -1 : bench::cpuSince(start);
}

// The statements a plain side runs, made on a connection to the base with the source attached.
std::vector<std::string> statementsOf(const std::string& base, const std::string& src,
                                      std::vector<std::string> (*make)(sqlite3*))
{
    sqlite3* db = openRaw(base, src);
    std::vector<std::string> statements = make(db);
    sqlite3_close(db);
    return statements;
}

// Adding into an empty base (made afresh, untimed, before each), against INSERT ... SELECT into one.
void BM_AddBesideRaw(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const std::string src = source(devices) + "LPU_MT.TPS";
    const std::vector<std::string> statements = statementsOf(emptyBase("raw"), src, insertSelects);
    bench::timeByTurns(
        state, series["add"][devices], [&] { return timedLoad(emptyBase("add"), src, false); },
        [&] { return timedRaw(emptyBase("raw"), src, statements); });
}

// Loading the file again into a base that holds it (every record matched and found equal), against
// the plain matching (rawMatch) on a base that a load filled alike.
void BM_LoadAgainBesideRaw(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const std::string src = source(devices) + "LPU_MT.TPS";
    const std::string base = emptyBase("again"), rawBase = emptyBase("rawagain");
    if (timedLoad(base, src, false) < 0 || timedLoad(rawBase, src, false) < 0) {
        state.SkipWithError("the first load failed");
        return;
    }
    const std::vector<std::string> statements = rawMatch();
    bench::timeByTurns(
        state, series["load again"][devices], [&] { return timedLoad(base, src, false); },
        [&] { return timedRaw(rawBase, src, statements); });
}

// The raw replacing where the base holds the incoming hospital alone, so that every stored record of
// the loaded tables goes: the tables are emptied (as the loader empties a table whose records all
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

// "x COLLATE RU_NOCASE IN (set) AND (the key's condition)" for the key whose first column is x: the
// rows of the set found through the key's index.
std::string inSet(const char* label, const char* key, const std::string& set)
{
    const rt::TableDescription& d = table(label);
    const int k = keyIndex(d, key);
    const rt::KeyDescription& kd = d.keys[std::size_t(k)];
    const std::string condition = rt::schema::keyCondition(d, k);
    return rt::schema::fieldExpr(d, kd.components.front().field, kd.caseInsensitive, "") + " IN (" + set +
           ")" + (condition.empty() ? "" : " AND (" + condition + ")");
}

// The raw replacing of the file's hospitals in a region base that holds many: the stored records
// of those hospitals deleted (their sub-divisions and departments, the devices of those departments
// and the incoming devices with their status records, works, parts and periods of use), then the
// file's records added by INSERT ... SELECT, in one transaction.
std::vector<std::string> rawReplaceOne(sqlite3* db)
{
    const std::string hospitals = "SELECT \"ID\" FROM src.\"AA1\"";
    std::vector<std::string> statements = {
        "CREATE TEMP TABLE IF NOT EXISTS gone (\"IDMT\" TEXT PRIMARY KEY COLLATE RU_NOCASE)",
        "DELETE FROM temp.gone",
        "INSERT OR IGNORE INTO temp.gone SELECT \"IDMT\" FROM main.\"AA15\" WHERE " +
            inSet("AA15", "AA15:KIDON",
                  "SELECT \"IDO\" FROM main.\"AA11\" WHERE \"ID\" COLLATE RU_NOCASE IN (" + hospitals + ")"),
        "INSERT OR IGNORE INTO temp.gone SELECT \"IDMT\" FROM src.\"AA15\"",
        "DELETE FROM main.\"AA152\" WHERE " +
            inSet("AA152", "AA152:KID",
                  "SELECT \"ID\" FROM main.\"AA151\" WHERE " +
                      inSet("AA151", "AA151:KIDMTPP", "SELECT \"IDMT\" FROM temp.gone")),
    };
    for (const auto& [t, key] : {std::pair{"AA151", "AA151:KIDMTPP"}, std::pair{"AA15S", "AA15S:KIDMT"},
                                 std::pair{"AA156", "AA156:KMDT"}, std::pair{"AA15", "AA15:KIDMT"}})
        statements.push_back(std::string("DELETE FROM main.\"") + t + "\" WHERE " +
                             inSet(t, key, "SELECT \"IDMT\" FROM temp.gone"));
    statements.push_back("DELETE FROM main.\"AA11\" WHERE \"ID\" COLLATE RU_NOCASE IN (" + hospitals + ")");
    statements.push_back("DELETE FROM main.\"AA10\" WHERE " + inSet("AA10", "AA10:KID", hospitals));
    statements.push_back("DELETE FROM main.\"AA1\" WHERE " + inSet("AA1", "AA1:KID", hospitals));
    for (const std::string& insert : insertSelects(db))
        statements.push_back(insert);
    return statements;
}

// The program's replacing and the raw one by turns, each on a base of its own that a load filled
// first: the base holds the file's hospital alone (the loader's whole-table shortcut).
void BM_ReplaceBesideRaw(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const std::string src = source(devices) + "LPU_MT.TPS";
    const std::string base = emptyBase("replace"), rawBase = emptyBase("rawreplace");
    if (timedLoad(base, src, false) < 0 || timedLoad(rawBase, src, false) < 0) {
        state.SkipWithError("the first load failed");
        return;
    }
    const std::vector<std::string> statements = statementsOf(rawBase, src, rawReplace);
    bench::timeByTurns(
        state, series["replace"][devices], [&] { return timedLoad(base, src, true); },
        [&] { return timedRaw(rawBase, src, statements); });
}

constexpr int RegionHospitals = 20;
// The region bases' sizes, in devices.
constexpr int RegionSizes[] = {100000, 1000000};

// A region base of `devices` devices in 20 hospitals, written once and copied for each side.
std::string regionBase(const std::string& name, int devices)
{
    const std::string written = folder + "/region" + std::to_string(devices) + "/";
    if (!fs::exists(written + "LPU_MT.TPS")) {
        const std::string dir = emptyBase("region" + std::to_string(devices));
        writeSource(dir + "LPU_MT.TPS", devices / RegionHospitals, RegionHospitals);
    }
    const std::string dir = folder + "/" + name + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(written + "LPU_MT.TPS", dir + "LPU_MT.TPS");
    return dir;
}

// The general replacing: one hospital's file (its share of the devices) replacing that hospital in
// a region base of 20, against the plain SQL that deletes its records and adds the file's.
void BM_ReplaceOneOfMany(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const std::string src = source(devices / RegionHospitals) + "LPU_MT.TPS";
    const std::string base = regionBase("region-replace", devices),
                      rawBase = regionBase("region-rawreplace", devices);
    const std::vector<std::string> statements = statementsOf(rawBase, src, rawReplaceOne);
    bench::timeByTurns(
        state, series["replace one of many"][devices], [&] { return timedLoad(base, src, true); },
        [&] { return timedRaw(rawBase, src, statements); });
}

void BM_PeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
    }
    std::printf("peak memory after the loads of %lld devices: %ld KiB\n",
                static_cast<long long>(state.range(0)), bench::peakKilobytes());
}

int Whole = 100000;

// Each benchmark on a quarter of the file (for the peak memory after it; its medians are not
// printed), then on the whole of it; then the replacing of one hospital in region bases of 100,000
// and 1,000,000 devices. Every printed median is of five steps of each side or more: the replacing
// in the smaller region base takes 21, as medians of five of its steps were a fifth apart from run to
// run on a loaded machine, and 21 give the same figure.
void registerSizes()
{
    const std::pair<const char*, void (*)(benchmark::State&)> timed[] = {
        {"BM_AddBesideRaw", BM_AddBesideRaw},
        {"BM_LoadAgainBesideRaw", BM_LoadAgainBesideRaw},
        {"BM_ReplaceBesideRaw", BM_ReplaceBesideRaw},
    };
    for (const int devices : {Whole / 4, Whole}) {
        for (const auto& [name, function] : timed)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(devices)
                ->Iterations(devices == Whole ? 5 : 2)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PeakMemory", BM_PeakMemory)->Arg(devices)->Iterations(1);
    }
    for (const int devices : RegionSizes)
        benchmark::RegisterBenchmark("BM_ReplaceOneOfMany", BM_ReplaceOneOfMany)
            ->Arg(devices)
            ->Iterations(devices == RegionSizes[0] ? 21 : 5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    folder = bench::runFolder("exchange_bench");
    rt::setDataWorkFolder(folder);
    Whole = bench::sizeFromEnvironment("YARVEN_EXCHANGE_DEVICES", Whole);
    registerSizes();
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        std::printf("\n");
        const std::string devices = bench::grouped(Whole) + " devices";
        const std::string whole = "/" + std::to_string(Whole);
        bench::printMedianRatio("BM_AddBesideRaw" + whole, "adding " + devices + " / INSERT ... SELECT",
                                series["add"][Whole], 2.0);
        bench::printMedianRatio("BM_LoadAgainBesideRaw" + whole,
                                "loading them again / the same records matched in SQL",
                                series["load again"][Whole], 3.0);
        bench::printMedianRatio("BM_ReplaceBesideRaw" + whole,
                                "replacing the base's one hospital / DELETE, INSERT ... SELECT",
                                series["replace"][Whole], 3.0);
        for (const int size : RegionSizes)
            bench::printMedianRatio("BM_ReplaceOneOfMany/" + std::to_string(size),
                                    "replacing 1 of 20 hospitals, " + bench::grouped(size) +
                                        " devices / its rows deleted, INSERT ... SELECT",
                                    series["replace one of many"][size], 3.0);
        fs::remove_all(folder);
    });
}
