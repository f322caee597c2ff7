// The whole copy for the centre and the backup of the data files, as the user starts them: each
// lands as one set. A run killed at any step never leaves a folder that a load takes as whole, and
// the next run into the folder puts it right; a full disk leaves the earlier set as it was; a
// working file that is missing is said, only the act file (made when first needed) is passed over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/tests/full_disk.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_commands.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_stamp.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

const std::vector<std::string> wholeSet = {"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"};

struct SetCommand {
    const char* name;
    // The folder the command copies into, given the test's folder and the data folder.
    std::string (*target)(const std::string& root, const std::string& base);
    // The command, from the point where its folder is known; what it answered.
    bool (*run)(const std::string& target);
};

const SetCommand setCommands[] = {
    {"WholeCopy", [](const std::string& root, const std::string&) { return root + "copy/"; },
     [](const std::string& target) { return copyAllData(target); }},
    {"SecondBackupOfTheDay",
     [](const std::string&, const std::string& base) { return base + "SAVE/20260307/"; },
     [](const std::string&) { return backUpDataFiles(); }},
};

class CopiedSet : public ::testing::TestWithParam<SetCommand> {
protected:
    void SetUp() override
    {
        root = folder.path().string() + "/";
        base = root + "base/";
        target = GetParam().target(root, base);
        writeBase(base, content(0));
        fs::create_directories(target);
        glo::process().PATHBASE = base;
        glo::process().PATHBASE1 = base;
        glo::process().PATHTEMP = root;
        glo::process().LEVEL = rt::fixedString("LPU", 10);
        glo::process().VERSIA = rt::fixedString(DataVersion, 10);
        driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
        // The earlier set in the folder; then the working base changes.
        EXPECT_TRUE(command());
        earlier = contentsOf(target);
        copyFolder(target, root + "earlier/");
        for (const std::string& name : wholeSet)
            fs::remove(base + name);
        writeBase(base, content(1));
    }
    static FileContent content(int variant)
    {
        FileContent c;
        c.hospitals = variant ? std::vector<int>{1, 2, 3} : std::vector<int>{4};
        c.variant = variant;
        return c;
    }
    // Runs the command on a program thread, as the menu does.
    bool command(const std::vector<std::string>& boxes = {})
    {
        for (const std::string& box : boxes)
            driver.expectMessage(box, "OK", "Ошибка");
        bool ok = false, done = false;
        driver.start([&] {
            ok = GetParam().run(target);
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        driver.verifyScriptDone();
        return ok;
    }
    void restoreEarlier()
    {
        fs::remove_all(target);
        copyFolder(root + "earlier/", target);
    }
    // What a load of the folder answers before it reads anything.
    std::string loadRefusal() { return unfinishedUnload(target + "REG_MT.TPS", target + "LPU_MT.TPS"); }

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
    std::string root, base, target;
    FolderContents earlier;
};

TEST_P(CopiedSet, AKillAtAnyStepNeverLeavesAFolderALoadTakesAsWhole)
{
    // A whole run over the earlier set, to learn its steps and what it makes.
    std::vector<std::string> steps;
    rt::FilePlacingSeam seam;
    seam.step = [&](std::string_view step, const std::string& path) {
        steps.push_back(std::string(step) + " " + fs::path(path).filename().string());
    };
    rt::setFilePlacingSeam(seam);
    ASSERT_TRUE(command());
    rt::setFilePlacingSeam({});
    const FolderContents newer = contentsOf(target);
    ASSERT_NE(newer, earlier);
    ASSERT_EQ(steps.size(), 8u); // three built, the journal, three placed, done

    const std::string mixed = "Выгрузка данных в папку " + target.substr(0, target.size() - 1) +
                              " не была завершена: файлы REG_MT.TPS и LPU_MT.TPS остались от разных "
                              "выгрузок. Повторите выгрузку.";
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("killed at " + steps[n - 1]);
        restoreEarlier();
        // The command in a child process, stopped at its n-th step as a kill or a power cut would.
        int status = 0;
        bool done = false;
        driver.start([&] {
            const pid_t child = ::fork();
            if (child == 0) {
                ::alarm(60);
                int passed = 0;
                rt::FilePlacingSeam stop;
                stop.step = [&](std::string_view, const std::string&) {
                    if (++passed == int(n))
                        ::raise(SIGKILL);
                };
                rt::setFilePlacingSeam(stop);
                GetParam().run(target);
                ::_exit(0);
            }
            ::waitpid(child, &status, 0);
            done = true;
        });
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 60000));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const FolderContents left = contentsOf(target);
        const std::string refusal = loadRefusal();
        if (left != earlier && left != newer)
            EXPECT_EQ(refusal, mixed) << "a folder of two runs is taken as whole";
        if (refusal.empty())
            EXPECT_TRUE(left == (n <= 3 ? earlier : newer)) << "not the set the run had reached";

        // The next run puts the folder right and leaves it whole.
        ASSERT_TRUE(command());
        EXPECT_EQ(contentsOf(target), newer);
        EXPECT_EQ(loadRefusal(), "");
        EXPECT_EQ(rt::testing::fileNames(target), wholeSet);
        EXPECT_FALSE(unloadStampOf(target + "REG_MT.TPS").value_or("").empty());
        EXPECT_EQ(unloadStampOf(target + "REG_MT.TPS"), unloadStampOf(target + "LPU_MT.TPS"));
    }
}

TEST_P(CopiedSet, AFullDiskLeavesTheEarlierSetAndSaysSo)
{
    std::string shown;
    for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"})
        shown += std::string(shown.empty() ? "" : "\n") + rt::DiskFullText + " Файл " + base + name +
                 " не скопирован: " + rt::dataErrorText(rt::DataErr::DriverError) + " (" + target + name +
                 ": database or disk is full)";
    {
        rt::testing::FullDisk full(target, 16384);
        EXPECT_FALSE(command({shown}));
    }
    EXPECT_EQ(contentsOf(target), earlier);
    EXPECT_EQ(loadRefusal(), "");
    EXPECT_EQ(rt::testing::fileNames(target), wholeSet);
}

TEST_P(CopiedSet, AMissingWorkingFileIsSaidAndOnlyTheActFileIsPassedOver)
{
    for (const char* name : {"REG_MT.TPS", "LPU_MT.TPS"}) {
        SCOPED_TRACE(name);
        fs::rename(base + name, root + name);
        EXPECT_FALSE(command({std::string("Файл ") + name + " не найден и не скопирован."}));
        EXPECT_EQ(contentsOf(target), earlier);
        fs::rename(root + name, base + name);
    }
    // A station that has not made its act file yet: the set is its two files, quietly.
    fs::remove(base + "INV_MT.TPS");
    EXPECT_TRUE(command());
    EXPECT_EQ(rt::testing::fileNames(target), (std::vector<std::string>{"LPU_MT.TPS", "REG_MT.TPS"}));
    EXPECT_EQ(loadRefusal(), "");
}

INSTANTIATE_TEST_SUITE_P(Commands, CopiedSet, ::testing::ValuesIn(setCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Folders that earlier builds wrote carry no stamps: a whole one still loads; one whose copy placed
// the region file and was stopped while it built the hospital file (its building name beside it)
// is refused.
TEST(FoldersOfEarlierBuilds, LoadWhereWholeAndAreRefusedWhereACopyStoppedHalfWay)
{
    lib::Installation installation;
    rt::testing::TempFolder folder;
    const std::string earlier = folder.path().string() + "/earlier/";
    fs::create_directories(earlier);
    writeExchangeFolder(earlier, {});
    ASSERT_EQ(unloadStampOf(earlier + "LPU_MT.TPS"), std::string());
    EXPECT_EQ(unfinishedUnload(earlier + "REG_MT.TPS", earlier + "LPU_MT.TPS"), "");
    fs::copy_file(earlier + "LPU_MT.TPS", earlier + "LPU_MT.TPS.NEW");
    EXPECT_EQ(unfinishedUnload(earlier + "REG_MT.TPS", earlier + "LPU_MT.TPS"),
              "Выгрузка данных в папку " + earlier.substr(0, earlier.size() - 1) +
                  " не была завершена: файлы REG_MT.TPS и LPU_MT.TPS остались от разных выгрузок. Повторите "
                  "выгрузку.");
}

} // namespace
} // namespace shell
