// The hospital departments through their windows: numbering, the hand-made tree (move, levels),
// the deletion mark with its replacement code, the form's checks and picker, the level rule, and
// the links that follow a changed code or refuse a delete.
#include "standards/departments.h"
#include "standards/tests/standards_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

using namespace standardstest;
using lib::WindowDriver;

namespace departments_test {

constexpr const char* Title = "Подразделения ЛПУ";

// The defaults give a current, plain department at level 0: replacement 0 means no replacement
// code, an empty mark means not deleted, and heading 1 would make it a heading.
Values department(int code, int order, const std::string& name, int replacement = 0,
                  const std::string& mark = "", int heading = 0, int level = 0)
{
    return {{"B5:KOD", std::to_string(code)},
            {"B5:PP", std::to_string(order)},
            {"B5:NAME", name},
            {"B5:KODZAM", std::to_string(replacement)},
            {"B5:DEL", mark},
            {"B5:NS", std::to_string(heading)},
            {"B5:LVL", std::to_string(level)}};
}

class Departments : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
    // Code|order|level|mark of every department, by code.
    static std::vector<std::string> stored()
    {
        // This name hides the fixture's function of the same name, so the call is qualified here,
        // and so are the calls in the tests that read other tables or other fields.
        return StandardsFixture::stored("BB5", "B5:KNUM", {"B5:KOD", "B5:PP", "B5:LVL", "B5:DEL"});
    }
    // Cuts the second field out of the row whose code matches. For "12|2|0|" the bars stand at 2
    // and 4, so one character from position 3 is taken: "2". The bar in the searched prefix keeps
    // code 1 from matching 11, and an unknown code gives an empty string.
    static std::string orderOf(int code)
    {
        for (const std::string& row : stored())
            if (row.rfind(std::to_string(code) + "|", 0) == 0)
                return row.substr(row.find('|') + 1, row.find('|', row.find('|') + 1) - row.find('|') - 1);
        return {};
    }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start([] { lib::callProcedure("BRBB5"); });
        return driver.window(Title);
    }
    // Five departments А..Д, codes 11..15 at orders 1..5.
    static void seedFive()
    {
        // At the start a department's row in the tree equals its order, and its code is that
        // number plus 10. The cases of the move count on this.
        seed("BB5", {department(11, 1, "А"), department(12, 2, "Б"), department(13, 3, "В"),
                     department(14, 4, "Г"), department(15, 5, "Д")});
    }
};

// ---- Numbering ------------------------------------------------------------------------------

struct NumberingCase {
    // The records present beforehand, and the code and order that the form must propose for the
    // next one.
    const char* name;
    std::vector<Values> seeded;
    const char* code;
    const char* order;
};

// The second base adds the case parameter to the existing fixture, which already is a test class.
// Moving below is built the same way.
class Numbering : public Departments, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(Numbering, ANewDepartmentTakesTheNextCodeAndComesLast)
{
    seed("BB5", GetParam().seeded);
    WindowDriver driver;
    auto browse = open(driver);
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    // Both numbers must stand in the form before anything is typed; the test fills in the name and
    // nothing else.
    EXPECT_EQ(form.value("?B5:KOD"), GetParam().code);
    EXPECT_EQ(form.value("?B5:PP"), GetParam().order);
    form.type("?B5:NAME", "Хирургическое").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // The order puts the new department at the end of the tree, whatever its name; the table is
    // then checked by its code.
    EXPECT_EQ(column(browse, 1).back(), "Хирургическое");
    browse.press("?Close");
    EXPECT_EQ(orderOf(std::stoi(GetParam().code)), GetParam().order);
}

// Codes 1, 2 and 7 give 8: the highest plus one, with the gap left open. The order is counted
// separately, so after 1, 2 and 3 it is 4. An empty table starts both at 1.
INSTANTIATE_TEST_SUITE_P(BB5, Numbering,
                         ::testing::Values(NumberingCase{"Empty", {}, "1", "1"},
                                           NumberingCase{"AfterTheHighest",
                                                         {department(1, 1, "Терапевтическое"),
                                                          department(2, 2, "Рентгеновское"),
                                                          department(7, 3, "Приемное")},
                                                         "8",
                                                         "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The move -------------------------------------------------------------------------------

struct MoveCase {
    // A move names two rows of the tree as it stands before the move, and the result is checked
    // twice: in the stored orders and in the names shown.
    const char* name;
    int from, onto;                 // rows of the tree, orders 1..5
    // Indexed by code minus 11, not by position in the tree: {1, 5, 2, 3, 4} says that code 12 now
    // has order 5.
    std::vector<int> orders;        // codes 11..15 afterwards
    std::vector<std::string> shown; // the tree afterwards
};

class Moving : public Departments, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moving, PlacesTheDepartmentAfterTheChosenOne)
{
    seedFive();
    WindowDriver driver;
    auto browse = open(driver);
    EXPECT_EQ(browse.window().pointer(), rt::Window::Pointer::Arrow);
    // Pressing Move picks up the chosen row and waits for the next choice, which is the target.
    // The pointer is the visible sign of that waiting state, so it is checked before, during and
    // after.
    browse.choose("?List", GetParam().from).press(standards::departmentControl::Move);
    EXPECT_EQ(browse.window().pointer(), rt::Window::Pointer::DragDrop);
    // The picked-up row is already the chosen one, so Enter on the list confirms it as the target.
    // The mode must end here as well, with no order changed.
    if (GetParam().onto == GetParam().from)
        browse.key("?List", rt::key::Enter); // the picked-up row itself
    else
        browse.choose("?List", GetParam().onto);
    EXPECT_EQ(browse.window().pointer(), rt::Window::Pointer::Arrow);
    EXPECT_EQ(column(browse, 1), GetParam().shown);
    // The move mode has ended: another row is only chosen.
    browse.choose("?List", 1);
    EXPECT_EQ(column(browse, 1), GetParam().shown);
    browse.press("?Close");
    // The window is closed first; the table must then agree with the tree, including the
    // departments that merely shifted.
    for (int code = 11; code <= 15; ++code)
        EXPECT_EQ(orderOf(code), std::to_string(GetParam().orders[std::size_t(code - 11)])) << code;
}

// Forward: Б goes from 2 to 5, and В, Г and Д each drop by one to 2, 3 and 4. Backward: Д lands
// after Б, at 3 and not at 2, and В and Г rise to 4 and 5. The orders stay 1 to 5 without gaps or
// repeats.
INSTANTIATE_TEST_SUITE_P(
    BB5, Moving,
    ::testing::Values(MoveCase{"Forward", 2, 5, {1, 5, 2, 3, 4}, {"А", "В", "Г", "Д", "Б"}},
                      MoveCase{"Backward", 5, 2, {1, 2, 4, 5, 3}, {"А", "Б", "Д", "В", "Г"}},
                      MoveCase{"OntoItself", 2, 2, {1, 2, 3, 4, 5}, {"А", "Б", "В", "Г", "Д"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Departments, PressingMoveAgainCancels)
{
    seedFive();
    WindowDriver driver;
    auto browse = open(driver);
    browse.choose("?List", 2).press(standards::departmentControl::Move);
    // The second press ends the mode without a target, so the choice of row 4 that follows must
    // not be taken as one.
    browse.press(standards::departmentControl::Move);
    EXPECT_EQ(browse.window().pointer(), rt::Window::Pointer::Arrow);
    browse.choose("?List", 4);
    browse.press("?Close");
    // Order 2 is the seeded order of code 12; had the mode still been on, the choice of row 4
    // would have moved it.
    EXPECT_EQ(orderOf(12), "2");
}

// ---- Levels ---------------------------------------------------------------------------------

TEST_F(Departments, LevelArrowsStayWithinZeroAndTen)
{
    struct Case {
        int level;
        const char* button;
        const char* after;
    };
    // The first two cases press against the limits and must change nothing: 0 stays 0 and 10 stays
    // 10. The other two start at 3 and show that an arrow moves by one step either way.
    for (const Case& c : {Case{0, standards::departmentControl::LevelLeft, "0"},
                          Case{10, standards::departmentControl::LevelRight, "10"},
                          Case{3, standards::departmentControl::LevelLeft, "2"},
                          Case{3, standards::departmentControl::LevelRight, "4"}}) {
        seed("BB5", {department(1, 1, "Терапевтическое", 0, "", 0, c.level)});
        WindowDriver driver;
        auto browse = open(driver);
        browse.choose("?List", 1).press(c.button);
        EXPECT_EQ(column(browse, 9).at(0), c.after) << c.level << c.button;
        // The level is checked in three places: as text in column 9, as the indent level of the
        // tree cell, and in the table below. They must agree.
        EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 1, 1).level, std::stoi(c.after));
        browse.press("?Close");
        // The level is the third field, and the empty mark leaves a closing bar: code 1 after one
        // step left from 3 reads "1|1|2|".
        EXPECT_EQ(stored(), std::vector<std::string>{std::string("1|1|") + c.after + "|"});
        // Every case seeds code 1 again, so the table is emptied between them; otherwise the next
        // seed would meet the record left by the last. The two TableDirectory calls enclose the
        // work, the first with 1 and the second with 0.
        onThread([] {
            data::TableDirectory("", "BB5", 1, 0);
            table("BB5").empty();
            data::TableDirectory("", "BB5", 0, 0);
        });
    }
}

TEST_F(Departments, TheTreeIsDrawnOnItsOwnTabOnly)
{
    // A heading at level 0 and a plain department at level 2, so that the tabs can be told apart
    // both by the rows they list and by the indent.
    seed("BB5", {department(1, 1, "Стационар", 0, "", 1, 0), department(2, 2, "Хирургическое", 0, "", 0, 2)});
    WindowDriver driver;
    auto browse = open(driver);
    const int list = browse.number("?List");
    EXPECT_EQ(column(browse, 1), (std::vector<std::string>{"Стационар", "Хирургическое"}));
    EXPECT_EQ(browse.window().cellStyle(list, 2, 1).level, 2);
    // A heading: silver, and black when selected.
    EXPECT_EQ(browse.window().cellStyle(list, 1, 1).background, 0xC0C0C0);
    EXPECT_EQ(browse.window().cellStyle(list, 1, 1).selectedText, 0);
    // Away from the tree tab the heading drops out and the list is flat: the department stored at
    // level 2 is drawn at level 0. The third tab leaves the heading out too.
    browse.choose("?Sheet", 2);
    EXPECT_EQ(column(browse, 1), std::vector<std::string>{"Хирургическое"});
    EXPECT_EQ(browse.window().cellStyle(list, 1, 1).level, 0);
    browse.choose("?Sheet", 3);
    EXPECT_EQ(column(browse, 1), std::vector<std::string>{"Хирургическое"});
    browse.press("?Close");
}

// ---- The deletion mark ----------------------------------------------------------------------

TEST_F(Departments, DeleteMarksOnlyWithAReplacementCode)
{
    // Three states: 1 has no replacement code, 2 is replaced by 1, and 3 is replaced by 1 and
    // already marked. Only the second may be marked by the delete button.
    seed("BB5", {department(1, 1, "Терапевтическое"), department(2, 2, "Рентгеновское", 1),
                 department(3, 3, "Приемное", 1, "1")});
    WindowDriver driver;
    auto browse = open(driver);
    // The expected message is announced before the press that brings it up, and verifyScriptDone
    // then confirms that it really appeared.
    driver.expectMessage("Нет кода замены!", "OK");
    browse.choose("?List", 1).press("?Delete");
    driver.verifyScriptDone();

    browse.choose("?List", 2).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите пометить как удаленное?");
    question.press("?OK");
    // Department 2 leaves the tree as soon as it is marked, because marked departments are hidden
    // until asked for. Department 3 was hidden from the start.
    EXPECT_EQ(column(browse, 1), std::vector<std::string>{"Терапевтическое"});

    // A marked department, shown red, is not marked again: nothing is asked.
    browse.check("?ShowDeleted");
    EXPECT_EQ(column(browse, 1), (std::vector<std::string>{"Терапевтическое", "Рентгеновское", "Приемное"}));
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 3, 1).text, 255);
    browse.choose("?List", 3).press("?Delete");
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    browse.press("?Close");
    // Deleting here means marking: the record of 2 stays in the table with "1" in the last field,
    // its code and order unchanged. Department 1 has no mark, as its request was refused.
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|1|0|", "2|2|0|1", "3|3|0|1"}));
}

// ---- The form -------------------------------------------------------------------------------

TEST_F(Departments, TheFormChecksTheReplacementCode)
{
    seed("BB5", {department(1, 1, "Терапевтическое"), department(2, 2, "Рентгеновское")});
    WindowDriver driver;
    auto browse = open(driver);
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    // The code, the replacement code with its picker and the third field open locked; Unlock is
    // what makes them editable further down.
    EXPECT_FALSE(form.enabled("?B5:KOD"));
    EXPECT_FALSE(form.enabled("?B5:KODZAM"));
    EXPECT_FALSE(form.enabled(standards::departmentControl::PickReplacement));
    EXPECT_FALSE(form.enabled("?B5:STSTAT"));

    // The mark itself can be set while the other fields are locked, so the check for a replacement
    // code has to happen on OK.
    form.check("?B5:DEL");
    driver.expectMessage("Нет кода замены!", "OK");
    form.press("?OK");
    driver.verifyScriptDone();
    // A refused OK must leave the form open. The test stops here if it has closed, because the
    // steps below go on using it.
    ASSERT_TRUE(driver.hasWindow("Редактирование записи"));

    form.press(standards::departmentControl::Unlock);
    EXPECT_TRUE(form.enabled("?B5:KOD"));
    EXPECT_TRUE(form.enabled("?B5:KODZAM"));
    EXPECT_TRUE(form.enabled("?B5:STSTAT"));
    // A code now exists, so the first check passes and the second one is reached: department 1
    // cannot be replaced by itself.
    form.type("?B5:KODZAM", "1");
    driver.expectMessage("Кода замены равен коду!", "OK");
    form.press("?OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(driver.hasWindow("Редактирование записи"));

    // The picker offers the current departments; the chosen one replaces.
    form.press(standards::departmentControl::PickReplacement);
    // The picker has the same title as the browse still open beneath it, so this must return the
    // window opened last.
    auto picker = driver.window(Title);
    // The picker sorts by name, not by order: Рентгеновское has order 2 but comes first. Row 1 is
    // therefore code 2, which the form receives in place of the refused 1.
    EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"Рентгеновское", "Терапевтическое"}));
    picker.choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?B5:KODZAM"), "2");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    browse.press("?Close");
    // Department 1 is saved with replacement 2 and the mark, "1|2|1". Department 2, which was
    // merely picked, keeps replacement 0 and no mark.
    EXPECT_EQ(StandardsFixture::stored("BB5", "B5:KNUM", {"B5:KOD", "B5:KODZAM", "B5:DEL"}),
              (std::vector<std::string>{"1|2|1", "2|0|"}));
}

TEST_F(Departments, ThePickerGivesOnlyCurrentDepartments)
{
    // One department for each rule: 1 may be picked, 2 is itself replaced by 1 though not marked,
    // 3 is a heading, and 4 is marked.
    seed("BB5", {department(1, 1, "Терапевтическое"), department(2, 2, "Рентгеновское", 1),
                 department(3, 3, "Стационар", 0, "", 1), department(4, 4, "Приемное", 0, "1")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The window is called with a select request on ABB5, and the chosen code is handed back in
    // the field ABB5:KOD, though the departments were seeded as BB5.
    driver.start(call(out, "BRABB5", glo::request::Select, "ABB5", {}, {"ABB5:KOD"}));
    auto picker = driver.window(Title);
    // Headings never; marked departments only with "Показать скрытые".
    EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"Рентгеновское", "Терапевтическое"}));
    EXPECT_TRUE(picker.hidden("?Insert"));
    picker.check("?ShowDeleted");
    EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"Приемное", "Рентгеновское", "Терапевтическое"}));
    // Rows follow the names: 1 is Приемное and 2 is Рентгеновское. Being listed does not make a
    // row selectable; after a refusal the picker must still be open, and the loop needs it for its
    // next choice.
    for (int refused : {1, 2}) { // marked; replaced itself
        picker.choose("?List", refused).press("?Select");
        ASSERT_TRUE(driver.hasWindow(Title)) << refused;
    }
    // Row 3 is Терапевтическое, code 1, the one department here that is neither marked nor
    // replaced. The window closes and response 1 reports a choice.
    picker.choose("?List", 3).press("?Select");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["ABB5:KOD"], "1");
}

TEST_F(Departments, SelectModeRefusesAHeading)
{
    seed("BB5", {department(1, 1, "Стационар", 0, "", 1), department(2, 2, "Хирургическое")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, "BRBB5", glo::request::Select, "BB5", {}, {"B5:KOD"}));
    auto browse = driver.window(Title);
    // The tree does show headings, unlike the picker, so the refusal has to come at the moment of
    // selecting: the window stays open and nothing is returned yet.
    browse.choose("?List", 1).press("?Select");
    ASSERT_TRUE(driver.hasWindow(Title));
    browse.choose("?List", 2).press("?Select");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["B5:KOD"], "2");
}

// ---- Levels of the installation --------------------------------------------------------------

TEST_F(Departments, AwayFromTheCentreTheBrowseOnlyShows)
{
    seed("BB5", {department(1, 1, "Терапевтическое")});
    // "CENTER1" is there to show that the level is compared as a whole: it begins like "CENTER"
    // but must behave as "REGION" and "LPU" do.
    for (const char* level : {"CENTER", "CENTER1", "REGION", "LPU"}) {
        glo::process().LEVEL = level;
        // Every expectation below turns on this one flag, so the same steps serve both the editing
        // and the viewing form of the window.
        const bool centre = std::string(level) == "CENTER";
        WindowDriver driver;
        auto browse = open(driver);
        for (const char* name : {"?Insert", "?Delete", "?Reorder", "?ShowDeleted"})
            EXPECT_EQ(browse.hidden(name), !centre) << level << " " << name;
        EXPECT_EQ(browse.text("?Change"), centre ? "Изменить" : "Просмотр") << level;
        // Away from the centre the same button opens the record under the title "Просмотр", with
        // OK hidden, so Cancel is the way out that works at every level.
        browse.choose("?List", 1).press("?Change");
        auto form = driver.window(centre ? "Редактирование записи" : "Просмотр");
        EXPECT_EQ(form.hidden("?OK"), !centre) << level;
        form.press("?Cancel");
        // The Insert key brings no form either.
        browse.key("?List", rt::key::Insert);
        // Hiding the button is not enough, because the key goes to the list directly. At the
        // centre the form does open and has to be cancelled before the browse can be closed.
        EXPECT_EQ(driver.hasWindow("Добавление записи"), centre) << level;
        if (centre)
            driver.window("Добавление записи").press("?Cancel");
        browse.press("?Close");
    }
    // Four rounds of opening and cancelling, the centre's among them, must leave the one record as
    // it was seeded.
    EXPECT_EQ(stored(), std::vector<std::string>{"1|1|0|"});
}

// ---- Links ----------------------------------------------------------------------------------

TEST_F(Departments, AChangedCodeReachesEveryLinkAndALinkedDepartmentStays)
{
    // Department 5 is linked from six tables, one record in each, so every table that has to
    // follow a changed code is checked by a single value.
    seed("BB5", {department(5, 1, "Хирургическое")});
    seed("B2P", {{{"B2P:KOD", "5"}, {"B2P:T", "100"}}});
    seed("LOV", {{{"LOV:TLPU", "100"}, {"LOV:KOD", "5"}, {"LOV:VID", "3"}}});
    seed("BB5P", {{{"B5P:KOD", "5"}, {"B5P:ID", "S1"}}});
    seed("BB5R", {{{"B5R:KOD", "5"}, {"B5R:RM", "1201"}}});
    seed("LV", {{{"LV:KOD", "5"}, {"LV:VID", "3"}}});
    seed("BB92", {{{"B912:ID", "U1"}, {"B912:NAME", "Отделение хирургии"}, {"B912:CODOID", "5"}}});
    {
        // The inner block ends this driver before the second part of the test creates its own.
        WindowDriver driver;
        auto browse = open(driver);
        browse.choose("?List", 1).press("?Change");
        auto form = driver.window("Редактирование записи");
        // The code is locked in the form, so Unlock must come before typing. Saving 9 instead of 5
        // is what has to reach the linked records.
        form.press(standards::departmentControl::Unlock).type("?B5:KOD", "9").press("?OK");
        EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
        browse.press("?Close");
    }
    EXPECT_EQ(StandardsFixture::stored("B2P", "B2P:KOT", {"B2P:KOD"}), std::vector<std::string>{"9"});
    EXPECT_EQ(StandardsFixture::stored("LOV", "LOV:KKVT", {"LOV:KOD"}), std::vector<std::string>{"9"});
    EXPECT_EQ(StandardsFixture::stored("BB5P", "B5P:KNUM", {"B5P:KOD"}), std::vector<std::string>{"9"});
    EXPECT_EQ(StandardsFixture::stored("BB5R", "B5R:KNUM", {"B5R:KOD"}), std::vector<std::string>{"9"});
    EXPECT_EQ(StandardsFixture::stored("LV", "LV:KKV", {"LV:KOD"}), std::vector<std::string>{"9"});
    // In BB92 the department code is in the field B912:CODOID; the other five tables keep it in a
    // field ending in KOD.
    EXPECT_EQ(StandardsFixture::stored("BB92", "B912:KCODO", {"B912:CODOID"}), std::vector<std::string>{"9"});

    // A delete request (as the department list of the department links sends) is refused.
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // Announced before the start, since the question comes up while the called procedure is
    // running.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    driver.start([out] {
        data::TableDirectory("", "BB5", 1, 0);
        // The record must be the current one before the procedure is called: it is cleared, given
        // the new code 9 and read by the code key, where 0 means found.
        rt::TableCopy& t = table("BB5");
        t.record().clear();
        t.record().setInteger(t.description().fieldIndex("B5:KOD"), 9);
        ASSERT_EQ(t.get(t.description().keyIndex("B5:KNUM")), 0);
        // The request travels through the thread's globals and not as an argument, so it is set
        // just before the call.
        glo::thread().REQUEST = glo::request::Delete;
        lib::callProcedure("UPBB5");
        out->response = glo::thread().RESPONSE;
        data::TableDirectory("", "BB5", 0, 0);
    });
    auto warning = driver.window("Разрушение связей при удалении записи");
    // The question has been answered with OK, yet the links made above still stand in the way, and
    // the warning about broken links appears instead of a delete.
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6);
    // The form may or may not follow the warning; if it does, it is cancelled so that the started
    // procedure can finish.
    if (driver.hasWindow("Удаление записи"))
        driver.window("Удаление записи").press("?Cancel");
    // Department 9 is still there, so neither the agreed question nor the warning has removed a
    // linked department.
    EXPECT_EQ(StandardsFixture::stored("BB5", "B5:KNUM", {"B5:KOD"}), std::vector<std::string>{"9"});
}

} // namespace departments_test
