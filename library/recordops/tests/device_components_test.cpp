// Freeing and changing the components of a device on real data files, and a freeing that cannot
// start because another station holds the device file.
#include "library/recordops/device_components.h"

#include "library/testing/data_folder.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/record_buffer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs lib::FreeComponents and lib::ChangeComponents on a seeded AA15 table and compares the whole
// stored table afterwards, so that a change to a wrong record shows too. A stored row reads
// IDMT|IDMTC|IDO, where IDMTC names the device a component belongs to: C1 of set S1 in department
// O1 is C1|S1|O1. The calls run through onThread, or through a window driver when a warning has to
// be answered, and the table is read once they have ended.
class DeviceComponentsTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        // Two sets with components, and an ordinary device.
        seed("AA15", {device("S1", "", "O1"), device("C1", "S1", "O1"), device("C2", "S1", "O2"),
                      device("S2", "", "O1"), device("C3", "S2", "O1"), device("D1", "", "O1")});
    }
    void TearDown() override { tearDown(); }

    static testdata::Values device(const char* id, const char* parent, const char* department)
    {
        return {{"AA15:IDMT", id}, {"AA15:IDMTC", parent}, {"AA15:IDO", department}, {"AA15:IDLPU", "H1"}};
    }
    static std::vector<std::string> devices()
    {
        // Rows are read by the identifier key, which is why the expected lists run from C1 to S2.
        return stored("AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:IDMTC", "AA15:IDO"});
    }
    // The data file of a table, as another station opens it.
    static std::string fileOf(const std::string& label)
    {
        // The name may carry a table part after "\!", and SQLite needs only the file before it.
        // Without that mark find returns npos and the whole name is kept.
        const std::string name = data::tableFileName(data::tableNumber(label));
        return name.substr(0, name.find("\\!"));
    }
};

struct FreeCase {
    const char* parent;
    std::vector<std::string> stored;
};

TEST_F(DeviceComponentsTest, FreesEveryComponentOfTheDeviceAndNoOther)
{
    // D1 has no components, and a blank parent equals the blank IDMTC of S1, S2 and D1. Both calls
    // must report success and leave the table as seeded.
    const FreeCase cases[] = {
        {"S1", {"C1||O1", "C2||O2", "C3|S2|O1", "D1||O1", "S1||O1", "S2||O1"}},
        {"D1", {"C1|S1|O1", "C2|S1|O2", "C3|S2|O1", "D1||O1", "S1||O1", "S2||O1"}},
        {"", {"C1|S1|O1", "C2|S1|O2", "C3|S2|O1", "D1||O1", "S1||O1", "S2||O1"}},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.parent);
        // GoogleTest sets the fixture up once per test, not per case, so the data is seeded again
        // here. Otherwise the components freed for S1 would still be free in the next case.
        TearDown();
        SetUp();
        bool done = false;
        onThread([&] { done = lib::FreeComponents(c.parent); });
        EXPECT_TRUE(done);
        EXPECT_EQ(devices(), c.stored);
    }
}

TEST_F(DeviceComponentsTest, ChangesTheComponentsInsideTheCallersTransaction)
{
    int result = -1;
    onThread([&] {
        data::TableDirectory("", "AA15", 1, 0);
        rt::TableCopy& t = testdata::table("AA15");
        // The transaction needs the session of the opened table, so the opening comes first, and
        // the commit comes before the table is closed.
        rt::DataTransaction transaction(t.session(), {&t}, 1);
        result = lib::ChangeComponents("S1", [](rt::Record& r) { r.setText("AAA15:IDO", "O9"); });
        transaction.commit();
        data::TableDirectory("", "AA15", 0, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(devices(),
              (std::vector<std::string>{"C1|S1|O9", "C2|S1|O9", "C3|S2|O1", "D1||O1", "S1||O1", "S2||O1"}));
}

TEST_F(DeviceComponentsTest, AFileHeldByAnotherStationFreesNoneAndShowsWarning15)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(fileOf("AA15").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so no other
    // connection can start a write until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The result is shared with the driven call because a failed ASSERT leaves this function
    // early. It stays -1 until the call returns, then holds 1 or 0.
    auto done = std::make_shared<int>(-1);
    lib::WindowDriver driver;
    driver.start([done] { *done = lib::FreeComponents("S1") ? 1 : 0; });
    ASSERT_TRUE(driver.runUntil([&] { return !driver.windowTitles().empty(); }, 10000));
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    warning.press(lib::WarningButton6);
    ASSERT_TRUE(driver.runUntil([&] { return *done >= 0; }, 10000));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(*done, 0);
    EXPECT_EQ(devices(),
              (std::vector<std::string>{"C1|S1|O1", "C2|S1|O2", "C3|S2|O1", "D1||O1", "S1||O1", "S2||O1"}));
}

} // namespace
