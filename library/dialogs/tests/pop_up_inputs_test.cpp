/*
 * Drives the two pop-up inputs, the one-line STpop and the list or combo LCpop, as a user would.
 * The pop-up call blocks on a program thread while the test finds the window by its caption, runs
 * the case's action and then reads the answer. Results are read after the window has closed,
 * because the thread stores them once the call returns. LCpop also leaves its answer in the named
 * strings "0" to "3", which are checked along with the result.
 */
#include "library/dialogs/job_state.h"
#include "library/dialogs/pop_up_inputs.h"
#include "library/testing/window_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using lib::DriverWindow;
using lib::WindowDriver;

// ---- STpop --------------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    const char* title;
    const char* caption; // the window's caption
    // The action has to end with the window closed, since the test checks that straight afterwards
    // and then reads the result.
    std::function<void(DriverWindow&)> act;
    const char* result;
};

const LineCase lineCases[] = {
    {"OkGivesTheEditedText", "Сколько?", "Сколько?", [](DriverWindow& w) { w.type(1, "12").press("Ok"); },
     "12"},
    {"AnEmptyTitleKeepsTheCaption", "", "Ввод", [](DriverWindow& w) { w.type(1, "12").press("Ok"); }, "12"},
    {"TheInitialValueComesBack", "", "Ввод",
     [](DriverWindow& w) {
         // Button 4 puts the initial text back and returns the focus to the entry, so Ok gives
         // "Начало" and not the typed "другое".
         w.type(1, "другое").press(4);
         EXPECT_EQ(w.value(1), "Начало");
         EXPECT_TRUE(w.widget(1)->hasFocus());
         w.press("Ok");
     },
     "Начало"},
    {"CancelGivesNothing", "Сколько?", "Сколько?", [](DriverWindow& w) { w.type(1, "12").press("Отменить"); },
     ""},
    {"ClosingGivesNothing", "", "Ввод", [](DriverWindow& w) { w.type(1, "12").close(); }, ""},
};

// Runs each line case in a window of its own, always starting from the text "Начало".
class STpop : public ::testing::TestWithParam<LineCase> {};

TEST_P(STpop, Answers)
{
    const LineCase& c = GetParam();
    // The starting word tells a call that never returned from one that answered with an empty
    // string.
    auto result = std::make_shared<std::string>("unset");
    WindowDriver driver;
    driver.start([result, c] { *result = lib::STpop("Начало", c.title); });
    DriverWindow w = driver.window(c.caption);
    EXPECT_EQ(w.value(1), "Начало");
    c.act(w);
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(*result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, STpop, ::testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(STpopInTestModes, OpensNothing)
{
    auto result = std::make_shared<std::string>("unset");
    WindowDriver driver;
    driver.start([result] {
        lib::setTestMode(3);
        *result = lib::STpop("Начало", "Сколько?") + "|" + lib::LCpop("", "Да|Нет", "", "");
        lib::setTestMode(0);
    });
    // The bar alone means that both calls gave an empty answer.
    EXPECT_EQ(*result, "|");
    EXPECT_TRUE(driver.windowTitles().empty());
}

// ---- LCpop --------------------------------------------------------------------------------------

struct Answer {
    std::string result = "unset";
    std::string named0, named1, named2, named3;
};

struct ChoiceCase {
    const char* name;
    const char* mode;
    const char* initial;
    std::function<void(DriverWindow&)> act;
    // With Ok, the returned value is also expected in named string "1".
    const char* result;
    // For a chosen row, list mode leaves the entry's text here and combo mode its value. A typed
    // text that matches no entry leaves it empty.
    const char* named2;
};

// The offered entries are "Да" with value 1 and "Нет" with value 0. Choosing row 2 therefore
// returns "0", with "Нет" in named string "2" for the list and "0" for the combo. The initial
// choice is given as a value: "0" selects "Нет".
const ChoiceCase choiceCases[] = {
    {"ListGivesTheEntrysText", "", "", [](DriverWindow& w) { w.choose(1, 2).press("Ok"); }, "0", "Нет"},
    {"ComboGivesTheEntrysValue", " combo", "", [](DriverWindow& w) { w.choose(2, 2).press("Ok"); }, "0", "0"},
    {"ATypedItemIsChosen", "COMBO", "", [](DriverWindow& w) { w.type(2, "Нет").press("Ok"); }, "0", "0"},
    {"ATypedTextIsTheValue", "COMBO", "", [](DriverWindow& w) { w.type(2, "Может быть").press("Ok"); },
     "Может быть", ""},
    {"TheInitialChoiceIsChosen", "", "0", [](DriverWindow& w) { w.press("Ok"); }, "0", "Нет"},
    {"ABlankInitialChoiceIsTheFirstRow", "COMBO", "", [](DriverWindow& w) { w.press("Ok"); }, "1", "1"},
    {"CancelGivesNothing", "", "", [](DriverWindow& w) { w.choose(1, 2).press("Отменить"); }, "", ""},
    {"ClosingGivesNothing", "COMBO", "", [](DriverWindow& w) { w.choose(2, 2).close(); }, "", ""},
};

class LCpop : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LCpop, Answers)
{
    const ChoiceCase& c = GetParam();
    auto answer = std::make_shared<Answer>();
    WindowDriver driver;
    driver.start([answer, c] {
        // Old contents are planted under the four names so that the checks below prove LCpop
        // clears them, even when it is cancelled.
        for (const char* n : {"0", "1", "2", "3"})
            lib::keepNamed(n, "прежнее");
        answer->result = lib::LCpop(c.mode, "Да|#1|Нет\r\n|#0", c.initial, "");
        // The named strings have to be read here, on the thread that ran LCpop, before the body
        // ends.
        answer->named0 = lib::T_("0", "");
        answer->named1 = lib::T_("1", "");
        answer->named2 = lib::T_("2", "");
        answer->named3 = lib::T_("3", "");
    });
    DriverWindow w = driver.window("Выбор");
    // A mode that is not blank means the combo, control 2; otherwise the list, control 1, is used.
    // The other control must be hidden.
    const bool combo = std::string(c.mode).find_first_not_of(' ') != std::string::npos;
    EXPECT_EQ(w.hidden(1), combo);
    EXPECT_EQ(w.hidden(2), !combo);
    EXPECT_EQ(w.rowCount(combo ? 2 : 1), 2);
    // The second entry was passed with a line break after it, which must not show in the row.
    EXPECT_EQ(w.cell(combo ? 2 : 1, 2, 1), "Нет");
    c.act(w);
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(answer->result, c.result);
    // The expectation hangs on the case name: a case that ends without Ok must have "Nothing" in
    // its name, or the test will look for "Ok" in named string "0".
    const bool ok = std::string(c.name).find("Nothing") == std::string::npos;
    EXPECT_EQ(answer->named0, ok ? "Ok" : "");
    EXPECT_EQ(answer->named1, ok ? c.result : "");
    EXPECT_EQ(answer->named2, c.named2);
    EXPECT_EQ(answer->named3, ""); // the numbered named strings were cleared
}

INSTANTIATE_TEST_SUITE_P(Cases, LCpop, ::testing::ValuesIn(choiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LCpopWindow, ATitleAndValuesWithoutOwnValues)
{
    auto result = std::make_shared<std::string>("unset");
    WindowDriver driver;
    driver.start([result] {
        // Entries without a "#" value stand for themselves, so the initial "Третий" selects row 3
        // and the second row returns "Второй". Named string "2" then stays empty, which gives the
        // trailing bar in the expected text.
        const std::string chosen = lib::LCpop("", "Первый|Второй|Третий", "Третий", "Какой?");
        *result = chosen + "|" + lib::T_("1", "") + "|" + lib::T_("2", "");
    });
    DriverWindow w = driver.window("Какой?");
    EXPECT_EQ(w.choice(1), 3);
    // Accepting a row moves on to "Ok".
    w.doubleClick(1, 2);
    EXPECT_TRUE(w.widget("Ok")->hasFocus());
    w.press("Ok");
    EXPECT_EQ(*result, "Второй|Второй|");
}

} // namespace
