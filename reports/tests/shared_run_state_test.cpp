// The formula language and the library's dialogs and functions on one thread see one run state:
// what a dialog leaves, a formula reads, and the other way round.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/testing/window_driver.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/date_time.h"

namespace {

struct Seen {
    std::string answer, from, to, one, two, phrase, b2, b3;
};

TEST(SharedRunState, PeriodAnswersAreReadByFormulas)
{
    // The closure holds its own share of the record, so the record lives as long as either the
    // started code or the test body still uses it.
    auto seen = std::make_shared<Seen>();
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 8, 14), rt::timeNumber(9, 0, 0));
    driver.start([seen] {
        reports::BindAll("ALL");
        // Period returns only once the dialog is answered by the choices made in the test body
        // below, so the formulas after it read the finished answer.
        seen->answer = lib::Period("2012", "");
        seen->from = rt::evaluateText("T_('ОТ', '')");
        // TS_ with an empty value removes the string it reads, while T_ leaves it unless told to
        // clear; each name is therefore read only once here.
        seen->to = rt::evaluateText("TS_('ДО', '')");
        seen->one = rt::evaluateText("T_('1', '')");
        seen->two = rt::evaluateText("T_('2', 'clear')");
        seen->phrase = rt::evaluateText("TS_('3', '')");
        seen->b2 = rt::evaluateText("B_2");
        seen->b3 = rt::evaluateText("B_3");
    });
    auto w = driver.window("Выбрать период");
    w.choose("?MODE", 3);
    w.choose("?MONTH", "3-март");
    w.press("?OK");
    // Formulas answer in text, so the expected first and last days of March 2012 are day numbers
    // turned into decimal text.
    const std::string first = std::to_string(rt::dayNumber(2012, 3, 1));
    const std::string last = std::to_string(rt::dayNumber(2012, 3, 31));
    EXPECT_EQ(seen->answer, " за март 2012 года");
    EXPECT_EQ(seen->from, first);
    EXPECT_EQ(seen->to, last);
    EXPECT_EQ(seen->one, first);
    EXPECT_EQ(seen->two, last);
    EXPECT_EQ(seen->phrase, " за март 2012 года");
    EXPECT_EQ(seen->b2, first);
    EXPECT_EQ(seen->b3, last);
}

struct Errors {
    std::string variable, taken, afterTaking, library;
};

TEST(SharedRunState, ErrorsOfLibraryFunctionsAreTheFormulasErr)
{
    auto seen = std::make_shared<Errors>();
    lib::WindowDriver driver;
    driver.start([seen] {
        reports::BindAll("ALL");
        lib::oleINIT("");
        seen->variable = rt::evaluateText("ERR");
        // TmpERR hands over the message and empties ERR in one step; the next line sees the
        // emptied field from the library's side.
        seen->taken = rt::evaluateText("TmpERR('')");
        seen->afterTaking = lib::jobState().ERR;
        // Raises the error again, as otherwise ERR_('1') would have nothing to clear and the last
        // check would prove nothing.
        lib::oleINIT("");
        rt::evaluateText("ERR_('1')");
        seen->library = lib::jobState().ERR;
    });
    EXPECT_EQ(seen->variable, "Нет имени объекта");
    EXPECT_EQ(seen->taken, "Нет имени объекта");
    EXPECT_EQ(seen->afterTaking, "");
    EXPECT_EQ(seen->library, "");
}

TEST(SharedRunState, OneTestModeGuardsBothSides)
{
    auto seen = std::make_shared<Errors>();
    lib::WindowDriver driver;
    driver.start([seen] {
        reports::BindAll("ALL");
        // The mode is set through the library alone, yet the formula's TS_ must refuse as well,
        // with its own wording.
        lib::setTestMode(1);
        seen->taken = rt::evaluateText("TS_('A', 'x')");
        seen->library = lib::oleINIT("Word.Application");
        // Read after oleINIT, so ERR holds the library's message and not the one TS_ answered
        // with.
        seen->variable = rt::evaluateText("ERR");
        lib::setTestMode(0);
        seen->afterTaking = rt::evaluateText("TS_('A', 'x')");
    });
    EXPECT_EQ(seen->taken, "Runtime only. или TESt1 !");
    EXPECT_EQ(seen->library, "Runtime only !");
    EXPECT_EQ(seen->variable, "Runtime only !");
    EXPECT_EQ(seen->afterTaking, "x");
}

} // namespace
