// The round trip of the exchange: a hospital's unload for a period, loaded by the loader into an
// empty region base, arrives whole, table by table.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/date_time.h"
#include "shell/exchange/exchange_load.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_run.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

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
    UnloadJob job;
    job.dataFolder = base;
    job.target = out;
    job.period = {rt::dayNumber(2020, 1, 1), rt::dayNumber(2020, 5, 31)};
    const UnloadOutcome unloaded = runUnload(job);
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

} // namespace
} // namespace shell
