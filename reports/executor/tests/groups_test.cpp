// Breaks, subtotal and total rows, distinct columns, PrnNO and second output rows, on hand-made
// queues written to text output (TAB between the cells).
#include "reports/executor/tests/output_fixture.h"

namespace reports::executor::testing {
namespace {

// Two key components (KBRK 1 .. 2 groups), a label column and a summed column.
OutputJob groupedJob()
{
    OutputJob job;
    job.keys = 3;
    job.groups = {groupText("", "'Всего'"), groupText("", "'Итого 1'"), groupText("", "'Итого 2'")};
    job.block = {column("M_1", "Отделение"), column("M_4", "'Сумма'", "T", "T")};
    return job;
}

TEST_F(RunOutputTest, BreaksWriteTheDeeperSubtotalsFirstAndTotalsAtTheEnd)
{
    std::vector<std::string> lines;
    withRun([&] {
        lines = fileLines(run(groupedJob(), {{"A", "x", "1", "1"},
                                             {"A", "x", "2", "2"},
                                             {"A", "y", "3", "3"},
                                             {"B", "z", "4", "4"},
                                             {"B", "z", "5", "5"}}));
    });
    // (A,x) ends by component 2: only level 2. (A,y) ends by component 1: its level-2 row is kept
    // out (one record) but its sum reset, then level 1. (B) has one level-2 group: no level-1 row.
    const std::vector<std::string> expected = {
        "Отделение\tСумма", "A\t1", "A\t2", "Итого 2 \t3", "A\t3", "Итого 1 \t6", "B\t4", "B\t5", "Итого 2 \t9",
        "Всего \t15"};
    EXPECT_EQ(lines, expected);
}

TEST_F(RunOutputTest, OneRecordLevelWritesNoTotalsAndAnEmptyLevelNoSubtotals)
{
    std::vector<std::string> one, none;
    withRun([&] {
        one = fileLines(run(groupedJob(), {{"A", "x", "1", "7"}}));
        OutputJob job = groupedJob();
        job.headerFirst = true;
        // No record: after the header no subtotal row with blank group values, and no total.
        none = fileLines(run(job, {}));
    });
    EXPECT_EQ(one, (std::vector<std::string>{"Отделение\tСумма", "A\t7"}));
    EXPECT_EQ(none, (std::vector<std::string>{"Отделение\tСумма"}));
}

TEST_F(RunOutputTest, DistinctColumnsShowAValueOnceAndAgainAfterASubtotal)
{
    OutputJob job;
    job.keys = 2;
    job.groups = {groupText("", "'Всего'"), groupText("", "'Итого'")};
    job.block = {column("M_1", "Группа", "", "", "D"), column("M_2", "Вид", "", "", "d"),
                 column("M_3", "Кол", "T", "T")};
    std::vector<std::string> lines;
    withRun([&] {
        lines = fileLines(run(job, {{"A", "v", "1"}, {"A", "v", "2"}, {"B", "v", "3"}, {"B", "v", "4"}}));
    });
    const std::vector<std::string> expected = {"Группа\tВид\tКол", "A\tv\t1", "\t\t2", "Итого \t\t3",
                                               "B\tv\t3", "\t\t4", "Итого \t\t7", "Всего \t\t10"};
    EXPECT_EQ(lines, expected);
}

TEST_F(RunOutputTest, PrnNOKeepsARowOutUnlessItsColumnsCancelOut)
{
    OutputJob job;
    job.keys = 1;
    job.block = {column("M_1", "Имя"), column("PrnNO(M_2)", "Да"), column("PrnNO(M_3)", "Нет")};
    std::vector<std::string> lines;
    withRun([&] { lines = fileLines(run(job, {{"a", "0", "0"}, {"b", "1", "0"}, {"c", "1", "-1"}})); });
    EXPECT_EQ(lines, (std::vector<std::string>{"Имя\tДа\tНет", "a\t0\t0", "c\t1\t-1"}));
}

TEST_F(RunOutputTest, ColumnsWithTheirOwnNumberStartASecondRow)
{
    OutputJob job;
    job.keys = 1;
    job.block = {column("M_1", "Первый"), column("M_2", "Второй"), column("M_3", "Третий", "", "", "", "1")};
    std::vector<std::string> lines;
    withRun([&] { lines = fileLines(run(job, {{"a", "b", "c"}})); });
    // The third line goes to column 1 of a new row; the title of column 1 is the later line's.
    EXPECT_EQ(lines, (std::vector<std::string>{"Третий\tВторой", "a\tb", "c\t"}));
}

TEST_F(RunOutputTest, GroupFunctionsAndTheirOutOfRangeTexts)
{
    withRun([] {
        prepare(groupedJob());
        lib::JobState& job = lib::jobState();
        job.COUNT = 4;
        job.COUNTER[1] = 7;
        jobs::BlockQueueEntry& block = jobs::executorQueues().BlockQueue[1];
        block.GCOUNT[0] = 3;
        block.GCOUNT[2] = 5;
        jobs::LevelQueueEntry level;
        level.SEL = 2;
        jobs::executorQueues().LevelQueue.push_back(level);
        const struct {
            const char* formula;
            const char* result;
        } cases[] = {{"GrCount(0)", "4"},          {"GrCount()", "4"},          {"GrCount(1)", "3"},
                     {"GrCount(3)", "5"},          {"GrCount(11)", "GrCount(11)"}, {"CountNS(2)", "7"},
                     {"CountNS(11)", "CountNS(11)"}, {"CountNS(0)", "CountNS(0)"},  {"PrnNO(1)", "1"}};
        for (const auto& c : cases)
            EXPECT_EQ(rt::evaluateText(c.formula), c.result) << c.formula;
    });
}

TEST_F(RunOutputTest, GroupDefinitionsTakeTheirDefaults)
{
    const jobs::GroupDefinition blank = jobs::readGroupDefinition("", true);
    EXPECT_EQ(blank.NOST, "CountNS(NS)<2");
    EXPECT_EQ(blank.NOAB, "CountNS(NS)<2");
    const jobs::GroupDefinition group = jobs::readGroupDefinition("", false);
    EXPECT_EQ(group.NOST, "GrCount(STS+1)=1");
    const jobs::GroupDefinition given = jobs::readGroupDefinition(groupText("3", "'И'", "1=0;2=2"), true);
    EXPECT_EQ(given.NUMCOL, "3");
    EXPECT_EQ(given.ITOGO, "'И'");
    EXPECT_EQ(given.NOST, "1=0");
    EXPECT_EQ(given.NOAB, "2=2");
}

} // namespace
} // namespace reports::executor::testing
