// EqSQG over the thread's memory tables, the group B_ and table records, on a program thread.
#include "reports/library_bindings.h"

#include "library/memtables/memory_table.h"
#include "library/memtables/record_copying.h"
#include "library/testing/data_folder.h"
#include "reports/formula_state.h"
#include "reports/tests/supplied_functions_fixture.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using RecordCopyingTest = testing::SuppliedFunctionsTest;

// Copies records with EqSQ and EqSQG between texts, memory tables, the group B_ and table records,
// checking first the returned count or text and then what the target holds. The formulas of a test
// run in order on one program thread, so later ones see the rows and variables left by earlier
// ones. This helper shows a memory table's rows by their first two texts, with a comma between
// fields and a semicolon between rows.
std::string firstTwo(int table)
{
    const lib::MemoryTable& t = lib::memoryTable(table);
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out += (i ? ";" : "") + t.row(i).text[0] + "," + t.row(i).text[1];
    return out;
}

TEST_F(RecordCopyingTest, TheExamplesInOneRun)
{
    withFormulas([] {
        // The integer fields of a memory table's row are joined as well.
        const std::string rest = std::string(28, '\t') + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";
        struct Case {
            std::string formula;
            std::string result;
        };
        // The order matters: both QS cases read the rows that sqf stored in M1_, and the GS case
        // reads the B_ fields set by SG. In the GS result the fifteen bars are the separators from
        // B_5 to B_20.
        const Case cases[] = {
            {"EqSQG('SQ', 'a|b', 'M_', '|,~', '', '')", "1"},
            {"EqSQG('sqf', '1|Один|2|Два', 'M1_', '', '', '')", "2"},
            {"EqSQG('SQF', '1|Один|2', '_MEM2_', '', '', '')", "1"},
            {"EqSQG('QS', 'ignored', 'M1_', '', '', '')", "1\tОдин" + rest + "\r\n2\tДва" + rest},
            {"EqSQG('QS', '', 'M1_', '', '', 'M1_1 = ''2''')", "2\tДва" + rest},
            {"EqSQG('XY', '', '', '', '', '')", "EqSQG Ош: XY"},
            {"ERR", "XY"},
            {"EqSQG('SQ', 'a', 'T_', '', '', '')", "EqSQG Ош: T_"},
            {"EqSQG('QQ', 'M_', 'M_', '', '', '')", "1"},
            {"EqSQG('SG', 'B_', 'x,y,z', ',,2', 'B_5 := ''после''', '')", "3"},
            {"B_2 & '/' & B_20 & '/' & B_5", "x/z/после"},
            {"EqSQG('GS', 'B_', '', '|', 'B_1 := ''p''', '')", "p|x|||после" + std::string(15, '|') + "z"},
            {"EqSQG('GG', 'NOPE', 'AA_RO1', ':=:', '', '')", "EqSQG Ош: NOPE-AA_RO1"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(rt::evaluateText(c.formula), c.result)
                << c.formula << " " << rt::currentBindings().errorText();
        // One row came from SQ; QQ then copied the table onto itself, adding its row once more.
        EXPECT_EQ(firstTwo(0), "a,b;a,b");
        EXPECT_EQ(firstTwo(1), "1,Один;2,Два");
        // The text held three values for two-field records, so the unfinished second record was
        // not stored.
        EXPECT_EQ(firstTwo(2), "1,Один");
    });
}

// A window of the library calls the routines directly, with the program and the filter run by the
// thread's vocabulary.
TEST_F(RecordCopyingTest, TheLibrarysRoutinesRunProgramsThroughTheVocabulary)
{
    withFormulas([] {
        // The target pairs the table with the buffer its formulas see as M_1, M_2 and so on, so
        // both must carry the same number.
        const lib::MemoryTarget memory{lib::memoryTable(0), formulaState().memory[0]};
        const lib::CopySteps steps = lib::vocabularySteps("M_3 := M_1 & M_2", "M_1 <> 'skip'");
        // Here ~ parts the fields and $ the records. The filter drops the record 'skip', leaving
        // two; the program then joins d and e into the third field of row 1.
        EXPECT_EQ(lib::EqSQ(memory, "SQ", "a~b$skip~c$d~e", "", steps), "2");
        EXPECT_EQ(lib::memoryTable(0).row(1).text[2], "de");
        // Only the third field of each row is taken, with # between the rows.
        EXPECT_EQ(lib::EqSQ(memory, "QS", "", ",,3,#", lib::vocabularySteps("", "")), "ab#de");
    });
}

TEST_F(RecordCopyingTest, FieldsOfTheSameNameBetweenTwoTableRecords)
{
    withFormulas([] {
        rt::TableCopy& organisations = testdata::table("AA_RO1");
        organisations.record().setText("RO1:OKPO", "555");
        organisations.record().setText("RO1:NAME", "Имя");
        const int fields = organisations.record().fieldCount();
        // The target comes first and the source second. Fields pair by the name after the colon,
        // so RO1:OKPO lands in AA1ROKV:OKPO, and the program then sets OKVED.
        EXPECT_EQ(
            rt::evaluateText("EqSQG('GG', 'AA_RO1OKV', 'AA_RO1', ':=:', 'AA1ROKV:OKVED := ''86''', '')"),
            std::to_string(fields + 1));
        std::string okpo, okved;
        testdata::table("AA_RO1OKV").record().text("AA1ROKV:OKPO", okpo);
        testdata::table("AA_RO1OKV").record().text("AA1ROKV:OKVED", okved);
        EXPECT_EQ(rt::clip(okpo), "555");
        EXPECT_EQ(rt::clip(okved), "86");
    });
}

} // namespace
} // namespace reports
