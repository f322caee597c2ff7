// Downtime reasons, write-off reasons and statistical articles through their windows.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"

using namespace dicttest;
using lib::WindowDriver;

namespace reasons_test {

// Serves both to find the list window and as the expected content of the open window titles.
constexpr const char* Downtime = "Причины простоя";

// Builds one PPROST record with the numbers turned into text. The code and the order are separate
// values: the order gives the place in the list. A nonzero ns marks a reason that cannot be
// chosen.
Values reason(int code, int order, const std::string& name, int ns = 0)
{
    return {{"PP:PP", std::to_string(code)},
            {"PP:PN", std::to_string(order)},
            {"PP:NAME", name},
            {"PP:NS", std::to_string(ns)}};
}

// Seeds three reasons whose codes 5, 8, 2 do not follow their order 1, 2, 3, so a list sorted by
// code instead of order would be noticed. The third has PP:NS 1 and serves the test of reasons
// that cannot be chosen.
class ReasonsAndArticles : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seed("PPROST", {reason(5, 1, "Ремонт"), reason(8, 2, "Поверка"), reason(2, 3, "Нет персонала", 1)});
    }
    void TearDown() override { tearDown(); }
    // Reads the table back along the key PP:KPN as order|code|name, for example "2|8|Поверка". The
    // comparisons depend on this field order.
    static std::vector<std::string> reasons()
    {
        return stored("PPROST", "PP:KPN", {"PP:PN", "PP:PP", "PP:NAME"});
    }
    // The lambda keeps the pointer and not a copy of the text, so the name must outlive the
    // started procedure; the callers pass literals.
    static void open(WindowDriver& driver, const char* name)
    {
        driver.start([name] { lib::callProcedure(name); });
    }
};

// The new code is one above the highest code, not above the last row's or the row count: codes 5,
// 8, 2 give 9. The order is counted separately and becomes 4, which puts the record last.
TEST_F(ReasonsAndArticles, ANewReasonIsNumberedAndListedLast)
{
    WindowDriver driver;
    open(driver, "BRPPROST");
    auto browse = driver.window(Downtime);
    browse.press("?Insert");
    auto insert = driver.window("Добавление записи");
    EXPECT_EQ(insert.value("?PP:PP"), "9");
    insert.type("?PP:NAME", "Простой сети").press("?OK");
    EXPECT_EQ(browse.cell("?List", browse.rowCount("?List"), 2), "Простой сети");
    browse.press("?Close");
    EXPECT_EQ(reasons().back(), "4|9|Простой сети");
}

// Up on the first changes nothing; on the second the two exchange and the moved one stays
// selected; at "LPU" the buttons stay while insert and delete write nothing.
TEST_F(ReasonsAndArticles, UpAndDownAtEveryLevel)
{
    // The two passes share one table and their sequence matters. The CENTER pass turns Ремонт,
    // Поверка into Поверка, Ремонт; the LPU pass then moves Ремонт up again, which is why the
    // expected first row differs by level.
    for (const char* level : {"CENTER", "LPU"}) {
        glo::process().LEVEL = level;
        WindowDriver driver;
        open(driver, "BRPPROST");
        auto browse = driver.window(Downtime);
        browse.choose("?List", 1).press("?Up");
        EXPECT_EQ(browse.choice("?List"), 1);
        browse.choose("?List", 2).press("?Up");
        EXPECT_EQ(browse.choice("?List"), 1);
        EXPECT_EQ(browse.cell("?List", 1, 2), std::string(level) == "CENTER" ? "Поверка" : "Ремонт");
        if (std::string(level) == "LPU") {
            EXPECT_TRUE(browse.hidden("?Insert"));
            // The keys go straight to the list, past the hidden buttons. The title check then
            // shows that neither a form nor a delete question has opened.
            browse.key("?List", rt::key::Insert);
            browse.key("?List", rt::key::Delete);
            EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{Downtime});
        }
        browse.press("?Close");
    }
    // Two exchanges: back where they were.
    EXPECT_EQ(reasons(), (std::vector<std::string>{"1|5|Ремонт", "2|8|Поверка", "3|2|Нет персонала"}));
}

TEST_F(ReasonsAndArticles, ArticlesShowFormLineAndSubLine)
{
    seed("STAT", {{{"ST:STAT", "3000 05 02"}, {"ST:NAME", "Аппараты"}},
                  {{"ST:STAT", "3000 05 00"}, {"ST:NAME", "Оборудование"}, {"ST:NS", "1"}}});
    WindowDriver driver;
    open(driver, "BRSTAT");
    auto browse = driver.window("Статьи статотчетности Ф30");
    ASSERT_EQ(browse.rowCount("?List"), 2);
    EXPECT_EQ(browse.cell("?List", 1, 1), "3000");
    EXPECT_EQ(browse.cell("?List", 1, 2), "05 Оборудование");
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 1, 2).level, 0);
    EXPECT_EQ(browse.cell("?List", 2, 1), "3000");
    EXPECT_EQ(browse.cell("?List", 2, 2), "02 Аппараты");
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 2, 2).level, 1);
    // Row 1 is the article seeded with ST:NS 1.
    EXPECT_EQ(browse.window().cellStyle(browse.number("?List"), 1, 1).background, 12632256);
    browse.press("?Close");
}

// The seeded text is typed again, so the new record repeats an existing S10:STAT. The warning must
// leave the insert form open, and the table must still hold a single row.
TEST_F(ReasonsAndArticles, ADuplicateWriteOffReasonGivesWarning14)
{
    seed("S10SOST", {{{"S10:STAT", "Износ"}}});
    WindowDriver driver;
    open(driver, "BRS10SOST1");
    auto browse = driver.window("Причины списания");
    browse.press("?Insert");
    auto insert = driver.window("Добавление записи");
    insert.type("?S10:STAT", "Износ").press("?OK");
    auto warning = driver.window("Ошибка при добавлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "14");
    warning.press(lib::WarningButton6);
    EXPECT_TRUE(insert.isOpen());
    // The form is still open after the warning, so it has to be cancelled before the list under it
    // can be closed.
    insert.press("?Cancel");
    browse.press("?Close");
    EXPECT_EQ(stored("S10SOST", "S10:KSTAT", {"S10:STAT"}), std::vector<std::string>{"Износ"});
}

// In both dictionaries ?Select on a record with the NS flag must leave the list open. The caller's
// buffer puts the list on such a record: the single article, and the reason with order 3. Closing
// afterwards answers 2, so the caller sees that nothing was chosen.
TEST_F(ReasonsAndArticles, NotSelectableArticlesAndReasonsAreNotChosen)
{
    seed("STAT", {{{"ST:STAT", "3000 05 00"}, {"ST:NAME", "Оборудование"}, {"ST:NS", "1"}}});
    struct Case {
        const char* browse;
        const char* title;
        const char* table;
        Values buffer;
    };
    for (const Case& c : {Case{"BRSTAT", "Статьи статотчетности Ф30", "STAT", {{"ST:STAT", "3000 05 00"}}},
                          Case{"BRPPROST", Downtime, "PPROST", {{"PP:PN", "3"}}}}) {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // Copied into a string so that the lambda holds its own text rather than a reference to
        // the loop's case.
        const std::string name = c.browse;
        driver.start(call(
            out, [name] { lib::callProcedure(name); }, 4, c.table, c.buffer));
        auto browse = driver.window(c.title);
        // Read before the press, so that a failure reports the row on which ?Select was tried.
        const int row = browse.choice("?List");
        browse.press("?Select");
        EXPECT_TRUE(browse.isOpen()) << c.browse << " row " << row;
        browse.press("?Close");
        EXPECT_EQ(out->response, 2);
    }
}

} // namespace reasons_test
