/*
 * Calls the table words as formula functions and through FileOp, and checks the texts they answer
 * along with the buffers and rows they leave. Formulas and C++ share this state: S6:KOD reads the
 * record buffer of S6NSKAT, while M_1 and M_I1 read text[0] and integer[0] of
 * formulaState().memory[0]. The calls of a list run in order and build on each other, so moving
 * one changes the results after it.
 */
#include "reports/jobs/table_operations.h"

#include "library/dialogs/job_state.h"
#include "reports/jobs/tests/table_fixture.h"

namespace reports::jobs {
namespace {

using TableOperationsTest = testing::FormulaTablesTest;
using testing::expectCalls;

TEST_F(TableOperationsTest, TableWordsThroughTheFormulaFunctions)
{
    withFormulas([] {
        expectCalls({
            {"Fopen('S6NSKAT','','')", "1"},
            {"Fnext('1')", ""},
            {"S6:KOD", "1"},
            {"Fnext('0')", "Не открыт файл! Функция NEXT 0"},
            {"Fnext('7')", "Не открыт файл! Функция NEXT 7"},
            {"Fget('S6NSKAT','XYZ','')", "Er=GET S6NSKAT Кеу=XYZ"},
            {"Fsend('S6NSKAT','','')", "Er SEND Нет значения!"},
            {"Frec('S6NSKAT','','')", "3"},
            {"Frec('S6NSKAT','S6:KNUM','')", "3"},
            {"Frec('S1OKSM','','')", ""},
            {"Fstatus('S6NSKAT')", "66"},
            {"Fclose('1')", ""},
            {"Fstatus('1')", "66"},
            {"Fnext('B_')", "N\\A NEXT для B_"},
            {"Frec('B_','','')", "1"},
        });
        // The second key named by its number: from the start, or at the key value in the buffer.
        rt::Record& record = testdata::table("S6NSKAT").record();
        // Key value 7,2 goes into the buffer. With '1' as third argument reading starts there and
        // gives KOD 2; with an empty one it starts at the first record, KOD 1.
        record.setText("S6:KOD14", "7");
        record.setText("S6:KOD", "2");
        expectCalls({{"Fopen('S6NSKAT','1','1')", "1"}, {"Fnext('1')", ""}, {"S6:KOD", "2"}});
        expectCalls({{"Fopen('S6NSKAT','1','')", "1"}, {"Fnext('1')", ""}, {"S6:KOD", "1"}});
        // A GET that finds nothing clears the buffer and answers with the error.
        record.setText("S6:KOD", "9");
        EXPECT_NE(rt::evaluateText("Fget('S6NSKAT','1','')"), "");
        EXPECT_EQ(rt::evaluateText("S6:KOD"), "0");
    });
}

TEST_F(TableOperationsTest, MemoryTableWords)
{
    withFormulas([] {
        lib::MemoryRow& buffer = formulaState().memory[0];
        lib::MemoryTable& table = lib::memoryTable(0);
        // SUM twice with the same key leaves one row with the sum.
        buffer.text[0] = "a";
        // M_1 is the key and M_I1 the summed field: the first SUM adds a row with 5, the second
        // raises it to 10, and the buffer keeps its 5.
        buffer.integer[0] = 5;
        EXPECT_EQ(FileOp("SUM", "M_", "M_1", "M_I1"), "");
        EXPECT_EQ(FileOp("SUM", "M_", "M_1", "M_I1"), "");
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.row(0).integer[0], 10);
        EXPECT_EQ(buffer.integer[0], 5);
        EXPECT_EQ(FileOp("EMPTY", "_MEMORY_"), "");
        // SUMCH adds to a row that exists but makes none, so the emptied table stays empty.
        EXPECT_EQ(FileOp("SUMCH", "M_", "M_1", "M_I1"), "");
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(FileOp("RECORDS", "M_"), "");

        // Rows 3 and 7 are added; 9 stays only in the buffer, so the table has two rows.
        for (int i : {3, 7, 9}) {
            buffer.clear();
            buffer.integer[0] = i;
            if (i != 9)
                FileOp("ADD", "M_");
        }
        // '3' is a row number. There is no third row yet, so the answer is "1" and the buffer is
        // cleared, which turns the 9 into 0.
        expectCalls({{"Fget('_MEMORY_','3','')", "1"}, {"M_I1", "0"}});
        buffer.integer[0] = 9;
        FileOp("ADD", "M_");
        // Now row 3 is the 9 just added. The filter M_I1>5 then drops the 3, and the descending
        // order puts 9 before 7, so row 1 reads 9.
        expectCalls({{"Fget('_MEMORY_','3','')", ""},
                     {"M_I1", "9"},
                     {"Frec('M_','','')", "3"},
                     {"B_1", "3"},
                     {"Fopen('M_','M_I1>5','-M_I1')", ""},
                     {"Frec('M_','','')", "2"},
                     {"Fget('M_','1','')", ""},
                     {"M_I1", "9"},
                     {"Fnext('M_')", "N\\A NEXT для M_"}});
        EXPECT_TRUE(FileOp("GET", "M_", "M_X").starts_with("75 "));
    });
}

TEST_F(TableOperationsTest, TestModeRefusesEveryTableFunction)
{
    withFormulas([] {
        // The refusal must come before a table is opened, hence the empty runTables. The mode is
        // reset before the body ends.
        lib::setTestMode(1);
        expectCalls({{"Fopen('S6NSKAT','','')", "Runtime only !"},
                     {"Frec('M_','','')", "Runtime only !"},
                     {"NoFreeMEM('M_')", "Runtime only !"}});
        EXPECT_TRUE(lib::runTables().empty());
        lib::setTestMode(0);
    });
}

TEST_F(TableOperationsTest, BatchAndMemoryFlagsAreNamedStrings)
{
    withFormulas([] {
        // ' m1_' is trimmed and put in upper case to form the name _MEM1_; _MEM_ is a separate
        // flag and stays empty. StopBatch sets _STOP_ and leaves the '5' in _BATCH_.
        expectCalls({{"NoFreeMEM(' m1_')", ""}, {"StartBatch('5')", ""}, {"StopBatch('')", ""}});
        EXPECT_EQ(lib::keepNamed("_MEM1_", ""), "Yes");
        EXPECT_EQ(lib::keepNamed("_BATCH_", ""), "5");
        EXPECT_EQ(lib::keepNamed("_STOP_", ""), "Yes");
        EXPECT_EQ(lib::keepNamed("_MEM_", ""), "");
    });
}

} // namespace
} // namespace reports::jobs
