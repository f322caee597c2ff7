// Record operations by table name on real data files, run on a program thread.
#include "library/recordops/record_op_by_name.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Installs a program folder for each test, points the BASE and DICT paths at it and calls
// lib::RecordOpByName on the driver's program thread. The values go into the table's record buffer
// first, since the call takes only an operation and a table. When a call raises a standard
// warning, start returns with the window still open; the test reads its number, presses a button
// and lets run finish the call before it checks the result.
class RecordOpByNameTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("recordops");
        data::SETPATH(folder, "BASE");
        data::SETPATH(folder, "DICT");
    }
    void TearDown() override { uninstall(); }
    static rt::TableCopy& opened(const char* label)
    {
        // The table is opened on first use only. Later calls give the same copy, so values set
        // through it are the ones RecordOpByName works on.
        rt::TableCopy& copy = data::threadTable(data::tableNumber(label));
        if (!copy.isOpen())
            data::TableDirectory("", label, 1, 0);
        return copy;
    }
    static std::int64_t count(const char* label) { return opened(label).count().value(); }

    lib::WindowDriver driver;
};

TEST_F(RecordOpByNameTest, AddsByPrefixAndKnowsChangesAndDeletesByLabelOnly)
{
    struct Case {
        const char* operation;
        const char* table;
        int result;
    };
    // Only the first case stores a record, so the count after all five is 1. "INSERT" is a valid
    // operation once cut to three characters, so its 3 comes from the unknown table.
    const Case cases[] = {
        {"ins", "AA15:", 0},    // a prefix names the table for an addition
        {"cha", "AA15:", 3},    // but not for a change: the library does not know it either
        {"DE", "AA15", 4},      // not an operation
        {"INSERT", "NOSUCH", 3},
        {"7", "AA15", 4},
    };
    std::vector<int> results;
    driver.start([&] {
        opened("AA15").record().setText("AA15:IDMT", "прибор-1");
        for (const Case& c : cases)
            results.push_back(lib::RecordOpByName(c.operation, c.table));
        EXPECT_EQ(count("AA15"), 1);
    });
    // The sizes are compared first because the loop indexes results by case.
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(results[i], cases[i].result) << cases[i].operation << " " << cases[i].table;
}

TEST_F(RecordOpByNameTest, DeletesThroughTheIntegrityRoutine)
{
    int kept = -1, deleted = -1;
    driver.start([&] {
        rt::TableCopy& hospitals = opened("AA1");
        hospitals.record().setText("AA1:ID", "1");
        // A failed ASSERT_EQ leaves only the lambda, not the test. The variable kept then stays -1
        // and fails the check further down.
        ASSERT_EQ(hospitals.add(), 0);
        rt::TableCopy& subordinate = opened("AA10");
        subordinate.record().setText("AA10:ID", "1");
        subordinate.record().setText("AA10:IDF", "2");
        ASSERT_EQ(subordinate.add(), 0);
        hospitals.record().setText("AA1:ID", "1");
        // The hospital is read back by its key so that the deletion has a current record to work
        // on.
        ASSERT_EQ(hospitals.get(hospitals.description().keyIndex("AA1:KID")), 0);
        kept = lib::RecordOpByName("3", "AA1"); // the subordinate hospital restricts it
    });
    // While the warning is open the deletion has not returned, so kept is checked only after the
    // button is pressed and run has ended.
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6);
    driver.run();
    EXPECT_EQ(kept, 1);
    driver.start([&] {
        EXPECT_EQ(count("AA1"), 1);
        // With AA10 emptied nothing restricts the hospital any more, and the same deletion goes
        // through. This time the operation and the table are written in lower case with extra
        // blanks.
        ASSERT_EQ(opened("AA10").empty(), 0);
        rt::TableCopy& hospitals = opened("AA1");
        hospitals.record().setText("AA1:ID", "1");
        ASSERT_EQ(hospitals.get(hospitals.description().keyIndex("AA1:KID")), 0);
        deleted = lib::RecordOpByName("  del", "aa1 ");
        EXPECT_EQ(count("AA1"), 0);
        EXPECT_EQ(lib::BlobFieldByName("AA1:ID"), "");
    });
    EXPECT_EQ(deleted, 0);
}

TEST_F(RecordOpByNameTest, AFailedAdditionShowsWarning14)
{
    int result = -1;
    driver.start([&] {
        opened("AA15").record().setText("AA15:IDMT", "прибор-1");
        // 66 reaches the same table by its number, so the second addition, from the unchanged
        // buffer, finds the identifier taken.
        ASSERT_EQ(lib::RecordOpByName("ADD", "66"), 0);
        result = lib::RecordOpByName("ADD", "AA15"); // the same identifier again
    });
    lib::DriverWindow warning = driver.window(driver.windowTitles().back());
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(lib::WarningButton6);
    driver.run();
    EXPECT_EQ(result, 1);
}

} // namespace
