// The SQL browse in a real window under Qt's offscreen platform, over SQLite databases read through
// the SQLite ODBC driver: paging, the typed locator, header sorting, search filters, the "?" of the
// select text, a rejected select and the row move.
#include "library/browse/sql_browse.h"

#include "library/browse/list_control.h"
#include "library/browse/tests/sql_browse_procedure.h"
#include "library/sql/recordset.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/sql/worker_call.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>

namespace {

constexpr const char* Title = sqltest::ProcedureTitle;
constexpr int Blue = 16711680;

// The zeros make the order of the texts the order of the numbers: code(9) is "K00009" and sorts
// before code(10), "K00010". The paging and locator checks rely on this.
std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%05d", i);
    return b;
}

using sqltest::Procedure;

class SqlBrowseTest : public ::testing::Test {
protected:
    // Only prepares the database and the procedure. The window opens in start(), so a test can
    // still change the select, the filter or the configuration before it.
    void SetUp() override
    {
        sqltest::configureOdbc();
        std::string rows = "create table T(KOD varchar(8), NAME varchar(40), NUM integer);"
                           "insert into T values ";
        // Builds one insert of 300 rows, with a comma before each row but the first. Row i has
        // code(i) as KOD and i as NUM, so conditions on NUM pick a known number of rows.
        for (int i = 1; i <= 300; ++i)
            rows += (i > 1 ? "," : "") + std::string("('") + code(i) + "','Имя " + std::to_string(i) + "'," +
                    std::to_string(i) + ")";
        db.exec(rows + ";");
        proc.connection = db.connectionString();
        proc.select = "select KOD, NAME from T order by KOD";
    }
    // Opens the browse and returns once its first rows are counted. A failed ASSERT here leaves
    // only this helper, and the test goes on after it.
    void start()
    {
        driver.start([this] { proc.run(); });
        // The list has opened once the window shows its counter.
        ASSERT_TRUE(driver.runUntil(
            [this] { return driver.hasWindow(Title) && !driver.window(Title).text("?Counter").empty(); }));
        settle();
    }
    void settle() { sqltest::settle(driver); }
    std::string current(lib::DriverWindow& w) { return w.cell("?List", w.choice("?List"), 1); }
    // The section counts from 1, as in the cell calls of the driver window.
    void clickHeader(lib::DriverWindow& w, int section)
    {
        auto* tree = qobject_cast<QTreeWidget*>(w.widget("?List"));
        QHeaderView* h = tree->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section - 1) + 5, h->height() / 2));
        settle();
    }

    // The database and the procedure are declared before driver, so they outlive it: the window's
    // thread works on both.
    sqltest::SqliteFile db;
    Procedure proc;
    lib::WindowDriver driver;
};

TEST_F(SqlBrowseTest, AnEmptyResultLeavesOnlyInsertEnabled)
{
    // NUM runs from 1 to 300, so this select is valid but finds nothing. Insert is the one action
    // of the four that needs no current row.
    proc.select = "select KOD, NAME from T where NUM < 0";
    start();
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?List"), 0);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 0");
    EXPECT_FALSE(w.enabled("?Change"));
    EXPECT_FALSE(w.enabled("?Delete"));
    EXPECT_FALSE(w.enabled("?Select"));
    EXPECT_TRUE(w.enabled("?Insert"));
    w.press("?Close");
}

// The browse binds the thread's formula vocabulary as it is made, and the select text it opens is
// evaluated as a formula: the stand-in BindAll binds a CALC that knows one formula.
TEST_F(SqlBrowseTest, TheSelectTextIsEvaluatedAsAFormulaOfTheVocabularyTheBrowseBound)
{
    std::vector<std::string> bindCalls;
    proc.prepareThread = [&bindCalls] {
        // Bound on the window's thread before the browse is constructed, since the browse calls it
        // while it is being made.
        rt::currentBindings().bindProcedure("BindAll", 1, [&bindCalls](std::span<const std::string> p) {
            bindCalls.push_back(p[0]);
            // CALC comes into being only when BindAll is called, so the three rows expected below
            // also show that the call came before the select was evaluated. A text it does not
            // know is handed back unchanged.
            rt::currentBindings().bindProcedure("CALC", 2, [](std::span<const std::string> c) {
                return c[0] == "FirstThree()"
                           ? std::string("select KOD, NAME from T where NUM <= 3 order by KOD")
                           : c[0];
            });
            return std::string("1");
        });
    };
    proc.select = "FirstThree()";
    start();
    auto w = driver.window(Title);
    // Also proves that the vocabulary was bound exactly once.
    EXPECT_EQ(bindCalls, std::vector<std::string>{"ALL"});
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 3");
    EXPECT_EQ(w.cell("?List", 3, 1), code(3));
    w.press("?Close");
}

TEST_F(SqlBrowseTest, PageDownNearTheEndShowsTheLastFullPage)
{
    start();
    auto w = driver.window(Title);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 300");
    ASSERT_EQ(w.rowCount("?List"), 10);
    EXPECT_EQ(current(w), code(1));
    // The page is 10 rows long, so the first page down starts at row 11.
    w.key("?List", rt::key::PageDown);
    settle();
    EXPECT_EQ(w.cell("?List", 1, 1), code(11));
    // Positioned on row 287, the page starts there; a page down would pass the end.
    for (char c : std::string("K00287"))
        w.key("?List", c);
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(287); }));
    EXPECT_EQ(w.cell("?List", 1, 1), code(287));
    // The page shows rows 287 to 296. Ten further on would start at 297 and leave only four rows,
    // so the page stops at 291 to 300 and the last row becomes current.
    w.key("?List", rt::key::PageDown);
    settle();
    EXPECT_EQ(w.cell("?List", 1, 1), code(291));
    EXPECT_EQ(w.cell("?List", 10, 1), code(300));
    EXPECT_EQ(w.choice("?List"), 10);
    w.key("?List", rt::key::Down); // at the last row nothing moves
    settle();
    EXPECT_EQ(current(w), code(300));
    w.key("?List", rt::key::Home);
    settle();
    EXPECT_EQ(current(w), code(1));
    w.press("?Close");
}

TEST_F(SqlBrowseTest, TypedTextPositionsOnTheFirstRowNotBelowIt)
{
    start();
    auto w = driver.window(Title);
    // The codes up to K00149 lie below "K0015", so K00150 is the first that does not.
    w.key("?List", 'K').key("?List", '0').key("?List", '0').key("?List", '1').key("?List", '5');
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(150); }));
    settle();
    EXPECT_EQ(current(w), code(150));
    // A scroll key clears the typed text; what is typed is a literal: an apostrophe finds like any
    // other character.
    w.key("?List", rt::key::Home);
    settle();
    // Every code sorts below "Z", so the position is the last row. Had Home not cleared the
    // earlier text, the locator would hold "K0015Z" and stop at K00160.
    w.key("?List", 'Z');
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(300); }));
    w.key("?List", rt::key::Home);
    settle();
    w.key("?List", 'Z');
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(300); }));
    w.key("?List", rt::key::Home);
    settle();
    // An apostrophe sorts before the digits, so the first code is already not below "K'".
    // Unescaped, it would end the literal in the condition sent to the database.
    w.key("?List", 'K').key("?List", '\'');
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(1); }));
    w.press("?Close");
}

// The YESSORT option and the code expected in the top cell of the page after the first and the
// second click on the header.
struct SortCase {
    int option;
    std::string afterFirst, afterSecond;
};

// Adds the parameter to the common fixture, so the plain tests can go on using SqlBrowseTest
// without one.
class SqlBrowseSortTest : public SqlBrowseTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SqlBrowseSortTest, AHeaderClickedTwiceSortsAsTheOptionSays)
{
    // GetParam is static, so the lambda needs no capture even though it runs on the window's
    // thread.
    proc.configure = [](lib::SqlBrowse& b) { b.YESSORT = GetParam().option; };
    // Starts with the highest code on top, so an ascending sort by KOD visibly changes the page.
    proc.select = "select KOD, NAME from T order by NUM desc";
    start();
    auto w = driver.window(Title);
    // The current row stays current: sorted ascending it is on the last page.
    EXPECT_EQ(current(w), code(300));
    clickHeader(w, 1);
    EXPECT_EQ(w.cell("?List", 1, 1), GetParam().afterFirst);
    clickHeader(w, 1);
    EXPECT_EQ(w.cell("?List", 1, 1), GetParam().afterSecond);
    w.press("?Close");
}

// Ascending, the current row K00300 is on the page that starts at 291. Option 2 reverses on the
// second click and brings 300 back to the top, option 1 stays ascending, and option 0 leaves the
// order of the select alone.
INSTANTIATE_TEST_SUITE_P(Options, SqlBrowseSortTest,
                         ::testing::Values(SortCase{2, code(291), code(300)},
                                           SortCase{1, code(291), code(291)},
                                           SortCase{0, code(300), code(300)}));

TEST_F(SqlBrowseTest, ASearchNarrowsTheRowsAndColoursItsButton)
{
    // NUM is selected because the search condition names it, although the list shows only KOD and
    // NAME.
    proc.select = "select KOD, NAME, NUM from T order by KOD";
    proc.filter = "NUM <= 5";
    start();
    auto w = driver.window(Title);
    w.press("?Filter");
    settle();
    EXPECT_EQ(w.rowCount("?List"), 5);
    EXPECT_EQ(w.text("?Counter"), "Найдено: 5");
    EXPECT_EQ(w.textColour("?Filter"), Blue);
    // Nothing moves while a search is in force.
    w.press("?Down");
    settle();
    EXPECT_EQ(w.cell("?List", 1, 1), code(1));
    // The procedure reads the filter at each press of the button, so it can be changed while the
    // window is open. An empty one lifts the search, and with it the colour and the "Найдено"
    // counter.
    proc.filter = ""; // "Сброс"
    w.press("?Filter");
    settle();
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 300");
    EXPECT_EQ(w.textColour("?Filter"), 0);
    w.press("?Close");
}

TEST_F(SqlBrowseTest, TheMarkOfTheSelectTakesABlankOrTheFilterBetweenBlanks)
{
    proc.select = "select KOD, NAME from T ?";
    proc.filter = "where NUM <= 3";
    start();
    auto w = driver.window(Title);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 300");
    w.press("?Filter");
    settle();
    EXPECT_EQ(w.text("?Counter"), "Найдено: 3");
    // The source is copied out of the recordset only after the window's loop has ended, so the
    // window must close before it is checked.
    w.press("?Close");
    settle();
    // Two blanks stand before "where": the one written before the mark and the one put in with the
    // filter.
    EXPECT_EQ(proc.source, "select KOD, NAME from T  where NUM <= 3");
}

TEST_F(SqlBrowseTest, ARejectedSelectWithWinbrKeepsTheWindowOpenSilently)
{
    proc.select = "select NOPE from NOWHERE";
    // Applied before the event loop starts, so it is already in force when the select is opened
    // and rejected.
    proc.configure = [](lib::SqlBrowse& b) { b.WINBR = 1; };
    start();
    ASSERT_TRUE(driver.hasWindow(Title));
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?List"), 0);
    EXPECT_TRUE(driver.messagesShown().empty());
    w.press("?Close");
}

TEST_F(SqlBrowseTest, AnOpenThatFailsShowsTheMessageAndClosesTheWindow)
{
    proc.connection = ""; // no description and no server setting: no connection string
    // Registered before the start because the message appears during the opening. The start()
    // helper is not used, as it waits for a counter that a failed opening need not show.
    driver.expectMessage("Нет CONNECT String!", "OK", "ADO Browse");
    driver.start([this] { proc.run(); });
    ASSERT_TRUE(driver.runUntil([this] { return !proc.source.empty() || !driver.hasWindow(Title); }));
    settle();
    driver.verifyScriptDone();
    EXPECT_FALSE(driver.hasWindow(Title));
}

TEST_F(SqlBrowseTest, TheSelectButtonClosesWithTheRowCurrent)
{
    start();
    auto w = driver.window(Title);
    w.choose("?List", 3);
    settle();
    w.press("?Select");
    settle();
    EXPECT_FALSE(driver.hasWindow(Title));
    // The browse was given the address of request, which starts at 0. The 1 tells the caller that
    // a row was selected and the window not merely closed.
    EXPECT_EQ(proc.request, 1);
}

// Replaces the common preparation without calling it: these tests need a small table M in which
// the order of NAME is the order of the rows.
class SqlBrowseMoveTest : public SqlBrowseTest {
protected:
    void SetUp() override
    {
        sqltest::configureOdbc();
        // The doubled apostrophe is SQL's way of writing one, so the second name is stored as b'x.
        db.exec("create table M(KOD integer, NAME varchar(10));"
                "insert into M values (1, 'a'), (2, 'b''x'), (3, 'c');");
        proc.connection = db.connectionString();
        proc.select = "select KOD, NAME from M order by NAME";
        proc.configure = [](lib::SqlBrowse& b) {
            b.TAB = "M";
            b.LMV = {{nullptr, "KOD", false}, {nullptr, "NAME", true}};
        };
    }
    // Reads the order from the database and not from the list, one row at a time by offset. The
    // codes are single digits, so "123" means that the rows stand as they were inserted.
    std::string order() const
    {
        std::string ids;
        for (int n = 0; n < 3; ++n)
            ids += std::to_string(
                db.number("select KOD from M order by NAME limit 1 offset " + std::to_string(n)));
        return ids;
    }
};

TEST_F(SqlBrowseMoveTest, RowsMoveWithinTheEndsAndAnApostropheMovesLikeAnyOther)
{
    start();
    auto w = driver.window(Title);
    // There is no row above to change places with, so the table must stay as it is. The same holds
    // below for the last row moved down.
    w.press("?Up"); // the first row up
    settle();
    EXPECT_EQ(order(), "123");
    w.choose("?List", 3);
    settle();
    w.press("?Down"); // the last row down
    settle();
    EXPECT_EQ(order(), "123");
    w.choose("?List", 2); // "b'x"
    settle();
    // The second row changes places with the first, which turns "123" into "213". The selection
    // follows the moved row, so the current code is still 2.
    w.press("?Up");
    settle();
    EXPECT_EQ(order(), "213");
    EXPECT_EQ(current(w), "2");
    w.press("?Close");
}

} // namespace
