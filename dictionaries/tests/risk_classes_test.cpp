// The risk classes through their windows: level rules, select mode, insert and change, rights.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

#include <QMainWindow>
#include <QMdiArea>

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Shared by the fixture's seed, while the tests compare with the literal text "1|Низкая"; a change
// here has to be repeated there.
const Values low{{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}};
const Values middle{{"S5:KOD", "2"}, {"S5:NAME", "Средняя"}};

// Reads the table along the key S5:KNUM as code|name, for example "2|Средняя", so a whole-table
// comparison shows added, lost and altered records alike.
std::vector<std::string> risks()
{
    return DictionaryFixture::stored("S5RISK", "S5:KNUM", {"S5:KOD", "S5:NAME"});
}

// Starts each test with codes 1 and 2 in the table. The tests rely on this: 2 is the duplicate
// code, 3 is the free one, and row numbers in the list equal the codes.
class RiskClasses : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("S5RISK", {low, middle});
    }
    void TearDown() override { tearDown(); }
};

// ---- By level ---------------------------------------------------------------------------------

struct LevelCase {
    // Assigned to the process level before the list opens, and also used as the test's suffix, so
    // it may hold letters, digits and underscores only.
    const char* level;
    bool edits; // insert and delete shown, change reads "Изменить", the form can be written
};

class RiskClassesByLevel : public RiskClasses, public ::testing::WithParamInterface<LevelCase> {};

// Walks list and form at one level and leaves through Cancel and Close, so the table must end as
// it began at each level. The level affects the list through hidden buttons and the caption of
// ?Change, and the form through its title and ?OK.
TEST_P(RiskClassesByLevel, ButtonsAndTitles)
{
    glo::process().LEVEL = GetParam().level;
    const bool edits = GetParam().edits;
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS5RISK, 0));
    auto browse = driver.window("Степень риска");
    // The control numbers are fixed as well as the labels. They run from 1 to 6 in the list, and
    // the form's two buttons have 7 and 8, so a control added in between would shift those after
    // it.
    EXPECT_EQ(browse.number("?List"), 1);
    EXPECT_EQ(browse.number("?Select"), 2);
    EXPECT_EQ(browse.number("?Insert"), 3);
    EXPECT_EQ(browse.number("?Change"), 4);
    EXPECT_EQ(browse.number("?Delete"), 5);
    EXPECT_EQ(browse.number("?Close"), 6);
    EXPECT_TRUE(browse.hidden("?Select"));
    EXPECT_EQ(browse.hidden("?Insert"), !edits);
    EXPECT_EQ(browse.hidden("?Delete"), !edits);
    EXPECT_EQ(browse.text("?Change"), edits ? "Изменить" : "Просмотр");
    ASSERT_EQ(browse.rowCount("?List"), 2);
    EXPECT_EQ(browse.cell("?List", 2, 2), "Средняя");

    // The Insert key reaches the list even with the button hidden: away from the centre nothing opens.
    if (!edits) {
        browse.key("?List", rt::key::Insert);
        EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Степень риска"});
    }

    // No row is chosen first, so the form opens on the list's initial record, the one with code 1.
    browse.press("?Change");
    const std::string title = edits ? "Редактирование записи" : "Просмотр";
    auto form = driver.window(title);
    EXPECT_EQ(form.hidden("?OK"), !edits);
    EXPECT_EQ(form.number("?OK"), 7);
    EXPECT_EQ(form.number("?Cancel"), 8);
    EXPECT_EQ(form.value("?S5:KOD"), "1");
    form.press("?Cancel");
    EXPECT_FALSE(driver.hasWindow(title));
    browse.press("?Close");
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(risks(), (std::vector<std::string>{"1|Низкая", "2|Средняя"}));
}

// CENTER1 begins with CENTER but does not edit, so the level has to be compared as a whole and not
// by its beginning.
INSTANTIATE_TEST_SUITE_P(Levels, RiskClassesByLevel,
                         ::testing::Values(LevelCase{"CENTER", true}, LevelCase{"CENTER1", false},
                                           LevelCase{"REGION", false}, LevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

// ---- Select mode ------------------------------------------------------------------------------

TEST_F(RiskClasses, SelectLeavesTheRecordAndAnswersOne)
{
    // The call passes request 4, puts code 2 in the S5RISK buffer and names the fields to read
    // back once the list has ended. The name is not passed in, so finding it in the outcome shows
    // that the chosen record was left in the buffer.
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS5RISK, 4, "S5RISK", {{"S5:KOD", "2"}}, {"S5:KOD", "S5:NAME"}));
    auto browse = driver.window("Степень риска");
    EXPECT_FALSE(browse.hidden("?Select"));
    EXPECT_TRUE(lib::isDefaultButton(browse.window(), browse.number("?Select")));
    EXPECT_EQ(browse.cell("?List", browse.choice("?List"), 1), "2"); // the caller's code is current
    browse.press("?Select");
    EXPECT_FALSE(driver.hasWindow("Степень риска"));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S5:KOD"], "2");
    EXPECT_EQ(out->fields["S5:NAME"], "Средняя");
}

// The code in the buffer is a valid one, so the answer 2 comes from closing and not from a failed
// search.
TEST_F(RiskClasses, CloseInSelectModeAnswersTwo)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, dict::BRS5RISK, 4, "S5RISK", {{"S5:KOD", "1"}}));
    driver.window("Степень риска").press("?Close");
    EXPECT_EQ(out->response, 2);
}

// ---- Insert, change, delete -------------------------------------------------------------------

TEST_F(RiskClasses, InsertAddsARecordThatTheListShows)
{
    // No caller's outcome is needed here: the list is started directly, and the result is checked
    // in the list and in the table.
    WindowDriver driver;
    driver.start(dict::BRS5RISK);
    auto browse = driver.window("Степень риска");
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.text("?S5:KOD:PROMPT"), "Код риска:");
    form.type("?S5:KOD", "3").type("?S5:NAME", "Высокая").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    ASSERT_EQ(browse.rowCount("?List"), 3);
    // The row is taken from the current choice, so this also checks that the list moves to the new
    // record after the form closes.
    EXPECT_EQ(browse.cell("?List", browse.choice("?List"), 2), "Высокая");
    browse.press("?Close");
    EXPECT_EQ(risks(), (std::vector<std::string>{"1|Низкая", "2|Средняя", "3|Высокая"}));
}

// Code 2 is already in the table, so OK must raise warning 14 instead of writing. Once the warning
// is dismissed, the form is still there with the typed name, and the user can correct the code
// without entering everything again.
TEST_F(RiskClasses, DuplicateCodeWarnsFourteenAndKeepsTheForm)
{
    WindowDriver driver;
    driver.start(dict::BRS5RISK);
    auto browse = driver.window("Степень риска");
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    form.type("?S5:KOD", "2").type("?S5:NAME", "Дубль").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(6);
    ASSERT_TRUE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(form.value("?S5:NAME"), "Дубль");
    form.press("?Cancel");
    browse.press("?Close");
    EXPECT_EQ(risks(), (std::vector<std::string>{"1|Низкая", "2|Средняя"}));
}

// The change is made on row 2, so a form that opened on the first record would alter the wrong
// line of the final comparison.
TEST_F(RiskClasses, ChangeIsWrittenThroughTheUpdateRoutine)
{
    WindowDriver driver;
    driver.start(dict::BRS5RISK);
    auto browse = driver.window("Степень риска");
    browse.choose("?List", 2).press("?Change");
    driver.window("Редактирование записи").type("?S5:NAME", "Умеренная").press("?OK");
    EXPECT_EQ(browse.cell("?List", 2, 2), "Умеренная");
    browse.press("?Close");
    EXPECT_EQ(risks(), (std::vector<std::string>{"1|Низкая", "2|Умеренная"}));
}

TEST_F(RiskClasses, UnchangedChangeCompletesWithoutWriting)
{
    // The same dictionary with its update routine counted.
    auto writes = std::make_shared<int>(0);
    // The description is copied, so the counting routine replaces the update in this copy and
    // leaves the dictionary's own description as it was. The lambdas hold the copy and the counter
    // by shared pointer, which keeps both alive while the form runs.
    auto d = std::make_shared<lib::DictionaryDescription>(dict::riskClasses());
    d->form.update = [writes] {
        ++*writes;
        return 0;
    };
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Request 2 opens the form for a change, without the list. The buffer holds exactly the seeded
    // values of code 1, so pressing OK at once finds no difference: the answer is 1, as for a
    // completed change, with 0 calls of the update.
    driver.start(call(out, [d] { lib::runDictionaryForm(*d); }, 2, "S5RISK",
                      {{"S5:KOD", "1"}, {"S5:NAME", "Низкая"}}));
    driver.window("Редактирование записи").press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(*writes, 0);
}

// The expected message and its answer must be registered before the press, because the question
// comes up while ?Delete is being handled. Code 1 is deleted, so one row with code 2 remains.
TEST_F(RiskClasses, DeleteAsksAndRemoves)
{
    WindowDriver driver;
    driver.start(dict::BRS5RISK);
    auto browse = driver.window("Степень риска");
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    browse.choose("?List", 1).press("?Delete");
    // Confirms that the question was in fact asked; the row count alone would not tell a confirmed
    // delete from one without a question.
    driver.verifyScriptDone();
    EXPECT_EQ(browse.rowCount("?List"), 1);
    browse.press("?Close");
    EXPECT_EQ(risks(), (std::vector<std::string>{"2|Средняя"}));
}

// The right is taken away before the list opens, while the level is left alone. Insert and delete
// must open no window. Change still opens the form under its editing title, but OK neither closes
// it nor writes, so Cancel is needed to leave.
TEST_F(RiskClasses, WithoutTheRightDeleteAndInsertOpenNothing)
{
    glo::currentGroup().DICT.clear();
    WindowDriver driver;
    driver.start(dict::BRS5RISK);
    auto browse = driver.window("Степень риска");
    browse.press("?Delete");
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Степень риска"});
    browse.press("?Insert");
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Степень риска"});
    // A change is shown for viewing only.
    browse.press("?Change");
    auto form = driver.window("Редактирование записи");
    form.type("?S5:NAME", "Другая").press("?OK");
    ASSERT_TRUE(driver.hasWindow("Редактирование записи"));
    form.press("?Cancel");
    browse.press("?Close");
    EXPECT_EQ(risks(), (std::vector<std::string>{"1|Низкая", "2|Средняя"}));
}

// ---- From the menu ----------------------------------------------------------------------------

struct MenuCase {
    // The registered name by which the procedure is started; it is also the first half of the
    // test's name.
    const char* procedure;
    const char* title;
};

// Pairs a menu item with a level. The risk records from the base fixture are there for all the
// items, although three of them open other lists.
class FromTheMenu : public RiskClasses,
                    public ::testing::WithParamInterface<std::tuple<MenuCase, const char*>> {};

// Starts the procedure through the registry instead of through the driver, so the driver has to be
// told to run before the window can be looked for. A result of 0 from startProcedure counts as a
// failed start.
TEST_P(FromTheMenu, OpensByItsRegisteredName)
{
    const auto& [item, level] = GetParam();
    glo::process().LEVEL = level;
    WindowDriver driver;
    EXPECT_NE(lib::startProcedure(item.procedure), 0);
    driver.run();
    auto browse = driver.window(item.title);
    // Insert is offered at CENTER alone, so the same rule is checked for all four dictionaries.
    EXPECT_EQ(browse.hidden("?Insert"), std::string(level) != "CENTER");
    browse.press("?Close");
    EXPECT_FALSE(driver.hasWindow(item.title));
}

// Four items by four levels make sixteen tests, named like BRS5RISK_CENTER. The levels are plain
// strings, joined to the procedure name with an underscore.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, FromTheMenu,
    ::testing::Combine(
        ::testing::Values(MenuCase{"BRS5RISK", "Степень риска"}, MenuCase{"BRS4VIDD", "Виды деятельности"},
                          MenuCase{"BRS4VIDDOC", "Виды документов"},
                          MenuCase{"BRS4VIDDOT", "Дополнительные виды технического облуживания"}),
        ::testing::Values("CENTER", "CENTER1", "REGION", "LPU")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).procedure) + "_" + std::get<1>(info.param);
    });

// ---- Inside the program's frame ------------------------------------------------------------

TEST_F(RiskClasses, TheListTheFormAndTheWarningFitAFrameOf1024By700)
{
    // The sizes are checked in a real main window, shown at 1024 by 700, because windows inside an
    // MDI area have less room than the frame itself.
    QMainWindow frame;
    // Not deleted by hand: setCentralWidget hands the area over to the frame, which destroys it.
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(1024, 700);
    frame.show();
    rt::setWindowArea(area);
    {
        // The inner block ends the driver while the area still exists and is still the one set for
        // the windows.
        WindowDriver driver;
        driver.start(dict::BRS5RISK);
        auto browse = driver.window("Степень риска");
        EXPECT_TRUE(browse.fits());
        browse.press("?Insert");
        auto form = driver.window("Добавление записи");
        EXPECT_TRUE(form.fits());
        // Code 2 is a duplicate on purpose: it brings up the warning, the third window that has to
        // fit.
        form.type("?S5:KOD", "2").type("?S5:NAME", "Дубль").press("?OK");
        auto warning = driver.window("Ошибка при добавлении записи");
        EXPECT_TRUE(warning.fits());
        warning.press(6);
        form.press("?Cancel");
        browse.press("?Close");
    }
    // The area is local to this test and goes with the frame. Without this reset the runtime would
    // keep a pointer to a destroyed widget for the tests that follow.
    rt::setWindowArea(nullptr);
}

} // namespace
