// The operation text and the SQL text as the dialogs read and write them.
#include "reports/operation_dialogs/operation_text.h"

#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reports::opdlg {
namespace {

// These tests call the reading and writing functions directly, without a window. An operation text
// is read into a structure, changed or left alone, and written again, and the parts or the whole
// string are compared. Most expectations rest on the round trip: writing fills in defaults and
// fixed columns, and reading what was written must give the same values back. The SQL text is
// checked the same way, by its options.
const std::string Blanks30(30, ' ');

// Part 2 holds two values joined by "‡", so it isn't empty even when both are. The grand total
// gets its default text although the input had none.
TEST(OperationText, ASelectWithNothingSetHasSevenPartsAndNothingAfter)
{
    const std::vector<std::string> parts = splitParts(writeOperation(readOperation("SELECT(AA15)")), "·");
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], "SELECT(AA15)" + Blanks30);
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[2], "‡");
    EXPECT_EQ(parts[3], "");
    EXPECT_EQ(parts[4], "");
    EXPECT_EQ(parts[5], "    'ИТОГО:'");
    EXPECT_EQ(parts[6], "");
}

// Each setting has its own column, so unset ones must be written as blanks; otherwise the values
// after them would be read into the wrong fields.
TEST(OperationText, ReadsAndWritesEveryPart)
{
    OperationText op;
    op.OPER = "BROWSE";
    op.NAME = "S5RISK";
    op.settings.VID = "1";
    op.settings.ROWMAX = "10";
    op.settings.COLMAX = "55";
    op.settings.XDCF = "C";
    op.settings.YDCF = "F";
    op.settings.YFIX = "20";
    op.settings.UPDID = "UPS5RISK";
    op.settings.SBG = "255";
    op.SQLF = "формула";
    op.FILTER = "S5:KOD := 1";
    op.BRSEARCH = "S5:NAME";
    op.LOOKFLT = "S5:KOD>0";
    op.EXITCOND = "S5:KOD>9";
    op.BCE = {"3", "1", "", "'Всего'", "1=1;2=2"};
    op.entries.push_back(newEntry("-S5:KOD"));
    op.entries.push_back(newEntry("  +S5:NAME := 'А'"));
    op.entries[1].GRUP = "1";
    op.entries[1].GRIT = {"12", "", "1", "'Итого по имени'", ""};
    const std::string prog = writeOperation(op);
    EXPECT_EQ(prog.substr(0, prog.find(')') + 1),
              "BROWSE(S5RISK<1 10  55  C   F       20    UPS5RISK" + std::string(12 + 30, ' ') + "255>)");
    const std::vector<std::string> parts = splitParts(prog, "·");
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(parts[7], " -S5:KOD");
    EXPECT_EQ(parts[9], "1+S5:NAME := 'А'");
    // Two characters for the number, a blank for the unset first flag, "1" for the second, then
    // the formula.
    EXPECT_EQ(parts[10], "12 1'Итого по имени'");

    const OperationText back = readOperation(prog);
    EXPECT_EQ(back.OPER, "BROWSE");
    EXPECT_EQ(back.NAME, "S5RISK");
    EXPECT_EQ(writeBrowseSettings(back.settings), writeBrowseSettings(op.settings));
    EXPECT_EQ(back.SQLF, op.SQLF);
    EXPECT_EQ(back.FILTER, op.FILTER);
    EXPECT_EQ(back.BRSEARCH, op.BRSEARCH);
    EXPECT_EQ(back.LOOKFLT, op.LOOKFLT);
    EXPECT_EQ(back.EXITCOND, op.EXITCOND);
    EXPECT_EQ(writeTotalGroup(back.BCE), writeTotalGroup(op.BCE));
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].ASC, "-");
    EXPECT_EQ(back.entries[0].FFORMULA, "S5:KOD");
    EXPECT_EQ(back.entries[0].GRIT.ITOGO, "'Итого:'");
    EXPECT_EQ(back.entries[1].GRUP, "1");
    EXPECT_EQ(writeTotalGroup(back.entries[1].GRIT), writeTotalGroup(op.entries[1].GRIT));
    // Writing the structure again must give the same string, which also covers values not compared
    // one by one.
    EXPECT_EQ(writeOperation(back), prog);
}

TEST(OperationText, ReadingStopsAtTheFirstEmptyEntryAndTakesTenAtMost)
{
    std::string prog = "SELECT(AA15)······";
    // Nine separators in a row leave parts 7 and 8 empty. Part 7 is where the first entry belongs,
    // so reading ends there and A and B are ignored.
    EXPECT_TRUE(readOperation(prog + "··· +A·x·· +B·y").entries.empty());
    for (int i = 0; i < 12; ++i)
        prog += "· +F" + std::to_string(i) + "·";
    // Of F0 to F11 the first ten are kept, so the last one, at index 9, is F9.
    EXPECT_EQ(readOperation(prog).entries[11 - 2].FFORMULA, "F9");
    EXPECT_EQ(readOperation(prog).entries.size(), MaxEntries);
    EXPECT_EQ(splitParts(writeOperation(readOperation(prog)), "·").size(), 7u + 2 * MaxEntries);
}

// The letter takes two bytes in UTF-8, so the limit is shown to count characters. 5990 of them
// plus the 13 of SELECT(_SQL1) already exceed 6000.
TEST(OperationText, TheTextIsCutAtSixThousandCharacters)
{
    OperationText op;
    op.OPER = "SELECT";
    op.NAME = "_SQL1";
    for (int i = 0; i < 5990; ++i)
        op.SQLF += "щ";
    EXPECT_EQ(rt::charCount(writeOperation(op)), 6000u);
}

// Without a sign an entry gets a plus, and blanks before the sign or the name are dropped.
TEST(OperationText, TypedEntries)
{
    struct Case {
        const char* typed;
        const char* asc;
        const char* formula;
    };
    for (const Case& c : {Case{"-NAME", "-", "NAME"}, Case{"+NAME", "+", "NAME"}, Case{"  NAME", "+", "NAME"},
                          Case{" -B := 'x'", "-", "B := 'x'"}}) {
        const FieldEntry e = newEntry(c.typed);
        EXPECT_EQ(e.ASC, c.asc) << c.typed;
        EXPECT_EQ(e.FFORMULA, c.formula) << c.typed;
        EXPECT_EQ(e.GRIT.ITOGO, "'Итого:'");
        EXPECT_EQ(e.GRIT.EXPITOGO, "");
    }
}

TEST(SqlText, Options)
{
    struct Case {
        const char* name;
        const char* text;
        const char* written;
    };
    // The defaults replace the options only when all are zero or missing. A single 4 among zeros
    // keeps the zeros as they are. The third case also shows the statement losing its outer
    // blanks.
    const Case cases[] = {
        {"all zero: the select defaults", "select 1‡‡‡0,0,0‡0‡‡ ‡", "select 1‡‡‡3,1,1‡3‡‡ ‡"},
        {"blank: the select defaults", "select 1", "select 1‡‡‡3,1,1‡3‡‡ ‡"},
        {"kept", "  update T set A=1 ‡DSN‡‡1,3,1‡2‡1‡ ‡A>0", "update T set A=1‡DSN‡‡1,3,1‡2‡1‡ ‡A>0"},
        {"one set", "x‡‡‡0,0,4‡0‡‡ ‡", "x‡‡‡0,0,4‡0‡‡ ‡"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeSqlText(readSqlText(c.text)), c.written) << c.name;
    SqlText sql;
    // Starting from an empty structure shows that the update defaults set the location to 3 as
    // well as the three options, and leave the statement empty.
    defaultUpdate(sql);
    EXPECT_EQ(writeSqlText(sql), "‡‡‡1,3,1‡3‡‡ ‡");
}

} // namespace
} // namespace reports::opdlg
