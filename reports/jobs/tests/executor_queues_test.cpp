/*
 * Checks how LoadJobLines turns the encoded text of job lines into the line queue and the block
 * queue. Each block is expected to hold lists of line numbers, sorted by the line's kind and by
 * its TR and SR marks. Two tests go through load, which encodes hand-built lines first, so they
 * depend on encodeJobLines as well; the last feeds raw text to test the limit on lines.
 */
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/job_file.h"

#include <gtest/gtest.h>

namespace reports::jobs {
namespace {

JobLine line(std::string typ, std::string prog, std::string tr = "", std::string sr = "")
{
    JobLine l;
    l.TYP = std::move(typ);
    l.PROG = std::move(prog);
    l.TR = std::move(tr);
    l.SR = std::move(sr);
    return l;
}

ExecutorQueues load(const std::vector<JobLine>& lines)
{
    ExecutorQueues queues;
    queues.LevelQueue.emplace_back(); // left from an earlier run: emptied
    LoadJobLines(queues, encodeJobLines(lines));
    return queues;
}

TEST(LoadJobLines, BlocksAndTheirListsOverTwoNestedSelects)
{
    const ExecutorQueues q = load({
        line("", "TITLE", "A"),                 // 1 block 1
        line("SELECT", "SELECT(AA15)"),         // 2 opens block 2, runs in block 1
        line("LOOKUP", "LOOKUP(AA16)"),         // 3
        line("", "AA15:SUM", "T", "R"),         // 4
        line("SELECT", "SELECT(AA17)", "", ""), // 5 opens block 3, runs in block 2
        line("", "AA17:X", "B", "A"),           // 6
        line("", "AA17:Y", "R", "B"),           // 7
        line("END", ""),                        // 8
        line("", "AFTER", "", "T"),             // 9 block 2 again
        line("END", ""),                        // 10
        line("", "LAST", "T"),                  // 11 block 1
    });
    ASSERT_EQ(q.LineQueue.size(), 11u);
    ASSERT_EQ(q.BlockQueue.size(), 3u);
    EXPECT_TRUE(q.LevelQueue.empty());
    EXPECT_EQ(q.LineQueue[0].SEL, 1);
    EXPECT_EQ(q.LineQueue[1].SEL, 2);
    EXPECT_EQ(q.LineQueue[4].SEL, 3);
    EXPECT_EQ(q.LineQueue[1].SVAL, "SELECT(AA15)");

    const BlockQueueEntry& b1 = q.BlockQueue[0];
    EXPECT_EQ(b1.KDC.numbers(), (std::vector<int>{1, 2, 11}));
    EXPECT_EQ(b1.KDTA.numbers(), (std::vector<int>{1}));
    EXPECT_EQ(b1.KDT.numbers(), (std::vector<int>{11}));
    EXPECT_EQ(b1.KDL.numbers(), (std::vector<int>{}));

    const BlockQueueEntry& b2 = q.BlockQueue[1];
    EXPECT_EQ(b2.KDC.numbers(), (std::vector<int>{3, 4, 5, 9}));
    EXPECT_EQ(b2.KDL.numbers(), (std::vector<int>{3}));
    EXPECT_EQ(b2.KDT.numbers(), (std::vector<int>{4}));
    EXPECT_EQ(b2.KDS.numbers(), (std::vector<int>{4, 9}));

    const BlockQueueEntry& b3 = q.BlockQueue[2];
    EXPECT_EQ(b3.KDC.numbers(), (std::vector<int>{6, 7}));
    EXPECT_EQ(b3.KDTB.numbers(), (std::vector<int>{6}));
    EXPECT_EQ(b3.KDSA.numbers(), (std::vector<int>{6}));
    EXPECT_EQ(b3.KDT.numbers(), (std::vector<int>{7}));
    EXPECT_EQ(b3.KDSB.numbers(), (std::vector<int>{7}));
}

// A kind that merely begins with SELECT, LOOKUP or END is an ordinary line: no block opens or
// closes, and all three stay in block 1.
TEST(LoadJobLines, KindsAreComparedWhole)
{
    const ExecutorQueues q = load({line("SELECT1", "X"), line("LOOKUPS", "Y"), line("ENDIF", "")});
    ASSERT_EQ(q.BlockQueue.size(), 1u);
    EXPECT_EQ(q.BlockQueue[0].KDC.numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.BlockQueue[0].KDL.K, 0);
}

TEST(LoadJobLines, AtMost255Lines)
{
    std::string memo;
    for (int i = 0; i < 300; ++i)
        memo += "¶A¶· ¶¶";
    ExecutorQueues q;
    LoadJobLines(q, memo);
    EXPECT_EQ(q.LineQueue.size(), 255u);
    EXPECT_EQ(q.BlockQueue[0].KDC.K, 255);
    EXPECT_EQ(q.BlockQueue[0].KDC.D[254], 255);
}

} // namespace
} // namespace reports::jobs
