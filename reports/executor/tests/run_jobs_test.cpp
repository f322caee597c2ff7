/*
 * Checks by tables of cases how the text key of a job splits into its parts, and how an output
 * kind picks the viewer program and whether the output is HTML. The key cases only parse a string.
 * The kind cases go through shared state: each row fills the process globals, run settings and job
 * state, calls SetOutputKind and reads the state back.
 */
#include "reports/executor/run_jobs.h"
#include "reports/executor/run_output.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"

#include <gtest/gtest.h>

namespace reports::executor {
namespace {

struct KeyCase {
    const char* key;
    JobKey expected;
};

TEST(JobKeyTest, ElementsAreGroupSubgroupNumberAndKind)
{
    // A missing or non-numeric element becomes 0 and a missing kind stays empty, so "2,x" gives 2,
    // 0, 0 and no kind. Blanks around a number are dropped: "3,4,5 ,E" still has number 5.
    const KeyCase cases[] = {
        {"0,7,2,H", {0, 7, 2, "H"}},
        {"0,201,10", {0, 201, 10, ""}},
        {"3,4,5 ,E", {3, 4, 5, "E"}},
        {" 1, 2 ,0,", {1, 2, 0, ""}},
        {"", {0, 0, 0, ""}},
        {"2,x", {2, 0, 0, ""}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const JobKey k = parseJobKey(c.key);
        EXPECT_EQ(k.group, c.expected.group);
        EXPECT_EQ(k.subgroup, c.expected.subgroup);
        EXPECT_EQ(k.number, c.expected.number);
        EXPECT_EQ(k.kind, c.expected.kind);
    }
}

struct KindCase {
    const char* name;
    const char* kind;
    const char* excel; // GLO:EDITNAME1; the others are "word", "browser" and "text" unless empty
    bool configured;   // false: every program but the spreadsheet's is empty
    const char* yesxls;
    const char* viewer;
    int yeshtml;
};

TEST(OutputKindTest, KindChoosesProgramAndHtml)
{
    // For kind E with a program configured, HTML goes off only when YESXLS is "1" and the program
    // counts as an office one: /usr/bin/soffice gives 0, but /opt/libreoffice/bin/calc gives 1,
    // because the folder name does not count. E or T with its own program empty takes the
    // browser's, with HTML 1, even if that is empty too.
    const KindCase cases[] = {
        {"E without template", "E", "/usr/bin/calc", true, "", "/usr/bin/calc", 1},
        {"E template, no excel in path", "E", "/usr/bin/calc", true, "1", "/usr/bin/calc", 1},
        {"E no template, excel in path", "E", "C:/Office/Excel.exe", true, "", "C:/Office/Excel.exe", 1},
        {"E template, excel in path", "E", "C:/Office/Excel.exe", true, "1", "C:/Office/Excel.exe", 0},
        {"E template, soffice", "E", "/usr/bin/soffice", true, "1", "/usr/bin/soffice", 0},
        {"E template, libreoffice", "E", "/usr/lib/libreoffice/program/libreoffice", true, "1",
         "/usr/lib/libreoffice/program/libreoffice", 0},
        {"E template, localc", "E", "/usr/bin/localc", true, "1", "/usr/bin/localc", 0},
        {"E template, Windows path", "E", "C:\\LibreOffice\\program\\soffice.exe", true, "1",
         "C:\\LibreOffice\\program\\soffice.exe", 0},
        {"E no template, soffice", "E", "/usr/bin/soffice", true, "", "/usr/bin/soffice", 1},
        {"E template, office in a folder name only", "E", "/opt/libreoffice/bin/calc", true, "1",
         "/opt/libreoffice/bin/calc", 1},
        {"W", "W", "calc", true, "", "word", 1},
        {"H", "H", "calc", true, "", "browser", 1},
        {"T", "T", "calc", true, "", "text", 0},
        {"empty", "", "calc", true, "", "", 0},
        {"other", "X", "calc", true, "", "browser", 1},
        {"E unconfigured", "E", "", true, "1", "browser", 1},
        {"H unconfigured", "H", "calc", false, "", "", 1},
        {"T unconfigured", "T", "calc", false, "", "", 1},
        {"empty unconfigured", "", "", false, "", "", 0},
    };
    glo::ProcessGlobals& g = glo::process();
    // These globals belong to the whole process, so they are put back after the loop; the checks
    // are EXPECT, which do not leave the test before that.
    const glo::ProcessGlobals saved = g;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        g.EDITNAME1 = c.excel;
        g.EDITNAME2 = c.configured ? "word" : "";
        g.EDITNAME3 = c.configured ? "browser" : "";
        g.EDITNAME4 = c.configured ? "text" : "";
        runOutput().settings.YESXLS = c.yesxls;
        // No row expects "before", 7 or 5, so a value that SetOutputKind leaves untouched fails
        // its check.
        runOutput().viewer = "before";
        lib::jobState().NS = 7;
        lib::jobState().YESHTML = 5;
        SetOutputKind(c.kind);
        EXPECT_EQ(runOutput().viewer, c.viewer);
        EXPECT_EQ(lib::jobState().YESHTML, c.yeshtml);
        EXPECT_EQ(lib::jobState().NS, 0);
    }
    g = saved;
}

} // namespace
} // namespace reports::executor
