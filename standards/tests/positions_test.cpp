// The staff positions through their windows: numbering, the hand-made order, the deletion mark,
// the level rule and the links that keep a position from being deleted.
#include "standards/tests/standards_fixture.h"

#include "library/warnings/warning_content.h"
#include "runtime/windows/window.h"

using namespace standardstest;
using lib::WindowDriver;

namespace positions_test {

constexpr const char* Title = "Должности медицинского персонала";

// Code and order are both integers and easy to swap: the code comes first. An empty mark means the
// position is not deleted, "1" that it is.
Values position(int code, int order, const std::string& name, const std::string& mark = "")
{
    return {{"DS1:COD", std::to_string(code)},
            {"DS1:PP", std::to_string(order)},
            {"DS1:NAME", name},
            {"DS1:DEL", mark}};
}

class Positions : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override { setUp(); }
    void TearDown() override { tearDown(); }
    // This name hides the fixture's own function, hence the qualified call inside. Rows come in
    // the order of the key DS1:KNUM, by code and not by the hand-made order, with fields joined by
    // bars. An empty mark therefore leaves a trailing bar, as in "1|2|Врач|".
    static std::vector<std::string> stored()
    {
        return StandardsFixture::stored("DS1", "DS1:KNUM", {"DS1:COD", "DS1:PP", "DS1:NAME", "DS1:DEL"});
    }
    static lib::DriverWindow open(WindowDriver& driver)
    {
        driver.start([] { lib::callProcedure("BRVRACH"); });
        return driver.window(Title);
    }
};

TEST_F(Positions, ANewPositionTakesTheNextCodeAndOrder)
{
    struct Case {
        std::vector<Values> seeded;
        const char* code;
    };
    // With no positions the first number is 1; with codes and orders 1 to 5 the next is 6. The
    // seeds keep code and order equal, so one expected text serves both fields.
    for (const Case& c : {Case{{}, "1"}, Case{{position(1, 1, "Врач"), position(2, 2, "Фельдшер"),
                                               position(3, 3, "Медсестра"), position(4, 4, "Лаборант"),
                                               position(5, 5, "Санитар")},
                                              "6"}}) {
        seed("DS1", c.seeded);
        WindowDriver driver;
        auto browse = open(driver);
        browse.press("?Insert");
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(form.value("?DS1:COD"), c.code);
        EXPECT_EQ(form.value("?DS1:PP"), c.code);
        form.type("?DS1:NAME", "Инженер").press("?OK");
        // The new position has the highest order, so it must be the last row of the list.
        EXPECT_EQ(column(browse, 2).back(), "Инженер");
        browse.press("?Close");
        const std::string n = c.code;
        EXPECT_EQ(stored().back(), n + "|" + n + "|Инженер|");
        // Both cases run in one test on the same table. Without emptying it, the record made by
        // the first case would still be there, with code 1, when the second case seeds its own
        // code 1. The table is opened before use and released after it.
        onThread([] {
            data::TableDirectory("", "DS1", 1, 0);
            table("DS1").empty();
            data::TableDirectory("", "DS1", 0, 0);
        });
    }
}

TEST_F(Positions, TheEndsOfTheOrderDoNotMove)
{
    // Seeded once for all three cases, so each case starts from the order the previous one left.
    // The two that move nothing must come before the one that swaps.
    seed("DS1", {position(1, 1, "Врач"), position(2, 2, "Фельдшер"), position(3, 3, "Медсестра")});
    struct Case {
        int row;
        const char* button;
        std::vector<std::string> after;
    };
    // Up on the first row and Down on the last leave the list as it was; Down on the first row
    // exchanges it with the second.
    for (const Case& c : {Case{1, "?Up", {"Врач", "Фельдшер", "Медсестра"}},
                          Case{3, "?Down", {"Врач", "Фельдшер", "Медсестра"}},
                          Case{1, "?Down", {"Фельдшер", "Врач", "Медсестра"}}}) {
        WindowDriver driver;
        auto browse = open(driver);
        browse.choose("?List", c.row).press(c.button);
        EXPECT_EQ(column(browse, 2), c.after) << c.row << c.button;
        browse.press("?Close");
    }
    // The swap exchanges the order numbers and leaves the codes alone: code 1 now has order 2 and
    // code 2 has order 1. The rows still come by code here, so "Врач" is first although the window
    // shows it second.
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|2|Врач|", "2|1|Фельдшер|", "3|3|Медсестра|"}));
}

TEST_F(Positions, DeleteMarksThePositionOnce)
{
    seed("DS1", {position(1, 1, "Врач"), position(2, 2, "Фельдшер")});
    WindowDriver driver;
    auto browse = open(driver);
    browse.choose("?List", 1).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите удалить?");
    question.press("?OK");
    // The marked position leaves the list but not the table, as the last check of this test shows.
    EXPECT_EQ(column(browse, 2), std::vector<std::string>{"Фельдшер"});
    // Showing deleted positions brings the marked one back to row 1, told apart by its text
    // colour.
    browse.check("?ShowDeleted");
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 1, 2).text, 255);
    // A second delete of a position already marked must not ask again, and the mark stays "1".
    browse.choose("?List", 1).press("?Delete");
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    browse.press("?Close");
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|1|Врач|1", "2|2|Фельдшер|"}));
}

TEST_F(Positions, AtTheRegionTheListOnlyShowsAndKeepsItsOrderButtons)
{
    // The second position is marked beforehand. With the switch for deleted positions hidden, the
    // list has to leave it out.
    seed("DS1", {position(1, 1, "Врач"), position(2, 2, "Фельдшер", "1")});
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    auto browse = open(driver);
    for (const char* name : {"?Insert", "?Delete", "?ShowDeleted"})
        EXPECT_TRUE(browse.hidden(name)) << name;
    EXPECT_FALSE(browse.hidden("?Reorder"));
    EXPECT_EQ(browse.text("?Change"), "Просмотр");
    EXPECT_EQ(column(browse, 2), std::vector<std::string>{"Врач"});
    // The same button still opens the form, but under the viewing title and without OK, so Cancel
    // is the way out.
    browse.choose("?List", 1).press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    // The button is hidden, but the list also takes the Delete key; that path has to be refused as
    // well.
    browse.key("?List", rt::key::Delete);
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    browse.press("?Close");
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|1|Врач|", "2|2|Фельдшер|1"}));
}

TEST_F(Positions, APositionWithLinksIsNotDeleted)
{
    seed("DS1", {position(4, 1, "Врач")});
    struct Case {
        const char* label;
        Values link;
    };
    // Each linking table is tried alone, to show that a link in either one is enough to keep
    // position 4.
    for (const Case& c : {Case{"DS2", {{"DS2:COD", "4"}, {"DS2:RM", "1201"}}},
                          Case{"DP3", {{"DP3:COD", "4"}, {"DP3:ID", "S1"}}}}) {
        seed(c.label, {c.link});
        WindowDriver driver;
        // The answer is registered before the call starts, because the question comes up while the
        // procedure is already running.
        driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                             "Подтвердите удаление");
        driver.start([] {
            data::TableDirectory("", "DS1", 1, 0);
            rt::TableCopy& t = table("DS1");
            // The buffer is cleared so that the key is built from code 4 alone. A result of 0
            // means the record was found, and the form then works on the record in this buffer.
            t.record().clear();
            t.record().setInteger(t.description().fieldIndex("DS1:COD"), 4);
            // A failed assertion here leaves the lambda only; the test body goes on.
            ASSERT_EQ(t.get(t.description().keyIndex("DS1:KNUM")), 0);
            glo::thread().REQUEST = glo::request::Delete;
            lib::callProcedure("UPDS1");
            data::TableDirectory("", "DS1", 0, 0);
        });
        auto warning = driver.window("Разрушение связей при удалении записи");
        EXPECT_EQ(warning.text(lib::WarningNumberControl), "13") << c.label;
        warning.press(lib::WarningButton6);
        // The deletion form may still be open after the refusal. It is cancelled if so, since the
        // procedure has to return before the table is read.
        if (driver.hasWindow("Удаление записи"))
            driver.window("Удаление записи").press("?Cancel");
        EXPECT_EQ(stored(), std::vector<std::string>{"4|1|Врач|"}) << c.label;
        const std::string label = c.label;
        // The link is removed before the next case; otherwise a DS2 link left behind would refuse
        // the deletion even if DP3 were not checked.
        onThread([label] {
            data::TableDirectory("", label, 1, 0);
            table(label).empty();
            data::TableDirectory("", label, 0, 0);
        });
    }
}

} // namespace positions_test
