// The hospital types through their windows: the dotted codes, the deletion mark of the second
// variant and the refusals of the integrity routines, a new type, the unlock button and the level.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"

using namespace dicttest;
using lib::WindowDriver;

namespace hospital_types_test {

// Exercises the hospital type list and its form against seeded B2 rows, then compares the stored
// rows with what the windows showed. Deletion has two routes from one question: yes sets B2:DEL
// and keeps the row, no goes on to real deletion, which other tables can block. The remaining
// tests cover the unlocking of system fields, the starting values of a new type, the REGION level
// and select mode. Settings such as the process level are put in place before the window is
// opened.
constexpr const char* Title = "ЛПУ";

// Builds one B2 row. The deletion mark is empty unless given; the level and B2:NS are not set
// here, so tests that need them write the row out in full.
Values type(const std::string& cod, const std::string& t, const std::string& name,
            const std::string& del = "")
{
    return {{"B2:COD", cod}, {"B2:T", t}, {"B2:NAME", name}, {"B2:DEL", del}};
}

// One of the three seeded types, 02000000, is already marked as deleted. An ordinary list
// therefore starts with two rows, and tests count their row numbers without it.
class HospitalTypes : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("B2", {type("01000000", "100", "Больницы"), type("01020300", "200", "Районная больница"),
                    type("02000000", "300", "Диспансеры", "1")});
    }
    void TearDown() override { tearDown(); }
    static std::vector<std::string> types() { return stored("B2", "B2:KCOD", {"B2:COD", "B2:T", "B2:DEL"}); }
    // Collects the first column from top to bottom with the padding clipped; rows are numbered
    // from 1.
    static std::vector<std::string> shown(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?List"); ++r)
            out.push_back(std::string(rt::clip(w.cell("?List", r, 1))));
        return out;
    }
    static void open(WindowDriver& driver)
    {
        driver.start([] { lib::callProcedure("BRB2"); });
    }
};

// The first column: the dotted code, a blank and the name, tree-styled by the level.
TEST_F(HospitalTypes, TheListShowsTheDottedCodeAndTheName)
{
    // Sorts between the two visible seeded types, so it becomes row 2, the row whose level is
    // checked below.
    seed("B2", {{{"B2:COD", "01000005"}, {"B2:T", "110"}, {"B2:NAME", "Отделения"}, {"B2:LVL", "2"}}});
    WindowDriver driver;
    open(driver);
    auto browse = driver.window(Title);
    // The code is read in pairs of digits and zero pairs are left out: 01 02 03 00 gives "1.2.3".
    // The last pair keeps its leading zero, so 01 00 00 05 gives "1.05".
    EXPECT_EQ(shown(browse),
              (std::vector<std::string>{"1 Больницы", "1.05 Отделения", "1.2.3 Районная больница"}));
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 2, 1).level, 2);
    browse.press("?Close");
}

TEST_F(HospitalTypes, DeleteAnsweredYesMarksTheType)
{
    WindowDriver driver;
    open(driver);
    auto browse = driver.window(Title);
    ASSERT_EQ(browse.rowCount("?List"), 2);
    // Row 2 is 01020300, since the marked 02000000 is not shown.
    browse.choose("?List", 2).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите пометить как удаленное?");
    question.press("?OK");
    EXPECT_EQ(browse.rowCount("?List"), 1);
    browse.check("?ShowDeleted");
    // All three types are back, the one just marked and the one seeded with the mark, so the row
    // was kept in the table.
    ASSERT_EQ(browse.rowCount("?List"), 3);
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 2, 1).text, 255);
    // A marked type: nothing is asked and nothing changes.
    browse.choose("?List", 3).press("?Delete");
    // The list is the only window open, so no question came up for row 3, which already carries
    // the mark.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{Title});
    browse.press("?Close");
    // Type 01020300 differs from its seeded state in B2:DEL alone.
    EXPECT_EQ(types(), (std::vector<std::string>{"01000000|100|", "01020300|200|1", "02000000|300|1"}));
}

// Answered no, the form's own question follows: the type goes for good, unless LOV, B2P or D1T use
// it (warning 13).
TEST_F(HospitalTypes, DeleteAnsweredNoDeletesThroughTheForm)
{
    // One round of the loop: a table that refers to type 200, or an empty name, and the B2 rows
    // expected afterwards.
    struct Case {
        const char* user; // the table that uses type 200, or none
        std::vector<std::string> after;
    };
    const std::vector<std::string> kept = {"01000000|100|", "01020300|200|", "02000000|300|1"};
    // The type is gone after the last case only.
    for (const Case& c : {Case{"LOV", kept}, Case{"B2P", kept}, Case{"D1T", kept},
                          Case{"", {"01000000|100|", "02000000|300|1"}}}) {
        const std::string user = c.user;
        if (user == "LOV")
            seed("LOV", {{{"LOV:TLPU", "200"}, {"LOV:KOD", "1"}, {"LOV:VID", "1"}}});
        if (user == "B2P")
            seed("B2P", {{{"B2P:T", "200"}, {"B2P:KOD", "1"}}});
        if (user == "D1T")
            seed("D1T", {{{"D1T:RM", "1"}, {"D1T:VID", "1"}, {"D1T:TLPU", "200"}}});
        WindowDriver driver;
        open(driver);
        auto browse = driver.window(Title);
        browse.choose("?List", 2).press("?Delete");
        // Prepared before ?CANCEL, since answering no leads straight to this second question. It
        // has the same title as the window being answered, but it is a message and is answered
        // through the script.
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
        driver.window("Подтвердите удаление").press("?CANCEL");
        if (!user.empty()) {
            auto warning = driver.window("Разрушение связей при удалении записи");
            EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
            warning.press(lib::WarningButton6);
        }
        // The deletion form is cancelled if it is still open after a refusal; when the deletion
        // went through there may be nothing to close.
        if (driver.hasWindow("Удаление записи"))
            driver.window("Удаление записи").press("?Cancel");
        browse.press("?Close");
        EXPECT_EQ(types(), c.after) << user;
        // The next case starts without this one's user.
        if (!user.empty())
            onThread([user] {
                data::TableDirectory("", user, 1, 0);
                table(user).empty();
                data::TableDirectory("", user, 0, 0);
            });
    }
}

TEST_F(HospitalTypes, AChangedSystemCodeInUseIsRefusedAndPutBack)
{
    // Makes type 100 a used one, so that changing its number would break the link from LOV.
    seed("LOV", {{{"LOV:TLPU", "100"}, {"LOV:KOD", "1"}, {"LOV:VID", "1"}}});
    WindowDriver driver;
    open(driver);
    auto browse = driver.window(Title);
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    // The three system fields start disabled and can be typed into only after ?Unlock, so the
    // button has to be pressed before the new number is entered.
    EXPECT_FALSE(form.enabled("?B2:T"));
    EXPECT_FALSE(form.enabled("?B2:U"));
    EXPECT_FALSE(form.enabled("?B2:TZ"));
    form.press("?Unlock");
    EXPECT_TRUE(form.enabled("?B2:T"));
    EXPECT_TRUE(form.enabled("?B2:U"));
    EXPECT_TRUE(form.enabled("?B2:TZ"));
    form.type("?B2:T", "150").press("?OK");
    auto warning = driver.window("Разрушение связей при редактировании");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "12");
    warning.press(lib::WarningButton6);
    // The refusal keeps the form open and puts the old number back: 150 was typed, 100 is shown
    // again. Cancel then leaves the stored row as it was.
    EXPECT_TRUE(form.isOpen());
    EXPECT_EQ(form.value("?B2:T"), "100");
    form.press("?Cancel");
    browse.press("?Close");
    EXPECT_EQ(types()[0], "01000000|100|");
}

TEST_F(HospitalTypes, ANewTypeStartsAtLevelOneNotSelectable)
{
    WindowDriver driver;
    open(driver);
    auto browse = driver.window(Title);
    browse.press("?Insert");
    auto form = driver.window("Добавление записи");
    // Both values are there before anything is typed, and the stored row below must carry them
    // unchanged.
    EXPECT_EQ(form.value("?B2:LVL"), "1");
    EXPECT_EQ(form.value("?B2:NS"), "1");
    form.type("?B2:COD", "03000000").type("?B2:NAME", "Санатории").press("?OK");
    browse.press("?Close");
    // 03000000 is the highest code, so the new row is the last in key order.
    EXPECT_EQ(stored("B2", "B2:KCOD", {"B2:COD", "B2:LVL", "B2:NS"}).back(), "03000000|1|1");
}

TEST_F(HospitalTypes, AtRegionOnlyViewing)
{
    // Set before the list is opened, since the expected buttons and texts are those of a window
    // started at this level.
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    open(driver);
    auto browse = driver.window(Title);
    for (const char* hidden : {"?Insert", "?Delete", "?ShowDeleted"})
        EXPECT_TRUE(browse.hidden(hidden)) << hidden;
    EXPECT_EQ(browse.text("?Change"), "Просмотр");
    browse.press("?Change");
    auto view = driver.window("Просмотр");
    EXPECT_TRUE(view.hidden("?Lower"));
    // isVisibleTo tells whether the button would appear if the window were shown, so it is also
    // false when a parent between the two is hidden.
    EXPECT_FALSE(view.widget("?OK")->isVisibleTo(view.window().widget()));
    view.press("?Cancel");
    browse.press("?Close");
}

TEST_F(HospitalTypes, NotSelectableTypesAreNotChosen)
{
    seed("B2", {{{"B2:COD", "04000000"}, {"B2:T", "400"}, {"B2:NAME", "Группа"}, {"B2:NS", "1"}}});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The call starts on the code of the type that may not be chosen, so merely being placed on it
    // must not count as a choice.
    driver.start(call(out, [] { lib::callProcedure("BRB2"); }, 4, "B2", {{"B2:COD", "04000000"}}));
    auto browse = driver.window(Title);
    // Row 3 is 04000000: the marked 02000000 is filtered out and takes no row number. A row that
    // cannot be chosen has its own background, both plain and selected.
    const rt::Window::CellStyle style = browse.window().cellStyle(browse.number("?List"), 3, 1);
    EXPECT_EQ(style.background, 13882323);
    EXPECT_EQ(style.selectedBackground, 12632256);
    browse.choose("?List", 3).press("?Select");
    EXPECT_TRUE(browse.isOpen());
    // The same window still accepts an ordinary row after the refusal and reports response 1.
    browse.choose("?List", 1).press("?Select");
    EXPECT_EQ(out->response, 1);
}

} // namespace hospital_types_test
