/*
 * Runs BrVNT's list window against a small seeded table and checks what it shows and what it gives
 * back. The fixture seeds S6NSKAT before each test; start() then opens the window on a program
 * thread, with the procedures its formulas call bound to small replacements. The test body works
 * the window through the driver by control name until a button or a double click ends it. BrVNT
 * then returns on the program thread, which copies the result, the named strings and the rows of
 * _MEM1_ into the fixture and sets finished last, so a test asserts finished before it reads them.
 */
#include "library/lists/browse_any_table.h"

#include "data/directory/record_binding.h"
#include "library/dialogs/job_state.h"
#include "library/lists/data_cursor.h"
#include "library/memtables/memory_table.h"
#include "library/stores/library_tables.h"
#include "library/testing/data_folder.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/windows/list_icons.h"

#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace lib {
namespace {

// The list puts its mark column first, so the code is cell 2 and the name cell 3, while ?NUMCOL
// counts the described columns alone: "2" there means the name.
const char* const Columns = "S6:KOD,Код,@N4~S6:NAME,Название,@S20";
const char* const Title = "Выбор статьи";

// The formula engine's handle resolution as the list meets it: _MEM1_ is a memory table, any
// other name goes to the table directory.
void resolveMemOneStandIn(std::string_view given)
{
    // The current table is a shared record filled in place, so it is emptied first: no field of an
    // earlier resolution stays beside the three set for _MEM1_.
    data::CurrentTable& c = data::currentTable();
    c = {};
    // The comparison respects case once the blanks are clipped; a name that differs goes on to the
    // table directory, as S6NSKAT does.
    if (rt::clip(given) == "_MEM1_") {
        c.LABEL1 = "_MEM1_";
        c.PRE1 = "M1_";
        c.VID1 = 2;
        return;
    }
    data::TableDirectory("HAND", given);
}

// Holds the table's data folder, the driver of the window and whatever the program thread hands
// back. Tests that open the window several times reset finished, and memoryRows where they use it,
// before each start().
class BrowseAnyTableTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        std::vector<testdata::Values> records;
        int kod = 0;
        // The codes run from 1 to 5 in this order, which differs from the order by name: "", a,
        // a'b, b, c. So b is row 2 by code and row 4 by name, and a test can tell which order the
        // list is in. The quote and the empty name are there for the search and SQL list tests.
        for (const char* name : {"a", "b", "a'b", "", "c"})
            records.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(++kod)}, {"S6:NAME", name}});
        seed("S6NSKAT", records);
    }
    void TearDown() override { tearDown(); }

    // Starts BrVNT on a program thread with the table's fields and the formula stand-ins bound.
    void start(std::vector<std::string> p)
    {
        // The list p is captured by copy because the window stays open after start() has returned,
        // when the parameter is gone. It holds the mode and the filter, then optionally the title
        // and the columns together, then the font: two, four or five items.
        driver.start([this, p] {
            rt::Bindings& scope = rt::currentBindings();
            // Evaluates against the bindings current at the call, so a formula sees the S6: fields
            // bound below with the values of the record then in the buffer.
            scope.bindProcedure("CALC", 2, [](std::span<const std::string> q) {
                return rt::Expression::compile(q[0]).evaluate(rt::currentBindings());
            });
            scope.bindProcedure("Filtr", 1, [](std::span<const std::string> q) -> std::string {
                return rt::Expression::compile(q[0]).test(rt::currentBindings()) ? "1" : "";
            });
            // A search filter that called a function would fail: nothing typed may call one.
            scope.bindProcedure("Stop", 1, [this](std::span<const std::string>) {
                // Checked at the end of the typed search test, which needs it still false.
                called = true;
                return std::string();
            });
            // Formulas read the fields through this binding, so it has to live until BrVNT has
            // returned and the fields are unbound at the end.
            auto binding = data::makeRecordBinding(testdata::table("S6NSKAT").record());
            data::bindRecordFields(*binding, "S6:");
            // The update procedure: an insert adds the record "new" with the number 200.
            scope.bindProcedure("ExeProc", 6, [this](std::span<const std::string> q) -> std::string {
                // Recorded before the action is looked at, so a change, which does nothing here,
                // still leaves its trace, such as "CHA UPS6".
                calls.push_back(q[0] + " " + q[1]);
                if (q[0] != "INS")
                    return "";
                // The code 200 lets the new record pass the filter S6:KOD>100, under which the
                // seeded codes 1 to 5 show no row.
                rt::TableCopy& t = testdata::table("S6NSKAT");
                t.record().setText("S6:KOD14", "7");
                t.record().setText("S6:KOD", "200");
                t.record().setText("S6:NAME", "new");
                // add() gives 0 when the record went in; the answer is "OK" in that case and empty
                // otherwise.
                return t.add() == 0 ? "OK" : "";
            });
            scope.bindProcedure("Feditor", 3, [this](std::span<const std::string> q) {
                calls.push_back(q[1] + "|" + q[2]);
                // The filter the user is taken to have written; of the seeded rows, codes 4 and 5
                // pass it.
                return std::string("S6:KOD>=4");
            });
            // Set for the BrVNT call and taken off straight after it, before the results are
            // collected.
            setHandleResolver(&resolveMemOneStandIn);
            // The order of p differs from BrVNT's: the filter p[1] goes in fifth, after the
            // source, while the title and columns, p[2] and p[3], go in second and third. With two
            // items the constants above fill those places.
            result = p.size() > 4   ? BrVNT(p[0], p[2], p[3], source, p[1], "", "", "", p[4])
                     : p.size() > 2 ? BrVNT(p[0], p[2], p[3], source, p[1], "", "", "", "")
                                    : BrVNT(p[0], Title, Columns, source, p[1], "", "", "", "");
            setHandleResolver(nullptr);
            // Read on the thread BrVNT ran on and copied to the fixture, where the test body can
            // compare them.
            for (const char* name : {"0", "1", "2", "3", "RES"})
                named[name] = keepNamed(name, "");
            MemoryTable& received = memoryTable(1);
            for (std::size_t i = 0; i < received.size(); ++i)
                memoryRows.push_back(received.row(i).text[0] + "|" + received.row(i).text[1]);
            // Emptied once copied, so the next case of a test does not find this one's rows in
            // _MEM1_.
            received.clear();
            // Set after the results are copied: a test that sees it true can read result, named
            // and memoryRows.
            finished = true;
            data::unbindRecordFields(*binding);
        });
    }

    std::string result;
    bool finished = false;
    bool called = false;
    // Read by the program thread when it calls BrVNT, so a test that needs another source sets it
    // before start().
    std::string source = "S6NSKAT";
    std::vector<std::string> calls;           // the update procedure's calls
    std::map<std::string, std::string> named; // what BrVNT left in the named strings
    std::vector<std::string> memoryRows;      // the rows _MEM1_ received: "first|second"
    // Declared last and therefore destroyed first, while the members that the procedures write
    // into still exist.
    WindowDriver driver;
};

TEST_F(BrowseAnyTableTest, AChoiceStoresTheColumnValuesOrWithRecEveryField)
{
    struct Case {
        const char* mode;
        std::vector<std::string> stored; // the named strings "1", "2", "3"
    };
    // For row 2 the first mode stores the two described columns, 2 and b, and leaves "3" empty.
    // With REC the record's fields are stored, including S6:KOD14, which no column shows: 7, 2, b.
    const Case cases[] = {
        {"SELECT,,all", {"2", "b", ""}},
        {"SELECT,REC", {"7", "2", "b"}},
    };
    for (const Case& k : cases) {
        // Without the reset the previous case's true would satisfy the assertion below even if
        // this window had stayed open.
        finished = false;
        start({k.mode, ""});
        auto w = driver.window(Title);
        EXPECT_EQ(w.rowCount("?Q"), 5);
        EXPECT_EQ(w.text("?BOK"), "Выбрать");
        EXPECT_EQ(w.cell("?Q", 2, 3), "b");
        w.choose("?Q", 2).press("?BOK");
        ASSERT_TRUE(finished) << k.mode;
        EXPECT_EQ(result, "1");
        EXPECT_EQ((std::vector<std::string>{named["1"], named["2"], named["3"]}), k.stored) << k.mode;
        EXPECT_EQ(named["0"], "Ok");
    }
}

TEST_F(BrowseAnyTableTest, ChosenOrMarkedRowsArriveInTheResultMemoryTable)
{
    struct Case {
        const char* mode;
        std::vector<int> rows;
        std::vector<std::string> received;
    };
    // The memory table's name is accepted in lower case too. The trailing 1 of the last mode makes
    // the code arrive as its picture @N4 shows it, four characters wide: "   5" where the other
    // cases give a bare number.
    const Case cases[] = {
        {"SELECT,_MEM1_", {2}, {"2|b"}},
        {"MARK,_mem1_", {1, 3}, {"1|a", "3|a'b"}},
        {"MARK,_MEM1_,1", {5}, {"   5|c"}},
    };
    for (const Case& k : cases) {
        finished = false;
        // The program thread appends to this list, so rows left from the previous case would come
        // first in the comparison.
        memoryRows.clear();
        start({k.mode, ""});
        auto w = driver.window(Title);
        // A SELECT mode takes the row the cursor is on; the MARK modes need ?BM pressed on each
        // row wanted.
        if (k.rows.size() == 1 && std::string(k.mode).starts_with("SELECT")) {
            w.choose("?Q", k.rows[0]);
        } else {
            for (int row : k.rows)
                w.choose("?Q", row).press("?BM");
            // A marked row shows the mark icon in the mark column, the others none.
            for (int row = 1; row <= w.rowCount("?Q"); ++row) {
                // The expected state is worked out for every row shown, so a mark on the wrong row
                // fails as well as a missing one.
                const bool marked = std::count(k.rows.begin(), k.rows.end(), row) > 0;
                EXPECT_EQ(rt::cellIcon(w.window(), w.number("?Q"), row, 1), marked ? 1 : 0) << k.mode << row;
                EXPECT_EQ(w.cell("?Q", row, 1), "") << k.mode << row;
            }
        }
        w.press("?BOK");
        ASSERT_TRUE(finished) << k.mode;
        EXPECT_EQ(memoryRows, k.received) << k.mode;
        EXPECT_EQ(named["0"], "Ok") << k.mode;
    }
}

// The edit buttons show their pictures and are spoken by their tips.
TEST_F(BrowseAnyTableTest, TheEditButtonsShowPicturesAndSayWhatTheyDo)
{
    start({"MARK,2,,", ""});
    auto w = driver.window(Title);
    const std::pair<const char*, const char*> buttons[] = {{"?BINS", "Добавить запись"},
                                                           {"?BCHAN", "Изменить запись"},
                                                           {"?BDEL", "Удалить запись !"},
                                                           {"?BDUP", "Копировать запись"}};
    for (const auto& [name, purpose] : buttons) {
        EXPECT_FALSE(qobject_cast<QPushButton*>(w.widget(name))->icon().isNull()) << name;
        EXPECT_EQ(w.spokenName(name), purpose);
    }
    w.press("?CLOSE");
    EXPECT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, SeltabLocatesTheValueInTheFirstColumnAtStart)
{
    struct Case {
        const char* mode;
        const char* columns;
        int row;
        const char* head;
    };
    // What follows the comma is looked up in the first described column. The second case puts the
    // name first and finds b from a capital B; row 2 is its place by code, where by name it would
    // be fourth.
    const Case cases[] = {
        {"SELTAB,3", Columns, 3, "Код"},
        {"SELTAB,B", "S6:NAME,Название,@S20~S6:KOD,Код,@N4", 2, "Название"},
    };
    for (const Case& k : cases) {
        finished = false;
        start({k.mode, "", Title, k.columns});
        auto w = driver.window(Title);
        EXPECT_EQ(w.choice("?Q"), k.row) << k.mode;
        EXPECT_EQ(w.text("?SHEAD"), k.head) << k.mode;
        EXPECT_TRUE(w.value("?LOC").empty()) << k.mode;
        w.press("?BOK");
        ASSERT_TRUE(finished) << k.mode;
        // "SELTAB," is seven characters long, so index 7 is the first character of the value
        // looked for and tells the two cases apart.
        EXPECT_EQ(named["1"], k.mode[7] == '3' ? "3" : "b") << k.mode;
    }
}

TEST_F(BrowseAnyTableTest, OkOnAnEmptyPageDoesNothing)
{
    // No seeded code is above 100, so the page opens empty and there is no row for Ok to take. The
    // window has to stay open; closing it then gives an empty result.
    start({"SELECT,,all", "S6:KOD>100"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 0);
    w.press("?BOK");
    EXPECT_FALSE(finished);
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "");
}

TEST_F(BrowseAnyTableTest, MarkResultsAsSqlListsAndTabLists)
{
    struct Case {
        const char* mode;
        std::vector<int> rows;
        const char* result;
    };
    // The column is given by field name or by number. A last item of 1 asks for an SQL list, in
    // which texts are quoted with inner quotes doubled, a'b becoming 'a''b', and numbers stand
    // bare; without it the values come between tabs, with one at each end.
    const Case cases[] = {
        {"MARK,S6:NAME,,1", {1, 2}, "in ('a','b')"},
        {"MARK,2,,", {1, 2}, "\ta\tb\t"},
        {"MARK,2,,1", {3}, "in ('a''b')"},
        {"MARK,1,,1", {1, 5}, "in (1,5)"},
    };
    for (const Case& k : cases) {
        finished = false;
        start({k.mode, ""});
        auto w = driver.window(Title);
        // With nothing marked yet Ok is disabled; the marks made below enable it.
        EXPECT_FALSE(w.enabled("?BOK"));
        for (int row : k.rows)
            w.choose("?Q", row).press("?BM");
        EXPECT_EQ(w.text("?SM"), "Отмечено: " + std::to_string(k.rows.size())) << k.mode;
        w.press("?BOK");
        ASSERT_TRUE(finished) << k.mode;
        EXPECT_EQ(result, k.result) << k.mode;
        EXPECT_EQ(named["RES"], k.result) << k.mode;
    }
}

TEST_F(BrowseAnyTableTest, InversionWithAFilterAndNoMarksTakesEveryRowThatPasses)
{
    // The filter lets codes 1 and 2 through. After ?BI the marks count as exclusions, and with
    // none made Ok is enabled and takes both rows, a and b.
    start({"MARKINV,2,,1", "S6:KOD<=2"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 2);
    w.press("?BI");
    EXPECT_EQ(w.text("?SM"), "Исключено: 0");
    EXPECT_TRUE(w.enabled("?BOK"));
    w.press("?BOK");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "in ('a','b')");
}

TEST_F(BrowseAnyTableTest, TypedSearchTextIsData)
{
    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    // A quote inside the text has to match literally, and two quotes alone look for the empty
    // name. The last text would close a quoted value and call Stop if it were pasted into a
    // formula as it is; as plain data it matches no name.
    const Case cases[] = {
        {"a'b", {"a'b"}},
        {"''", {""}},
        {"x') or Stop('", {}},
    };
    for (const Case& k : cases) {
        finished = false;
        start({"SELECT", ""});
        auto w = driver.window(Title);
        w.type("?NUMCOL", "2");
        w.choose("?OP", "=");
        w.type("?SFND", k.typed).press("?BFIND");
        std::vector<std::string> names;
        for (int r = 1; r <= w.rowCount("?Q"); ++r)
            names.push_back(w.cell("?Q", r, 3));
        EXPECT_EQ(names, k.names) << k.typed << " " << w.text("?SFND");
        // Taking the search off has to bring back the five rows, also after a search that found
        // none.
        EXPECT_TRUE(w.enabled("?BNOFND"));
        w.press("?BNOFND");
        EXPECT_EQ(w.rowCount("?Q"), 5) << k.typed;
        w.press("?CLOSE");
        ASSERT_TRUE(finished);
    }
    // Nothing resets the flag between the cases, so this one check covers all three.
    EXPECT_FALSE(called);
}

TEST_F(BrowseAnyTableTest, KeysTypedOnTheListLocateHalfASecondLater)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    // Sorting by name brings the empty name to row 1 and b to row 4, the row the locator must
    // reach.
    w.type("?NUMCOL", "2");
    EXPECT_EQ(w.cell("?Q", 1, 3), "");
    w.key("?Q", 'B');
    EXPECT_EQ(w.value("?LOC"), "b");
    // The typed letter waits in ?LOC until the delayed search runs and empties it, so the driver
    // is kept running until then before the cursor is checked.
    ASSERT_TRUE(driver.runUntil([&] { return w.value("?LOC").empty(); }));
    EXPECT_EQ(w.choice("?Q"), 4);
    EXPECT_EQ(w.cell("?Q", 4, 3), "b");
    // No match: the bottom, the locator kept.
    w.type("?LOC", "zz");
    EXPECT_EQ(w.choice("?Q"), 5);
    EXPECT_EQ(w.value("?LOC"), "zz");
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, AResizeBelowTheCurrentRowKeepsItTheLastRowShown)
{
    std::vector<testdata::Values> more;
    // Codes 6 to 60 add 55 records, meant to be more than one page holds: the list loads a page of
    // rows, and its row count changes with the window's height.
    for (int kod = 6; kod <= 60; ++kod)
        more.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(kod)}, {"S6:NAME", "z"}});
    seed("S6NSKAT", more);
    start({"SELECT", ""});
    auto w = driver.window(Title);
    const int opened = w.rowCount("?Q");
    ASSERT_LT(opened, 60);
    // The opening size is the smallest: the window grows first, then shrinks back to it.
    QWidget* frame = w.window().frame();
    const QSize original = frame->size();
    frame->resize(original.width(), original.height() + 200);
    driver.run();
    const int grown = w.rowCount("?Q");
    // The row chosen next is grown - 1, and it must lie below the opening page's last row. If the
    // page opened with 10 rows and grew to 18, row 17 is chosen and falls outside when the window
    // shrinks to 10.
    ASSERT_GT(grown, opened + 1);
    w.choose("?Q", grown - 1);
    // The code identifies the record, since its row number changes when the page is loaded again
    // at the smaller size.
    const std::string kod = w.cell("?Q", grown - 1, 2);
    frame->resize(original);
    driver.run();
    const int shown = w.rowCount("?Q");
    ASSERT_LT(shown, grown - 1);
    EXPECT_EQ(w.choice("?Q"), shown);
    EXPECT_EQ(w.cell("?Q", shown, 2), kod);
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, TheFontLayoutSetsTheListsFont)
{
    start({"SELECT", "", Title, Columns, "14"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.font("?Q").size, 14);
    EXPECT_EQ(w.rowCount("?Q"), 5);
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, TheColumnDescriptionGivesTheHeadersAndPictures)
{
    // Three descriptions: the first has padding underscores after its header and a picture, the
    // second has a lone underscore as header, which hides the column, and the third names the same
    // field in lower case, with a blank before its header and no picture.
    start({"SELECT", "", Title, "S6:KOD,Код___,@N4~S6:NAME,_~s6:name, Имя"});
    auto w = driver.window(Title);
    auto* tree = qobject_cast<QTreeWidget*>(w.widget("?Q"));
    ASSERT_TRUE(tree);
    // Qt counts columns from 0, so the mark column is 0 and the first description is 1; the cell()
    // calls count from 1, which makes the third description cell 4.
    EXPECT_EQ(tree->headerItem()->text(1).toStdString(), "Код");
    EXPECT_TRUE(tree->headerItem()->textAlignment(1) & Qt::AlignRight); // a number
    EXPECT_TRUE(tree->isColumnHidden(2));
    EXPECT_EQ(tree->headerItem()->text(3).toStdString(), " Имя");
    EXPECT_TRUE(tree->isColumnHidden(4)); // described by nothing
    EXPECT_EQ(w.cell("?Q", 2, 4), "b");
    // The hidden column counts here, so 3 is the third description. The header loses its leading
    // blank in ?SHEAD and the field name is shown in capitals.
    w.type("?NUMCOL", "3");
    EXPECT_EQ(w.text("?SHEAD"), "Имя");
    EXPECT_EQ(w.value("?F"), "S6:NAME");
    w.type("?NUMCOL", "1");
    w.choose("?Q", 3).press("?BFIELD");
    ASSERT_TRUE(driver.hasWindow("Код"));
    EXPECT_EQ(driver.window("Код").value("?TEXT"), "   3"); // the column's picture
    driver.window("Код").close();
    w.choose("?Q", 2).press("?BOK");
    ASSERT_TRUE(finished);
    // The hidden column's value is stored as well, which is why b comes twice.
    EXPECT_EQ((std::vector<std::string>{named["1"], named["2"], named["3"]}),
              (std::vector<std::string>{"2", "b", "b"}));
}

TEST_F(BrowseAnyTableTest, TheListTakesTheGrowthAndTheButtonsMoveWithIt)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    EXPECT_FALSE(w.window().maximizeBox());
    EXPECT_EQ(w.window().icon(0), "");
    const char* const names[] = {"?Q", "?BFIND", "?CLOSE"};
    // The positions are noted before the resize because the checks compare each control with its
    // own earlier place.
    std::map<std::string, QRect> before;
    for (const char* name : names)
        before[name] = w.widget(name)->geometry();
    QWidget* frame = w.window().frame();
    frame->resize(frame->width() + 100, frame->height() + 80);
    driver.run();
    const QRect list = w.widget("?Q")->geometry(), find = w.widget("?BFIND")->geometry(),
                close = w.widget("?CLOSE")->geometry();
    // The list keeps its corner and grows both ways, the find button moves down alone, and the
    // close button moves right and down.
    EXPECT_EQ(list.topLeft(), before["?Q"].topLeft());
    EXPECT_GT(list.width(), before["?Q"].width());
    EXPECT_GT(list.height(), before["?Q"].height());
    EXPECT_EQ(find.x(), before["?BFIND"].x());
    EXPECT_GT(find.y(), before["?BFIND"].y());
    EXPECT_GT(close.x(), before["?CLOSE"].x());
    EXPECT_GT(close.y(), before["?CLOSE"].y());
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, TheSameHeaderTwiceSortsAscendingThenDescending)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    auto names = [&] {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?Q"); ++r)
            out.push_back(w.cell("?Q", r, 3));
        return out;
    };
    w.choose("?Q", 2); // b
    // Header 3 is the name, the mark column being 1. The first double click sorts ascending, the
    // second turns the order round, and b stays the selected row though it goes from row 4 to row
    // 2.
    w.doubleClickHeader("?Q", 3);
    EXPECT_EQ(w.text("?SHEAD"), "Название");
    EXPECT_EQ(names(), (std::vector<std::string>{"", "a", "a'b", "b", "c"}));
    EXPECT_EQ(w.cell("?Q", w.choice("?Q"), 3), "b");
    w.doubleClickHeader("?Q", 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "b", "a'b", "a", ""}));
    EXPECT_EQ(w.cell("?Q", w.choice("?Q"), 3), "b");
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, ViewFieldShowsTheSortColumnsValueUnderItsHeader)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    w.choose("?Q", 3).press("?BFIELD"); // no sort column: nothing shown
    EXPECT_FALSE(driver.hasWindow("Код"));
    w.type("?NUMCOL", "1");
    w.choose("?Q", 3).press("?BFIELD");
    ASSERT_TRUE(driver.hasWindow("Код"));
    auto box = driver.window("Код");
    EXPECT_EQ(box.value("?TEXT"), "   3");
    box.close();
    EXPECT_FALSE(driver.hasWindow("Код"));
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, TheOwnFilterIsWrittenInTheFormulaEditor)
{
    start({"SELECT", ""});
    auto w = driver.window(Title);
    w.type("?NUMCOL", "2");
    w.choose("?OP", "Я хочу сделать фильтр сам(а)");
    // The editor is given a prompt that names the table and the fields of the described columns,
    // so the user knows what the expression can refer to.
    EXPECT_EQ(calls, std::vector<std::string>{
                         "Введите логическое выражение для S6NSKAT поля S6:KOD S6:NAME|NOTEST"});
    EXPECT_EQ(w.value("?SFND"), "S6:KOD>=4");
    w.press("?BFIND");
    // The expression is put into ?SFND and applied by ?BFIND, leaving codes 4 and 5.
    ASSERT_EQ(w.rowCount("?Q"), 2);
    EXPECT_EQ(w.cell("?Q", 1, 2), "4");
    w.press("?CLOSE");
}

TEST_F(BrowseAnyTableTest, AnInsertIsPossibleOnAnEmptyPageAndShowsTheNewRecord)
{
    // The part after the comma names the update procedure; ExeProc receives it in capitals, as
    // UPS6.
    source = "S6NSKAT,ups6";
    start({"", "S6:KOD>100"});
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?Q"), 0);
    // On an empty page inserting stays possible, while changing, deleting and viewing a field need
    // a row and are disabled.
    EXPECT_FALSE(w.hidden("?BINS"));
    EXPECT_TRUE(w.hidden("?BDUP"));
    EXPECT_TRUE(w.hidden("?BVIEW"));
    for (const char* button : {"?BCHAN", "?BDEL", "?BFIELD"})
        EXPECT_FALSE(w.enabled(button)) << button;
    w.press("?BINS");
    EXPECT_EQ(calls, std::vector<std::string>{"INS UPS6"});
    ASSERT_EQ(w.rowCount("?Q"), 1);
    EXPECT_EQ(w.cell("?Q", 1, 3), "new");
    EXPECT_TRUE(w.enabled("?BCHAN"));
    w.press("?BCHAN");
    EXPECT_EQ(calls.back(), "CHA UPS6");
    w.press("?CLOSE");
    ASSERT_TRUE(finished);
}

TEST_F(BrowseAnyTableTest, TheBatchWindowChoosesAJobWhoseGroupIsAboveZero)
{
    // Points the job table at a file in the test's own folder, before the directory call below
    // first uses the table.
    libraryTableFileName(ZSQL) = folder + "app.J\\!FMS";
    driver.start([] {
        data::TableDirectory("", "ZSQL", 1, 0);
        rt::TableCopy& t = libraryThreadTable(ZSQL);
        for (auto [gr, num, name] :
             {std::tuple{0, 1, "Скрытое"}, {1, 1, "Отчёт по приборам"}, {2, 3, "Сводка"}}) {
            // The buffer is emptied for each record so that a field not set here, such as ZSQ:PGR,
            // carries nothing over from the one before.
            t.record().clear();
            t.record().setText("ZSQ:GR", std::to_string(gr));
            t.record().setText("ZSQ:NUM", std::to_string(num));
            t.record().setText("ZSQ:NAME", name);
            ASSERT_EQ(t.add(), 0);
        }
        data::TableDirectory("", "ZSQL", 0, 0);
    });
    // The filter drops the job of group 0 and leaves two rows. In the title, what follows the
    // comma is an option and not part of the caption: the window opens maximized and has the
    // maximize box.
    source = "ZSQL";
    start({"SELECT,,all", "ZSQ:GR>0", "Выберите задание,maxbox",
           "ZSQ:GR,Группа,@N4,,<кол.симв>~ZSQ:PGR, Подгруппа, @N4,,~ZSQ:NUM, П/П, "
           "@N4,,~ZSQ:Name,Наименование,@S255,<UnderLine>,<кол.симв>"});
    auto w = driver.window("Выберите задание");
    EXPECT_TRUE(w.window().maximized());
    EXPECT_TRUE(w.window().maximizeBox());
    EXPECT_EQ(w.window().icon(0), "~LIST.ICO");
    ASSERT_EQ(w.rowCount("?Q"), 2);
    // The name is the fourth description, so it is cell 5 after the mark column.
    EXPECT_EQ(w.cell("?Q", 1, 5), "Отчёт по приборам");
    // A double click on a row chooses it and closes the window, as Ok does.
    w.doubleClick("?Q", 2);
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, "1");
    EXPECT_EQ(named["1"], "2");
    // The subgroup was not set in any record and arrives as the number 0, not as an empty text.
    EXPECT_EQ(named["2"], "0");
    EXPECT_EQ(named["0"], "Ok");
}

} // namespace
} // namespace lib
