// GetVNT over a table of 100,000 records in the installed program: copying every record's two
// fields into the memory table M_, and counting the records in "CALC" mode with the per-record
// expression "B_1:=B_1+1", each against a plain SQLite loop over the same rows of the same file (its
// own connection, kept from run to run as the data layer keeps its own) that keeps the same two
// texts of every row, or counts the rows. Every run is timed in CPU time inside a program thread of
// its own with the vocabulary bound and the thread's tables made, the two sides by turns in one
// loop; and the first count of a process against the plain loop's first on a connection of its own,
// taken in processes of their own started on the same files (one figure a process), which side goes
// first changing from one to the next. Prints each ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"
#include "bench/table_view_bench.h"
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "library/functions/text_helpers.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "library/setup/installation.h"
#include "reports/formula_state.h"
#include "reports/record_lookups.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace {

constexpr int Records = 100000;

// Before and after each run, outside its time: the memory table emptied, and the thread's table
// set made (a program thread makes its copies of every table at its first use of one, once per job
// thread, as the plain side's connection and statement are made once and kept).
void tidy()
{
    lib::memoryTable(0).clear();
    data::threadTable(data::tableNumber("AA131"));
}

// Runs body on a program thread of its own to its end, tidied before and after; the seconds it took.
double timedOnThread(const std::function<void()>& body)
{
    return bench::timedOnProgramThread(body, tidy);
}

void fill()
{
    timedOnThread([] {
        data::TableDirectory("", "AA131", 1, 0);
        rt::TableCopy& t = data::threadTable(data::tableNumber("AA131"));
        rt::DataTransaction tx(data::threadSession(), {&t}, 5);
        for (int i = 0; i < Records; ++i) {
            t.record().clear();
            t.record().setText("AA131:ID", "ЗАПИСЬ" + std::to_string(i));
            t.record().setText("AA131:IDO", "ОТД" + std::to_string(i % 200));
            t.record().setText("AA131:IDU", "ВРАЧ" + std::to_string(i));
            t.add();
        }
        tx.commit();
        data::TableDirectory("", "AA131", 0, 0);
    });
}

// ---- The plain side: the table's file read through SQLite alone.

std::unique_ptr<bench::PlainConnection>& plain()
{
    static std::unique_ptr<bench::PlainConnection> p;
    return p;
}

// The rows the plain copy keeps, emptied outside the timed part as the memory table is.
std::vector<std::array<std::string, 2>>& copied()
{
    static std::vector<std::array<std::string, 2>> rows;
    return rows;
}

// The CPU seconds of body on a program thread of its own, tidied (and then tidy2 when given) before
// and after.
double cpuOnThread(const std::function<void()>& body, const std::function<void()>& tidy2 = {})
{
    double cpu = 0;
    bench::timedOnProgramThread(
        body,
        [tidy2] {
            tidy();
            if (tidy2)
                tidy2();
        },
        &cpu);
    return cpu;
}

void handCopy()
{
    sqlite3_stmt* st = plain()->kept("SELECT ID, IDO FROM AA131 ORDER BY rowid");
    auto& rows = copied();
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({bench::columnText(st, 0), bench::columnText(st, 1)});
    sqlite3_reset(st);
    if (rows.size() != std::size_t(Records))
        std::abort();
}

void countRows(sqlite3_stmt* st)
{
    std::int64_t counted = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++counted;
    sqlite3_reset(st);
    if (counted != Records)
        std::abort();
}

void handCount()
{
    countRows(plain()->kept("SELECT rowid FROM AA131 ORDER BY rowid"));
}

void countedByGetVNT()
{
    std::string& counted = reports::formulaState().B[0];
    counted.clear();
    reports::GetVNT("AA131,CALC", "", "", "", "", "B_1:=B_1+1", "", "", "");
    if (counted != std::to_string(Records))
        std::abort();
}

// Each GetVNT run and its plain loop by turns.
std::map<std::string, bench::SideBySide> series;

void BM_GetVNTCopy(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["copy"],
        [] {
            return cpuOnThread([] {
                if (reports::GetVNT("AA131", "AA131:ID,AA131:IDO", "", "", "M_", "", "", "", "") !=
                    std::to_string(Records))
                    std::abort();
            });
        },
        [] { return cpuOnThread(handCopy, [] { copied().clear(); }); });
}

void BM_GetVNTCount(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["count"], [] { return cpuOnThread(countedByGetVNT); },
        [] { return cpuOnThread(handCount); });
}

BENCHMARK(BM_GetVNTCopy)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVNTCount)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// ---- The first count of a process, each in a process of its own.

constexpr int FirstCallProcesses = 7;
constexpr std::string_view FirstCallOption = "--first-call";

// The table's file, found on a program thread as the data layer names it.
std::string tableFile()
{
    std::string path;
    bench::timedOnProgramThread([&path] {
        data::TableDirectory("", "AA131", 1, 0);
        path = data::threadTable(data::tableNumber("AA131")).path();
        data::TableDirectory("", "AA131", 0, 0);
    });
    return path;
}

// In a process started with FirstCallOption: the first GetVNT count of the process and the plain
// loop's first on a connection of its own, in the order asked; their CPU seconds written as two
// doubles to the file named.
int firstCallChild(const std::string& folder, bool plainFirst, const std::string& out)
{
    rt::setDataWorkFolder(folder);
    data::clearTableFileNames();
    lib::Installation installed(app::programParts());
    data::SETPATH(folder, "BASE");
    bench::PlainConnection fresh(tableFile());
    const auto plainFirstLoop = [&fresh] {
        return cpuOnThread([&fresh] {
            sqlite3_stmt* st = fresh.prepare("SELECT rowid FROM AA131 ORDER BY rowid");
            countRows(st);
            sqlite3_finalize(st);
        });
    };
    double seconds[2] = {};
    if (plainFirst)
        seconds[1] = plainFirstLoop();
    seconds[0] = cpuOnThread(countedByGetVNT);
    if (!plainFirst)
        seconds[1] = plainFirstLoop();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    const bool written = f && std::fwrite(seconds, sizeof seconds[0], 2, f) == 2;
    if (f)
        std::fclose(f);
    return written ? 0 : 1;
}

// The text of a small file, '' where there is none.
std::string fileText(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Starts this program again in FirstCallProcesses processes of its own on the run's folder and
// keeps each one's figures; '' when all of them gave theirs, else why one did not (how it ended and
// what it wrote on stderr).
std::string firstCallsInProcesses(const std::string& folder, bench::SideBySide& times)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string out = folder + "first-call.bin", errors = folder + "first-call.err";
    for (int i = 0; i < FirstCallProcesses; ++i) {
        std::string option(FirstCallOption), order = i % 2 ? "program" : "plain", target = out;
        std::string program = self, where = folder;
        std::vector<char*> argv{program.data(), option.data(), where.data(),
                                order.data(),   target.data(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        const std::string which = "process " + std::to_string(i + 1) + " of " +
                                  std::to_string(FirstCallProcesses) + " (" + order + " first)";
        if (spawned != 0)
            return which + " could not start: " + std::strerror(spawned);
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return which + " could not be waited for";
        const std::string written = fileText(errors);
        std::filesystem::remove(errors);
        if (WIFSIGNALED(status))
            return which + " was ended by signal " + std::to_string(WTERMSIG(status)) + "; its stderr:\n" +
                   written;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return which + " ended with code " + std::to_string(WEXITSTATUS(status)) + "; its stderr:\n" +
                   written;
        double seconds[2] = {};
        std::FILE* f = std::fopen(out.c_str(), "rb");
        const bool read = f && std::fread(seconds, sizeof seconds[0], 2, f) == 2;
        if (f)
            std::fclose(f);
        std::filesystem::remove(out);
        if (!read)
            return which + " wrote no figures to " + out;
        times.list.push_back(seconds[0]);
        times.baseline.push_back(seconds[1]);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && argv[1] == FirstCallOption)
        return firstCallChild(argv[2], std::string_view(argv[3]) == "plain", argv[4]);
    benchmark::Initialize(&argc, argv);
    const std::string folder = bench::runFolder("yarven-lookups-bench") + "/";
    bool failed = false;
    rt::setDataWorkFolder(folder);
    data::clearTableFileNames();
    {
        lib::Installation installed(app::programParts());
        data::SETPATH(folder, "BASE");
        fill();
        plain() = std::make_unique<bench::PlainConnection>(tableFile());
        // One reading before the measurements, so that none of them reads the file cold.
        timedOnThread(handCount);
        // The first GetVNT of a process (its formula and statements made for the first time), against
        // the plain loop's first on a connection of its own, its statement prepared in its time.
        const std::string firstCallFailure = firstCallsInProcesses(folder, series["first"]);
        const int code = bench::runSpecified([](const bench::RatioReporter&) {
            bench::printMedianRatio("BM_GetVNTCopy", "GetVNT copying into M_ / plain SQLite loop (CPU time)",
                                    series["copy"], 3.0);
            bench::printMedianRatio("BM_GetVNTCount", "GetVNT CALC counting / plain SQLite loop (CPU time)",
                                    series["count"], 3.0);
            // Measured in processes of their own in every run, whatever the filter.
            bench::printMedianRatio("", "a process's first GetVNT CALC counting / plain first loop",
                                    series["first"], 3.0);
        });
        plain().reset();
        if (!firstCallFailure.empty()) {
            std::fprintf(stderr, "FAILED the first call in a process of its own: %s\n",
                         firstCallFailure.c_str());
            failed = true;
        }
        failed = code != 0 || failed;
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
