// The table words on the memory-kind handles whose rows live elsewhere: the temporary strings, the
// temporary totals and the saved records.
#include "reports/jobs/memory_lists.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/lent_queue.h"
#include "reports/formula_state.h"
#include "reports/jobs/table_operations.h"
#include "reports/jobs/tests/table_fixture.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

namespace reports::jobs {
namespace {

// The table tests' data folder and formula thread serve here as they are.
using MemoryListsTest = testing::FormulaTablesTest;

// One text for each row, as "N1_|N2_|VV_", so that one comparison covers both the content and the
// order of the list.
std::vector<std::string> totalsText()
{
    std::vector<std::string> out;
    for (const TempTotal& t : formulaState().tempTotals)
        out.push_back(t.N1_ + "|" + t.N2_ + "|" + t.VV_);
    return out;
}

TEST_F(MemoryListsTest, TemporaryTotals)
{
    withFormulas([] {
        FormulaState& state = formulaState();
        state.tempTotals = {{"A", "1", "5"}, {"B", "", "7"}, {"C", "", "2"}};
        EXPECT_EQ(FileOp("RECORDS", "TT_"), "3");
        // The count is left in B[0] as well as returned.
        EXPECT_EQ(state.B[0], "3");
        // A row read by number comes into the buffer N1_, N2_, VV_.
        EXPECT_EQ(FileOp("GET", "TT_", "2"), "");
        EXPECT_EQ(state.N1_, "B");
        EXPECT_EQ(state.VV_, "7");
        // The filter reads each row through the handle's buffer.
        EXPECT_EQ(FileOp("FOPEN", "TT_", "GetVal('TT_','N1_') <> 'B'", "-TT_3"), "");
        // Row B, for which the condition is false, has been removed from the list itself and not
        // just passed over.
        EXPECT_EQ(totalsText(), (std::vector<std::string>{"A|1|5", "C||2"}));
        // SUM into the row of the same key, twice, and the buffer is kept.
        state.N1_ = "C";
        state.N2_ = "";
        state.VV_ = "3";
        EXPECT_EQ(FileOp("SUM", "TT_", "TT_1", "TT_3"), "");
        EXPECT_EQ(FileOp("SUM", "TT_", "TT_1", "TT_3"), "");
        // Row C had 2 and got 3 twice, which makes 8. No second row with its key appears.
        EXPECT_EQ(totalsText(), (std::vector<std::string>{"A|1|5", "C||8"}));
        // Still the amount added, not the total: otherwise a repeated SUM would add the wrong
        // number.
        EXPECT_EQ(state.VV_, "3");
        state.N1_ = "D";
        EXPECT_EQ(FileOp("SUMCH", "TT_", "TT_1", "TT_3"), "");
        // SUMCH adds no row for a key that is not in the list, so D leaves the count at 2.
        EXPECT_EQ(FileOp("RECORDS", "TT_"), "2");
        // D is not found: the result is "1" and the buffer is cleared, so no old key stays in it.
        // A field name that does not exist gives an error text instead, as the "75 " below shows.
        EXPECT_EQ(FileOp("GET", "TT_", "TT_1"), "1");
        EXPECT_EQ(state.N1_, "");
        EXPECT_TRUE(FileOp("GET", "TT_", "TT_X").starts_with("75 "));
        EXPECT_EQ(FileOp("EMPTY", "TT_"), "");
        EXPECT_TRUE(state.tempTotals.empty());
        // A count of zero comes back as an empty text, not as "0".
        EXPECT_EQ(FileOp("RECORDS", "TT_"), "");
    });
}

// TN_ and TV_ are the buffer of the handle T_, and the rows are the library's own temporary
// strings. The test therefore writes on one side and reads on the other, through TS_ and T_ as
// well as through FileOp.
TEST_F(MemoryListsTest, TemporaryStrings)
{
    withFormulas([] {
        FormulaState& state = formulaState();
        lib::TS_("FIRST", "1");
        state.TN_ = "SECOND";
        state.TV_ = "два";
        EXPECT_EQ(FileOp("ADD", "T_"), "");
        EXPECT_EQ(lib::T_("SECOND", ""), "два");
        EXPECT_EQ(FileOp("RECORDS", "T_"), "2");
        // Found by name: the value comes into TV_.
        state.TN_ = "FIRST";
        state.TV_ = "";
        EXPECT_EQ(FileOp("GET", "T_", "T_1"), "");
        EXPECT_EQ(state.TV_, "1");
        // Written back under its name.
        state.TV_ = "один";
        EXPECT_EQ(FileOp("PUT", "T_"), "");
        EXPECT_EQ(lib::T_("FIRST", ""), "один");
        // Removes the string named in TN_, which is still FIRST, and leaves SECOND.
        EXPECT_EQ(FileOp("DELETE", "T_"), "");
        EXPECT_EQ(FileOp("RECORDS", "T_"), "1");
        EXPECT_EQ(FileOp("EMPTY", "T_"), "");
        EXPECT_EQ(FileOp("RECORDS", "T_"), "");
        // EMPTY clears the buffer along with the rows.
        EXPECT_EQ(state.TN_, "");
    });
}

TEST_F(MemoryListsTest, SavedRecords)
{
    withFormulas([] {
        FormulaState& state = formulaState();
        for (const char* record : {"первая", "вторая"}) {
            state.R_1 = record;
            // The saved records have two names: APPEND to RSAV stores the current R_1, and the
            // handle R_ reads the rows back.
            EXPECT_EQ(FileOp("APPEND", "RSAV"), "");
        }
        EXPECT_EQ(savedRecords().size(), 2u);
        EXPECT_EQ(FileOp("RECORDS", "R_"), "2");
        EXPECT_EQ(FileOp("GET", "R_", "1"), "");
        EXPECT_EQ(std::string(rt::clip(state.R_1)), "первая");
        EXPECT_EQ(FileOp("DELETE", "R_"), "");
        // DELETE removed the row read last, so the second record has moved up to number 1.
        EXPECT_EQ(FileOp("GET", "R_", "1"), "");
        EXPECT_EQ(std::string(rt::clip(state.R_1)), "вторая");
        // Only one row is left, and a number past the end gives "1", as a key that is not found
        // does.
        EXPECT_EQ(FileOp("GET", "R_", "2"), "1");
        EXPECT_EQ(FileOp("EMPTY", "R_"), "");
        EXPECT_EQ(savedRecords().size(), 0u);
        // A word the handle does not support returns this message as its result.
        EXPECT_EQ(FileOp("NEXT", "R_"), "N\\A NEXT для R_");
    });
}

// Q_ has no rows of its own. Until a queue is lent, even RECORDS answers that the word is not
// available.
TEST_F(MemoryListsTest, QueueHandleWithoutARegisteredQueue)
{
    withFormulas([] { EXPECT_EQ(FileOp("RECORDS", "Q_"), "N\\A RECORDS для Q_"); });
}

TEST_F(MemoryListsTest, QueueHandleOfALentQueue)
{
    withFormulas([] {
        FormulaState& state = formulaState();
        {
            // The queue stands behind Q_ only while the loan lives, hence the inner block: after
            // its closing brace the same RECORDS gives the message again.
            lib::QueueLoan loan({"S1", "S2"}, [](lib::LentQueue& q) {
                for (const char* kod : {"a", "b", "c"}) {
                    lib::MemoryRow row;
                    row.text[0] = kod;
                    q.rows.append(row);
                }
            });
            EXPECT_EQ(FileOp("RECORDS", "Q_"), "3");
            EXPECT_EQ(state.B[0], "3");
            EXPECT_EQ(FileOp("GET", "Q_", "2"), "");
            // The row read by GET is open to formulas under the column names given to the loan; S1
            // is the first text of the row.
            EXPECT_EQ(rt::evaluateText("GetVal('Q_', 'S1')"), "b");
        }
        EXPECT_EQ(FileOp("RECORDS", "Q_"), "N\\A RECORDS для Q_");
    });
}

} // namespace
} // namespace reports::jobs
