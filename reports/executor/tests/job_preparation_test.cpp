/*
 * Checks what preparing a job leaves in memory: column numbers, filters, key order, group
 * conditions and the settings that depend on the viewer. A test writes its jobs with writeJobs,
 * fetches one by number through withJob, and compares the executor queues, the job state and the
 * run output after PrepareJob. These are shared by the whole run, so they are read before EndRun.
 * The job that can't be prepared goes through RunJob instead, with its message scripted
 * beforehand.
 */
#include "reports/executor/groups.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/executor/tests/run_fixture.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/startup/work_functions.h"
#include "runtime/expressions/expression.h"

namespace reports::executor {
namespace {

using testing::FixtureJob;
using testing::JobLine;
using testing::line;
using testing::RunTest;

using PreparationTest = RunTest;

// A table line's program text from its parts (part 1 first).
std::string parts(const std::vector<std::string>& p)
{
    std::string text;
    // An empty part still gets its separator, because a part is known by its place:
    // "LOOKUP(AA15)", "" and a filter become LOOKUP(AA15)··filter, and the filter stays part 3.
    for (std::size_t i = 0; i < p.size(); ++i)
        text += (i ? "·" : "") + p[i];
    return text;
}

// A group definition in its fixed layout: NUMCOL 2, NOTOT 1, NOTOTHIDE 1, ITOGO 100, EXPITOGO.
std::string groupDefinition(const std::string& numcol, const std::string& itogo,
                            const std::string& conditions)
{
    // The two blanks leave NOTOT and NOTOTHIDE unset. Together with the padding they put the
    // conditions after 2 + 1 + 1 + 100 = 104 characters, however short the label is.
    return rt::fixedString(numcol, 2) + "  " + rt::fixedString(itogo, 100) + conditions;
}

// One job and the numbering expected of it; the name is also the job's title and the trace text.
// The columns need one entry for each line, 0 where a line gets no column.
struct ColumnCase {
    const char* name;
    std::vector<JobLine> lines;
    std::vector<int> columns; // NCOL of every line
    int count;                // COLUMNS
};

TEST_F(PreparationTest, OutputLinesAreNumberedFromTheirLineFeedColumn)
{
    // A line feed column of 1 or more is taken as it stands; a smaller one gives last + value + 1.
    // So 0 after column 5 gives 6, and -1 after column 2 gives 2 again. Lines without a column
    // leave the last number alone, which is why 'z' after the BROWSE block gets 3.
    const ColumnCase cases[] = {
        {"next, next, 5, next",
         {line("STRING", "'a'", "", "0"), line("STRING", "'b'", "", "0"), line("STRING", "'c'", "", "5"),
          line("STRING", "'d'", "", "0")},
         {1, 2, 5, 6},
         6},
        {"minus one after column 2",
         {line("STRING", "'a'"), line("STRING", "'b'"), line("STRING", "'c'", "", "-1")},
         {1, 2, 2},
         2},
        {"computed only, HTML, and inside a BROWSE",
         {line("STRING", "'a'"), line("STRING", "B_1 := 'x'", "N"),
          line("STRING", "B_2 := 'y'", "N", "", "T"), line("HTML", "'<p>'"), line("SELECT", "BROWSE(B_)"),
          line("STRING", "'in'"), line("END", ""), line("STRING", "'z'")},
         {1, 0, 2, 0, 0, 0, 0, 3},
         3},
        {"no output lines", {line("IF", "1=1"), line("ENDIF", "")}, {0, 0}, 0},
    };
    std::vector<FixtureJob> fixtures;
    // Job numbers start at 1, so case i is fetched as job i + 1 and shows up in NFM as 0.4.(i +
    // 1).
    for (std::size_t i = 0; i < std::size(cases); ++i)
        fixtures.push_back({0, 4, std::int64_t(i + 1), cases[i].name, cases[i].lines});
    writeJobs(fixtures);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        withJob(int(i + 1), [&](rt::TableCopy& job) {
            // With an empty viewer the preparation would set NOREPORT.
            runOutput().viewer = "viewer";
            PrepareJob(job);
            EXPECT_EQ(lib::ERR(), "");
            const auto& queue = jobs::executorQueues().LineQueue;
            ASSERT_EQ(queue.size(), cases[i].columns.size());
            for (std::size_t n = 0; n < queue.size(); ++n)
                EXPECT_EQ(queue[n].NCOL, cases[i].columns[n]) << "line " << n + 1;
            EXPECT_EQ(lib::jobState().COLUMNS, cases[i].count);
            EXPECT_EQ(lib::jobState().NFM, "0.4." + std::to_string(i + 1));
            // Preparation enters no block: even the job with a BROWSE stays at level 1 with a
            // single entry in the level queue.
            EXPECT_EQ(lib::jobState().NS, 1);
            EXPECT_EQ(jobs::executorQueues().LevelQueue.size(), 1u);
            EndRun();
        });
    }
    // Lines that are evaluated but never a column get NNO "n".
    withJob(3, [&](rt::TableCopy& job) {
        PrepareJob(job);
        const auto& queue = jobs::executorQueues().LineQueue;
        // These are the HTML line and the line inside the BROWSE, both written without a mark of
        // their own. The capital N of the second line came from the job and must survive.
        EXPECT_EQ(queue[3].NNO, "n");
        EXPECT_EQ(queue[5].NNO, "n");
        EXPECT_EQ(queue[1].NNO, "N");
        EndRun();
    });
}

TEST_F(PreparationTest, AMemoryTableIsKeptIntoTheNextJobOnlyWhenAskedFor)
{
    writeJobs({{0, 4, 1, "Память", {line("STRING", "'a'")}}});
    withJob(1, [&](rt::TableCopy& job) {
        for (int n : {0, 1, 2})
            lib::memoryTable(n).append(lib::MemoryRow{});
        // The request names table 1 by its field prefix, so of the three tables holding a row only
        // that one survives the preparation.
        EXPECT_EQ(rt::evaluateText("NoFreeMEM('m1_')"), "");
        PrepareJob(job);
        EXPECT_EQ(lib::memoryTable(0).size(), 0u);
        EXPECT_EQ(lib::memoryTable(1).size(), 1u);
        EXPECT_EQ(lib::memoryTable(2).size(), 0u);
        EndRun();
        // No new request comes before this preparation; the earlier one counts once, so table 1 is
        // emptied too.
        PrepareJob(job);
        EXPECT_EQ(lib::memoryTable(1).size(), 0u);
        EndRun();
    });
}

TEST_F(PreparationTest, AFileLineNamingNoTableStopsTheJob)
{
    writeJobs({{0, 4, 1, "Нет таблицы", {line("FILE", "OPEN(XYZ)"), line("STRING", "'a'")}}});
    withJob(1, [&](rt::TableCopy& job) {
        const std::string text = "XYZ - такой таблицы нет в приложении \"" + lib::Work("APP") + "\"!";
        driver.expectMessage(text, "OK", "Ошибка RUNTIME");
        EXPECT_FALSE(RunJob(job));
        EXPECT_EQ(lib::ERR(), text);
        // A job stopped this way leaves no loaded lines behind in the queue.
        EXPECT_TRUE(jobs::executorQueues().LineQueue.empty());
    });
    driver.verifyScriptDone();
}

TEST_F(PreparationTest, ASelectGetsItsKeyOrderGroupsAndFilters)
{
    // Part 3 holds the filter and the search text split by ‡, parts 4 and 5 two more filters. Part
    // 6 is the group definition of the whole SELECT; from part 8 on, key components alternate with
    // their group definitions.
    const std::string select =
        parts({"SELECT(AA15<KIDON>)", "", "AA15:STATE<>'9'‡найти", "AA15:INVN<>''", "AA15:IDO='стоп'", "", "",
               " +AA15:IDO", groupDefinition("2", "'Итого '&GC", "GrCount(STS+1)<3"), " +AA15:NAMEMT", "",
               " +AA15:INVN"});
    // The fields of part 2 are told apart by position, so the empty ones between ‡ marks must
    // stay: BT is the sixth field and FLTR the eighth.
    const std::string sql = parts({"SQL(_SQL002)", "select 1‡DSN=x‡‡,,‡‡1‡‡a=1"});
    writeJobs({{0,
                4,
                1,
                "Выбор",
                {line("SELECT", select), line("STRING", "AA15:NAMEMT"), line("END", ""), line("SQL", sql),
                 line("LOOKUP", parts({"LOOKUP(AA15)", "", "AA15:INVN<>''"}))}}});
    withJob(1, [&](rt::TableCopy& job) {
        PrepareJob(job);
        EXPECT_EQ(lib::ERR(), "");
        const auto& q = jobs::executorQueues();
        const jobs::LineQueueEntry& s = q.LineQueue[0];
        EXPECT_EQ(s.OPER, "SELECT");
        EXPECT_EQ(s.FNAME, "AA15");
        EXPECT_EQ(s.PARAM, "KIDON");
        EXPECT_EQ(s.VID, 1);
        EXPECT_NE(s.FHAND, nullptr);
        EXPECT_EQ(s.VFILTER, "AA15:STATE<>'9'");
        EXPECT_EQ(s.FINDBR, "найти");
        EXPECT_EQ(s.NFILTER, "AA15:INVN<>''");
        EXPECT_EQ(s.HFILTER, "AA15:IDO='стоп'");
        EXPECT_EQ(s.ORDERS, "+AA15:IDO,+AA15:NAMEMT,+AA15:INVN");
        EXPECT_EQ(s.TYPE, 2);
        EXPECT_EQ(s.SFILTER, "");
        // Entry 0 is the job's top level, so the SELECT's block is entry 1. Three key components
        // give two breaks, since the last one makes no group, and four definitions: the whole
        // SELECT plus one per component.
        const jobs::BlockQueueEntry& b = q.BlockQueue[1];
        EXPECT_EQ(b.SORTS, 3);
        EXPECT_EQ(b.KBRK, 2);
        ASSERT_TRUE(b.QIT);
        ASSERT_EQ(b.QIT->entries.size(), 4u);
        // Definitions left empty get default conditions, and the one for the whole SELECT differs
        // from the one for a key component. Only the first component brought its own condition,
        // which replaces the default.
        EXPECT_EQ(b.QIT->entries[0].NOST, "CountNS(NS)<2");
        EXPECT_EQ(b.QIT->entries[0].NOAB, "CountNS(NS)<2");
        EXPECT_EQ(b.QIT->entries[1].NUMCOL, "2");
        EXPECT_EQ(b.QIT->entries[1].NOST, "GrCount(STS+1)<3");
        EXPECT_EQ(b.QIT->entries[2].NOST, "GrCount(STS+1)=1");

        const jobs::LineQueueEntry& l = q.LineQueue[3];
        EXPECT_EQ(l.OPER, "SQL");
        EXPECT_EQ(l.FNAME, "_SQL002");
        EXPECT_EQ(l.VID, 4);
        EXPECT_EQ(l.RS.COMM, "select 1");
        EXPECT_EQ(l.RS.CONN, "DSN=x");
        EXPECT_EQ(l.RS.CURT, "");
        EXPECT_EQ(l.RS.BT, "1");
        EXPECT_EQ(l.RS.FLTR, "a=1");
        EXPECT_EQ(l.RS.RSN, 1102);

        const jobs::LineQueueEntry& k = q.LineQueue[4];
        EXPECT_EQ(k.OPER, "LOOKUP");
        EXPECT_EQ(k.VFILTER, "AA15:INVN<>''");
        EXPECT_EQ(k.TYPE, 1);
        EndRun();
    });
}

TEST_F(PreparationTest, TheViewerDecidesTheReportAndTheSpreadsheetTemplate)
{
    FixtureJob job{0, 4, 1, "Вид", {line("STRING", "'a'")}};
    job.settings.YESXLS = "1";
    writeJobs({job});
    glo::process().EDITNAME1 = "/opt/excel";
    // The job asks for YESXLS in all three cases, but it is kept only when the viewer equals
    // EDITNAME1. An empty viewer clears it and sets NOREPORT.
    struct Case {
        const char* viewer;
        const char* YESXLS;
        const char* NOREPORT;
    } cases[] = {{"/opt/excel", "1", ""}, {"/opt/browser", "", ""}, {"", "", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        withJob(1, [&](rt::TableCopy& j) {
            runOutput().viewer = c.viewer;
            PrepareJob(j);
            EXPECT_EQ(runOutput().settings.YESXLS, c.YESXLS);
            EXPECT_EQ(runOutput().settings.NOREPORT, c.NOREPORT);
            EndRun();
        });
    }
    // EDITNAME1 belongs to the process and would otherwise carry over into later tests.
    glo::process().EDITNAME1.clear();
}

} // namespace
} // namespace reports::executor
