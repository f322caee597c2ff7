// The whole copy for the centre and the backup of the data files, as the user starts them: each
// lands as one set. A run killed at any step never leaves a folder that a load takes as whole, and
// the next run into the folder puts it right; a full disk leaves the earlier set as it was; a
// working file that is missing is said, only the act file (made when first needed) is passed over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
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
    // What a load of the folder says when the command was stopped there (the folder without its
    // separator): the run stopped, and to repeat it.
    std::string (*stopped)(const std::string& folder);
};

const SetCommand setCommands[] = {
    {"WholeCopy", [](const std::string& root, const std::string&) { return root + "copy/"; },
     [](const std::string& target) { return copyAllData(target); },
     [](const std::string& folder) {
         return "Выгрузка всех данных в папку " + folder +
                " не была завершена. Повторите \"Выгрузить все данные для ЦЕНТРА\".";
     }},
    {"SecondBackupOfTheDay",
     [](const std::string&, const std::string& base) { return base + "SAVE/20260307/"; },
     [](const std::string&) { return backUpDataFiles(); },
     [](const std::string& folder) {
         return "Сохранение базы в папку " + folder + " не было завершено. Повторите \"Сохранить БАЗУ\".";
     }},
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
    std::string loadRefusal() { return loadRefusalOf(target); }
    static std::string loadRefusalOf(const std::string& folder)
    {
        return unfinishedUnload(folder + "REG_MT.TPS", folder + "LPU_MT.TPS");
    }
    // Runs body in a child process stopped (SIGKILL) at its n-th step of placing files, as a kill
    // or a power cut would; true when it was stopped so.
    bool killedAt(int n, const std::function<void()>& body)
    {
        int status = 0;
        bool done = false;
        driver.start([&] {
            const pid_t child = ::fork();
            if (child == 0) {
                ::alarm(60);
                int passed = 0;
                rt::FilePlacingSeam stop;
                stop.step = [&](std::string_view, const std::string&) {
                    if (++passed == n)
                        ::raise(SIGKILL);
                };
                rt::setFilePlacingSeam(stop);
                body();
                ::_exit(0);
            }
            ::waitpid(child, &status, 0);
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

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

    const std::string stopped = GetParam().stopped(target.substr(0, target.size() - 1));
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("killed at " + steps[n - 1]);
        restoreEarlier();
        // The command in a child process, stopped at its n-th step as a kill or a power cut would.
        ASSERT_TRUE(killedAt(int(n), [&] { GetParam().run(target); }));

        const FolderContents left = contentsOf(target);
        const std::string refusal = loadRefusal();
        if (left != earlier && left != newer)
            EXPECT_EQ(refusal, stopped) << "a folder of two runs is taken as whole";
        // Stopped once its journal was written, before or after its first file moved: the load
        // says which run was stopped, also while every file is still the earlier set's.
        if (n >= 4 && n < steps.size())
            EXPECT_EQ(refusal, stopped);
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

// A copy whose building file goes before the set is placed (removed by hand, or by a station whose
// locks do not reach this one's): the command fails saying so, and the folder keeps the earlier set
// whole, with nothing of the run left.
TEST_P(CopiedSet, ACopyWhoseBuildingFileWentFailsAndLeavesTheEarlierSet)
{
    rt::FilePlacingSeam seam;
    seam.step = [&](std::string_view step, const std::string& path) {
        if (step != "built" || fs::path(path).filename() != "LPU_MT.TPS")
            return;
        for (const auto& entry : fs::directory_iterator(target))
            if (const std::string name = entry.path().filename().string();
                name.starts_with(".LPU_MT.TPS.") && name.ends_with(".building"))
                fs::remove(entry.path());
    };
    rt::setFilePlacingSeam(seam);
    const bool done =
        command({"Копия в папку " + target + " не сделана: " + rt::dataErrorText(rt::DataErr::FileNotFound) +
                 " (" + target + "LPU_MT.TPS: " + std::strerror(ENOENT) + ")"});
    rt::setFilePlacingSeam({});
    EXPECT_FALSE(done);
    EXPECT_EQ(contentsOf(target), earlier);
    EXPECT_EQ(loadRefusal(), "");
    EXPECT_EQ(rt::testing::fileNames(target), wholeSet);
}

// The next backup finishes or clears what stopped runs left in every folder under SAVE: a backup of
// another day stopped before its set was placed (its whole-size building files), and the layout
// conversion's backup stopped half placed.
TEST_P(CopiedSet, TheNextBackupClearsWhatStoppedRunsLeftUnderSave)
{
    if (std::string(GetParam().name) != "SecondBackupOfTheDay")
        GTEST_SKIP() << "the backup's own";
    driver.fixClock(rt::dayNumber(2026, 3, 6), rt::timeNumber(18, 0, 0));
    const std::string dayBefore = base + "SAVE/20260306/", conversion = base + "SAVE/20260301 10-00-00/";
    ASSERT_TRUE(killedAt(3, [] { backUpDataFiles(); })); // its three files built, none placed
    ASSERT_EQ(rt::testing::fileNames(dayBefore).size(), 3u);
    fs::create_directories(conversion);
    std::vector<SourceFile> files;
    for (const std::string& name : {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"})
        files.push_back({base + name, true});
    ASSERT_TRUE(killedAt(5, [&] { copyDataSet(files, conversion, BackupRun); })); // one file placed
    ASSERT_EQ(loadRefusalOf(conversion), "Сохранение базы в папку " +
                                             conversion.substr(0, conversion.size() - 1) +
                                             " не было завершено. Повторите \"Сохранить БАЗУ\".");

    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    ASSERT_TRUE(command());
    EXPECT_TRUE(rt::testing::fileNames(dayBefore).empty());
    EXPECT_EQ(loadRefusalOf(conversion), "");
    EXPECT_EQ(rt::testing::fileNames(conversion), wholeSet);
    EXPECT_EQ(contentsOf(conversion), contentsOf(target));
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
