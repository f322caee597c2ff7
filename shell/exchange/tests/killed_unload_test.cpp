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

#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/load_window.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_run.h"
#include "shell/exchange/unload_stamp.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

const std::vector<std::string> dataFiles = {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"};

// The work of a case, from the working base into the target folder; 0 when it did. It calls inside
// when it begins to write, and again at each step.
using Work = std::function<int(const std::string& base, const std::string& target,
                               const std::function<void()>& inside)>;

struct KilledCase {
    const char* name;
    Work run;
};

// The program's temporary folder of a run into target: beside the target folder.
std::string temporaryFolderBeside(const std::string& target)
{
    return (fs::path(target).parent_path().parent_path() / "temp").string() + "/";
}

int unload(const std::string& base, const std::string& target, bool archive,
           const std::function<void()>& inside)
{
    UnloadJob job;
    job.dataFolder = base;
    job.target = target;
    job.temporaryFolder = temporaryFolderBeside(target);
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
         std::vector<SourceFile> files;
         for (const std::string& name : dataFiles)
             files.push_back({base + name});
         return copyDataSet(files, target, WholeCopyRun).ok() ? 0 : 1;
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
        FolderContents before, after;
    };
    Start starts[] = {{"earlier/", {}, {}}, {"empty/", {}, {}}};
    std::chrono::microseconds took{0};
    FolderContents baseAfter;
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
    const FolderContents baseBefore = contentsOf(root + "start/base/");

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

        const FolderContents target = contentsOf(here + "target/"), base = contentsOf(here + "base/");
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
        // Nor is the killed run's copy of the working hospital file left in the temporary folder.
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(temporaryFolderBeside(here + "target/"), ec) ||
                    fs::is_empty(temporaryFolderBeside(here + "target/"), ec));
    }
    std::printf("%s: 8 runs killed inside the work, %d run again; the work takes %lld us\n", c.name, again,
                static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledUnload, ::testing::ValuesIn(killedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run killed between the renames of its files, after the one named: the folder holds files of two
// runs. A load of it is refused as an unfinished unload and the region's base stays as it was; the
// next run sets the folder right before it starts (here it then fails, and the set is the killed
// run's whole), the folder loads, and a run after it completes.
struct MixedCase {
    const char* name;
    const char* killedAfter;
    bool archive;
};

const MixedCase mixedCases[] = {
    {"PeriodAfterTheRegionFile", "REG_MT.TPS", false},
    {"PeriodAfterTheActFile", "INV_MT.TPS", false},
    {"ArchiveAfterTheRegionFile", "REG_MT.TPS", true},
};

class MixedSet : public ::testing::TestWithParam<MixedCase> {
protected:
    // Loads the folder into the region's base in folder mode, as the call by name does; its log.
    std::string loadFolder(const std::string& folder)
    {
        std::string log;
        bool done = false;
        driver.start([&] {
            log = LOADLPU(folder, "");
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        return log;
    }
    std::map<std::string, std::string> bytesOf(const std::string& folder)
    {
        std::map<std::string, std::string> bytes;
        for (const std::string& name : dataFiles)
            bytes[name] = rt::testing::readBytes(folder + name);
        return bytes;
    }

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
};

TEST_P(MixedSet, IsRefusedByTheLoadAndSetRightByTheNextRun)
{
    const MixedCase& c = GetParam();
    const std::string root = folder.path().string() + "/";
    const std::string base = root + "base/", target = root + "target/", whole = root + "whole/";
    FileContent older;
    older.hospitals = {4};
    older.variant = 1;
    writeBase(root + "older/", older);
    FileContent current;
    current.hospitals = {1, 2};
    writeBase(base, current);
    for (const std::string& f : {target, whole})
        fs::create_directories(f);
    // The earlier unload in the target; what the killed run would have made over it, from a copy of
    // the base (the archive changes its base).
    for (const std::string& f : {target, whole})
        ASSERT_EQ(unload(root + "older/", f, c.archive), 0);
    copyFolder(base, root + "base2/");
    ASSERT_EQ(unload(root + "base2/", whole, c.archive), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        rt::FilePlacingSeam seam;
        seam.step = [&](std::string_view step, const std::string& path) {
            if (step == "placed" && fs::path(path).filename() == c.killedAfter)
                ::kill(::getpid(), SIGKILL);
        };
        rt::setFilePlacingSeam(seam);
        ::_exit(unload(base, target, c.archive));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed";
    ASSERT_NE(unloadStampOf(target + "REG_MT.TPS"), unloadStampOf(target + "LPU_MT.TPS"))
        << "not a mixed set";

    // The region loads it neither interactively nor by name, and its base stays as it was.
    const std::string region = root + "region/";
    fs::create_directories(region);
    writeExchangeFolder(region, older);
    glo::process().PATHBASE = region;
    glo::process().PATHBASE1 = region;
    glo::process().PATHTEMP = root;
    glo::process().VERSIA = rt::fixedString(DataVersion, 10);
    const auto regionBefore = bytesOf(region);
    const std::string unfinished = "Выгрузка данных в папку " + target.substr(0, target.size() - 1) +
                                   " не была завершена: файлы REG_MT.TPS и LPU_MT.TPS остались от разных "
                                   "выгрузок. Повторите выгрузку.";
    driver.expectFileDialog(target + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
    driver.expectMessage(unfinished, "OK", "Ошибка");
    bool done = false;
    driver.start([&] {
        LOADLPU("", "1");
        done = true;
    });
    EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
    driver.verifyScriptDone();
    EXPECT_EQ(loadFolder(target), target + "REG_MT.TPS\r\n" + unfinished);
    EXPECT_EQ(bytesOf(region), regionBefore);

    // The next run sets the set right before it starts, even when it then fails.
    copyFolder(base, root + "broken/");
    rt::testing::writeBytes(root + "broken/INV_MT.TPS", "not a data file");
    EXPECT_NE(unload(root + "broken/", target, c.archive), 0);
    EXPECT_EQ(contentsOf(target), contentsOf(whole));
    EXPECT_EQ(unloadStampOf(target + "REG_MT.TPS"), unloadStampOf(target + "LPU_MT.TPS"));
    EXPECT_EQ(loadFolder(target).find("не была завершена"), std::string::npos);

    ASSERT_EQ(unload(base, target, c.archive), 0);
    EXPECT_EQ(contentsOf(target), contentsOf(whole));
    std::vector<std::string> left;
    for (const auto& f : fs::directory_iterator(target))
        left.push_back(f.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixedSet, ::testing::ValuesIn(mixedCases),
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
