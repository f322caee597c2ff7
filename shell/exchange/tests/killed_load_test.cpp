// A hospital load in a child process killed at random moments: the working base passes the
// integrity check and holds either its state before the file or after it, never half of it; and the
// next load completes.
#include "shell/exchange/exchange_load.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/tests/data_test_support.h"
#include "shell/exchange/tests/exchange_files.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace exchangetest;

TEST(KilledLoad, LeavesTheBaseBeforeOrAfterTheFile)
{
    rt::testing::TempFolder folder;
    const std::string source = (folder.path() / "source").string() + "/";
    const std::string start = (folder.path() / "start").string() + "/";
    const std::string done = (folder.path() / "done").string() + "/";
    for (const std::string& f : {source, start, done})
        fs::create_directories(f);
    FileContent incoming;
    incoming.records = 60;
    writeHospitalFile(source + "LPU_MT.TPS", incoming);
    FileContent stored;
    stored.variant = 1;
    stored.records = 40;
    writeHospitalFile(start + "LPU_MT.TPS", stored);

    // The state after the file, and how long a load takes.
    fs::copy_file(start + "LPU_MT.TPS", done + "LPU_MT.TPS");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(loadHospitalFile(source + "LPU_MT.TPS", done, true, {}).error, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const auto before = rowsOf(start + "LPU_MT.TPS", hospitalLabels());
    const auto after = rowsOf(done + "LPU_MT.TPS", hospitalLabels());
    ASSERT_NE(before, after);

    std::mt19937 random(20261214);
    int sawBefore = 0, sawAfter = 0, finished = 0;
    for (int run = 0; run < 8; ++run) {
        const std::string base = (folder.path() / ("run" + std::to_string(run))).string() + "/";
        fs::create_directories(base);
        fs::copy_file(start + "LPU_MT.TPS", base + "LPU_MT.TPS");
        // The later runs may outlast the load: both ends of the range are wanted.
        const int status = runKilled(random, took * 3, [&] {
            return loadHospitalFile(source + "LPU_MT.TPS", base, true, {}).error ? 1 : 0;
        });
        // A child that ended by itself must have loaded the file.
        EXPECT_LE(status, 0) << "run " << run;
        finished += status >= 0 ? 1 : 0;

        EXPECT_EQ(rt::checkDataFile(base + "LPU_MT.TPS"), 0) << "run " << run;
        const auto now = rowsOf(base + "LPU_MT.TPS", hospitalLabels());
        EXPECT_TRUE(now == before || now == after) << "run " << run << " left a half-loaded base";
        sawBefore += now == before;
        sawAfter += now == after;
        ASSERT_EQ(loadHospitalFile(source + "LPU_MT.TPS", base, true, {}).error, 0);
        EXPECT_EQ(rowsOf(base + "LPU_MT.TPS", hospitalLabels()), after) << "run " << run;
    }
    std::printf("killed before the commit: %d, after it: %d (of them ended by themselves: %d); a load takes "
                "%lld us\n",
                sawBefore, sawAfter, finished, static_cast<long long>(took.count()));
}

} // namespace
} // namespace shell
