// The unload of a station just installed by the program's own first start: the period unload and
// the year archive end with their message and hold every table their files declare; a base the
// user may only read unloads; the working data folder is refused by the run itself; and a run that
// fails half-way leaves the earlier unload's files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/tests/full_disk.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/tests/fresh_station.h"
#include "shell/exchange/unload.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

const char* const unloadFiles[] = {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"};

// Every file of a folder (not below it) with its bytes.
std::map<std::string, std::string> bytesOf(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& f : fs::directory_iterator(folder)) {
        if (!f.is_regular_file())
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out[f.path().filename().string()] = text.str();
    }
    return out;
}

class FreshUnload : public FreshStation {
protected:
    void SetUp() override
    {
        FreshStation::SetUp();
        driver.fixClock(rt::dayNumber(2013, 6, 14), rt::timeNumber(10, 0, 0));
    }
    // Runs UNLOADDATA of the kind to its end; answer plays the user at the period dialog.
    void unloadData(const char* kind, const std::function<void()>& answer)
    {
        bool done = false;
        driver.start([&] {
            UNLOADDATA(kind);
            done = true;
        });
        answer();
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        driver.verifyScriptDone();
    }
    // The unload's copy goes into temporaryFolder; empty: the system's temporary folder.
    UnloadOutcome unload(const std::string& base, const std::string& target,
                         const std::string& temporaryFolder = {})
    {
        fs::create_directories(target);
        UnloadJob job;
        job.dataFolder = base;
        job.target = target;
        job.temporaryFolder = temporaryFolder;
        job.period = {rt::dayNumber(2013, 1, 1), rt::dayNumber(2013, 12, 31)};
        return runUnload(job);
    }
    // Each file of the unload in the folder holds every table its file declares.
    void expectComplete(const std::string& folder)
    {
        for (const char* file : unloadFiles) {
            EXPECT_TRUE(fs::exists(folder + file)) << file;
            EXPECT_EQ(missingTables(folder + file, file), std::vector<std::string>{}) << file;
        }
        for (const char* file : {"REG_MT.TPS", "LPU_MT.TPS"})
            EXPECT_EQ(versionsOf(folder + file), std::vector<std::string>{"1.91"}) << file;
    }
};

TEST_F(FreshUnload, TheDeclarationsNameTheTablesOfEachFile)
{
    EXPECT_EQ(declaredLabels("LPU_MT.TPS").size(), 31u);
    EXPECT_EQ(declaredLabels("REG_MT.TPS").size(), 18u);
    EXPECT_EQ(declaredLabels("INV_MT.TPS").size(), 19u);
}

class FreshLevels : public FreshUnload, public ::testing::WithParamInterface<FirstLevel> {};

// A hospital unloading for the region, a region for the centre: the first unload of a station
// that never opened an act window.
TEST_P(FreshLevels, TheFirstPeriodUnloadEndsWithItsMessageAndHoldsEveryTable)
{
    const std::string base = firstStart("station", GetParam());
    ASSERT_FALSE(fs::exists(base + "INV_MT.TPS"));
    ASSERT_TRUE(missingTables(base + "LPU_MT.TPS", "LPU_MT.TPS").empty()); // made whole at the first start
    const auto before = bytesOf(base);
    const std::string out = folder + "out/";
    driver.expectFileDialog(out, "Выберите маршрут для копирования выбранного периода");
    driver.expectMessage("Выгрузка данных \nПериод : за 2013 год\nв " + out +
                             "\nзавершена!\nВремя выполнения : 00:00:00",
                         "OK", "Сообщение");
    unloadData("ПЕРИОД", [&] { driver.window("Выберите копируемый период!").press("?OK"); });
    expectComplete(out);
    EXPECT_EQ(bytesOf(base), before); // the working base is only read
    EXPECT_EQ(rt::checkDataFile(out + "LPU_MT.TPS"), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, FreshLevels, ::testing::Values(FirstLevel::Hospital, FirstLevel::Region),
                         [](const auto& info) {
                             return std::string(info.param == FirstLevel::Hospital ? "Hospital" : "Region");
                         });

TEST_F(FreshUnload, TheYearArchiveOfAFreshHospitalEndsWithItsMessage)
{
    const std::string base = firstStart("station", FirstLevel::Hospital);
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    driver.expectMessage("Если вы не уверены в надежности электропитания, \nто при выборе периода нажмите на "
                         "кнопку \"Отменить\" \nи в настройках сделать \"Сохранить базу\"!",
                         "OK", "Сообщение");
    driver.expectMessage("Выгрузка данных \n за 2012 год\nв " + out +
                             "\nзавершена!\nВремя выполнения : 00:00:00",
                         "OK", "Сообщение");
    unloadData("ГОД",
               [&] { driver.window("Выберите выгружаемый год!").choose("?YEAR", "2012").press("?OK"); });
    expectComplete(out);
    EXPECT_FALSE(fs::exists(base + "INV_MT.TPS"));
}

// Runs body in a child process as a user who may not write the working base (the user "nobody"
// when the test runs as root, whom permissions do not stop); the child's failure text, empty when
// body succeeded.
std::string asReader(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const std::string failure = body();
        if (!failure.empty() && ::write(channel[1], failure.data(), failure.size()) < 0)
            ::_exit(3);
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && failure.empty()))
        failure += "the child ended with status " + std::to_string(status);
    return failure;
}

TEST_F(FreshUnload, ABaseTheUserMayOnlyReadUnloads)
{
    const std::string base = firstStart("station", FirstLevel::Hospital);
    const std::string out = folder + "out/", work = folder + "work/";
    for (const std::string& f : {out, work}) {
        fs::create_directories(f);
        fs::permissions(f, fs::perms::all);
    }
    for (const std::string& f : {folder, folder + "station/"})
        fs::permissions(f, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const auto& f : fs::directory_iterator(base))
        if (f.is_regular_file())
            fs::permissions(f.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(base, readOnlyFolder);
    const auto before = bytesOf(base);
    const std::string failure = asReader([&] {
        // The reader's own temporary folder, as the program's is the user's: the system's may be one
        // that only its owner writes.
        rt::setDataWorkFolder(work);
        return unload(base, out, work).failure;
    });
    fs::permissions(base, fs::perms::owner_all);
    EXPECT_EQ(failure, "");
    expectComplete(out);
    EXPECT_EQ(bytesOf(base), before);
}

// A direct run whose target is the working data folder, a folder above it, or a link to it.
struct WorkingFolderCase {
    const char* name;
    std::string (*target)(const std::string& root, const std::string& base);
};

const WorkingFolderCase workingFolderCases[] = {
    {"TheDataFolder", [](const std::string&, const std::string& base) { return base; }},
    {"TheFolderAbove", [](const std::string& root, const std::string&) { return root + "station/"; }},
    {"ALinkToIt",
     [](const std::string& root, const std::string& base) {
         fs::create_directory_symlink(base, root + "link");
         return root + "link/";
     }},
};

class FreshWorkingFolder : public FreshUnload, public ::testing::WithParamInterface<WorkingFolderCase> {};

TEST_P(FreshWorkingFolder, IsRefusedByTheRunAndTheWorkingFilesStayAsTheyWere)
{
    const std::string base = firstStart("station", FirstLevel::Hospital);
    const auto before = bytesOf(base);
    const UnloadOutcome outcome = unload(base, GetParam().target(folder, base));
    EXPECT_EQ(outcome.failure, "Выберите другой путь, вы выбрали путь к рабочей базе!");
    EXPECT_EQ(bytesOf(base), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshWorkingFolder, ::testing::ValuesIn(workingFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What makes a run fail half-way, set up in the working base and the target holding an earlier
// unload.
struct HalfWayCase {
    const char* name;
    void (*obstacle)(const std::string& base, const std::string& target);
    void (*clear)(const std::string& base, const std::string& target);
};

std::unique_ptr<rt::testing::FullDisk>& fullDisk()
{
    static std::unique_ptr<rt::testing::FullDisk> disk;
    return disk;
}

const HalfWayCase halfWayCases[] = {
    // The region and act files are written; the hospital file cannot be.
    {"TheHospitalFileCannotBeWritten",
     [](const std::string&, const std::string& target) {
         // The disk fills up while the hospital file is built beside its target.
         fullDisk() = std::make_unique<rt::testing::FullDisk>(target + ".LPU_MT.TPS.", 8192);
     },
     [](const std::string&, const std::string&) { fullDisk().reset(); }},
    // The region file is written; the act file cannot be copied.
    {"TheActFileCannotBeCopied",
     [](const std::string& base, const std::string&) {
         std::ofstream(base + "INV_MT.TPS") << "not a data file";
     },
     [](const std::string& base, const std::string&) { fs::remove(base + "INV_MT.TPS"); }},
};

class FreshHalfWay : public FreshUnload, public ::testing::WithParamInterface<HalfWayCase> {};

TEST_P(FreshHalfWay, LeavesTheEarlierUnloadAsItWas)
{
    const HalfWayCase& c = GetParam();
    const std::string base = firstStart("station", FirstLevel::Hospital);
    const std::string out = folder + "out/";
    const UnloadOutcome first = unload(base, out);
    ASSERT_TRUE(first.ok()) << first.failure;
    const auto earlier = bytesOf(out);
    ASSERT_EQ(earlier.size(), 3u);

    // The station's first hospital record, which the next unload carries.
    rt::Record hospital(*data::tableByLabel("AA1"));
    hospital.clear();
    hospital.setText("AA1:ID", "H1");
    addRecord(base + "LPU_MT.TPS", "AA1", hospital);
    c.obstacle(base, out);
    const UnloadOutcome failed = unload(base, out);
    EXPECT_FALSE(failed.ok());
    for (const char* file : unloadFiles)
        EXPECT_EQ(bytesOf(out)[file], earlier.at(file)) << file;

    c.clear(base, out);
    const UnloadOutcome next = unload(base, out);
    ASSERT_TRUE(next.ok()) << next.failure;
    expectComplete(out);
    EXPECT_EQ(rowsOf(out + "LPU_MT.TPS", "AA1").size(), 1u);
    EXPECT_EQ(bytesOf(out).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshHalfWay, ::testing::ValuesIn(halfWayCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell
