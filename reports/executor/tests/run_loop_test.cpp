/*
 * Runs small jobs made of control and table lines, and judges each by the trace it leaves. The
 * lines of a case append to B_2 as they execute, so the final text shows which lines ran, how
 * often and in what order. runCases writes a whole table of cases into one job file, then runs
 * them one by one without a window and compares the trace, the record count, the stop state and
 * the error text. The table cases also need their rows seeded first.
 */
#include "reports/executor/groups.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/executor/tests/run_fixture.h"

#include "library/dialogs/job_state.h"

namespace reports::executor {
namespace {

using testing::FixtureJob;
using testing::JobLine;
using testing::line;
using testing::RunTest;

// Fills _MEMORY_ with rows whose M_1 are "1", "2" and "3" (a top-level formula line).
JobLine threeRows()
{
    return line("STRING", "M_1 := '1' ; Fadd('M_') ; M_1 := '2' ; Fadd('M_') ; M_1 := '3' ; Fadd('M_')", "N");
}

// Appends the text to B_2: what ran, in order.
JobLine trace(const std::string& text)
{
    // The text is a formula, not a literal: "'x'" appends the letter x, while "clip(M_1)" appends
    // the field's current value without its trailing blanks.
    return line("STRING", "B_2 := B_2 & " + text, "N");
}

JobLine select(const std::string& text, const std::string& nno = {})
{
    return line("SELECT", text, nno);
}

JobLine end()
{
    return line("END", "");
}

struct Case {
    const char* name;
    std::vector<JobLine> lines;
    const char* ran; // B_2 after the run
    long accepted;   // the records counted in GP:CYC
    int stopProcess; // STOPPROCESS after the run
};

class ControlLinesTest : public RunTest {
protected:
    // Every case as a job of its own, run without a window; then what ran and the counters.
    template <std::size_t N> void runCases(const Case (&cases)[N])
    {
        // Job numbers start at 1, so case i is job 0.4.(i + 1), the key that withJob opens below.
        // Group 0 and subgroup 4 must match those openJob looks for.
        std::vector<FixtureJob> fixtures;
        for (std::size_t i = 0; i < N; ++i)
            fixtures.push_back({0, 4, std::int64_t(i + 1), cases[i].name, cases[i].lines});
        writeJobs(fixtures);
        for (std::size_t i = 0; i < N; ++i) {
            SCOPED_TRACE(cases[i].name);
            withJob(int(i + 1), [&](rt::TableCopy& job) {
                lib::jobState().clear();
                RunJobWithoutWindow(job);
                // B is indexed from 0, so B[1] is the variable that formulas call B_2.
                EXPECT_EQ(lib::runState().B[1], cases[i].ran);
                EXPECT_EQ(jobRun().accepted, cases[i].accepted);
                EXPECT_EQ(lib::jobState().STOPPROCESS, cases[i].stopProcess);
                EXPECT_EQ(lib::ERR(), "");
            });
        }
    }
};

TEST_F(ControlLinesTest, EachControlLineAsASmallJob)
{
    // The count shows where a record is dropped. NFILTER refuses row 2 after it is counted: "13"
    // with 3. HFILTER stops at row 3 before it is counted: "12." with 2. IFBREAK runs inside the
    // record, so row 2 is counted but not traced: "1." with 2. IFCYCLE at the top level repeats
    // until B_2 is 'ccc', which takes three passes. In the nested case M1_ has no rows, so 'i'
    // never appears and only the outer level's three records count. STOPPROCESS becomes 2 only for
    // the top-level IFBREAK.
    const Case cases[] = {
        {"nested IF and ENDIF",
         {line("IF", "1=0"), line("IF", "1=1"), trace("'x'"), line("ENDIF", ""), trace("'y'"),
          line("ENDIF", ""), trace("'z'")},
         "z",
         0,
         0},
        {"an IF with NNO never skips",
         {line("IF", "1=0", "N"), trace("'a'"), line("ENDIF", ""), trace("'b'")},
         "ab",
         0,
         0},
        {"an empty IF condition holds", {line("IF", ""), trace("'a'"), line("ENDIF", "")}, "a", 0, 0},
        {"IFCYCLE at the top level starts block 1 again",
         {trace("'c'"), line("IFCYCLE", "B_2<>'ccc'"), trace("'.'")},
         "ccc.",
         0,
         0},
        {"IFBREAK at the top level ends the job",
         {trace("'a'"), line("IFBREAK", "1=1"), trace("'b'")},
         "a",
         0,
         2},
        {"an empty IFBREAK never fires", {line("IFBREAK", ""), trace("'b'")}, "b", 0, 0},
        {"a SELECT over a memory table",
         {threeRows(), select("SELECT(M_)"), trace("clip(M_1)"), end(), trace("'.'")},
         "123.",
         3,
         0},
        {"IFBREAK in a level ends the level",
         {threeRows(), select("SELECT(M_)"), line("IFBREAK", "M_1='2'"), trace("clip(M_1)"), end(),
          trace("'.'")},
         "1.",
         2,
         0},
        {"IFCYCLE in a level goes on with the next record",
         {threeRows(), select("SELECT(M_)"), line("IFCYCLE", "M_1='2'"), trace("clip(M_1)"), end()},
         "13",
         3,
         0},
        {"NFILTER skips a record that still counts as read",
         {threeRows(), select("SELECT(M_)···M_1<>'2'"), trace("clip(M_1)"), end()},
         "13",
         3,
         0},
        {"HFILTER stops the level",
         {threeRows(), select("SELECT(M_)····M_1='3'"), trace("clip(M_1)"), end(), trace("'.'")},
         "12.",
         2,
         0},
        {"a SELECT with NNO is not opened",
         {threeRows(), select("SELECT(M_)", "N"), trace("clip(M_1)"), end(), trace("'.'")},
         ".",
         0,
         0},
        {"a SELECT inside a skipped IF is not opened",
         {threeRows(), line("IF", "1=0"), select("SELECT(M_)"), trace("clip(M_1)"), end(), line("ENDIF", ""),
          trace("'.'")},
         ".",
         0,
         0},
        {"nested levels",
         {threeRows(), select("SELECT(M_)···M_1<>'2'"), trace("clip(M_1)"), select("SELECT(M1_)"),
          trace("'i'"), end(), trace("'|'"), end()},
         "1|3|",
         3,
         0},
    };
    runCases(cases);
}

// A table line's program text: the head, then the parts from part 2 on.
std::string tableLine(const std::string& head, const std::vector<std::string>& parts)
{
    // Each part brings its own separator, so an empty string still holds its place: {"", "x"} puts
    // x in part 3, where the view filter stands.
    std::string text = head;
    for (const std::string& p : parts)
        text += "·" + p;
    return text;
}

// Key items in parts 8, 10 and 12.
std::string keyed(const std::string& head, const std::string& k1, const std::string& k2 = {},
                  const std::string& k3 = {})
{
    // Six empty strings fill parts 2 to 7, and single ones fill 9 and 11. An omitted k2 or k3
    // leaves its part empty, without shifting the others.
    return tableLine(head, {"", "", "", "", "", "", k1, "", k2, "", k3});
}

TEST_F(ControlLinesTest, TableLevelsAndLookups)
{
    // Two rows share O1 and one has O2, so a range on IDO can be told from a full scan, and a
    // lookup by IDO gives the same name twice.
    seed("AA15", {{{"AA15:IDMT", "1"}, {"AA15:IDO", "O1"}, {"AA15:NAMEMT", "A"}, {"AA15:INVN", "1"}},
                  {{"AA15:IDMT", "2"}, {"AA15:IDO", "O1"}, {"AA15:NAMEMT", "B"}, {"AA15:INVN", "2"}},
                  {{"AA15:IDMT", "3"}, {"AA15:IDO", "O2"}, {"AA15:NAMEMT", "C"}, {"AA15:INVN", "3"}}});
    seed("AA11",
         {{{"AA11:IDO", "O1"}, {"AA11:NAME", "Первое"}}, {{"AA11:IDO", "O2"}, {"AA11:NAME", "Второе"}}});
    const std::string all = keyed("SELECT(AA15)", " +AA15:IDO", " +AA15:NAMEMT", " +AA15:INVN");
    // A bare " +field" only orders the scan, while ":= value" also limits it: IDO := 'O1' leaves A
    // and B. The two cases that read AA15 again inside its own scan differ: LOOKUP gives the
    // record back, hence "ABC", while GET leaves the found row C in it, hence "CCC". Both still
    // count 3, so the scan's position is not disturbed. A LOOKUP that finds nothing sets TST to 0
    // and leaves the name blank, giving "0/".
    const Case cases[] = {
        {"a SELECT in key order", {select(all), trace("clip(AA15:NAMEMT)"), end()}, "ABC", 3, 0},
        {"a key value ends the range",
         {select(keyed("SELECT(AA15)", " +AA15:IDO := 'O1'", " +AA15:NAMEMT")), trace("clip(AA15:NAMEMT)"),
          end()},
         "AB",
         2,
         0},
        {"a view filter",
         {select(tableLine("SELECT(AA15)", {"", "AA15:NAMEMT<>'B'"})), trace("clip(AA15:NAMEMT)"), end()},
         "AC",
         2,
         0},
        {"a LOOKUP by key per record",
         {select(all), line("LOOKUP", keyed("LOOKUP(AA11)", " +AA11:IDO := AA15:IDO")),
          trace("clip(AA11:NAME)"), end()},
         "ПервоеПервоеВторое",
         3,
         0},
        {"a keyless LOOKUP applies its filter",
         {select(all), line("LOOKUP", tableLine("LOOKUP(AA11)", {"", "AA11:IDO='O2'"})),
          trace("clip(AA11:NAME)"), end()},
         "ВтороеВтороеВторое",
         3,
         0},
        {"a LOOKUP of the table being read keeps the record read",
         {select(all), line("LOOKUP", keyed("LOOKUP(AA15)", " +AA15:IDO := 'O2'")),
          trace("clip(AA15:NAMEMT)"), end()},
         "ABC",
         3,
         0},
        {"a GET of the table being read keeps the record found",
         {select(all), line("GET", keyed("GET(AA15)", " +AA15:IDO := 'O2'")), trace("clip(AA15:NAMEMT)"),
          end()},
         "CCC",
         3,
         0},
        {"a LOOKUP that finds nothing",
         {line("LOOKUP", keyed("LOOKUP(AA11)", " +AA11:IDO := 'XX'")), trace("TST & '/' & clip(AA11:NAME)")},
         "0/",
         0,
         0},
    };
    runCases(cases);
}

} // namespace
} // namespace reports::executor
