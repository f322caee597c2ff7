// Units of measurement through their tree window and forms: numbering, the deletion mark and the
// show-deleted box, select mode, the exchange of two units' places, the level rule; and the kinds
// of measurement's form.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "runtime/windows/window.h"

using namespace dicttest;
using lib::WindowDriver;

namespace units_test {

// Title of the tree window; the tree's top row has the same text.
constexpr const char* TreeTitle = "Единицы измерения";

// Group 1 "Длина" holds 1 "Метр" (code 5) and 2 "Миллиметр" (code 6); group 2 "Масса" holds
// 1 "Грамм" (code 7).
void seedUnits()
{
    // The codes 5, 6, 7 differ from the numbers inside the groups, so a mix-up of the two would
    // show. S7:DEL is left out and reads back as empty text.
    DictionaryFixture::seed("S7EDG", {{{"S71:PPG", "1"}, {"S71:NAME", "Длина"}}, {{"S71:PPG", "2"}, {"S71:NAME", "Масса"}}});
    DictionaryFixture::seed("S7ED", {{{"S7:PPG", "1"},
                                      {"S7:PP", "1"},
                                      {"S7:COD", "5"},
                                      {"S7:NAME", "Метр"},
                                      {"S7:ED", "м"},
                                      {"S7:EED", "m"}},
                                     {{"S7:PPG", "1"}, {"S7:PP", "2"}, {"S7:COD", "6"}, {"S7:NAME", "Миллиметр"}},
                                     {{"S7:PPG", "2"}, {"S7:PP", "1"}, {"S7:COD", "7"}, {"S7:NAME", "Грамм"}}});
}

// Reads the units along the key S7:KPP as group|number|code|mark. "1|1|5|1" is a marked unit; an
// unmarked one ends with the bar, as in "1|1|5|".
std::vector<std::string> units()
{
    return DictionaryFixture::stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:COD", "S7:DEL"});
}

class Units : public ::testing::Test, protected DictionaryFixture {
protected:
    // Deletes the selected unit, answering the question yes.
    void markSelected(lib::DriverWindow& w)
    {
        w.press("?Delete");
        // The question is an ordinary window with its own controls, so it is answered through the
        // driver like a form and not through expectMessage.
        auto question = driver.window("Подтвердите удаление");
        EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
        question.press("?OK");
    }

    void SetUp() override
    {
        setUp();
        seedUnits();
    }
    void TearDown() override { tearDown(); }

    // Starts the tree and returns its window. The unit's code goes into the S7ED buffer, and the
    // default "0" matches no seeded unit. Rights and level have to be set before this call, while
    // the outcome is to be read after the window has closed.
    lib::DriverWindow open(long request = 0, const std::string& unit = "0")
    {
        driver.start(call(out, dict::TRED, request, "S7ED", {{"S7:COD", unit}}, {"S7:COD", "S7:NAME"}));
        return driver.window(TreeTitle);
    }

    // Declared before the driver, so it is destroyed after it: members go in reverse order.
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    WindowDriver driver;
};

// A row's text is the number, two spaces and the name. Only the first group is expanded, so Масса
// appears without its Грамм and the tree has five rows.
TEST_F(Units, TreeShowsGroupsByNumberAndUnitsWithTheirCodes)
{
    auto w = open();
    EXPECT_EQ(w.number("?Tree"), 1);
    EXPECT_EQ(w.number("?ShowDeleted"), 10);
    EXPECT_EQ(w.number("?Close"), 14);
    EXPECT_TRUE(w.hidden("?Select"));
    w.expand("?Tree", treeRow(w, "1  Длина"));
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"Единицы измерения", "1  Длина", "1  Метр", "2  Миллиметр",
                                                  "2  Масса"}));
    // Row 3 is Метр; the columns after the name hold S7:ED, S7:EED and the code.
    EXPECT_EQ(w.cell("?Tree", 3, 2), "м");
    EXPECT_EQ(w.cell("?Tree", 3, 3), "m");
    EXPECT_EQ(w.cell("?Tree", 3, 4), "5");
    EXPECT_EQ(w.rowTextColour("?Tree", 2), 15859712);
    w.press("?Close");
    // Closing the plain view answers 0 here, not the 2 that the flat lists give.
    EXPECT_EQ(out->response, 0);
}

// Deleting a unit sets a mark and keeps the record. The marked unit leaves the tree until
// ?ShowDeleted is ticked, and then appears in red. The final comparison still has three records,
// two of them with mark 1.
TEST_F(Units, DeleteMarksTheUnitWhichShowsRedOnlyWithTheBox)
{
    auto w = open();
    w.expand("?Tree", treeRow(w, "1  Длина"));
    w.choose("?Tree", treeRow(w, "1  Метр"));
    markSelected(w);
    EXPECT_EQ(treeTexts(w), (std::vector<std::string>{"Единицы измерения", "1  Длина", "2  Миллиметр", "2  Масса"}));
    w.press("?ShowDeleted");
    ASSERT_EQ(treeTexts(w), (std::vector<std::string>{"Единицы измерения", "1  Длина", "1  Метр", "2  Миллиметр",
                                                  "2  Масса"}));
    EXPECT_EQ(w.rowTextColour("?Tree", 3), 255);
    EXPECT_NE(w.rowTextColour("?Tree", 4), 255);
    // A marked unit is left alone: no question, nothing written.
    w.choose("?Tree", 3);
    w.press("?Delete");
    // With the box ticked a newly marked unit stays, red.
    w.choose("?Tree", 4);
    markSelected(w);
    // The vector counts from 0 and the tree's rows from 1, so index 3 and row 4 are the same unit.
    EXPECT_EQ(treeTexts(w)[3], "2  Миллиметр");
    EXPECT_EQ(w.rowTextColour("?Tree", 4), 255);
    w.press("?Close");
    EXPECT_EQ(units(), (std::vector<std::string>{"1|1|5|1", "1|2|6|1", "2|1|7|"}));
}

// The right is emptied before the tree opens. No question is expected after ?Delete, all five rows
// stay and the marks remain empty.
TEST_F(Units, AUserWithoutTheDictionaryRightCannotMark)
{
    glo::currentGroup().DICT = "";
    auto w = open();
    w.expand("?Tree", treeRow(w, "1  Длина"));
    w.choose("?Tree", treeRow(w, "1  Метр"));
    w.press("?Delete");
    EXPECT_EQ(w.rowCount("?Tree"), 5);
    w.press("?Close");
    EXPECT_EQ(units(), (std::vector<std::string>{"1|1|5|", "1|2|6|", "2|1|7|"}));
}

// The caller's code 7 is in the second group, and the tree must open with that unit current
// although the test expands nothing. On a group row ?Select does nothing, since a group is not a
// unit; on a unit it closes the tree and returns that unit's fields.
TEST_F(Units, SelectModeOpensOnTheCallersUnitAndReturnsOnlyAUnit)
{
    auto w = open(4, "7");
    EXPECT_FALSE(w.hidden("?Select"));
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "1  Грамм");
    w.choose("?Tree", treeRow(w, "1  Длина"));
    w.press("?Select");
    EXPECT_TRUE(w.isOpen());
    w.choose("?Tree", treeRow(w, "2  Миллиметр"));
    w.press("?Select");
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S7:COD"], "6");
    EXPECT_EQ(out->fields["S7:NAME"], "Миллиметр");
}

// The two units exchange their numbers and keep their codes: code 5 goes from number 1 to 2 and
// code 6 from 2 to 1. The selection follows the moved unit. A second ?Down changes nothing,
// because it is the last of its group and does not pass into the next one.
TEST_F(Units, DownExchangesWithTheNextUnitOfTheGroupAndUpOnTheFirstDoesNothing)
{
    auto w = open();
    w.expand("?Tree", treeRow(w, "1  Длина"));
    w.choose("?Tree", treeRow(w, "1  Метр"));
    w.press("?Up");
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "1  Метр");
    w.press("?Down");
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "2  Метр");
    w.press("?Down");
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "2  Метр");
    w.press("?Close");
    EXPECT_EQ(units(), (std::vector<std::string>{"1|1|6|", "1|2|5|", "2|1|7|"}));
}

struct LevelCase {
    const char* level;
    // True when the editing buttons are shown and ?Change has its editing caption.
    bool edits;
};

class UnitsByLevel : public Units, public ::testing::WithParamInterface<LevelCase> {};

// The five controls are hidden or shown together, including ?ShowDeleted and the two that move a
// unit. ?Change stays in use as a view.
TEST_P(UnitsByLevel, ButtonsAwayFromTheCentre)
{
    glo::process().LEVEL = GetParam().level;
    const bool edits = GetParam().edits;
    auto w = open();
    for (const char* hidden : {"?Insert", "?Delete", "?ShowDeleted", "?Up", "?Down"})
        EXPECT_EQ(w.hidden(hidden), !edits) << hidden;
    EXPECT_EQ(w.text("?Change"), edits ? "Изменить" : "Просмотр");
}

// CENTER1 is included because it resembles the centre's name but has to behave like the other
// levels.
INSTANTIATE_TEST_SUITE_P(Levels, UnitsByLevel,
                         ::testing::Values(LevelCase{"CENTER", true}, LevelCase{"CENTER1", false},
                                           LevelCase{"REGION", false}, LevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

// Calls a unit's form for an insert with the group in the S7EDG buffer.
std::function<void()> insertUnit(std::shared_ptr<Outcome> out, const std::string& group)
{
    // The lambda runs later, when the driver starts it, so it holds copies of the group and of the
    // shared outcome.
    return [=] {
        data::TableDirectory("", "S7EDG", 1, 0);
        data::TableDirectory("", "S7ED", 1, 0);
        // Both buffers are cleared, so the form sees nothing left from an earlier record; the
        // group's number is the one value it is given.
        table("S7EDG").record().clear();
        table("S7EDG").record().setText("S71:PPG", group);
        table("S7ED").record().clear();
        glo::thread().REQUEST = 1;
        lib::callProcedure("UPS7ED");
        // Read right after the form returns and before the closing calls, so that it is the form's
        // own answer. The tables are closed in the reverse of the order in which they were opened.
        out->response = glo::thread().RESPONSE;
        data::TableDirectory("", "S7ED", 0, 0);
        data::TableDirectory("", "S7EDG", 0, 0);
    };
}

// The code is counted over the whole table and the number inside the group. After the table is
// emptied, the unit of group 1 gets number 1 and code 1, and the unit of group 2 gets number 1
// again but code 2.
TEST_F(Units, NewUnitsAreNumberedOverTheTableAndInsideTheirGroup)
{
    // The seeded units are removed and the groups stay. The work goes through onThread, with the
    // table opened and closed around it.
    onThread([] {
        data::TableDirectory("", "S7ED", 1, 0);
        table("S7ED").empty();
        data::TableDirectory("", "S7ED", 0, 0);
    });
    for (const char* group : {"1", "2"}) {
        driver.start(insertUnit(out, group));
        driver.window("Добавление записи").type("?S7:NAME", std::string("Единица ") + group).press("?OK");
        EXPECT_EQ(out->response, 1);
    }
    EXPECT_EQ(units(), (std::vector<std::string>{"1|1|1|", "2|1|2|"}));
}

// The marked unit has to be made visible with the box before it can be chosen and changed. After
// its mark is cleared in the form, the box is unticked again: the unit stays in the tree, is no
// longer red, and its stored mark is empty as at the start.
TEST_F(Units, ClearingTheMarkInTheFormShowsTheUnitAgain)
{
    auto w = open();
    w.expand("?Tree", treeRow(w, "1  Длина"));
    w.choose("?Tree", treeRow(w, "1  Метр"));
    markSelected(w);
    w.press("?ShowDeleted");
    w.choose("?Tree", treeRow(w, "1  Метр"));
    w.press("?Change");
    auto form = driver.window("Редактирование записи");
    form.press("?S7:DEL").press("?OK");
    w.press("?ShowDeleted");
    EXPECT_NE(w.rowTextColour("?Tree", treeRow(w, "1  Метр")), 255);
    w.press("?Close");
    EXPECT_EQ(units(), (std::vector<std::string>{"1|1|5|", "1|2|6|", "2|1|7|"}));
}

// The form is called directly with request 0 and the seeded record in the buffer. No level is set
// in the test, and the form must open as a view with ?OK hidden.
TEST_F(Units, MeasurementKindFormIsAViewForTheViewRequestAtTheCentre)
{
    seed("SVIZ", {{{"SVIZ:VIDIZ", "Давление"}}});
    driver.start(call(out, byName("UPSVIZ"), 0, "SVIZ", {{"SVIZ:VIDIZ", "Давление"}}));
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
}

} // namespace units_test
