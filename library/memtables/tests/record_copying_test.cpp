/*
 * Checks the routines that carry data between separated texts, memory tables and single records.
 * Each table test works on a table with its own record buffer: a text is split into the buffer,
 * the program and the filter see the buffer, and the kept record goes to the table. The record
 * tests wrap a memory row instead and address its fields by name. The error checks read the
 * message text of the thread, which is why they blank it first.
 */
#include "library/memtables/record_copying.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

// The target refers to the table and buffer beside it, so it must be declared after them, and a
// copied Memory would still point at the members of the first one.
struct Memory {
    MemoryTable table;
    MemoryRow buffer;
    MemoryTarget target{table, buffer};
    std::string rows() const
    {
        std::string out;
        for (std::size_t i = 0; i < table.size(); ++i)
            out += (i ? ";" : "") + table.row(i).text[0] + "," + table.row(i).text[1] + "," +
                   table.row(i).text[2];
        return out;
    }
};

struct ListCase {
    const char* list;
    bool splitting;
    const char* field;
    const char* record;
    const char* prefix;
};

TEST(SeparatorList, ElementsDefaultsAndTheTwoCommas)
{
    // An element left out takes its default: ",~" keeps TAB between fields. Blanks around elements
    // are dropped, and after two leading commas the prefix is still element 3, with the record
    // separators in element 4.
    const ListCase cases[] = {
        {"", true, "\t~", "\r$\b", ""},     {"", false, "\t", "\r\n", ""},
        {"|,~", true, "|", "~", ""},        {" |; , ~ ,m", true, "|;", "~", "M"},
        {",,abc,#", true, ",", "#", "ABC"}, {",", true, ",", "\r\n", ""},
        {",~", true, "\t", "~", ""},        {"<placeholder>", false, "\t", "\r\n", ""},
    };
    for (const ListCase& c : cases) {
        const SeparatorList s = separatorList(c.list, c.splitting);
        EXPECT_EQ(s.field, c.field) << c.list;
        EXPECT_EQ(s.record, c.record) << c.list;
        EXPECT_EQ(s.prefix, c.prefix) << c.list;
    }
}

TEST(EqSQ, SplitsPairsAndJoins)
{
    Memory m;
    EXPECT_EQ(EqSQ(m.target, "SQ", "a|b", "|,~", {}), "1");
    EXPECT_EQ(m.rows(), "a,b,");
    // Fields past the record's are dropped; LF is ignored; an empty record is not added.
    Memory wide;
    // Of the 45 values, 1 to 30 fill the texts and 31 to 40 the integers, so the last integer is
    // 40. Trailing blanks are cut from x and y.
    std::string text;
    for (int i = 1; i <= 45; ++i)
        text += std::to_string(i) + "\t";
    EXPECT_EQ(EqSQ(wide.target, "SQ", text + "\r\n\r\nx ~y  $", "", {}), "2");
    EXPECT_EQ(wide.table.row(0).text[29], "30");
    EXPECT_EQ(wide.table.row(0).integer[9], 40);
    EXPECT_EQ(wide.table.row(1).text[0], "x");
    EXPECT_EQ(wide.table.row(1).text[1], "y");
    // The table held two rows, so a result of 0 shows that SQ empties it before splitting.
    EXPECT_EQ(EqSQ(wide.target, "SQ", "", "", {}), "0");

    Memory pairs;
    EXPECT_EQ(EqSQ(pairs.target, "SQF", "1|Один|2|Два", "", {}), "2");
    EXPECT_EQ(pairs.rows(), "1,Один,;2,Два,");
    Memory odd;
    // The mode is read without letter case, and a last key without its partner adds no row.
    EXPECT_EQ(EqSQ(odd.target, "sqf", "1|Один|2", "", {}), "1");

    Memory two;
    EqSQ(two.target, "SQ", "a~b$c~d", "", {});
    // Every field of the row is joined, the integers too.
    const std::string rest = std::string(28, '~') + "~0~0~0~0~0~0~0~0~0~0";
    EXPECT_EQ(EqSQ(two.target, "QS", "", "~,", {}), "a~b" + rest + "\r\nc~d" + rest);
    EXPECT_EQ(EqSQ(two.target, "QS", "", "|,#,", {}).substr(0, 2), "a|");

    setERR("");
    EXPECT_EQ(EqSQ(two.target, "XY", "", "", {}), "");
    EXPECT_EQ(ERR(), "EqSQ ОшXY");
}

TEST(EqSQ, ProgramRunsForEachRecordAndTheFilterKeeps)
{
    Memory m;
    int runs = 0;
    CopySteps steps;
    // The program runs before the filter, so the rejected record still uses up p2 and d gets p3.
    // The empty second field of d shows that the buffer is cleared between records.
    steps.program = [&] { m.buffer.text[2] = "p" + std::to_string(++runs); };
    steps.filter = [&] { return m.buffer.text[0] != "skip"; };
    EXPECT_EQ(EqSQ(m.target, "SQ", "a\tb\rskip\tc\rd", "", steps), "2");
    EXPECT_EQ(m.rows(), "a,b,p1;d,,p3");
}

TEST(EqSG, SplitsIntoARecordAndJoinsIt)
{
    MemoryRow row;
    auto record = copyRecordOf(row);
    // Three values into two fields listed by the prefix: the third replaces the second.
    EXPECT_EQ(EqSG(*record, "SG", "x|y|z", "|,~,3", {}), "3");
    EXPECT_EQ(row.text[2], "x");
    EXPECT_EQ(row.text[29], "z");
    row.integer[0] = 7;
    // Fields that receive no value are blanked, so the integer 7 becomes 0; text after the first
    // record separator is not read.
    EXPECT_EQ(EqSG(*record, "SG", "a\tb~c$ignored", "", {}), "3");
    EXPECT_EQ(row.text[0], "a");
    EXPECT_EQ(row.text[2], "c");
    EXPECT_EQ(row.integer[0], 0);
    EXPECT_EQ(EqSG(*record, "SG", "", "", {}), "0");
    EXPECT_EQ(row.text[0], "");
    row.text[0] = "p ";
    row.text[1] = "q";
    EXPECT_EQ(EqSG(*record, "GS", "", "|", {}), "p|q" + std::string(28, '|') + "|0|0|0|0|0|0|0|0|0|0");
    setERR("");
    EXPECT_EQ(EqSG(*record, "ZZ", "", "", {}), "");
    EXPECT_EQ(ERR(), "EqSG Ош: ZZ");
}

TEST(CopyByNames, SameNamesOrPrefixedFieldsInOrder)
{
    MemoryRow source, target;
    source.text[0] = "one";
    source.text[1] = "two";
    source.integer[0] = 5;
    source.text[9] = "12";
    auto from = copyRecordOf(source);
    auto into = copyRecordOf(target);
    // A memory row has 30 + 10 = 40 fields, and the result is one more.
    EXPECT_EQ(CopyByNames(*into, *from, ":=:", {}), "41");
    EXPECT_EQ(target.text[1], "two");
    EXPECT_EQ(target.integer[0], 5);
    MemoryRow other;
    auto third = copyRecordOf(other);
    bool ran = false;
    // The second pair is I2 with the source field named 10, which is text[9] and holds 12.
    EXPECT_EQ(CopyByNames(*third, *from, "I,1", {[&] { ran = true; }, {}}), "0");
    EXPECT_TRUE(ran);
    // Target fields I1.. receive the source fields whose names begin with 1: 1, 10..19.
    EXPECT_EQ(other.integer[0], 0); // "one" reads as no number
    EXPECT_EQ(other.integer[1], 12);
    EXPECT_EQ(other.text[0], "");
}

TEST(CopyMemoryTable, OntoItsOwnEndCountsOnlyTheRowsPresentAtTheStart)
{
    Memory m;
    EqSQ(m.target, "SQ", "a$b", "", {});
    EXPECT_EQ(CopyMemoryTable(m.target, m.target, {}), "2");
    EXPECT_EQ(m.rows(), "a,,;b,,;a,,;b,,");
    Memory into;
    // The filter reads the target's buffer, so each row is copied there before it is judged. All
    // four rows count as read, though two are kept.
    EXPECT_EQ(CopyMemoryTable(m.target, into.target, {{}, [&] { return into.buffer.text[0] == "b"; }}), "4");
    EXPECT_EQ(into.rows(), "b,,;b,,");
}

} // namespace
} // namespace lib
