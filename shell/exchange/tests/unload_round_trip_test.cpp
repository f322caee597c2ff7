// The round trip of the exchange: a hospital's unload for a period, loaded by the loader into an
// empty region base, arrives whole, table by table; and a hospital just installed by the program's
// own first start reaches a region just installed the same way, in both ways of loading.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/tests/fresh_station.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

// The period unload of the working base into the target folder.
UnloadOutcome unloadPeriod(const std::string& base, const std::string& target, DayPeriod period)
{
    UnloadJob job;
    job.dataFolder = base;
    job.target = target;
    job.period = period;
    return runUnload(job);
}

TEST(UnloadRoundTrip, APeriodUnloadLoadsIntoAnEmptyRegionBaseWhole)
{
    rt::testing::TempFolder folder;
    const std::string root = folder.path().string() + "/";
    const std::string base = root + "base/", out = root + "out/", region = root + "region/";
    for (const std::string& f : {base, out, region})
        fs::create_directories(f);
    FileContent content;
    content.hospitals = {1, 2, 3};
    writeExchangeFolder(base, content);
    fs::copy_file(base + "REG_MT.TPS", base + "INV_MT.TPS");

    // The records of the first hospital lie in the period, those of the others after it.
    const UnloadOutcome unloaded =
        unloadPeriod(base, out, {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 5, 31)});
    ASSERT_TRUE(unloaded.ok()) << unloaded.failure;
    EXPECT_GT(rowsOf(out + "LPU_MT.TPS", "AA151").size(), 0u);
    EXPECT_LT(rowsOf(out + "LPU_MT.TPS", "AA151").size(), rowsOf(base + "LPU_MT.TPS", "AA151").size());

    LoadHooks hooks{[](const std::string&) {}, [] {}, [] {}};
    const FileLoad r = loadRegionFile(out + "REG_MT.TPS", region, false, hooks);
    const FileLoad h = loadHospitalFile(out + "LPU_MT.TPS", region, false, hooks);
    ASSERT_EQ(r.error, 0) << r.reason;
    ASSERT_EQ(h.error, 0) << h.reason;
    EXPECT_TRUE(r.whole && h.whole);
    for (const std::string& label : hospitalLabels()) {
        const auto sent = rowsOf(out + "LPU_MT.TPS", label);
        EXPECT_EQ(rowsOf(region + "LPU_MT.TPS", label), sent) << label;
        if (unloaded.copied.count(label))
            EXPECT_EQ(std::int64_t(sent.size()), unloaded.copied.at(label)) << label;
    }
    EXPECT_EQ(rowsOf(region + "REG_MT.TPS", regionLabels()), rowsOf(base + "REG_MT.TPS", regionLabels()));
}

// The hospital's first records, as its windows store them through the table directory: the
// hospital, a department, a device, and an organisation of the region file. Every other table was
// never opened, so the working files do not hold it.
void enterFirstRecords(lib::WindowDriver& driver)
{
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> records = {
        {"AA1", {{"AA1:ID", "H1"}}},
        {"AA11", {{"AA11:ID", "H1"}, {"AA11:IDO", "D1"}}},
        {"AA15", {{"AA15:IDMT", "M1"}, {"AA15:IDO", "D1"}}},
        {"AA_RO1", {{"RO1:OKPO", "12345678"}}},
    };
    bool done = false;
    driver.start([&] {
        for (const auto& [label, fields] : records) {
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = data::threadTable(data::tableNumber(label));
            t.record().clear();
            for (const auto& [field, value] : fields)
                EXPECT_TRUE(t.record().setText(field, value)) << field;
            EXPECT_EQ(t.add(), 0) << label;
            data::TableDirectory("", label, 0, 0);
        }
        done = true;
    });
    EXPECT_TRUE(driver.runUntil([&] { return done; }));
}

using FreshRoundTrip = FreshStation;

TEST_F(FreshRoundTrip, AFreshHospitalsUnloadLoadsIntoAFreshRegionWholeInBothWays)
{
    const std::string hospital = firstStart("hospital", FirstLevel::Hospital);
    enterFirstRecords(driver);
    ASSERT_FALSE(std::filesystem::exists(hospital + "INV_MT.TPS"));
    const std::string out = folder + "out/";
    std::filesystem::create_directories(out);
    const UnloadOutcome unloaded =
        unloadPeriod(hospital, out, {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 12, 31)});
    ASSERT_TRUE(unloaded.ok()) << unloaded.failure;
    ASSERT_EQ(rowsOf(out + "LPU_MT.TPS", "AA15").size(), 1u);

    const std::string region = firstStart("region", FirstLevel::Region);
    ASSERT_EQ(std::string(rt::clip(glo::process().LEVEL)), "REGION");
    struct Way {
        const char* code;
        const char* title;
    };
    for (const Way& way : {Way{"LOADLPU", "Дополнение"}, Way{"LOADLPU1", "Замена!"}}) {
        SCOPED_TRACE(way.code);
        // A warning box would fail the test: none is scripted.
        driver.expectFileDialog(out + "LPU_MT.TPS", "Найдите файл ЛПУ (LPU_MT.TPS)");
        driver.start([code = way.code] { SERVICE(code); });
        auto w = driver.window(way.title);
        ASSERT_TRUE(driver.runUntil(
            [&] { return !w.value("?S1").empty() && w.window().enabled(w.window().controlNumber("?BOK")); },
            60000));
        // Whole: no table skipped, no record left out, and no box saying the file came in part.
        const std::string log = w.value("?S1");
        EXPECT_EQ(log.find("нет в файле"), std::string::npos) << log;
        EXPECT_EQ(log.find("таблица пропущена"), std::string::npos) << log;
        EXPECT_EQ(log.find("не принято"), std::string::npos) << log;
        EXPECT_EQ(log.find("не загружен"), std::string::npos) << log;
        EXPECT_NE(log.find("Add !Ok AA15"), std::string::npos) << log;
        w.press("Ok");
        EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow(way.title); }));
        driver.verifyScriptDone();
        EXPECT_EQ(rowsOf(region + "LPU_MT.TPS", hospitalLabels()),
                  rowsOf(out + "LPU_MT.TPS", hospitalLabels()));
        EXPECT_EQ(rowsOf(region + "REG_MT.TPS", regionLabels()), rowsOf(out + "REG_MT.TPS", regionLabels()));
        EXPECT_EQ(rowsOf(region + "REG_MT.TPS", "AA_RO1").size(), 1u);
    }
}

} // namespace
} // namespace shell
