// The queue a library window lends as "Q_": its current row through the field functions, its rows
// through GetVNT and EqSQG, and nothing behind the handle once the loan has ended.
#include "library/memtables/lent_queue.h"
#include "reports/tests/lookups_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace reports {
namespace {

using LentQueueTest = testing::LookupsTest;

struct QueueCase {
    const char* formula;
    const char* result;
};

TEST_F(LentQueueTest, FormulasReachTheRowsWhileTheQueueIsLent)
{
    withFormulas([] {
        std::vector<std::vector<std::string>> shown = {{"a1", "x"}, {"b1", "y"}, {"c1", "x"}};
        std::size_t current = 1;
        std::optional<lib::QueueLoan> loan(std::in_place, std::vector<std::string>{"S1", "S2"},
                                           [&](lib::LentQueue& q) {
                                               for (const auto& r : shown) {
                                                   lib::MemoryRow row;
                                                   row.text[0] = r[0];
                                                   row.text[1] = r[1];
                                                   q.rows.append(row);
                                               }
                                               q.buffer = q.rows.row(current);
                                           });
        const QueueCase whileLent[] = {
            {"GetVal('Q_', 'S1')", "b1"},
            {"GetVal('q_', '2')", "y"},
            {"FieVal('Q_2', '')", "y"},
            {"GetVal('Q_', 'S3')", "GetVal File=Q_ Field=S3"},
            // A scan reads the rows in order into the record, where the filter reads them too.
            {"GetVNT('Q_', 'S1', 'GetVal(''Q_'', ''S2'')=''x''', '', ',,,/', '', '', '', '')", "a1/c1"},
            {"EqSQG('QS', '', 'Q_')", "a1\tx\r\nb1\ty\r\nc1\tx"},
            // An order sorts the queue's rows as the scan reads them.
            {"GetVNT('Q_', '1', '', '-Q_1', 'M1_', '', '', '', '')", "3"},
        };
        for (const QueueCase& c : whileLent)
            EXPECT_EQ(eval(c.formula), c.result) << c.formula;
        EXPECT_EQ(FieldRef("Q_2"), "1");
        EXPECT_EQ(lib::memoryTable(1).size(), 3u);
        EXPECT_EQ(lib::memoryTable(1).row(0).text[0], "c1");

        // The window moved on: the next formula reads its new current row.
        current = 2;
        shown[2][1] = "z";
        loan->changed();
        EXPECT_EQ(eval("GetVal('Q_', 'S1') & GetVal('Q_', 'S2')"), "c1z");

        loan.reset();
        const QueueCase afterwards[] = {
            {"GetVal('Q_', 'S1')", "GetVal File=Q_ Field=S1"},
            {"GetVNT('Q_', 'S1', '', '', ',', '', '', '', '')", ""},
            {"ERR", "Er-Q_"},
        };
        for (const QueueCase& c : afterwards)
            EXPECT_EQ(eval(c.formula), c.result) << c.formula;
        EXPECT_EQ(FieldRef("Q_1"), "");
    });
}

} // namespace
} // namespace reports
