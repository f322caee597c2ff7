// The job-time names over a prepared run's column values, as a table of formulas.
#include "reports/executor/tests/output_fixture.h"

namespace reports::executor::testing {
namespace {

TEST_F(RunOutputTest, JobTimeNamesAsFormulas)
{
    OutputJob job;
    jobs::JobLine quoted = column("M_1", "'Сумма'", "T", "T");
    quoted.FRM = "@N8.2";
    // The three titles cover an expression that is evaluated, plain text, and text with an
    // unclosed quote, which TDN must return as written.
    job.block = {quoted, column("M_2", "Наименование прибора"), column("M_3", "'не выражение")};
    withRun([&] {
        prepare(job);
        lib::JobState& state = lib::jobState();
        ColumnEntry& sum = runOutput().ColumnQueue[1];
        sum.TVAL = "12.5";
        sum.GTSP[1] = 40;
        // GrTS(2, n) reads GTSP[n + 1], so 10 reaches this last element; for 11, or for an unknown
        // line, the call's own text comes back.
        sum.GTSP[11] = 7;
        runOutput().ColumnQueue[2].TVAL = "Монитор";
        const struct {
            const char* formula;
            const char* result;
        } cases[] = {
            {"TD(2)", "12.5"},
            {"TD(99)", ""},
            {"TDF(2)", "   12.50"},
            {"TDF(3) = TD(3)", "1"},
            {"TDF(99)", ""},
            {"TDN(2)", "Сумма"},
            {"TDN(3)", "Наименование прибора"},
            {"TDN(4)", "'не выражение"},
            {"GrTS(2, 0)", "40"},
            {"GrTS(2, 10)", "7"},
            {"GrTS(2, 11)", "GrTS(2,11)"},
            {"GrTS(99, 0)", "GrTS(99,0)"},
            {"S_('0', '1')", "1..9"},
            {"S_('10', '1')", "1..9"},
            {"SN_('3', 'NAME')", ""},
            {"SETPAR('col', '123')", ""},
            {"LF()", " "},
            {"MakeTAB('')", ""},
        };
        for (const auto& c : cases)
            EXPECT_EQ(rt::evaluateText(c.formula), c.result) << c.formula;
        // SETPAR itself returns an empty text, so its effect shows only here, with the value
        // placed after eight blanks.
        EXPECT_EQ(runOutput().settings.SHEET_XLS, "        123");

        rt::evaluateText("Writeln('a', '1', 'строка')");
        // With TS set, the SA line for level 1 is dropped because STS is 2, while the sb line for
        // level 2 is queued.
        state.TS = 1;
        state.STS = 2;
        rt::evaluateText("Writeln('SA', '1', 'не тот уровень')");
        rt::evaluateText("Writeln('sb', '2', 'после')");
        state.TS = 0;
        const std::vector<QueuedLine>& queued = runOutput().WritelnQueue;
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[0].VID, "a");
        EXPECT_EQ(queued[0].S, "строка");
        EXPECT_EQ(queued[1].VID, "sb");
        EXPECT_EQ(queued[1].STS, 2);
        EXPECT_EQ(runOutput().prnNO, 1); // the SA and SB kinds keep the row being computed out

        // Under NOREPORT the call adds nothing, so the queue keeps its two lines.
        runOutput().settings.NOREPORT = "1";
        rt::evaluateText("Writeln('A', '1', 'без отчёта')");
        EXPECT_EQ(runOutput().WritelnQueue.size(), 2u);
    });
}

} // namespace
} // namespace reports::executor::testing
