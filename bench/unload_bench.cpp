// The unload for a period against plain SQLite: a base of 100,000 devices (YARVEN_UNLOAD_DEVICES sets
// another count), each with a service work, its spare part and a use period, unloaded for periods that
// keep every dated record, half of them and a tenth. The plain side does the same work plainly: the
// region and act files copied as files, the three files given every table they declare, and
// `INSERT … SELECT` of the kept rows into the hospital file in one transaction (the devices whole, the
// dated tables' rows chosen by the period, the parts by the works written). The two sides run by turns
// in one loop, the side that goes first changing every time, each timed by this thread's CPU time.
// Prints each ratio and the process's peak memory.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "shell/exchange/unload_run.h"

namespace {

namespace fs = std::filesystem;

int Devices = 100000;
const std::vector<std::string> Filled = {"AA15", "AA151", "AA152", "AA156"};
// The works and use periods start on one of these many days from FirstDay on, all still open.
constexpr int FirstDay = 70000, Days = 5000;

// The periods measured, by the tenths of the dated records they keep.
struct Kept {
    const char* what;
    int tenths;
};
const std::vector<Kept> Periods = {{"all", 10}, {"half", 5}, {"a tenth", 1}};

shell::DayPeriod periodKeeping(int tenths)
{
    return {0, FirstDay + Days * tenths / 10 - 1};
}

std::string folder()
{
    static const std::string f = bench::runFolder("yarven-unload-bench");
    return f;
}

std::string base()
{
    return folder() + "/base/";
}

std::string inFile(const rt::TableDescription& d)
{
    return d.nameInFile.empty() ? d.label : d.nameInFile;
}

void fill(const std::string& label, const std::string& path, int records, void (*set)(rt::Record& r, int i))
{
    const rt::TableDescription& d = *data::tableByLabel(label);
    rt::DataSession s;
    rt::TableCopy t(d, s);
    t.create(path, inFile(d));
    rt::DataTransaction tr(s, {&t}, 5);
    for (int i = 0; i < records; ++i) {
        t.record().clear();
        set(t.record(), i);
        t.add();
    }
    tr.commit();
}

void ensureBase()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    fs::create_directories(base());
    auto version = [](rt::Record& r, int) { r.setText("VER:NAME", "1.91"); };
    for (const char* file : {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"})
        fill("VERSIA", base() + file, 1, version);
    const std::string lpu = base() + "LPU_MT.TPS";
    fill("AA15", lpu, Devices, [](rt::Record& r, int i) {
        r.setText("AA15:IDMT", "M" + std::to_string(i));
        r.setText("AA15:NAME", "Аппарат рентгеновский номер " + std::to_string(i));
    });
    fill("AA151", lpu, Devices, [](rt::Record& r, int i) {
        r.setText("AA151:IDMT", "M" + std::to_string(i));
        r.setText("AA151:DN", std::to_string(FirstDay + i % Days));
        r.setText("AA151:ISP", "Сервисная организация");
        r.setText("AA151:ID", "W" + std::to_string(i));
    });
    fill("AA152", lpu, Devices, [](rt::Record& r, int i) {
        r.setText("AA152:ID", "W" + std::to_string(i));
        r.setText("AA152:NAME", "Деталь");
        r.setText("AA152:CENA", "125.5");
    });
    fill("AA156", lpu, Devices, [](rt::Record& r, int i) {
        r.setText("AA156:IDMT", "M" + std::to_string(i));
        r.setText("AA156:DT", std::to_string(FirstDay + i % Days));
        r.setText("AA156:KOL", "3");
    });
}

// The statements that give the attached file schema every table the data file (by its name in the
// data folder) declares, the version table among them.
std::string declaredTables(const std::string& file, const std::string& schema)
{
    std::string text;
    for (int n = 1; n <= data::kApplicationTableCount; ++n) {
        const auto header = data::tableHeader(n);
        if (header && header->file == file && header->aliasOf.empty()) {
            const rt::TableDescription& d = *data::tableByNumber(n);
            text += rt::schema::createSql(d, schema, inFile(d));
        }
    }
    const rt::TableDescription& version = *data::tableByLabel("VERSIA");
    if (file != "INV_MT.TPS")
        text += rt::schema::createSql(version, schema, inFile(version));
    return text;
}

// The records of the table the period keeps, as a condition on its source rows: the dated tables
// by their start and end days, a work's parts by the works the target holds.
std::string keptOf(const std::string& label, const shell::DayPeriod& period)
{
    const std::string last = std::to_string(period.last), first = std::to_string(period.first);
    if (label == "AA151")
        return " WHERE DN <= " + last + " AND (DK = 0 OR DK >= " + first + ")";
    if (label == "AA156")
        return " WHERE DT <= " + last + " AND (DK = 0 OR DK >= " + first + ")";
    if (label == "AA152")
        return " WHERE ID IN (SELECT ID FROM dst.AA151)";
    return "";
}

void run(benchmark::State& state, sqlite3* db, const std::string& text)
{
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
}

// The plain unload into the folder target.
void plainUnload(benchmark::State& state, const std::string& target, const shell::DayPeriod& period)
{
    for (const char* file : {"REG_MT.TPS", "INV_MT.TPS"})
        fs::copy_file(base() + file, target + file);
    sqlite3* db = bench::openPlain(folder() + "/PLAIN.db");
    run(state, db,
        "ATTACH '" + target + "REG_MT.TPS' AS reg; ATTACH '" + target + "INV_MT.TPS' AS inv; ATTACH '" +
            base() + "LPU_MT.TPS' AS src; ATTACH '" + target + "LPU_MT.TPS' AS dst");
    run(state, db,
        "BEGIN; " + declaredTables("REG_MT.TPS", "reg") + declaredTables("INV_MT.TPS", "inv") +
            declaredTables("LPU_MT.TPS", "dst") + "COMMIT");
    run(state, db, "BEGIN IMMEDIATE");
    for (const std::string& label : Filled) {
        const std::string t = inFile(*data::tableByLabel(label));
        run(state, db, "INSERT INTO dst." + t + " SELECT * FROM src." + t + keptOf(label, period));
    }
    run(state, db, "INSERT INTO dst.VERSIA SELECT * FROM src.VERSIA");
    run(state, db, "COMMIT");
    sqlite3_close(db);
}

// CPU seconds of each side, by the tenths kept.
std::map<int, bench::SideBySide> unloads;

void BM_UnloadBesidePlain(benchmark::State& state)
{
    ensureBase();
    const int tenths = int(state.range(0));
    const shell::DayPeriod period = periodKeeping(tenths);
    const std::string out = folder() + "/out/", plain = folder() + "/plain/";
    const auto emptied = [](const std::string& f) {
        fs::remove_all(f);
        fs::create_directories(f);
    };
    bench::timeByTurns(
        state, unloads[tenths],
        [&] {
            emptied(out);
            const double start = bench::threadCpuSeconds();
            shell::UnloadJob job;
            job.dataFolder = base();
            job.target = out;
            job.period = period;
            const shell::UnloadOutcome outcome = shell::runUnload(job);
            const double seconds = bench::cpuSince(start);
            if (!outcome.ok()) {
                state.SkipWithError(outcome.failure.c_str());
                return -1.0;
            }
            if (outcome.copied.at("AA152") != std::int64_t(Devices) * tenths / 10) {
                state.SkipWithError("the parts of the kept works are not all there");
                return -1.0;
            }
            return seconds;
        },
        [&] {
            emptied(plain);
            const double start = bench::threadCpuSeconds();
            plainUnload(state, plain, period);
            return state.error_occurred() ? -1.0 : bench::cpuSince(start);
        });
}

} // namespace

int main(int argc, char** argv)
{
    Devices = bench::sizeFromEnvironment("YARVEN_UNLOAD_DEVICES", Devices);
    for (const Kept& k : Periods)
        benchmark::RegisterBenchmark("BM_UnloadBesidePlain", BM_UnloadBesidePlain)
            ->Arg(k.tenths)
            ->Iterations(6)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    ensureBase();
    std::printf("peak memory after the base was written: %ld KiB\n", bench::peakKilobytes());
    const int code = bench::runSpecified([](const bench::RatioReporter&) {
        for (const Kept& k : Periods)
            bench::printMedianRatio("period unload of " + bench::grouped(Devices) + " devices keeping " +
                                        k.what + " of the dated records / plain SQLite (CPU time)",
                                    unloads[k.tenths], 2.0);
        std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
    });
    benchmark::Shutdown();
    fs::remove_all(folder());
    return code;
}
