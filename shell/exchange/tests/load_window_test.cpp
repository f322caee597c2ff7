// LOADLPU as a user meets it: the service codes with scripted file dialogs, the loader window and
// its log, the call by name in folder mode, and the refusals; then the working base is read.
#include "shell/exchange/load_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/text.h"
#include "shell/callbyname/call_by_name.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/folders/data_folders.h"
#include "shell/service.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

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

} // namespace
} // namespace shell
