// BrSQL in a real window under Qt's offscreen platform over a SQLite database read through the
// SQLite ODBC driver: choosing under a condition, marking with and without inversion, highlighted
// rows, the update procedure and FS_ while the rows are filled. The formula vocabulary's CALC and
// ExeProc are stand-ins bound on the list's thread.
#include "library/sql/sql_list.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/sql/list_row.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/sql/worker_call.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"
#include "runtime/windows/list_icons.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <span>

namespace {

constexpr const char* Title = "Выбор строк";

// The arguments of BrSQL that the tests vary; start fills in the rest. The options come first so
// that a test can give just them in braces. In keys, the part before the bar is the text put ahead
// of the marked values, and the part after it names the column they come from.
struct Call {
    std::string options, keys = "KOD=|KOD=", procedure, highlight, tree;
    std::string select = "select KOD, NAME, NUM, DT from T order by KOD";
};

// BrSQL does not return until its window closes, so start runs it on the driver's thread while the
// test presses buttons from its own. What BrSQL gives back is copied into the members below, and a
// test may read it only after finish.
class BrSQLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handles' memory tables: "_MEM1_" names the thread's second one.
        lib::sql::setHandleTables([](std::string_view handle, std::string&) {
            return handle == "_MEM1_" ? &lib::memoryTable(1) : nullptr;
        });
        sqltest::configureOdbc();
        // NUM runs from 1 to 5 in the order of KOD, so it equals the row's number in the list and
        // can serve as its level in a tree.
        db.exec("create table T(KOD varchar(8), NAME varchar(20), NUM integer, DT date);"
                "insert into T values ('a','Имя a',1,'2024-01-05'),('b','Имя b',2,'2024-02-06'),"
                "('c','Имя c',3,'2024-03-07'),('d','Имя d',4,'2024-04-08'),('e','Имя e',5,'2024-05-09');");
    }
    void start(const Call& call)
    {
        // The call is captured by value, because start returns while BrSQL is still running and
        // the test's own Call may be a temporary.
        driver.start([this, call] {
            // CALC: "HL" holds for the row whose NUM is 2; any other text stands for itself.
            rt::currentBindings().bindProcedure("CALC", 2, [this](std::span<const std::string> p) {
                if (p[0] == "HL")
                    return std::string(lib::sql::FS_("NUM", "1") == "2" ? "1" : "0");
                if (p[0] == "FS") {
                    using lib::sql::FS_;
                    // Four ways to ask for a field: by name in another case, by number with the
                    // bare flag, a number column, and a column that does not exist.
                    fsSeen.push_back(FS_("kod", "") + "|" + FS_("1", "1") + "|" + FS_("NUM", "") + "|" +
                                     FS_("NOPE", ""));
                    // "0" keeps the rows from being highlighted, so collecting the values does not
                    // disturb the list.
                    return std::string("0");
                }
                // The last option of SELECT comes through here as its condition: "0" refuses the
                // choice and "1" allows it.
                return p[0];
            });
            rt::currentBindings().bindProcedure("ExeProc", 6, [this](std::span<const std::string> p) {
                // Each update is noted as request word, procedure, the KOD of the current row and
                // the REQUEST number.
                updates.push_back(p[0] + " " + p[1] + " " + lib::T_("KOD", "") + " " +
                                  std::to_string(glo::thread().REQUEST));
                return std::string("OK");
            });
            result = lib::sql::BrSQL(call.options, Title, db.connectionString(), "", call.select,
                                     "KOD,Код~NAME,Название~NUM,Номер~DT,Дата", call.keys, "", "", call.procedure,
                                     call.tree + "|" + call.highlight);
            // The named strings are tried by column name, by column number and under "0".
            stored = lib::T_("NAME", "") + "|" + lib::T_("2", "") + "|" + lib::T_("0", "");
            b1 = lib::runState().B[0];
            // The memory table belongs to the list's thread, so its rows are copied out here,
            // before that thread's work ends.
            const lib::MemoryTable& table = lib::memoryTable(1);
            for (std::size_t i = 0; i < table.size(); ++i)
                handleRows.push_back(table.row(i).text[0] + "|" + table.row(i).text[1] + "|" +
                                     table.row(i).text[2]);
            // Set last, so that a test which sees it finds the results above already in place.
            done = true;
        });
        // The window can exist before its rows are read. A filled counter shows that the first
        // read has come through.
        ASSERT_TRUE(driver.runUntil(
            [this] { return driver.hasWindow(Title) && !driver.window(Title).text("?Counter").empty(); }));
        settle();
    }
    // Takes back the lookup set in SetUp so that it does not outlast the test.
    void TearDown() override { lib::sql::setHandleTables({}); }
    void settle() { sqltest::settle(driver); }
    void finish()
    {
        ASSERT_TRUE(driver.runUntil([this] { return done; }));
    }
    // Column 1 carries the mark as an icon: 1 for a marked row, 0 for none.
    static int markIcon(lib::DriverWindow& w, int row) { return rt::cellIcon(w.window(), w.number("?List"), row, 1); }
    // Marking over the tree column NUM: each row a child of the row above.
    void startTree()
    {
        Call call{"MARK,,2"};
        call.tree = "NUM";
        start(call);
    }
    // The list's rows: "." shown, "h" hidden.
    static std::string hiddenRows(lib::DriverWindow& w)
    {
        // Asks the Qt widget itself which rows are hidden. If the widget were not a tree the
        // answer would be empty and match no expected pattern.
        auto* list = qobject_cast<QTreeWidget*>(w.widget("?List"));
        std::string h;
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            h += list->topLevelItem(i)->isHidden() ? "h" : ".";
        return h;
    }
    // The button toggles, so calling this on a marked row takes its mark away. The choice is
    // settled before the press, so that the press acts on the row just chosen.
    void markRow(lib::DriverWindow& w, int row)
    {
        w.choose("?List", row);
        settle();
        w.press("?Mark");
        settle();
    }

    sqltest::SqliteFile db;
    lib::WindowDriver driver;
    std::string result, stored, b1;
    std::vector<std::string> handleRows;
    std::vector<std::string> updates, fsSeen;
    bool done = false;
};

TEST_F(BrSQLTest, AChoiceWaitsForItsConditionAndHandsTheRowBack)
{
    start({"SELECT,,,,,0"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.text("?Ok"), "Выбрать");
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 5");
    w.choose("?List", 3);
    settle();
    w.press("?Ok");
    settle();
    EXPECT_TRUE(driver.hasWindow(Title)); // the condition gives 0
    w.press("?Cancel");
    finish();
    EXPECT_EQ(result, "");
}

TEST_F(BrSQLTest, TheChosenKeyAndFieldsReachTheNamedStrings)
{
    start({"SELECT,,,,,1"});
    auto w = driver.window(Title);
    w.choose("?List", 3);
    settle();
    w.press("?Ok");
    finish();
    // The answer is a blank, the key's column name and the value, with no equals sign between
    // them.
    EXPECT_EQ(result, " KODc");
    // NAME and column number 2 are the same field, as numbers count from 1, and "0" holds "Ok"
    // after a choice.
    EXPECT_EQ(stored, "Имя c|Имя c|Ok");
}

struct MarkCase {
    std::string mode;
    bool invert;
    std::string keys;
    std::string expected;
};

// Each case marks rows a and b, so the expected texts differ only by the mode and the keys.
class BrSQLMarkTest : public BrSQLTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(BrSQLMarkTest, OkGivesTheMarkedKeysAsLiterals)
{
    Call call{GetParam().mode};
    call.keys = GetParam().keys;
    start(call);
    auto w = driver.window(Title);
    markRow(w, 1);
    EXPECT_EQ(w.choice("?List"), 2); // the highlight moved on
    // No row is chosen again: the first mark moved the highlight to row 2, and this press marks
    // that one.
    w.press("?Mark");
    settle();
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 2");
    if (GetParam().invert) {
        w.press("?Invert");
        settle();
        // With inversion the counter shows the rows now selected, 5 - 2 = 3, while the result
        // still lists the two marked keys, behind "not in".
        EXPECT_EQ(w.text("?Marked"), "Отмечено: 3");
    }
    w.press("?Ok");
    finish();
    EXPECT_EQ(result, GetParam().expected);
}

// With nothing before the bar the result starts at "in", for a caller that puts its own column
// ahead. A date column gives ODBC date literals instead of quoted text.
INSTANTIATE_TEST_SUITE_P(
    Modes, BrSQLMarkTest,
    ::testing::Values(MarkCase{"MARK", false, "KOD=|KOD=", " KOD in ('a','b')"},
                      MarkCase{"MARKINV", true, "KOD=|KOD=", " KOD not in ('a','b')"},
                      MarkCase{"MARK", false, "|KOD=", " in ('a','b')"},
                      MarkCase{"MARK", false, "DT=|DT=", " DT in ({d '2024-01-05'},{d '2024-02-06'})"}));

TEST_F(BrSQLTest, ADoubleClickMarksInAMarkingMode)
{
    start({"MARK"});
    auto w = driver.window(Title);
    w.doubleClick("?List", 3);
    settle();
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 1");
    EXPECT_EQ(markIcon(w, 3), 1);
    // The mark is an icon alone, and the cell's text stays empty.
    EXPECT_EQ(w.cell("?List", 3, 1), "");
    w.press("?Ok");
    finish();
    EXPECT_EQ(result, " KOD in ('c')");
}

TEST_F(BrSQLTest, TheTreeColumnGivesEachRowItsLevel)
{
    Call call{"MARK,,2"};
    call.tree = "NUM"; // levels 1 to 5
    start(call);
    auto w = driver.window(Title);
    auto level = [&](int row) { return w.window().cellStyle(w.number("?List"), row, 2).level; };
    EXPECT_FALSE(w.hidden("?Expand"));
    EXPECT_FALSE(w.hidden("?Contract"));
    // Row 5 is inside closed nodes at this point, yet it already has its level.
    EXPECT_EQ(level(5), 5);
    w.press("?Expand");
    settle();
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(3), 3);
    w.press("?Cancel");
    finish();
}

TEST_F(BrSQLTest, OkWithoutMarksKeepsTheWindowOpen)
{
    start({"MARK"});
    auto w = driver.window(Title);
    // With nothing marked, Ok is ignored instead of returning an empty list of keys. Cancel then
    // ends the call with an empty result.
    w.press("?Ok");
    settle();
    EXPECT_TRUE(driver.hasWindow(Title));
    w.press("?Cancel");
    finish();
    EXPECT_EQ(result, "");
}

TEST_F(BrSQLTest, AHighlightedRowCannotBeMarkedAndInversionSkipsIt)
{
    Call call{"MARKINV"};
    // HL holds where NUM is 2, that is for row b, the second in the list.
    call.highlight = "HL";
    start(call);
    auto w = driver.window(Title);
    markRow(w, 2);
    // The press on the highlighted row left no mark, so no count is shown. The inversion below
    // then selects its neighbours and passes it over.
    EXPECT_EQ(w.text("?Marked"), "");
    w.press("?Invert");
    settle();
    EXPECT_EQ(markIcon(w, 1), 1);
    EXPECT_EQ(markIcon(w, 2), 0); // highlighted
    EXPECT_EQ(markIcon(w, 3), 1);
    w.press("?Cancel");
    finish();
}

TEST_F(BrSQLTest, TheUpdateProcedureGetsTheRequestAndTheRow)
{
    Call call{""};
    call.procedure = "UPDT";
    start(call);
    auto w = driver.window(Title);
    // Naming an update procedure is what brings up the button, even with empty options.
    EXPECT_FALSE(w.hidden("?Change"));
    w.choose("?List", 2);
    settle();
    w.press("?Change");
    settle();
    w.press("?Cancel");
    finish();
    ASSERT_EQ(updates.size(), 1u);
    // Row 2 is b, and the final 2 is the value of REQUEST during the call, not the row number.
    EXPECT_EQ(updates[0], "CHA UPDT b 2");
}

TEST_F(BrSQLTest, FsQuotesTextColumnsOnlyWithoutTheBareFlag)
{
    Call call{"MARK"};
    call.highlight = "FS"; // evaluated for every row as it is filled
    start(call);
    auto w = driver.window(Title);
    w.press("?Cancel");
    finish();
    ASSERT_FALSE(fsSeen.empty());
    // For the first row, a: the text column comes quoted, the bare flag gives it without quotes,
    // the number needs none, and the unknown column gives nothing.
    EXPECT_EQ(fsSeen.front(), "'a'|a|1|");
}

TEST_F(BrSQLTest, MarkedRowsArriveInTheHandleAndTheResultIsEmpty)
{
    start({"MARK,,,,_MEM1_"});
    auto w = driver.window(Title);
    markRow(w, 1);
    markRow(w, 3);
    markRow(w, 4);
    markRow(w, 1); // unmarked again: its entry leaves the handle
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 2");
    w.press("?Ok");
    finish();
    // With a handle the rows travel through the memory table, so the result stays empty and B[0]
    // tells that there are some.
    EXPECT_EQ(result, "");
    EXPECT_EQ(b1, "1");
    // Rows 3 and 4 are left, each with KOD, NAME and NUM in the first three texts.
    EXPECT_EQ(handleRows, (std::vector<std::string>{"c|Имя c|3", "d|Имя d|4"}));
}

// "Сброс" takes back every mark, the inversion and the handle's entries; marking starts anew.
TEST_F(BrSQLTest, ResetTakesBackTheMarksTheInversionAndTheHandlesEntries)
{
    start({"MARKINV,,,,_MEM1_"});
    auto w = driver.window(Title);
    markRow(w, 1);
    markRow(w, 4);
    w.press("?Invert");
    settle();
    // Two of five rows are marked, so the inversion selects the other three.
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 3");
    w.press("?Reset");
    settle();
    EXPECT_EQ(w.text("?Marked"), "");
    EXPECT_EQ(markIcon(w, 1), 0);
    EXPECT_EQ(markIcon(w, 2), 0);
    markRow(w, 3);
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 1");
    w.press("?Ok");
    finish();
    EXPECT_EQ(result, "");
    // Row 3 alone arrives. Had the inversion outlived the reset, the handle would hold the other
    // four rows.
    EXPECT_EQ(handleRows, (std::vector<std::string>{"c|Имя c|3"}));
}

TEST_F(BrSQLTest, WithInversionTheHandleGetsEveryRowNotMarked)
{
    start({"MARKINV,,,,_MEM1_"});
    auto w = driver.window(Title);
    markRow(w, 2);
    w.press("?Invert");
    settle();
    w.press("?Ok");
    finish();
    EXPECT_EQ(result, "");
    EXPECT_EQ(b1, "1");
    // Row b was the marked one, so it is the one left out.
    EXPECT_EQ(handleRows, (std::vector<std::string>{"a|Имя a|1", "c|Имя c|3", "d|Имя d|4", "e|Имя e|5"}));
}

TEST(BrSQLHandle, AHandleThatNamesNoMemoryTableOpensNothingAndGivesItsText)
{
    std::string result;
    // No driver works a window here, so the call has to return by itself.
    sqltest::runOnThread([&] {
        result = lib::sql::BrSQL("MARK,,,,B_", Title, "", "", "select 1", "1", "", "", "", "", "");
    });
    EXPECT_EQ(result, "N\\A BrSQL для B_");
}

// The style is the second option: left empty it gives a plain window, 1 adds the icon and the
// maximize box, 2 also opens the window maximized.
struct StyleCase {
    std::string options;
    bool box, icon, maximized;
};

class BrSQLStyleTest : public BrSQLTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(BrSQLStyleTest, TheStyleGivesTheIconAndMaximizeBoxAndTwoOpensMaximized)
{
    start({GetParam().options});
    auto w = driver.window(Title);
    EXPECT_EQ(w.window().maximizeBox(), GetParam().box);
    EXPECT_EQ(!w.window().icon(0).empty(), GetParam().icon);
    EXPECT_EQ(w.window().maximized(), GetParam().maximized);
    w.press("?Cancel");
    finish();
}

INSTANTIATE_TEST_SUITE_P(Styles, BrSQLStyleTest,
                         ::testing::Values(StyleCase{"SELECT,,,,,1", false, false, false},
                                           StyleCase{"SELECT,1,,,,1", true, true, false},
                                           StyleCase{"SELECT,2,,,,1", true, true, true}));

TEST_F(BrSQLTest, AGrownWindowShowsMoreRows)
{
    // Adds rows 6 to 80 with keys padded to three digits, k006 to k080. They sort after e, so row
    // 1 stays a.
    db.exec("with recursive n(i) as (select 6 union all select i + 1 from n where i < 80) "
            "insert into T select 'k' || substr('00' || i, -3), 'Имя', i, '2024-06-01' from n;");
    start({"SELECT,,,,,1"});
    auto w = driver.window(Title);
    const int before = w.rowCount("?List");
    ASSERT_GT(before, 0);
    // The list must start with fewer rows than the table has, or growing the window could not
    // bring more.
    ASSERT_LT(before, 80);
    QWidget* frame = w.window().frame();
    frame->resize(frame->width(), frame->height() + 300);
    // The resize reaches the list's thread as an event and its re-read as a server call: wait for
    // the rows it brings, not only for no call in flight (the call may not have started yet).
    EXPECT_TRUE(driver.runUntil([&] { return w.rowCount("?List") > before; }, 60000));
    settle();
    EXPECT_GT(w.rowCount("?List"), before);
    EXPECT_EQ(w.cell("?List", 1, 2), "a");
    w.press("?Cancel");
    finish();
}

TEST_F(BrSQLTest, ContractedNodesHideTheirRowsAndStaySoWhenTheRowsAreReadAgain)
{
    startTree();
    auto w = driver.window(Title);
    auto hidden = [&] { return hiddenRows(w); };
    // Each row is the child of the one above, so with the nodes closed only the root shows.
    EXPECT_EQ(hidden(), ".hhhh"); // the tree starts contracted
    w.press("?Expand");
    settle();
    EXPECT_EQ(hidden(), ".....");
    w.press("?Contract");
    settle();
    EXPECT_EQ(hidden(), ".hhhh");
    EXPECT_EQ(w.window().cellStyle(w.number("?List"), 1, 2).level, 1); // drawn at its level
    markRow(w, 1); // the rows are read again
    EXPECT_EQ(w.text("?Marked"), "Отмечено: 1");
    EXPECT_EQ(hidden(), ".hhhh");
    w.press("?Cancel");
    finish();
}

TEST_F(BrSQLTest, TheListOpensAndClosesOneNodeAndTheRowsReadAgainKeepIt)
{
    startTree();
    auto w = driver.window(Title);
    auto hidden = [&] { return hiddenRows(w); };
    ASSERT_EQ(hidden(), ".hhhh");
    w.expand("?List", 1);
    settle();
    // Opening a node shows its direct child, and that child's own node stays closed.
    EXPECT_EQ(hidden(), "..hhh");
    w.expand("?List", 2);
    settle();
    EXPECT_EQ(hidden(), "...hh");
    w.contract("?List", 1);
    settle();
    // Closing row 1 hides everything below it but leaves the state of row 2 as it was.
    EXPECT_EQ(hidden(), ".hhhh");
    markRow(w, 1); // the rows are read again: row 1 stays closed, row 2 open
    EXPECT_EQ(hidden(), ".hhhh");
    w.expand("?List", 1);
    settle();
    // Row 3 appears at once with row 2, because row 2 was still open beneath the closed row 1.
    EXPECT_EQ(hidden(), "...hh");
    w.press("?Cancel");
    finish();
}

// Outside a list there is no current row, and FS_ answers with an empty text, without quotes.
TEST(FS_, NoListRowGivesNothing)
{
    EXPECT_EQ(lib::sql::FS_("KOD", ""), "");
}

} // namespace
