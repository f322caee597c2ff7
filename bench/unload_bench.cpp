// The unload for a period against plain SQLite: a base of 100,000 devices (YARVEN_UNLOAD_DEVICES sets
// another count), each with a service work, its spare part and a use period, unloaded for periods that
// keep every dated record, half of them and a tenth. The plain side does the same work plainly: the
// region and act files copied as files, the three files given every table they declare, and
// `INSERT … SELECT` of the kept rows into the hospital file in one transaction (the devices whole, the
// dated tables' rows chosen by the period, the parts by the works written). The two sides run by turns
// in one loop, the side that goes first changing every time, each timed by this thread's CPU time.
// Beside it, a second station (this program started afresh) saves a device into the working hospital
// file again and again while unloads of every dated record run: the longest time one of its saves
// took, from the start of its transaction to the end of its commit, against the program's usual wait
// for a busy file (a save's transaction waits one second); YARVEN_UNLOAD_SAVER_CORE puts that station
// on a core of its own. An unload that gave way to its saves (the stations left it no quiet moment)
// is counted, not failed. A station that cannot start, or does not answer within seconds, ends the
// benchmark with the reason. Prints each figure and the process's peak memory.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/sizes.h"
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_schema.h"
#include "runtime/data/tests/data_test_support.h"
#include "shell/exchange/unload_run.h"

extern char** environ;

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

// ---- A second station's saves beside the unload ----

// The working hospital file of the second station; set, the program is that station.
constexpr const char* SaverVariable = "YARVEN_UNLOAD_BENCH_SAVER";
// The processor core the second station runs on alone, where set (the unloads run on the others,
// as `taskset` gives them).
constexpr const char* SaverCoreVariable = "YARVEN_UNLOAD_SAVER_CORE";
// The station saves, then rests this long, as many stations saving at once would.
constexpr int SavePauseMs = 20;
// The usual wait for a busy file: a save's transaction starts, and its commit waits, within a second.
constexpr double UsualWaitMs = 1000;

using rt::testing::lineFrom;
using rt::testing::lineTo;

// The unloads beside the second station that gave way to its saves and ended without their files.
long unloadsGivenWay = 0;

// The second station, told what to do on its standard input and answering on its standard output:
// "ready" once it holds a table of the working hospital file lpu; then it saves a device, rests, and
// saves again, counting the saves from "start" on; at "stop" (or the end of its input) it answers
// how many saves it counted, how many of them failed and the longest in microseconds.
int runSaver(const std::string& lpu)
{
    // On a core of its own where one is named, so that its saves wait only for the unloads.
    if (const char* core = std::getenv(SaverCoreVariable)) {
        int n = -1;
        std::from_chars(core, core + std::strlen(core), n);
        cpu_set_t only;
        CPU_ZERO(&only);
        if (n >= 0 && n < CPU_SETSIZE)
            CPU_SET(n, &only);
        if (n < 0 || ::sched_setaffinity(0, sizeof(only), &only) != 0)
            return 2;
    }
    const rt::TableDescription& d = *data::tableByLabel("AA15");
    rt::DataSession s;
    rt::TableCopy devices(d, s);
    if (devices.openExisting(lpu, inFile(d), rt::OpenMode::Shared) != 0)
        return 1;
    lineTo(STDOUT_FILENO, "ready");
    bool counting = false;
    long saves = 0, failed = 0, longestMicroseconds = 0;
    for (int n = 0;; ++n) {
        const auto t0 = std::chrono::steady_clock::now();
        int e = 0;
        {
            rt::DataTransaction tr(s, {&devices}, 1);
            e = tr.error();
            if (e == 0) {
                devices.record().clear();
                devices.record().setText("AA15:IDMT", "S" + bench::whole(n));
                e = devices.add();
            }
            if (e == 0)
                e = tr.commit();
        }
        const long microseconds = long(bench::since(t0) * 1e6);
        if (counting) {
            ++saves;
            failed += e != 0 ? 1 : 0;
            longestMicroseconds = std::max(longestMicroseconds, microseconds);
        }
        pollfd told{STDIN_FILENO, POLLIN, 0};
        if (::poll(&told, 1, SavePauseMs) > 0) {
            const std::string command = lineFrom(STDIN_FILENO);
            if (command != "start")
                break;
            counting = true;
        }
    }
    lineTo(STDOUT_FILENO,
           bench::whole(saves) + " " + bench::whole(failed) + " " + bench::whole(longestMicroseconds));
    return 0;
}

// The saves of the second station during the unloads: how many, how many failed, the longest (ms).
struct SavesBeside {
    long saves = 0, failed = 0;
    double longestMs = 0;
};
SavesBeside savesBeside;

// The whole numbers of a line, in their order.
std::vector<long> wholeNumbers(const std::string& text)
{
    std::vector<long> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        long n = 0;
        const auto [next, error] = std::from_chars(p, end, n);
        if (error == std::errc())
            numbers.push_back(n);
        p = next == p ? p + 1 : next;
    }
    return numbers;
}

// How long the second station may take to say it is ready, and to report once told to stop.
constexpr int AnswerWaitMs = 10000;

// Ends the second station that did not answer as asked: how it ended ("exit status 1", "signal 9").
std::string endStation(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? "exit status " + bench::whole(WEXITSTATUS(status))
                             : "signal " + bench::whole(WTERMSIG(status));
}

void BM_SaveBesideUnload(benchmark::State& state)
{
    ensureBase();
    int toSaver[2], fromSaver[2];
    if (::pipe2(toSaver, O_CLOEXEC) != 0 || ::pipe2(fromSaver, O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe to the second station");
        return;
    }
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e)
        settings.emplace_back(*e);
    settings.push_back(std::string(SaverVariable) + "=" + base() + "LPU_MT.TPS");
    std::vector<char*> env;
    for (std::string& text : settings)
        env.push_back(text.data());
    env.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t talk;
    posix_spawn_file_actions_init(&talk);
    posix_spawn_file_actions_adddup2(&talk, toSaver[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&talk, fromSaver[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, program.c_str(), &talk, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&talk);
    ::close(toSaver[0]);
    ::close(fromSaver[1]);
    const auto closePipes = [&] {
        ::close(toSaver[1]);
        ::close(fromSaver[0]);
    };
    // A station that cannot start or never says it is ready ends the benchmark at once, said.
    std::string failure;
    if (started != 0) {
        failure = "the second station did not start: " + std::string(std::strerror(started));
    } else {
        bool ended = false;
        const std::optional<std::string> ready = rt::testing::lineWithin(fromSaver[0], AnswerWaitMs, &ended);
        if (ready != "ready") {
            const bool late = !ended && !ready;
            const std::string how = endStation(pid);
            failure = late ? "the second station did not say it was ready within " +
                                 bench::whole(AnswerWaitMs / 1000) + " s (ended: " + how + ")"
                           : "the second station ended before it was ready, with " + how +
                                 " (it could not open " + base() + "LPU_MT.TPS or take its core)";
        } else if (!lineTo(toSaver[1], "start")) {
            failure = "the second station ended before it was told to start, with " + endStation(pid);
        }
    }
    if (!failure.empty()) {
        closePipes();
        state.SkipWithError(failure.c_str());
        return;
    }
    const std::string out = folder() + "/beside/";
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        const auto t0 = std::chrono::steady_clock::now();
        shell::UnloadJob job;
        job.dataFolder = base();
        job.target = out;
        job.period = periodKeeping(10);
        const shell::UnloadOutcome outcome = shell::runUnload(job);
        state.SetIterationTime(bench::since(t0));
        if (!outcome.ok()) {
            if (outcome.failure.find(" не прочитан: другие станции") != std::string::npos)
                ++unloadsGivenWay;
            else if (failure.empty())
                failure = outcome.failure;
        }
    }
    std::vector<long> report;
    if (lineTo(toSaver[1], "stop")) {
        if (const std::optional<std::string> line = rt::testing::lineWithin(fromSaver[0], AnswerWaitMs))
            report = wholeNumbers(*line);
    }
    closePipes();
    int status = 0;
    if (report.size() != 3) {
        const std::string how = endStation(pid);
        if (failure.empty())
            failure = "the second station did not report its saves within " +
                      bench::whole(AnswerWaitMs / 1000) + " s of being told to stop (ended: " + how + ")";
    } else {
        ::waitpid(pid, &status, 0);
        if (failure.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            failure = "the second station did not end well";
    }
    if (failure.empty() && report[0] == 0)
        failure = "the second station saved nothing while the unloads ran";
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    savesBeside = {report[0], report[1], double(report[2]) / 1e3};
}

} // namespace

int main(int argc, char** argv)
{
    Devices = bench::sizeFromEnvironment("YARVEN_UNLOAD_DEVICES", Devices);
    // A second station that ended is heard as a write that fails, not as a signal that ends this.
    ::signal(SIGPIPE, SIG_IGN);
    if (const char* lpu = std::getenv(SaverVariable))
        return runSaver(lpu);
    for (const Kept& k : Periods)
        benchmark::RegisterBenchmark("BM_UnloadBesidePlain", BM_UnloadBesidePlain)
            ->Arg(k.tenths)
            ->Iterations(6)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveBesideUnload", BM_SaveBesideUnload)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    ensureBase();
    std::printf("peak memory after the base was written: %ld KiB\n", bench::peakKilobytes());
    const int code = bench::runSpecified([](const bench::RatioReporter&) {
        for (const Kept& k : Periods)
            bench::printMedianRatio("BM_UnloadBesidePlain/" + bench::whole(k.tenths),
                                    "period unload of " + bench::grouped(Devices) + " devices keeping " +
                                        k.what + " of the dated records / plain SQLite (CPU time)",
                                    unloads[k.tenths], 2.0);
        const std::string beside = "longest save of a second station during the period unload of " +
                                   bench::grouped(Devices) + " devices (wall clock)";
        if (savesBeside.saves > 0 && savesBeside.failed > 0)
            bench::printNoFigure(beside, bench::whole(savesBeside.failed) + " of its " +
                                             bench::whole(savesBeside.saves) + " saves failed");
        else
            bench::printMillisecondsGoal("BM_SaveBesideUnload", beside, savesBeside.longestMs, UsualWaitMs);
        if (savesBeside.saves > 0)
            std::printf("  %ld saves of the second station while the unloads ran, %ld failed; %ld of the "
                        "unloads gave way to its saves\n",
                        savesBeside.saves, savesBeside.failed, unloadsGivenWay);
        std::printf("peak memory: %ld KiB\n", bench::peakKilobytes());
    });
    benchmark::Shutdown();
    fs::remove_all(folder());
    return code;
}
