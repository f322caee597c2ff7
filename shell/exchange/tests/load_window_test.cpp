// LOADLPU as a user meets it: the service codes with scripted file dialogs, the loader window and
// its log, the call by name in folder mode, and the refusals; then the working base is read.
#include "shell/exchange/load_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "data/application_tables.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/layout_check.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/folders/data_folders.h"
#include "shell/service.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

// The files of a whole copy of a station's folder.
std::vector<SourceFile> setOf(const std::string& station)
{
    return {{station + "REG_MT.TPS"}, {station + "LPU_MT.TPS"}};
}

// Stores the devices of the hospital file at path in their older layout, as an installation of an
// earlier version kept them: two of each hospital.
void devicesInOldLayout(const std::string& path, const std::vector<int>& hospitals)
{
    const rt::TableDescription& old = *data::oldLayoutByPrefix("AA15O");
    ASSERT_EQ(rt::dropDataTables(path, {"AA15"}), 0);
    rt::DataSession session;
    rt::TableCopy t(old, session);
    ASSERT_EQ(t.create(path, "AA15"), 0);
    rt::DataTransaction tr(session, {&t}, 1);
    for (int h : hospitals)
        for (int n = 1; n <= 2; ++n) {
            fillRecord(t.record(), h, n);
            ASSERT_EQ(t.add(), 0);
        }
    ASSERT_EQ(tr.commit(), 0);
}

// Another station's whole copy of a folder into target, in a process of its own that stands still
// once the copy's region file is in place (its hospital file not yet, the folder's placing lock
// held) for pause milliseconds, or until it is killed (pause < 0). Returns when it stands there.
pid_t stationPlacing(const std::string& from, const std::string& target, int pause)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        ::close(ready[0]);
        rt::FilePlacingSeam seam;
        seam.step = [&](std::string_view step, const std::string& path) {
            if (step != "placed" || fs::path(path).filename() != "REG_MT.TPS")
                return;
            const char c = 1;
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(2);
            if (pause < 0)
                ::pause();
            ::usleep(useconds_t(pause) * 1000);
        };
        rt::setFilePlacingSeam(seam);
        ::_exit(copyDataSet(setOf(from), target, WholeCopyRun).ok() ? 0 : 1);
    }
    ::close(ready[1]);
    char c = 0;
    const bool standing = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    return standing ? child : -1;
}

class LoadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = (folder.path() / "source").string() + "/";
        base = (folder.path() / "base").string() + "/";
        for (const std::string& f : {source, base, (folder.path() / "temp").string()})
            fs::create_directories(f);
        glo::process().PATHBASE = base;
        glo::process().PATHBASE1 = base;
        glo::process().PATHTEMP = (folder.path() / "temp").string() + "/";
        glo::process().VERSIA = rt::fixedString(DataVersion, 10);
        setLoader(LOADLPU);
    }
    void TearDown() override { setLoader({}); }

    // What the version check says of a file.
    std::string reasonFor(const std::string& path)
    {
        std::string reason;
        driver.start([&] {
            CHECKVERSIA(path);
            reason = lib::jobState().ERR;
        });
        return reason;
    }
    // As a message box shows it.
    static std::string shown(std::string text)
    {
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }
    std::string logOf(lib::DriverWindow& w) { return w.value("?S1"); }
    // Two stations' folders: the first's set (hospitals 1 and 2), the second's (hospital 3, an
    // older state).
    void writeStations()
    {
        first = (folder.path() / "first").string() + "/";
        second = (folder.path() / "second").string() + "/";
        fs::create_directories(first);
        fs::create_directories(second);
        writeExchangeFolder(first);
        FileContent other;
        other.hospitals = {3};
        other.variant = 1;
        writeExchangeFolder(second, other);
    }
    // Until the load is over: the log shown and "Ok" usable again.
    bool loaded(lib::DriverWindow& w)
    {
        return driver.runUntil(
            [&] {
                rt::Window& win = w.window();
                return !logOf(w).empty() && win.enabled(win.controlNumber("?BOK"));
            },
            60000);
    }

    lib::Installation installation;
    rt::testing::TempFolder folder;
    std::string source, base;
    std::string first, second;
    lib::WindowDriver driver;
};

TEST_F(LoadWindow, ReplaceAllLoadsTheChosenHospitalFileAndShowsTheLogUntilOk)
{
    writeExchangeFolder(source);
    driver.expectFileDialog(source + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
    driver.start([] { SERVICE("LOADLPU1"); });
    auto w = driver.window("Замена!");
    ASSERT_TRUE(loaded(w));
    const std::string log = logOf(w);
    EXPECT_EQ(log.rfind("Add !Ok AA_R1\n", 0), 0u) << log;
    EXPECT_NE(log.find("Delete OK AA1\n"), std::string::npos);
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), rowsOf(source + "LPU_MT.TPS", hospitalLabels()));
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(source + "REG_MT.TPS", regionLabels()));
    w.press("Ok");
    EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Замена!"); }));
    EXPECT_EQ(loaderLastFolder(), source);
    driver.verifyScriptDone();
}

TEST_F(LoadWindow, TheRegionFileAloneIsAddedFromItsOwnDialog)
{
    writeExchangeFolder(source);
    driver.expectFileDialog(source + "REG_MT.TPS", "Найдите файл региона (REG_MT.TPS)");
    driver.start([] { SERVICE("LOADREG"); });
    auto w = driver.window("Дополнение");
    ASSERT_TRUE(loaded(w));
    EXPECT_NE(logOf(w).find("Add !Ok FIN3"), std::string::npos);
    EXPECT_EQ(logOf(w).find("AA1"), std::string::npos);
    w.press("Ok");
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(source + "REG_MT.TPS", regionLabels()));
    EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA1").empty());
}

TEST_F(LoadWindow, ACancelledDialogEndsQuietly)
{
    driver.expectFileDialog("", "Найдите файл ЛПУ (LPU_MT.TPS)");
    std::string result = "x";
    driver.start([&] { result = LOADLPU("L", ""); });
    EXPECT_EQ(result, "");
    EXPECT_TRUE(driver.windowTitles().empty());
    driver.verifyScriptDone();
}

TEST_F(LoadWindow, TheCallByNameLoadsAFolderAndReturnsItsLog)
{
    writeExchangeFolder(source);
    std::string result;
    driver.start([&] { result = ExeProc("SEL", "LOADLPU", "", source); });
    EXPECT_EQ(result.rfind(source + "REG_MT.TPS\r\nAdd !Ok AA_R1\r\n", 0), 0u) << result;
    EXPECT_NE(result.find("\r\n\r\n" + source + "LPU_MT.TPS\r\nAdd !Ok AA1\r\n"), std::string::npos)
        << result;
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), rowsOf(source + "LPU_MT.TPS", hospitalLabels()));
    const std::vector<std::string> unbuilt = unbuiltCallByNames();
    EXPECT_EQ(std::find(unbuilt.begin(), unbuilt.end(), "LOADLPU"), unbuilt.end());
}

TEST_F(LoadWindow, TheWorkingBaseThroughALinkIsRefusedInBothWays)
{
    writeExchangeFolder(base);
    const fs::path link = folder.path() / "link";
    fs::create_directory_symlink(fs::path(base).parent_path(), link);
    const std::string rows = rowsOf(base + "LPU_MT.TPS", "AA15").front();
    driver.expectFileDialog((link / "LPU_MT.TPS").string(), "Найдите файл ЛПУ (LPU_MT.TPS)");
    driver.expectMessage("Запись в самого себя запрещено!", "OK", "Ошибка");
    std::string interactive = "x", byName;
    driver.start([&] {
        interactive = LOADLPU("", "1");
        byName = ExeProc("SEL", "LOADLPU", "1", link.string());
    });
    driver.verifyScriptDone();
    EXPECT_EQ(interactive, "");
    EXPECT_EQ(byName, "Запись в самого себя запрещено!");
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", "AA15").size(), 4u);
}

TEST_F(LoadWindow, AHospitalFileWithoutItsRegionFileLoadsNothing)
{
    writeHospitalFile(source + "LPU_MT.TPS");
    const std::string reason = reasonFor(source + "REG_MT.TPS");
    ASSERT_FALSE(reason.empty());
    driver.expectFileDialog(source + "LPU_MT.TPS");
    driver.expectMessage(shown(reason), "OK");
    driver.start([] { LOADLPU("", ""); });
    EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Дополнение"); }));
    driver.verifyScriptDone();
    EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA1").empty());
}

TEST_F(LoadWindow, AnOldVersionIsShownAndNothingLoaded)
{
    FileContent old;
    old.version = "1.80";
    writeExchangeFolder(source, old);
    const std::string reason = reasonFor(source + "REG_MT.TPS");
    ASSERT_NE(reason.find("1.80"), std::string::npos) << reason;
    driver.expectFileDialog(source + "REG_MT.TPS");
    driver.expectMessage(shown(reason), "OK");
    driver.start([] { LOADLPU("R", ""); });
    EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Дополнение"); }));
    driver.verifyScriptDone();
    EXPECT_TRUE(rowsOf(base + "REG_MT.TPS", "AA_RO1").empty());
}

TEST_F(LoadWindow, InFolderModeAnOldHospitalFileLeavesTheRegionFileLoaded)
{
    writeRegionFile(source + "REG_MT.TPS");
    FileContent old;
    old.version = "1.80";
    writeHospitalFile(source + "LPU_MT.TPS", old);
    const std::string reason = reasonFor(source + "LPU_MT.TPS");
    std::string result;
    driver.start([&] { result = ExeProc("SEL", "LOADLPU", "", source); });
    EXPECT_EQ(result, source + "LPU_MT.TPS\r\n" + reason);
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(source + "REG_MT.TPS", regionLabels()));
    EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA1").empty());
}

// Another station's whole copy is placed into the folder while the region file loads: the load goes
// on with the hospital file of the set it began with, never the one placed meanwhile.
TEST_F(LoadWindow, ASetPlacedBetweenTheTwoFilesIsNotMixedIntoTheLoad)
{
    writeStations();
    ASSERT_TRUE(copyDataSet(setOf(first), source, WholeCopyRun).ok());
    driver.expectFileDialog(source + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
    driver.start([] { SERVICE("LOADLPU"); });
    auto w = driver.window("Дополнение");
    bool placed = false;
    ASSERT_TRUE(driver.runUntil(
        [&] {
            // The region file's last table has been read: the other station's copy takes its place.
            if (!placed && logOf(w).find("FIN3") != std::string::npos)
                placed = copyDataSet(setOf(second), source, WholeCopyRun).ok();
            rt::Window& win = w.window();
            return placed && win.enabled(win.controlNumber("?BOK"));
        },
        60000));
    ASSERT_EQ(rowsOf(source + "LPU_MT.TPS", "AA1"), rowsOf(second + "LPU_MT.TPS", "AA1"));
    EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(first + "REG_MT.TPS", regionLabels()));
    EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), rowsOf(first + "LPU_MT.TPS", hospitalLabels()));
    w.press("Ok");
    EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Дополнение"); }));
    driver.verifyScriptDone();
}

// Both sets keep their devices in the older layout. Another station's copy is placed into the
// folder while the load's layout check looks at the dictionaries, its last step: the load goes on
// with the files whose layout it checked and converted, never with the set placed meanwhile,
// whose devices nobody converted.
TEST_F(LoadWindow, ASetPlacedBetweenTheLayoutCheckAndTheHoldIsNotLoaded)
{
    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(9, 5, 3));
    writeStations();
    devicesInOldLayout(first + "LPU_MT.TPS", {1, 2});
    devicesInOldLayout(second + "LPU_MT.TPS", {3});
    // What loading the first set gives: its devices in the current layout.
    const std::string expected = (folder.path() / "expected").string() + "/";
    fs::create_directories(expected);
    fs::copy_file(first + "LPU_MT.TPS", expected + "LPU_MT.TPS");
    const rt::TableDescription& devices = *data::tableByLabel("AA15");
    ASSERT_EQ(convertTable(*data::oldLayoutByPrefix("AA15O"), devices, expected + "LPU_MT.TPS", "AA15").error,
              0);

    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "from the dialog");
        fs::remove_all(base);
        fs::create_directories(base);
        ASSERT_TRUE(copyDataSet(setOf(first), source, WholeCopyRun).ok());
        bool placed = false;
        rt::AttachSeam seam;
        seam.nothingThere = [&](const std::string& path) {
            if (!placed && fs::path(path).filename() == "BASE_MT.TPS")
                placed = copyDataSet(setOf(second), source, WholeCopyRun).ok();
        };
        rt::setAttachSeam(seam);
        struct SeamOff {
            ~SeamOff() { rt::setAttachSeam({}); }
        } seamOff;
        if (!byName)
            driver.expectFileDialog(source + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
        driver.expectMessage("Конвертировать ?\nТекущее состояние будет сохранено в\n" + base +
                                 "SAVE/20260307 09-05-03/",
                             "Да", "Требуется конвертирование !");
        std::string log;
        if (byName) {
            bool done = false;
            driver.start([&] {
                log = ExeProc("SEL", "LOADLPU", "", source);
                done = true;
            });
            EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        } else {
            driver.start([] { SERVICE("LOADLPU"); });
            ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("Дополнение"); }, 60000));
            auto w = driver.window("Дополнение");
            EXPECT_TRUE(loaded(w));
            log = logOf(w);
            w.press("Ok");
            EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Дополнение"); }));
        }
        driver.verifyScriptDone();
        ASSERT_TRUE(placed);
        ASSERT_EQ(rowsOf(source + "LPU_MT.TPS", "AA1"), rowsOf(second + "LPU_MT.TPS", "AA1"));
        EXPECT_EQ(log.find("ошибка 47"), std::string::npos) << log;
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()),
                  rowsOf(expected + "LPU_MT.TPS", hospitalLabels()));
        EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(first + "REG_MT.TPS", regionLabels()));
    }
}

// ---- A set that another station is placing into the folder now

struct PlacingCase {
    const char* name;
    int pause;     // how long the other station's copy stands still half placed; < 0: it never ends
    bool byFolder; // the call by name with the folder; otherwise the file chosen in the dialog
};

const PlacingCase placingCases[] = {
    {"EndingWithinTheWaitIsLoadedByName", 700, true},
    {"EndingWithinTheWaitIsLoadedFromTheDialog", 700, false},
    {"GoingOnIsRefusedByName", -1, true},
    {"GoingOnIsRefusedFromTheDialog", -1, false},
};

class PlacedNow : public LoadWindow, public ::testing::WithParamInterface<PlacingCase> {};

// The folder holds one copy; another station's copy stands half placed in it: its region file in
// place, its hospital file not yet. The load waits for it a few seconds, then loads the copy it
// placed; or, while it goes on, says so instead of calling it unfinished, and loads nothing.
TEST_P(PlacedNow, IsWaitedForOrRefusedAsGoingOn)
{
    const PlacingCase& c = GetParam();
    const bool ends = c.pause >= 0;
    writeStations();
    ASSERT_TRUE(copyDataSet(setOf(first), source, WholeCopyRun).ok());
    const pid_t station = stationPlacing(second, source, c.pause);
    ASSERT_GT(station, 0);
    const std::string going = "Выгрузка всех данных в папку " + source.substr(0, source.size() - 1) +
                              " сейчас идёт. Повторите загрузку, когда она закончится.";

    std::string log;
    bool done = false;
    if (c.byFolder) {
        driver.start([&] {
            log = ExeProc("SEL", "LOADLPU", "", source);
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        if (ends)
            EXPECT_EQ(log.rfind(source + "REG_MT.TPS\r\nAdd !Ok AA_R1\r\n", 0), 0u) << log;
        else
            EXPECT_EQ(log, source + "REG_MT.TPS\r\n" + going);
    } else {
        driver.expectFileDialog(source + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
        if (!ends)
            driver.expectMessage(going, "OK", "Ошибка");
        driver.start([&] {
            SERVICE("LOADLPU");
            done = true;
        });
        if (ends) {
            driver.runUntil([&] { return done || driver.hasWindow("Дополнение"); }, 60000);
            ASSERT_TRUE(driver.hasWindow("Дополнение"));
            auto w = driver.window("Дополнение");
            EXPECT_TRUE(loaded(w));
            w.press("Ok");
        }
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 60000));
        driver.verifyScriptDone();
    }
    int status = 0;
    if (!ends)
        ::kill(station, SIGKILL);
    ::waitpid(station, &status, 0);
    if (ends) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()),
                  rowsOf(second + "LPU_MT.TPS", hospitalLabels()));
        EXPECT_EQ(rowsOf(base + "REG_MT.TPS", regionLabels()), rowsOf(second + "REG_MT.TPS", regionLabels()));
    } else {
        EXPECT_TRUE(rowsOf(base + "LPU_MT.TPS", "AA1").empty());
        EXPECT_TRUE(rowsOf(base + "REG_MT.TPS", "AA_RO1").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacedNow, ::testing::ValuesIn(placingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged hospital files

struct DamagedCase {
    const char* name;
    Damage damage;
    bool replace;
    bool byFolder;   // the call by name with the folder; otherwise the file chosen in the dialog
    const char* why; // what the log says of AA15
};

const DamagedCase damagedCases[] = {
    // A table the file does not hold is an empty one (the added file is still not whole: records
    // of works are refused, their numbers taken by the older state); replacing refuses it where it
    // would delete stored records of the file's hospitals from that table.
    {"MissingTableAdded", Damage::MissingTable, false, false, "AA15 "},
    {"MissingTableAddedByFolder", Damage::MissingTable, false, true, "AA15 "},
    {"MissingTableReplaced", Damage::MissingTable, true, false, "AA15 - нет в файле"},
    {"MissingTableReplacedByFolder", Damage::MissingTable, true, true, "AA15 - нет в файле"},
    {"OtherColumnsAdded", Damage::OtherColumns, false, false,
     "AA15 - таблица пропущена, ошибка 47 Неверная структура файла"},
    {"OtherColumnsAddedByFolder", Damage::OtherColumns, false, true,
     "AA15 - таблица пропущена, ошибка 47 Неверная структура файла"},
    {"OtherColumnsReplaced", Damage::OtherColumns, true, false, "AA15 - ошибка 47 Неверная структура файла"},
    {"OtherColumnsReplacedByFolder", Damage::OtherColumns, true, true,
     "AA15 - ошибка 47 Неверная структура файла"},
    {"TextInANumberAdded", Damage::TextInNumber, false, false,
     "Add !Ok AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInANumberAddedByFolder", Damage::TextInNumber, false, true,
     "Add !Ok AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInANumberReplaced", Damage::TextInNumber, true, false,
     "AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInANumberReplacedByFolder", Damage::TextInNumber, true, true,
     "AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInADateAdded", Damage::TextInDate, false, false,
     "Add !Ok AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInADateAddedByFolder", Damage::TextInDate, false, true,
     "Add !Ok AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInADateReplaced", Damage::TextInDate, true, false,
     "AA15 - не принято записей: 1, значение не подходит к типу поля"},
    {"TextInADateReplacedByFolder", Damage::TextInDate, true, true,
     "AA15 - не принято записей: 1, значение не подходит к типу поля"},
};

class DamagedFile : public LoadWindow, public ::testing::WithParamInterface<DamagedCase> {};

// The base holds an older state of the incoming hospitals. Replacing refuses the whole file and
// leaves the base as it was; adding skips the table or leaves out the record and loads the rest.
TEST_P(DamagedFile, ReplacingChangesNothingAddingLeavesOutTheDamage)
{
    const DamagedCase& c = GetParam();
    writeExchangeFolder(source);
    FileContent older;
    older.variant = 1;
    writeExchangeFolder(base, older);
    const auto before = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    // What adding the file undamaged gives.
    const std::string clean = (folder.path() / "clean").string() + "/";
    fs::create_directories(clean);
    fs::copy_file(source + "LPU_MT.TPS", clean + "LPU_MT.TPS");
    fs::create_directories(clean + "base/");
    fs::copy_file(base + "LPU_MT.TPS", clean + "base/LPU_MT.TPS");
    ASSERT_EQ(loadHospitalFile(clean + "LPU_MT.TPS", clean + "base/", false, {}).error, 0);
    const auto added = rowsOf(clean + "base/LPU_MT.TPS", hospitalLabels());
    damageDevices(source + "LPU_MT.TPS", c.damage);
    const std::string file = source + "LPU_MT.TPS";
    // Replacing: "AA15 - " and the reason in the log, the reason in the message.
    const std::string failed =
        c.replace ? "Файл " + file + " не загружен: таблица AA15: " + std::string(c.why).substr(7) : "";

    std::string log;
    if (c.byFolder) {
        driver.start([&] { log = ExeProc("SEL", "LOADLPU", c.replace ? "1" : "", source); });
    } else {
        driver.expectFileDialog(file, "Найдите файл ЛПУ (LPU_MT.TPS)");
        driver.expectMessage(c.replace ? failed
                                       : file + ": Файл загружен не полностью, см. протокол загрузки.",
                             "OK", "Ошибка");
        driver.start([&] { SERVICE(c.replace ? "LOADLPU1" : "LOADLPU"); });
        auto w = driver.window(c.replace ? "Замена!" : "Дополнение");
        ASSERT_TRUE(loaded(w));
        log = logOf(w);
        w.press("Ok");
        EXPECT_TRUE(driver.runUntil([&] { return driver.windowTitles().empty(); }));
        driver.verifyScriptDone();
    }
    for (std::size_t at; (at = log.find('\r')) != std::string::npos;)
        log.erase(at, 1);
    EXPECT_NE(log.find(std::string(c.why) + "\n"), std::string::npos) << log;
    if (c.replace) {
        EXPECT_NE(log.find(failed + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Delete OK"), std::string::npos) << log;
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), before);
        return;
    }
    // Adding: every other table arrives; AA15 keeps its stored records where the file's could not
    // be taken.
    const auto now = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
    for (const std::string& label : hospitalLabels()) {
        if (label != "AA15") {
            EXPECT_EQ(now.at(label), added.at(label)) << label;
        }
    }
    std::vector<std::string> devices = added.at("AA15");
    if (c.damage == Damage::MissingTable || c.damage == Damage::OtherColumns) {
        devices = before.at("AA15");
    } else {
        rt::Record incoming(*data::tableByLabel("AA15")), stored(*data::tableByLabel("AA15"));
        fillRecord(incoming, 1, 1);
        fillRecord(stored, 1, 1, 1);
        std::replace(devices.begin(), devices.end(), rowText(incoming), rowText(stored));
        std::sort(devices.begin(), devices.end());
    }
    EXPECT_EQ(now.at("AA15"), devices);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell
