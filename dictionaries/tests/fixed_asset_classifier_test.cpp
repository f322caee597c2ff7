// The ОКОФ classifier through its windows: the codes with their groups' names, the group button of
// the code form, and the integrity of groups and codes.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/dictionary/dictionary.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

using namespace dicttest;
using lib::WindowDriver;

namespace {

// Drives the ОКОФ windows through a WindowDriver and checks both what they show and what they
// store. The fixture seeds two groups and four codes, a test starts a list by its registered name,
// and the expectations read list columns, form fields or rows taken back from the tables. Changes
// go in through the group list or through the code form, so the link between the two tables is
// tried from either side.
const char* const Codes = "Классификатор ОКОФ";
const char* const Groups = "Группы ОКОФ";

// Group 7 has no row in S3OKOFG, so code 15000 stands for a code whose group is missing. Code
// 12000 is seeded last but expected first, which proves that the list follows the code and not the
// order of entry.
class FixedAssets : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("S3OKOFG", {{{"S311:NG", "2"}, {"S311:NAME", "Сооружения"}},
                         {{"S311:NG", "3"}, {"S311:NAME", "Машины и оборудование"}}});
        seed("S3OKOF", {{{"S31:KOD", "14000"}, {"S31:NG", "3"}, {"S31:NAME", "Машины"}},
                        {{"S31:KOD", "14001"}, {"S31:NG", "3"}, {"S31:NAME", "Аппараты"}},
                        {{"S31:KOD", "15000"}, {"S31:NG", "7"}, {"S31:NAME", "Без группы"}},
                        {{"S31:KOD", "12000"}, {"S31:NG", "2"}, {"S31:NAME", "Сооружения"}}});
    }
    void TearDown() override { tearDown(); }

    // Gives each stored row as one string with its fields joined by "|", such as
    // "12000|2|Сооружения", in the order of the key S31:KKOD.
    static std::vector<std::string> codes()
    {
        return stored("S3OKOF", "S31:KKOD", {"S31:KOD", "S31:NG", "S31:NAME"});
    }
};

TEST_F(FixedAssets, ACodeShowsItsGroupsNameOrNothing)
{
    WindowDriver driver;
    driver.start(byName("BRS3OKOF"));
    auto w = driver.window(Codes);
    EXPECT_EQ(listColumn(w, 1), (std::vector<std::string>{"12000", "14000", "14001", "15000"}));
    // The group number is padded on the left to four places, so the blanks belong to the expected
    // text.
    EXPECT_EQ(listColumn(w, 4), (std::vector<std::string>{"   2", "   3", "   3", "   7"}));
    // The name is found through the group number. Number 7 finds no group and must leave an empty
    // cell, not the name found for the row before.
    EXPECT_EQ(listColumn(w, 5), (std::vector<std::string>{"Сооружения", "Машины и оборудование",
                                                      "Машины и оборудование", ""}));
    w.press("?Close");
}

TEST_F(FixedAssets, AChangedGroupNumberMovesItsCodes)
{
    WindowDriver driver;
    driver.start(byName("BRS3OKOFG"));
    auto groups = driver.window(Groups);
    // Row 2 is group 3, the group of codes 14000 and 14001.
    groups.choose("?List", 2).press("?Change");
    driver.window("Редактирование записи").type("?S311:NG", "4").press("?OK");
    groups.press("?Close");
    // Just the two codes of group 3 get the new number 4; those of groups 2 and 7 keep theirs.
    EXPECT_EQ(codes(), (std::vector<std::string>{"12000|2|Сооружения", "14000|4|Машины", "14001|4|Аппараты",
                                                 "15000|7|Без группы"}));
    driver.start(byName("BRS3OKOF"));
    auto w = driver.window(Codes);
    EXPECT_EQ(listColumn(w, 4), (std::vector<std::string>{"   2", "   4", "   4", "   7"}));
    // Row 2 is code 14000. Its group's name is still found, now through number 4, so group and
    // codes agree after the change.
    EXPECT_EQ(w.cell("?List", 2, 5), "Машины и оборудование");
    w.press("?Close");
}

TEST_F(FixedAssets, AGroupWithCodesIsNotDeleted)
{
    WindowDriver driver;
    driver.start(byName("BRS3OKOFG"));
    auto groups = driver.window(Groups);
    // The answer is prepared before ?Delete is pressed, because that press brings up the question.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK", "Подтвердите удаление");
    // Row 1 is group 2, which code 12000 still uses, so the confirmed deletion must end in the
    // warning.
    groups.choose("?List", 1).press("?Delete");
    auto warning = driver.window("Разрушение связей при удалении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6); // its only button, OK
    driver.verifyScriptDone();
    EXPECT_EQ(groups.rowCount("?List"), 2);
    groups.press("?Close");
    EXPECT_EQ(stored("S3OKOFG", "S311:KNG", {"S311:NG"}), (std::vector<std::string>{"2", "3"}));
}

// The group button opens the group list in select mode: a chosen group's number goes into the form,
// "Закрыть" keeps the number; what the user typed before stays.
struct GroupButtonCase {
    const char* name;
    bool choose;
    const char* number;
};

class GroupButton : public FixedAssets, public ::testing::WithParamInterface<GroupButtonCase> {};

TEST_P(GroupButton, SetsTheChosenGroupAndKeepsWhatWasTyped)
{
    WindowDriver driver;
    driver.start(byName("BRS3OKOF"));
    auto w = driver.window(Codes);
    // Row 2 is code 14000, which starts in group 3: the "Closed" case expects this number back.
    w.choose("?List", 2).press("?Change");
    auto form = driver.window("Редактирование записи");
    // Typed before the group button is pressed, so a form that reread its record on return from
    // the group list would lose this text.
    form.type("?S31:NAME", "Машины новые");
    form.press("?Group");
    auto groups = driver.window(Groups);
    EXPECT_FALSE(groups.hidden("?Select"));
    if (GetParam().choose)
        groups.choose("?List", 1).press("?Select");
    else
        groups.press("?Close");
    // Either way out must close the group list; the form below is read only after that.
    ASSERT_FALSE(driver.hasWindow(Groups));
    EXPECT_EQ(rt::clip(form.value("?S31:NG")), GetParam().number);
    EXPECT_EQ(rt::clip(form.value("?S31:NAME")), "Машины новые");
    form.press("?OK");
    w.press("?Close");
    // Code 14000 is second in key order, after 12000. The stored row must hold both the number
    // from the group list and the typed name.
    EXPECT_EQ(codes()[1], std::string("14000|") + GetParam().number + "|Машины новые");
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupButton,
                         ::testing::Values(GroupButtonCase{"Chosen", true, "2"},
                                           GroupButtonCase{"Closed", false, "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixedAssets, AGroupingCodeCannotBeChosen)
{
    // Adds a fifth code to those of the fixture. 10000 sorts before 12000, so the row with S31:NS
    // set to 1 is row 1.
    seed("S3OKOF", {{{"S31:KOD", "10000"}, {"S31:NAME", "Основные фонды"}, {"S31:NS", "1"}}});
    // Shared with the started call, which fills in the response and the requested fields when the
    // window ends.
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(call(out, byName("BRS3OKOF"), 4, "S3OKOF", {}, {"S31:KOD"}));
    auto w = driver.window(Codes);
    const int list = w.number("?List");
    EXPECT_EQ(w.window().cellStyle(list, 1, 1), (rt::Window::CellStyle{0, 12632256, 0, 12632256, 0}));
    w.choose("?List", 1).press("?Select");
    // The refused choice must leave the window open, as the next step chooses row 2 in the same
    // list.
    ASSERT_TRUE(driver.hasWindow(Codes));
    w.choose("?List", 2).press("?Select");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["S31:KOD"], "12000");
}

} // namespace
