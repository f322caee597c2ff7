// A period unload, a year archive and a copy of the data files in a child process killed at random
// moments of its work, into a target folder that holds an earlier result: every kill lands while
// the child is inside the work, every file of the target passes the integrity check and is either
// as the earlier run left it or as the new run makes it, the working base loses the archive's
// records only once the archive holds them, and the next run completes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

const std::vector<std::string> dataFiles = {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"};

// What the data files of a folder hold, table by table; a missing file holds nothing.
using Contents = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Contents contentsOf(const std::string& folder)
{
    Contents out;
    for (const std::string& name : dataFiles) {
        std::vector<std::string> labels = name == "LPU_MT.TPS" ? hospitalLabels() : regionLabels();
        labels.push_back("VERSIA");
        out[name] = rowsOf(folder + name, labels);
    }
    return out;
}

// A working base: the hospital and region files, and a copy of the region file as the act file.
void writeBase(const std::string& folder, const FileContent& content)
{
    fs::create_directories(folder);
    writeExchangeFolder(folder, content);
    fs::copy_file(folder + "REG_MT.TPS", folder + "INV_MT.TPS");
}

void copyFolder(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    for (const auto& f : fs::directory_iterator(from))
        fs::copy_file(f.path(), to + f.path().filename().string());
}

// The work of a case, from the working base into the target folder; 0 when it did. It calls inside
// when it begins to write, and again at each step.
using Work = std::function<int(const std::string& base, const std::string& target,
                               const std::function<void()>& inside)>;

struct KilledCase {
    const char* name;
    Work run;
};

int unload(const std::string& base, const std::string& target, bool archive,
           const std::function<void()>& inside)
{
    UnloadJob job;
    job.dataFolder = base;
    job.target = target;
    job.archive = archive;
    job.period = archive ? DayPeriod{rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 12, 31)}
                         : DayPeriod{rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 6, 30)};
    job.showing = [&](const std::string&) { inside(); };
    const UnloadOutcome outcome = runUnload(job);
    if (!outcome.ok())
        std::printf("%s\n", outcome.failure.c_str());
    return outcome.ok() ? 0 : 1;
}

int unload(const std::string& base, const std::string& target, bool archive)
{
    return unload(base, target, archive, [] {});
}

const KilledCase killedCases[] = {
    {"PeriodUnload", [](const std::string& base, const std::string& target,
                        const std::function<void()>& inside) { return unload(base, target, false, inside); }},
    {"YearArchive", [](const std::string& base, const std::string& target,
                       const std::function<void()>& inside) { return unload(base, target, true, inside); }},
    {"Copy",
     [](const std::string& base, const std::string& target, const std::function<void()>& inside) {
         inside();
         return copyDataFiles(base, dataFiles, target).ok() ? 0 : 1;
     }},
};

// How a killed run went: whether the kill landed while the child was inside its work (it had said
// it began and had not said it ended), and its exit status when it ended by itself (-1 killed).
struct KilledRun {
    bool inside = false;
    int status = -1;
};

// Runs the work in a child process and kills it with SIGKILL the given moment after the child said
// that the work began. The child says so, and that it ended, through a pipe.
KilledRun killInside(std::chrono::microseconds after,
                     const std::function<int(const std::function<void()>&)>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        bool began = false;
        const int status = work([&] {
            if (!began && ::write(channel[1], "I", 1) == 1)
                began = true;
        });
        if (::write(channel[1], "D", 1) != 1)
            ::_exit(9);
        ::_exit(status);
    }
    ::close(channel[1]);
    char said = 0;
    const bool began = ::read(channel[0], &said, 1) == 1 && said == 'I';
    std::this_thread::sleep_for(after);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool ended = ::read(channel[0], &said, 1) == 1;
    ::close(channel[0]);
    return {began && !ended, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class KilledUnload : public ::testing::TestWithParam<KilledCase> {};

// The runs start in turn from a target folder holding an earlier result and from an empty one,
// where a file is either missing or the new one.
TEST_P(KilledUnload, LeavesTheEarlierFilesOrTheNewOnesWhole)
{
    const KilledCase& c = GetParam();
    rt::testing::TempFolder folder;
    const std::string root = folder.path().string() + "/";
    // The earlier result comes from another base, the new one from the current.
    FileContent older;
    older.hospitals = {4};
    older.variant = 1;
    writeBase(root + "older/", older);
    FileContent current;
    current.hospitals = {1, 2, 3};
    current.records = 8;
    writeBase(root + "start/base/", current);
    fs::create_directories(root + "start/earlier/");
    fs::create_directories(root + "start/empty/");
    ASSERT_EQ(c.run(root + "older/", root + "start/earlier/", [] {}), 0);

    struct Start {
        std::string target; // under start/
        Contents before, after;
    };
    Start starts[] = {{"earlier/", {}, {}}, {"empty/", {}, {}}};
    std::chrono::microseconds took{0};
    Contents baseAfter;
    for (Start& start : starts) {
        const std::string done = root + "done/" + start.target;
        copyFolder(root + "start/base/", done + "base/");
        copyFolder(root + "start/" + start.target, done + "target/");
        std::chrono::steady_clock::time_point began;
        bool inside = false;
        ASSERT_EQ(c.run(done + "base/", done + "target/",
                        [&] {
                            if (!inside)
                                began = std::chrono::steady_clock::now();
                            inside = true;
                        }),
                  0);
        ASSERT_TRUE(inside);
        took = std::max(took, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - began));
        start.before = contentsOf(root + "start/" + start.target);
        start.after = contentsOf(done + "target/");
        ASSERT_NE(start.before, start.after);
        baseAfter = contentsOf(done + "base/");
    }
    const Contents baseBefore = contentsOf(root + "start/base/");

    // Each run is killed a random moment of the work's length after it began; a run that ended by
    // itself first is run again with half the moment, so that every kill lands inside the work.
    std::mt19937 random(20261215);
    int again = 0;
    for (int run = 0; run < 8; ++run) {
        const Start& start = starts[run % 2];
        SCOPED_TRACE("run " + std::to_string(run) + " into " + start.target);
        const std::string here = root + "run" + std::to_string(run) + "/";
        std::chrono::microseconds after(std::uniform_int_distribution<long>(0, long(took.count()))(random));
        KilledRun killed;
        for (int attempt = 0; attempt < 12 && !killed.inside; ++attempt, after /= 2) {
            fs::remove_all(here);
            copyFolder(root + "start/base/", here + "base/");
            copyFolder(root + "start/" + start.target, here + "target/");
            killed = killInside(after, [&](const std::function<void()>& inside) {
                return c.run(here + "base/", here + "target/", inside);
            });
            EXPECT_LE(killed.status, 0);
            again += killed.inside ? 0 : 1;
        }
        ASSERT_TRUE(killed.inside) << "no kill landed inside the work";

        const Contents target = contentsOf(here + "target/"), base = contentsOf(here + "base/");
        for (const std::string& name : dataFiles) {
            if (fs::exists(here + "target/" + name)) {
                EXPECT_EQ(rt::checkDataFile(here + "target/" + name), 0) << name;
            }
            EXPECT_TRUE(target.at(name) == start.before.at(name) || target.at(name) == start.after.at(name))
                << name << " is neither the earlier file nor the new one";
        }
        EXPECT_TRUE(base == baseBefore || (base == baseAfter && target == start.after))
            << "the working base lost records that the target does not hold";

        ASSERT_EQ(c.run(here + "base/", here + "target/", [] {}), 0);
        EXPECT_EQ(contentsOf(here + "target/"), start.after);
        EXPECT_EQ(contentsOf(here + "base/"), baseAfter);
        std::vector<std::string> left;
        for (const auto& f : fs::directory_iterator(here + "target/"))
            left.push_back(f.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
    }
    std::printf("%s: 8 runs killed inside the work, %d run again; the work takes %lld us\n", c.name, again,
                static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledUnload, ::testing::ValuesIn(killedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A target file that an interrupted run of an earlier version left empty, with the journal of its
// first transaction beside it, is rebuilt by the next run, not reported as damage.
TEST(KilledUnload, AnEmptyFileLeftInTheTargetIsRebuilt)
{
    for (const bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "period");
        rt::testing::TempFolder folder;
        const std::string root = folder.path().string() + "/";
        writeBase(root + "base/", FileContent{});
        const std::string target = root + "target/";
        fs::create_directories(target);
        for (const std::string& name : dataFiles) {
            rt::testing::writeBytes(target + name, "");
            rt::testing::writeBytes(target + name + "-journal", std::string(512, '\0'));
        }
        EXPECT_EQ(unload(root + "base/", target, archive), 0);
        for (const std::string& name : dataFiles) {
            EXPECT_EQ(rt::checkDataFile(target + name), 0) << name;
            EXPECT_FALSE(fs::exists(target + name + "-journal")) << name;
        }
        EXPECT_FALSE(rowsOf(target + "LPU_MT.TPS", "AA15").empty());
    }
}

} // namespace
} // namespace shell
