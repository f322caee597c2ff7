// The print buttons of the three act lists: the act's job key run with the selected act in its
// buffer, and nothing on an empty list.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::act_printing {
namespace {

class ActPrintTest : public testing::ActsTest {
protected:
    void TearDown() override
    {
        lib::setJobStarters({}, {});
        ActsTest::TearDown();
    }
};

TEST_F(ActPrintTest, ThePrintButtonRunsTheActsJobOnTheSelectedAct)
{
    const struct {
        const char* list;
        const char* title;
        const char *table, *id, *number, *lines, *lineKey;
        testing::Values act, line;
        const char* key;
    } cases[] = {
        {"BRAOC1",
         "Форма № ОС-1  (прием-передача ОС)",
         "AOC1",
         "AOC1:ID",
         "AOC1:N",
         "AOC11",
         "AOC11:KID",
         {{"AOC1:ID", "P1"}, {"AOC1:N", "5"}},
         {{"AOC11:ID", "P1"}, {"AOC11:NAME", "Строка"}},
         "0,200,1"},
        {"BRAOC1B",
         "Форма № ОС-1б (прием - передача групп ОС)",
         "AOC1B",
         "AOC1B:ID",
         "AOC1B:N",
         "AOC11B",
         "AOC11B:KID",
         {{"AOC1B:ID", "P2"}, {"AOC1B:N", "6"}},
         {{"AOC11B:ID", "P2"}, {"AOC11B:PP", "1"}},
         "0,200,4"},
        {"BRAKT",
         "Акты ввода в эксплуатацию",
         "AKT",
         "AKT:ID",
         "AKT:INVN",
         "AKT1",
         "AKT1:KID",
         {{"AKT:ID", "P3"}, {"AKT:INVN", "7"}, {"AKT:DAKT", "80000"}},
         {{"AKT1:ID", "P3"}, {"AKT1:PP", "1"}},
         "0,200,11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<std::string> ran;
        // The job reads the act from its buffer and the act's lines by its identifier.
        lib::setJobStarters(
            [&ran, &c](std::string_view action, std::string_view key) {
                const std::string act = lib::bufferText(c.table, c.id);
                int lines = 0;
                rt::TableCopy& t = lib::tableOf(c.lines);
                t.record().clear();
                lib::setBuffer(c.lines, std::string(c.lines) + ":ID", act);
                t.setAtBuffer(t.description().keyIndex(c.lineKey));
                while (t.next() == 0 && lib::bufferText(c.lines, std::string(c.lines) + ":ID") == act)
                    ++lines;
                ran.push_back(std::string(action) + " " + std::string(key) + " " +
                              lib::bufferText(c.table, c.number) + " " + std::to_string(lines));
                return std::string();
            },
            {});
        for (bool filled : {false, true}) {
            if (filled) {
                seed(c.table, {c.act});
                seed(c.lines, {c.line});
            }
            lib::WindowDriver driver;
            driver.start([list = c.list] {
                glo::thread().REQUEST = 0;
                lib::callProcedure(list);
            });
            auto w = driver.window(c.title);
            w.press("?Print");
            w.press("?Close");
            driver.run();
            const std::string number = testing::Values(c.act)[1].second;
            EXPECT_EQ(ran, filled
                               ? std::vector<std::string>{"EXEC " + std::string(c.key) + " " + number + " 1"}
                               : std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace operations::act_printing
