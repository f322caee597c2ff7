// BrSQL1 in a real window under Qt's offscreen platform over a SQLite database read through the
// SQLite ODBC driver: choosing, marking with and without inversion, the mark results, the locator
// on a text and a number column, the search line, a memory table receiving the rows, the paging
// through many rows, and the column description and font layout applied to the list.
#include "library/lists/browse_sql_result.h"

#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/sql/sql_list.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/list_icons.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

constexpr const char* Title = "Выбор строк";
// Each entry between tildes gives a select column and its heading; the column may be named by
// position, as 1 and 2 are, or by field name, as NUM is.
constexpr const char* Columns = "1,Код~2,Название~NUM,Номер";

// A test calls start, works the window through act, markRow and scroll, and then finish. Only
// after finish may it read result, named and handleRows, because the job fills them once BrSQL1
// has returned.
class BrSQL1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only _MEM1_ resolves to a table here; any other handle gives a null pointer. TearDown
        // puts an empty resolver back so that later tests do not inherit this one.
        lib::sql::setHandleTables([](std::string_view handle, std::string&) {
            return handle == "_MEM1_" ? &lib::memoryTable(1) : nullptr;
        });
        sqltest::configureOdbc();
        // The values are chosen for the locator: two codes share the prefix abc, and NUM has no 5,
        // so a search for 5 must settle on 6.
        db.exec("create table T(KOD varchar(8), NAME varchar(20), NUM integer);"
                "insert into T values ('a','x',1),('abb','y',3),('abc1','z',4),('abc2','w',6),('b','v',7);");
    }
    void TearDown() override { lib::sql::setHandleTables({}); }

    lib::DriverWindow start(const std::string& mode,
                            const std::string& select = "select KOD, NAME, NUM from T",
                            const std::string& columns = Columns, const std::string& font = "")
    {
        // The arguments are captured by value because start returns while the window is still open
        // and the job still needs them.
        driver.start([this, mode, select, columns, font] {
            lib::memoryTable(1).clear();
            result = lib::BrSQL1(mode, Title, columns, select, db.connectionString(), "", font);
            for (const char* name : {"0", "1", "2", "RES"})
                named[name] = lib::keepNamed(name, "");
            const lib::MemoryTable& table = lib::memoryTable(1);
            // Rows are appended, never cleared here, so a test that starts twice and reads them
            // must empty handleRows in between. Texts 0 and 2 are the first and third select
            // columns, as in abb|3.
            for (std::size_t i = 0; i < table.size(); ++i)
                handleRows.push_back(table.row(i).text[0] + "|" + table.row(i).text[2]);
            // This is set last, so a true flag means that everything above has been collected.
            done = true;
        });
        // An existing window is not enough: the counter line ?SM gets its text only with the
        // outcome of the select, either a total or the words for nothing found.
        EXPECT_TRUE(driver.runUntil(
            [this] { return driver.hasWindow(Title) && !driver.window(Title).text("?SM").empty(); }));
        settle();
        return driver.window(Title);
    }
    void settle() { sqltest::settle(driver); }
    void act(lib::DriverWindow& w, const std::string& button)
    {
        w.press(button);
        settle();
    }
    // Marking moves the highlight one row down, so the row is chosen afresh each time instead of
    // relying on where the last mark left it.
    void markRow(lib::DriverWindow& w, int row)
    {
        w.choose("?Q", row);
        settle();
        act(w, "?BM");
    }
    // A click on the list's scroll bar: a page, or to either end.
    void scroll(lib::DriverWindow& w, QAbstractSlider::SliderAction action)
    {
        // The thumb is looked up by its object name, and triggerAction takes the same route
        // through QAbstractSlider as a real page step or jump to an end.
        auto* thumb = w.widget("?Q")->findChild<QScrollBar*>("rtListThumb");
        ASSERT_TRUE(thumb);
        thumb->triggerAction(action);
        settle();
    }
    void finish()
    {
        ASSERT_TRUE(driver.runUntil([this] { return done; }));
    }
    // The list's own first column holds the mark, so select column n stands in list column n + 1.
    std::string highlighted(lib::DriverWindow& w, int column)
    {
        return w.cell("?Q", w.choice("?Q"), column + 1);
    }

    sqltest::SqliteFile db;
    lib::WindowDriver driver;
    std::string result;
    std::map<std::string, std::string> named;
    std::vector<std::string> handleRows;
    bool done = false;
};

TEST_F(BrSQL1Test, AChoiceStoresTheRowValues)
{
    auto w = start("SELECT");
    EXPECT_EQ(w.text("?BOK"), "Выбрать");
    EXPECT_EQ(w.text("?SM"), "Всего: 5");
    EXPECT_EQ(w.rowCount("?Q"), 5);
    w.choose("?Q", 3);
    settle();
    act(w, "?BOK");
    finish();
    EXPECT_EQ(result, "1");
    EXPECT_EQ(named["1"], "abc1");
    EXPECT_EQ(named["2"], "z");
    EXPECT_EQ(named["0"], "Ok");
}

// With no row marked and no condition typed, inversion covers the whole table, which needs no
// restriction, so the result is empty. Closing the window gives an empty result too, hence the
// check that the named string 0 is Ok.
TEST_F(BrSQL1Test, InvertedWithNothingMarkedAndNoConditionMeansAllRows)
{
    auto w = start("MARKINV,1,,1");
    act(w, "?BI");
    EXPECT_EQ(w.text("?SM"), "Отмечено: 5");
    EXPECT_TRUE(w.enabled("?BOK"));
    act(w, "?BOK");
    finish();
    EXPECT_EQ(result, "");
    EXPECT_EQ(named["0"], "Ok");
}

// The second element of the mode picks the column whose values are returned, and a 1 as the fourth
// asks for an SQL list instead of a tab list.
TEST_F(BrSQL1Test, MarkResultsAsSqlListsAndTabLists)
{
    struct Case {
        const char* mode;
        bool invert;
        const char* result;
    };
    // Rows 1 and 2 are marked in each case. The inverted SQL list names those two behind "not in",
    // while the inverted tab list has to spell out the three others: abc1, abc2 and b.
    const Case cases[] = {
        {"MARK,1,,1", false, "in ('a','abb')"},
        {"MARKINV,1,,1", true, "not in ('a','abb')"},
        {"MARK,2,,", false, "\tx\ty\t"},
        {"MARKINV,1,,", true, "\tabc1\tabc2\tb\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Without this reset finish would return at once on the flag left by the previous case.
        done = false;
        auto w = start(c.mode);
        markRow(w, 1);
        EXPECT_EQ(w.choice("?Q"), 2); // the highlight moved on
        // Row 2 needs no choosing, since the mark on row 1 has already brought the highlight
        // there.
        act(w, "?BM");
        if (c.invert)
            act(w, "?BI");
        EXPECT_EQ(w.text("?SM"), std::string(c.invert ? "Исключено: 2" : "Отмечено: 2") + ". Всего: 5");
        act(w, "?BOK");
        finish();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(named["RES"], c.result);
    }
}

TEST_F(BrSQL1Test, TheLocatorFindsATextPrefixAndTheFirstNumberNotBelow)
{
    auto w = start("SELECT");
    w.type("?NUMCOL", "1");
    settle();
    EXPECT_FALSE(w.hidden("?LOC"));
    EXPECT_EQ(w.value("?FNAME"), "KOD");
    w.type("?LOC", "abc");
    settle();
    EXPECT_EQ(highlighted(w, 1), "abc1");
    w.type("?NUMCOL", "3");
    settle();
    EXPECT_EQ(w.text("?SHEAD"), "Номер");
    w.type("?LOC", "5");
    settle();
    // NUM runs 1, 3, 4, 6, 7, so the first value not below 5 is 6.
    EXPECT_EQ(highlighted(w, 3), "6");
    act(w, "?CLOSE");
    finish();
    EXPECT_EQ(result, "");
}

TEST_F(BrSQL1Test, TheSearchLineFiltersAndLikeNeedsATextColumn)
{
    auto w = start("SELECT");
    w.type("?NUMCOL", "3");
    settle();
    w.choose("?OP", "Like");
    w.type("?SFND", "5");
    act(w, "?BFIND");
    // The refusal is written into the search field itself and no query replaces the list, which
    // keeps its five rows.
    EXPECT_EQ(w.value("?SFND"), "Err! Не строка!");
    EXPECT_EQ(w.rowCount("?Q"), 5);
    w.choose("?OP", ">");
    w.type("?SFND", "3");
    act(w, "?BFIND");
    // Of 1, 3, 4, 6 and 7, three are greater than 3.
    EXPECT_EQ(w.rowCount("?Q"), 3);
    EXPECT_EQ(w.text("?SM"), "Всего: 3");
    EXPECT_TRUE(w.enabled("?BNOFND"));
    // What is typed is a value: an apostrophe in it ends nothing.
    w.type("?NUMCOL", "1");
    settle();
    w.choose("?OP", "=");
    // Pasted between quotes as it stands, this text would turn the condition into KOD = 'a' or KOD
    // like '%' and bring all five rows; taken as one value it equals no code.
    w.type("?SFND", "a' or KOD like '%");
    act(w, "?BFIND");
    EXPECT_EQ(w.text("?SM"), "Не найдено!");
    act(w, "?BNOFND");
    EXPECT_EQ(w.rowCount("?Q"), 5);
    EXPECT_FALSE(w.enabled("?BNOFND"));
    act(w, "?CLOSE");
    finish();
}

TEST_F(BrSQL1Test, ASelectThatFailsShowsNothingFoundAndLeavesNoMessage)
{
    auto w = start("SELECT", "select KOD from NOSUCHTABLE");
    EXPECT_EQ(w.text("?SM"), "Не найдено!");
    EXPECT_EQ(w.rowCount("?Q"), 0);
    // Ok on an empty list has no row to return, so the window stays and the job is still running.
    act(w, "?BOK");
    EXPECT_FALSE(done);
    act(w, "?CLOSE");
    finish();
    EXPECT_EQ(result, "");
}

TEST_F(BrSQL1Test, AMemoryTableReceivesTheChosenAndMarkedRows)
{
    auto w = start("SELECT,_MEM1_");
    w.choose("?Q", 2);
    settle();
    act(w, "?BOK");
    finish();
    EXPECT_EQ(result, "1");
    EXPECT_EQ(handleRows, (std::vector<std::string>{"abb|3"}));

    // Both are left over from the first run: a true done would end finish too early, and the old
    // row would stand before the new ones.
    done = false;
    handleRows.clear();
    w = start("MARK,_MEM1_");
    markRow(w, 4);
    markRow(w, 5);
    act(w, "?BOK");
    finish();
    EXPECT_EQ(handleRows, (std::vector<std::string>{"abc2|6", "b|7"}));
}

TEST_F(BrSQL1Test, PagesGoDownAndUpToTheLastPageAndTheMarksAndCountersStay)
{
    constexpr int Rows = 200;
    db.exec("create table P(N integer, CODE varchar(8));"
            "with recursive c(n) as (select 1 union all select n + 1 from c where n < 200) "
            "insert into P select n, printf('r%03d', n) from c;");
    auto w = start("MARK", "select N, CODE from P order by N", "1,Номер~2,Код");
    const int page = w.rowCount("?Q");
    // The checks below use row 2 of a page, and five pages must fit into the 200 rows so that
    // three steps down from the top never touch the last page.
    ASSERT_GT(page, 2);
    ASSERT_LT(page * 5, Rows);
    auto first = [&] { return std::stoi(w.cell("?Q", 1, 2)); };
    EXPECT_EQ(w.text("?SM"), "Всего: 200");
    for (int n = 1; n <= 3; ++n) {
        scroll(w, QAbstractSlider::SliderPageStepAdd);
        // With 20 rows to a page, for example, the three steps begin at 21, 41 and 61.
        EXPECT_EQ(first(), n * page + 1);
        EXPECT_EQ(w.rowCount("?Q"), page);
    }
    markRow(w, 2);
    const std::string marked = w.cell("?Q", 2, 2);
    EXPECT_EQ(marked, std::to_string(3 * page + 2));
    EXPECT_EQ(w.text("?SM"), "Отмечено: 1. Всего: 200");
    scroll(w, QAbstractSlider::SliderPageStepSub);
    scroll(w, QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(first(), page + 1);
    char code[8];
    std::snprintf(code, sizeof code, "r%03d", page + 1);
    EXPECT_EQ(w.cell("?Q", 1, 3), code);
    // The last page ends with the last row, highlighted; a page down there moves nothing.
    scroll(w, QAbstractSlider::SliderToMaximum);
    // The last page is filled from the end rather than left short: with 20 rows it runs from 181
    // to 200.
    EXPECT_EQ(first(), Rows - page + 1);
    EXPECT_EQ(w.cell("?Q", page, 2), "200");
    EXPECT_EQ(w.choice("?Q"), page);
    scroll(w, QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(first(), Rows - page + 1);
    scroll(w, QAbstractSlider::SliderPageStepSub);
    // A step up counts from the full last page, so 20 rows to a page give 161.
    EXPECT_EQ(first(), Rows - 2 * page + 1);
    EXPECT_EQ(w.rowCount("?Q"), page);
    scroll(w, QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(first(), 1);
    EXPECT_EQ(w.choice("?Q"), 1);
    // Back on the marked row's page its mark shows again.
    for (int n = 1; n <= 3; ++n)
        scroll(w, QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(rt::cellIcon(w.window(), w.number("?Q"), 2, 1), 1);
    EXPECT_EQ(rt::cellIcon(w.window(), w.number("?Q"), 1, 1), 0);
    EXPECT_EQ(w.cell("?Q", 2, 1), ""); // the icon shows the mark
    EXPECT_EQ(w.text("?SM"), "Отмечено: 1. Всего: 200");
    act(w, "?BOK");
    finish();
    // The mark outlives the paging because the result still carries the N of the row marked before
    // the jumps.
    EXPECT_EQ(result, "\t" + marked + "\t");
}

// A heading of a single underscore hides its column, and underscores after a heading do not show
// in it. Tree columns count from 0 with the mark column first, so index n is select column n.
TEST_F(BrSQL1Test, TheColumnDescriptionAndTheFontLayoutShapeTheList)
{
    auto w = start("SELECT", "select KOD, NAME, NUM from T", "1,Код___,@S8~2,_~3,Номер,@N6", "13,B");
    auto* tree = qobject_cast<QTreeWidget*>(w.widget("?Q"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->headerItem()->text(1).toStdString(), "Код");
    EXPECT_TRUE(tree->isColumnHidden(2));
    EXPECT_EQ(tree->headerItem()->text(3).toStdString(), "Номер");
    EXPECT_TRUE(tree->isColumnHidden(4)); // described by nothing
    EXPECT_EQ(w.font("?Q").size, 13);
    // 700 is the bold weight, asked for by the B in the layout.
    EXPECT_EQ(w.font("?Q").style, 700);
    w.type("?NUMCOL", "3");
    settle();
    EXPECT_EQ(w.text("?SHEAD"), "Номер");
    w.choose("?Q", 2);
    settle();
    act(w, "?BOK");
    finish();
    EXPECT_EQ(named["1"], "abb");
    // Hiding a column affects only the display; its value is still stored with the choice.
    EXPECT_EQ(named["2"], "y");
}

} // namespace
