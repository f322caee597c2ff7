// The unload for a period against plain SQLite: a base of 100,000 devices (YARVEN_UNLOAD_DEVICES sets
// another count), each with a service work, its spare part and a use period, unloaded for a period
// that keeps every record, against `INSERT … SELECT` of the same tables between the same two files
// in one transaction, the dated tables' rows chosen by the period and the parts by their works.
// Prints the ratio and the process's peak memory.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "shell/exchange/unload_run.h"

namespace {

namespace fs = std::filesystem;

int Devices = 100000;
const std::vector<std::string> Filled = {"AA15", "AA151", "AA152", "AA156"};
const shell::DayPeriod Period{0, 10000000}; // keeps every record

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
        r.setText("AA151:DN", std::to_string(70000 + i % 5000));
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
        r.setText("AA156:DT", std::to_string(70000 + i % 5000));
        r.setText("AA156:KOL", "3");
    });
}

// The records of the table the period keeps, as a condition on its source rows: the dated tables
// by their start and end days, a work's parts by the works the target holds.
std::string keptOf(const std::string& label)
{
    const std::string last = std::to_string(Period.last), first = std::to_string(Period.first);
    if (label == "AA151")
        return " WHERE DN <= " + last + " AND (DK = 0 OR DK >= " + first + ")";
    if (label == "AA156")
        return " WHERE DT <= " + last + " AND (DK = 0 OR DK >= " + first + ")";
    if (label == "AA152")
        return " WHERE ID IN (SELECT ID FROM dst.AA151)";
    return "";
}

void BM_UnloadRaw(benchmark::State& state)
{
    ensureBase();
    const std::string target = folder() + "/raw/LPU_MT.TPS";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder() + "/raw");
        fs::create_directories(folder() + "/raw");
        {
            rt::DataSession s;
            std::vector<rt::TableInFile> tables;
            for (const std::string& label : Filled)
                tables.push_back({data::tableByLabel(label), inFile(*data::tableByLabel(label))});
            rt::createTables(s, target, tables);
        }
        state.ResumeTiming();
        sqlite3* db = bench::openPlain(folder() + "/RAWMAIN.db");
        sqlite3_exec(db, ("ATTACH '" + base() + "LPU_MT.TPS' AS src; ATTACH '" + target + "' AS dst").c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const std::string& label : Filled) {
            const std::string t = inFile(*data::tableByLabel(label));
            if (sqlite3_exec(db, ("INSERT INTO dst." + t + " SELECT * FROM src." + t + keptOf(label)).c_str(),
                             nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(db));
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

void BM_UnloadLayer(benchmark::State& state)
{
    ensureBase();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder() + "/out");
        fs::create_directories(folder() + "/out");
        state.ResumeTiming();
        shell::UnloadJob job;
        job.dataFolder = base();
        job.target = folder() + "/out/";
        job.period = Period;
        const shell::UnloadOutcome outcome = shell::runUnload(job);
        if (!outcome.ok())
            state.SkipWithError(outcome.failure.c_str());
        else if (outcome.copied.at("AA152") != Devices)
            state.SkipWithError("children missing");
    }
}

BENCHMARK(BM_UnloadRaw)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnloadLayer)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Devices = bench::sizeFromEnvironment("YARVEN_UNLOAD_DEVICES", Devices);
    benchmark::Initialize(&argc, argv);
    ensureBase();
    std::printf("peak memory after the base was written: %ld KiB\n", bench::peakKilobytes());
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("period unload of " + bench::grouped(Devices) + " devices with their records",
                        "BM_UnloadLayer", "BM_UnloadRaw", 2.0);
    std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
    fs::remove_all(folder());
    return 0;
}
