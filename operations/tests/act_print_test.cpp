// The print buttons of the act lists: the act's job key run with the selected act in its
// buffer (the job reads the act from its buffer and the act's lines by its identifier), and nothing
// on an empty list.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/settings_store.h"
#include "library/testing/window_driver.h"
#include "reports/jobs/tests/job_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::act_printing {
namespace {

using testing::Values;

// A job that puts on the clipboard the act's number from its buffer and the names of the lines
// it reads by the act's identifier.
reports::jobs::testing::FixtureJob actJob(std::int64_t number, const std::string& actNumber,
                                          const std::string& actId, const std::string& lines,
                                          const std::string& lineName)
{
    // The text grows in B_2: this line starts it with the act's number and a colon, so number 5
    // gives "5:", and each line read later adds its name and a semicolon.
    reports::jobs::testing::FixtureJob job{
        0,
        200,
        number,
        "Акт",
        {{.NNO = "N", .PROG = "B_2 := clip(" + actNumber + ") & ':'", .TYP = "STRING"}}};
    if (!lines.empty()) {
        // The part after := ties the selection to the act: for BRAOC1 it reads AOC11:ID :=
        // AOC1:ID. Without it the line seeded under "other" would come too, and its blank name
        // would add a second semicolon.
        const std::string select = "SELECT(" + lines + ")" + std::string("·······") + " +" + lines +
                                   ":ID := " + actId + std::string("····");
        job.lines.push_back({.PROG = select, .TYP = "SELECT"});
        job.lines.push_back(
            {.NNO = "N", .PROG = "B_2 := B_2 & clip(" + lineName + ") & ';'", .TYP = "STRING"});
        // Pairs with the SELECT added under the same condition. ClipB has to follow it, once the
        // whole text is gathered.
        job.lines.push_back({.TYP = "END"});
    }
    job.lines.push_back({.NNO = "N", .PROG = "ClipB(B_2)", .TYP = "STRING"});
    job.settings.NOREPORT = "1";
    return job;
}

class ActPrintTest : public testing::ActsTest {
protected:
    // The app base must match the app.G that the test writes to the same folder, or the print
    // buttons would not find their jobs.
    void SetUp() override
    {
        ActsTest::SetUp();
        lib::setStoreBases(folder + "app", folder + "loc");
    }
    // Undone in reverse order, so that no later test is left with paths into this test's folder.
    void TearDown() override
    {
        lib::setStoreBases({}, {});
        ActsTest::TearDown();
    }
};

TEST_F(ActPrintTest, ThePrintButtonRunsTheActsJobOnTheSelectedAct)
{
    // The job number has to be the one the list's button asks for, as the job is stored under it.
    // Where an act has lines, act and line carry the same identifier.
    const struct {
        const char* list;
        const char* title;
        const char *table, *number, *lines, *lineName;
        Values act, line;
        std::int64_t job;
    } cases[] = {
        {"BRAOC1",
         "Форма № ОС-1  (прием-передача ОС)",
         "AOC1",
         "AOC1:N",
         "AOC11",
         "AOC11:NAME",
         {{"AOC1:ID", "P1"}, {"AOC1:N", "5"}},
         {{"AOC11:ID", "P1"}, {"AOC11:NAME", "Строка"}},
         1},
        {"BRAOC1B",
         "Форма № ОС-1б (прием - передача групп ОС)",
         "AOC1B",
         "AOC1B:N",
         "AOC11B",
         "AOC11B:NAME",
         {{"AOC1B:ID", "P2"}, {"AOC1B:N", "5"}},
         {{"AOC11B:ID", "P2"}, {"AOC11B:PP", "1"}, {"AOC11B:NAME", "Строка"}},
         4},
        {"BRAKT",
         "Акты ввода в эксплуатацию",
         "AKT",
         "AKT:INVN",
         "AKT1",
         "AKT1:NAME",
         {{"AKT:ID", "P3"}, {"AKT:INVN", "5"}, {"AKT:DAKT", "80000"}},
         {{"AKT1:ID", "P3"}, {"AKT1:PP", "1"}, {"AKT1:NAME", "Строка"}},
         11},
        {"BRAOC2",
         "Печать Формы ОС-2 (внутреннее перемещение ОС)",
         "AOC2",
         "AOC2:N",
         "AOC21",
         "AOC21:NAME",
         {{"AOC2:ID", "P4"}, {"AOC2:N", "5"}},
         {{"AOC21:ID", "P4"}, {"AOC21:PP", "1"}, {"AOC21:NAME", "Строка"}},
         2},
        {"BRAOC3",
         "Печать Формы ОС-3  (передача в ремонт)",
         "AOC3",
         "AOC3:N",
         "AOC31",
         "AOC31:NAME",
         {{"AOC3:ID", "P7"}, {"AOC3:N", "5"}},
         {{"AOC31:ID", "P7"}, {"AOC31:PP", "1"}, {"AOC31:NAME", "Строка"}},
         3},
        // The certificate and the inventory list have no lines of their own.
        {"BRAKTS",
         "Техническое заключение и справка о списании",
         "AKTS",
         "AKTS:N",
         "",
         "",
         {{"AKTS:N", "5"}, {"AKTS:DAKT", "80000"}},
         {},
         10},
        {"BRAO8A",
         "Печать Формы 8а  (драгметаллы)",
         "AO8A",
         "A8A:N",
         "",
         "",
         {{"A8A:ID", "P6"}, {"A8A:N", "5"}},
         {},
         6},
    };
    onThread([&] {
        std::vector<reports::jobs::testing::FixtureJob> jobs;
        // The identifier is built from the table's name, AOC1 giving AOC1:ID. That does not fit
        // AO8A, whose fields begin with A8A, but actJob uses it only for acts with lines.
        for (const auto& c : cases)
            jobs.push_back(actJob(c.job, c.number, std::string(c.table) + ":ID", c.lines, c.lineName));
        ASSERT_EQ(
            reports::jobs::testing::writeJobFile(folder + "app.G", {{{0, "Акты"}}, {{0, 200, "Акты"}}, jobs}),
            0);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The empty pass has to come first, because nothing here clears the tables once they are
        // seeded. Each case has its own tables, so earlier cases do not fill them.
        for (bool filled : {false, true}) {
            const bool hasLines = *c.lines != '\0';
            if (filled) {
                seed(c.table, {c.act});
                if (hasLines)
                    seed(c.lines, {c.line, {{std::string(c.lines) + ":ID", "other"}}});
            }
            // The clipboard outlives a pass: without this mark the "5:Строка;" of one case would
            // satisfy the next even if its button did nothing.
            QGuiApplication::clipboard()->setText("nothing ran");
            lib::WindowDriver driver;
            driver.start([list = c.list] {
                glo::thread().REQUEST = 0;
                lib::callProcedure(list);
            });
            auto w = driver.window(c.title);
            w.press("?Print");
            const auto clipboard = [] { return QGuiApplication::clipboard()->text().toStdString(); };
            // The job runs to its end with its progress window.
            EXPECT_TRUE(driver.runUntil([&] { return !driver.hasWindow("Выполнение..."); }, 20000));
            // An empty list leaves the mark, an act with lines gives its number and the one
            // matching name, and an act without lines gives the number alone.
            EXPECT_EQ(clipboard(), !filled ? "nothing ran" : hasLines ? "5:Строка;" : "5:");
            w.press("?Close");
            driver.run();
        }
    }
}

} // namespace
} // namespace operations::act_printing
