/*
 * Checks the physical names that SETPATH builds from a folder and a kind of table. The names are
 * compared as text and no file is opened, so the folders need not exist. They stay set from one
 * call to the next, which is why the fixture clears them before each test.
 */
#include "data/application_tables.h"
#include "data/directory/table_file_names.h"

#include <gtest/gtest.h>

namespace data {
namespace {

class SetPathTest : public testing::Test {
protected:
    void SetUp() override { clearTableFileNames(); }
    // Aliases are left out because they share the name of their table, which would otherwise be
    // counted twice.
    static int named()
    {
        int count = 0;
        for (int n = 1; n <= kApplicationTableCount; ++n)
            if (tableByNumber(n)->aliasOf.empty() && !tableFileName(n).empty())
                ++count;
        return count;
    }
};

TEST_F(SetPathTest, NamesEachKindInItsFolder)
{
    const struct {
        const char* kind;
        int tables; // tables named, aliases not counted
        const char* label;
        const char* name;
    } rows[] = {
        {"DICT", 104, "S6NSKAT", "/d/BASE_MT.TPS\\!S6NSKAT"},
        {"dict", 104, "ZUSER", "/d/USER_MT.TPS\\!ZUSER"},
        {"BASE", 66, "AA1OKV", "/d/LPU_MT.TPS\\!AA1okv"},
        {"Base", 66, "AA_RO1OK", "/d/REG_MT.TPS\\!AA_RO1ok"},
        {"BASE", 66, "AKT", "/d/INV_MT.TPS\\!AKT"},
        {"TEMP", 5, "XTEMP", "/d/XTEMP.TPS"},
        {"TEMP", 5, "TMP2", "/d/TMP.TPS\\!TMP2"},
        {"TEMP", 5, "TDOS1", "/d/TDOS1.BIN"},
    };
    for (const auto& row : rows) {
        // The fixture clears once per test, not per row. Without this the BASE rows would count
        // 104 + 66 = 170 names instead of 66.
        SetUp();
        EXPECT_EQ(SETPATH("/d/", row.kind), "");
        EXPECT_EQ(named(), row.tables) << row.kind;
        EXPECT_EQ(tableFileName(tableNumber(row.label)), row.name) << row.label;
    }
}

TEST_F(SetPathTest, AnAliasSharesTheNameOfItsTable)
{
    // Two different folders show which kind each alias follows: AAA15 gets the BASE folder, ABB4
    // the DICT folder.
    SETPATH("/base/", "BASE");
    SETPATH("/dict/", "DICT");
    EXPECT_EQ(tableFileName(tableNumber("AAA15")), "/base/LPU_MT.TPS\\!AA15");
    // The same string object, so a name set for the table holds for its alias at once.
    EXPECT_EQ(&tableFileName(tableNumber("AAA15")), &tableFileName(tableNumber("AA15")));
    EXPECT_EQ(tableFileName(tableNumber("USER")), "/dict/USER_MT.TPS\\!ZUSER");
    EXPECT_EQ(tableFileName(tableNumber("AFIN3V")), "/base/REG_MT.TPS\\!FIN3V");
    EXPECT_EQ(tableFileName(tableNumber("ABB4")), "/dict/BASE_MT.TPS\\!BB4");
}

TEST_F(SetPathTest, OtherKindsAndUnnamedTablesAreLeftAlone)
{
    SETPATH("/d/", "DATA");
    SETPATH("/d/", "");
    EXPECT_EQ(named(), 0);
    SETPATH("/d/", "DICT");
    SETPATH("/d/", "BASE");
    SETPATH("/d/", "TEMP");
    // No table belongs to two kinds, so the sum of 175 is reached exactly.
    EXPECT_EQ(named(), 104 + 66 + 5);
    EXPECT_EQ(tableFileName(tableNumber("VERSIA")), "");
    EXPECT_EQ(tableFileName(tableNumber("XASCI")), "");
}

TEST_F(SetPathTest, ANewFolderReplacesTheOld)
{
    SETPATH("/one/", "BASE");
    SETPATH("/two/", "BASE");
    EXPECT_EQ(tableFileName(tableNumber("AA15")), "/two/LPU_MT.TPS\\!AA15");
}

} // namespace
} // namespace data
