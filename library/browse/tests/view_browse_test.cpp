/*
 * Runs lib::ViewBrowse against table files in a temporary folder and checks what its list window
 * shows. A test first sets the hooks of a Browse, then start() fills the table and hands
 * Browse::run to the window driver, which builds the window and runs the browse loop. From there
 * the test sends keys, clicks and presses through the driver, or calls the live browse by its
 * pointer and runs the driver before it looks at the list again. The form opened by the browse is
 * a lambda that talks to it through REQUEST and RESPONSE in the thread's globals. The last group
 * of tests needs no window: it checks how locator text maps to a number and back.
 */
#include "library/browse/view_browse.h"

#include "library/browse/tests/browse_test_support.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>

using namespace browsetest;

namespace {

// The window's caption and also the name by which the driver finds it, so both sides must use this
// one constant.
constexpr const char* Title = "Справочник";

// What a browse procedure of a dictionary does: the table, the window, the description, the loop.
struct Browse {
    std::string path;
    std::function<void(lib::BrowseDescription&, rt::TableCopy&)> configure;
    std::function<void(lib::ViewBrowse&)> opened; // after set-up, on the thread
    std::function<int(int, int)> callback;        // answers a code first unless it returns -1
    // Points at a local of run(): valid from just before opened until the loop ends, and null at
    // other times.
    lib::ViewBrowse* browse = nullptr;
    // The browse's REQUEST as it stood when the loop ended; it is 1 after a row was picked in
    // select mode.
    long request = 0;
    // Counted by the default form only, as is requests; a test that replaces desc.form leaves both
    // untouched.
    int formCalls = 0;
    std::vector<long> requests;

    // Builds defaults first, lets configure change them, and only then constructs the browse from
    // the description. The locals depend on each other in order of declaration, so the browse is
    // destroyed before the window, the record binding and the table it works on.
    void run()
    {
        const rt::TableDescription d = dictionary();
        rt::DataSession session;
        rt::TableCopy t(d, session);
        t.open(path);
        // Filters and searches name fields as T:KOD or T:GRP. The binding is kept in a local so
        // that it lasts until the browse is gone.
        auto binding = bindRecord(t.record(), "T");
        rt::Window w(Title);
        lib::BrowseDescription desc;
        desc.list = w.addList({"Код", "Название"}, "?List");
        // Zero means no select mode. A configure hook cannot know the button's number, so it sets
        // any non-zero value, which is replaced by the real number further down.
        desc.selectButton = 0;
        const int sel = w.addButton("Выбрать", "?Select");
        desc.insertButton = w.addButton("Добавить", "?Insert");
        desc.changeButton = w.addButton("Изменить", "?Change");
        desc.deleteButton = w.addButton("Удалить", "?Delete");
        const int close = w.addButton("Закрыть", "?Close");
        desc.counterControl = w.addLabel("", "?Counter");
        desc.locatorControl = w.addLabel("", "?Locator");
        // Hidden at first; in select mode the browse is expected to show it again.
        w.hide(sel);
        desc.columns = {{KOD, "@s8"}, {NAME, "@s40"}};
        // One order by code. Orders are counted from 1 in SetSortOrder, so an order that a test
        // appends becomes number 2.
        desc.orders = {{KKOD, KOD}};
        desc.pageRows = 10;
        // Stands for a form that was left without completing: it notes what was asked for and
        // writes nothing, so the table stays as filled. Tests of completed updates install a form
        // that answers 1 instead.
        desc.form = [this] {
            ++formCalls;
            requests.push_back(glo::thread().REQUEST);
            glo::thread().RESPONSE = 2;
        };
        // Runs after the defaults, so it can replace any of them, and before the browse exists, so
        // a value it puts in the record is already there when the browse starts.
        if (configure)
            configure(desc, t);
        if (desc.selectButton)
            desc.selectButton = sel;
        // Lets a test answer callback codes without a class of its own. Since -1 means "not mine",
        // 0 remains a real answer, and a hook that only watches must return -1 so that the base
        // class still does its work.
        struct Hooked : lib::ViewBrowse {
            using lib::ViewBrowse::ViewBrowse;
            std::function<int(int, int)> hook;
            int CallBack(int code, int argument) override
            {
                if (hook)
                    if (const int r = hook(code, argument); r != -1)
                        return r;
                return lib::ViewBrowse::CallBack(code, argument);
            }
        } b(w, t, desc);
        // Set after construction, so a hook never hears of anything that happens inside the
        // constructor.
        b.hook = callback;
        browse = &b;
        // The last moment before the loop starts: pointers a callback needs, such as the table,
        // can be taken here before the first row is read in the loop.
        if (opened)
            opened(b);
        runBrowse(w, b, close);
        // Copied out because the browse dies with this function while the test still wants the
        // answer.
        request = b.REQUEST;
        browse = nullptr;
    }
};

// Reads the rows the list holds now, top to bottom, so a paged list gives one page and not the
// whole table. Rows and columns count from 1, and column 1 is the code.
std::vector<std::string> column(lib::DriverWindow& w, int col = 1)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?List"); ++r)
        out.push_back(w.cell("?List", r, col));
    return out;
}

// Both ends are included: codes(1, 10) gives ten codes, K00001 to K00010.
std::vector<std::string> codes(int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(code(i));
    return out;
}

// Gives each test its own folder, hooks and driver, so files and settings do not carry over from
// one test to the next.
class ViewBrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        proc.path = folder.file("DICT.TPS");
        glo::process().LEVEL = "CENTER";
    }
    // The file is filled before the window opens, so the first page already sees all the rows. By
    // default record i falls in group i % 10: with 200 rows, group 3 holds 3, 13, ... 193, twenty
    // records.
    void start(
        int rows, std::function<int(int)> group = [](int i) { return i % 10; })
    {
        fill(dictionary(), proc.path, rows, group);
        driver.start([this] { proc.run(); });
    }
    // The code in the selected row, wherever on the page that row stands.
    std::string current(lib::DriverWindow& w) { return w.cell("?List", w.choice("?List"), 1); }

    // Members are destroyed in reverse order: the driver goes first, while proc, which its started
    // lambda uses, and the folder with the table file still exist.
    TempFolder folder;
    Browse proc;
    lib::WindowDriver driver;
};

TEST_F(ViewBrowseTest, PagesForwardAndBackWithoutSkippingOrRepeating)
{
    start(10000);
    auto w = driver.window(Title);
    EXPECT_EQ(column(w), codes(1, 10));
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 10000");
    std::vector<std::string> seen = column(w);
    // Page n, counted from 0, must hold n * 10 + 1 to n * 10 + 10, so one skipped or repeated row
    // shifts the codes and fails at once. The loop stops on page 39, rows 391 to 400, and the way
    // back therefore starts at page 38.
    for (int page = 1; page < 40; ++page) {
        w.key("?List", rt::key::PageDown);
        ASSERT_EQ(column(w), codes(page * 10 + 1, page * 10 + 10)) << "page " << page;
        EXPECT_EQ(w.choice("?List"), 1);
    }
    for (int page = 38; page >= 0; --page) {
        w.key("?List", rt::key::PageUp);
        ASSERT_EQ(column(w), codes(page * 10 + 1, page * 10 + 10)) << "page " << page;
    }
    // Line by line past the page's edges.
    w.key("?List", rt::key::Up);
    EXPECT_EQ(column(w), codes(1, 10));
    // From row 1, nine presses reach row 10 and the other three scroll one record each, which
    // leaves 4 to 13 on the page with 13 current.
    for (int i = 0; i < 12; ++i)
        w.key("?List", rt::key::Down);
    EXPECT_EQ(column(w), codes(4, 13));
    EXPECT_EQ(current(w), code(13));
    // The last page, and back from there.
    w.key("?List", rt::key::Ctrl + rt::key::End);
    EXPECT_EQ(column(w), codes(9991, 10000));
    EXPECT_EQ(current(w), code(10000));
    // At the end of the table a further PageDown must change nothing, or the PageUp after it would
    // not land on 9981 to 9990.
    w.key("?List", rt::key::PageDown);
    EXPECT_EQ(current(w), code(10000));
    w.key("?List", rt::key::PageUp);
    EXPECT_EQ(column(w), codes(9981, 9990));
    w.key("?List", rt::key::Ctrl + rt::key::Home);
    EXPECT_EQ(column(w), codes(1, 10));
    w.close();
}

// A list that reads in one transaction pages and locates as any other; its step's reads hold the
// file's shared lock (another station's write is refused meanwhile) and release it with the step.
TEST_F(ViewBrowseTest, ReadingInOneTransactionHoldsTheFileForTheStepOnly)
{
    // Both ways of reading go through the same steps on separate files; only the result of a write
    // tried in the middle of a step may differ.
    for (const bool one : {false, true}) {
        SCOPED_TRACE(one ? "in one transaction" : "statement by statement");
        proc.path = folder.file(one ? "ONE.TPS" : "EACH.TPS");
        sqlite3* other = nullptr;
        // Off while the window opens, because the second connection does not exist yet and the
        // callback must not write through a null handle.
        bool probing = false;
        std::vector<int> duringStep; // another station's write tried while a step reads its rows
        // Another station's write, refused at once when the file is held.
        const auto write = [&] {
            return sqlite3_exec(other, "UPDATE T SET NAME = NAME WHERE rowid = 1", nullptr, nullptr, nullptr);
        };
        proc.configure = [one](lib::BrowseDescription& d, rt::TableCopy&) { d.readInOneTransaction = one; };
        // Called for rows while the step is still reading, which is the only moment when the two
        // modes differ. It returns -1 so the row is then handled as usual.
        proc.callback = [&](int code, int) {
            if (code == lib::browseCode::Read && probing)
                duringStep.push_back(write());
            return -1;
        };
        start(1000);
        ASSERT_EQ(sqlite3_open(proc.path.c_str(), &other), SQLITE_OK);
        auto w = driver.window(Title);
        probing = true;
        w.key("?List", rt::key::PageDown);
        EXPECT_EQ(column(w), codes(11, 20));
        // The step is over, so this write must succeed in both modes; a lock kept past the step
        // would show up here.
        EXPECT_EQ(write(), SQLITE_OK);
        w.key("?List", 'K').key("?List", '0').key("?List", '0').key("?List", '5');
        // "K005" leads to K00500, the first code that begins with it. The test waits for the move,
        // as locating need not be finished when the last key returns.
        ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(500); }));
        EXPECT_EQ(write(), SQLITE_OK);
        probing = false;
        // all_of is true for an empty list, so without this check the test would pass even if no
        // write had been tried.
        ASSERT_FALSE(duringStep.empty());
        const int held = one ? SQLITE_BUSY : SQLITE_OK;
        EXPECT_TRUE(std::all_of(duringStep.begin(), duringStep.end(), [&](int rc) { return rc == held; }));
        w.close();
        sqlite3_close(other);
    }
}

TEST_F(ViewBrowseTest, SelectModeOpensAtTheCallersRecordAndPagesAroundIt)
{
    // The caller's record reaches the browse through the table's record: its code is set here,
    // before the browse is built, and the list must open on it.
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy& t) {
        d.selectButton = 1;
        t.record().setText(KOD, code(5000));
    };
    start(10000);
    auto w = driver.window(Title);
    EXPECT_EQ(current(w), code(5000));
    EXPECT_FALSE(w.hidden("?Select"));
    std::set<std::string> seen;
    for (const auto& c : column(w))
        seen.insert(c);
    const std::string first = w.cell("?List", 1, 1);
    // insert().second is false for a code already seen, so overlapping pages are caught here.
    // Skipped rows are caught by the check after the loop: five pages of ten must move the first
    // row by exactly 50.
    for (int i = 0; i < 5; ++i) {
        w.key("?List", rt::key::PageUp);
        for (const auto& c : column(w))
            EXPECT_TRUE(seen.insert(c).second) << c << " repeated";
    }
    // Fifty rows before the first row of the opening page, in order, none missing.
    EXPECT_EQ(w.cell("?List", 1, 1), code(std::stoi(first.substr(1)) - 50));
    // In select mode a double click picks the row and ends the browse, where an ordinary list
    // would open the form for a change.
    w.doubleClick("?List", 3);
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(proc.request, 1);
}

TEST_F(ViewBrowseTest, TypeAheadLocatesAndExtendsTheTypedText)
{
    start(10000);
    auto w = driver.window(Title);
    // The text appears in the locator at once, while the move to the record is waited for. "k077"
    // finds K07700 although it shows in lower case, so case does not matter to the search.
    w.key("?List", 'K').key("?List", '0').key("?List", '7').key("?List", '7');
    EXPECT_EQ(w.text("?Locator"), "k077"); // as typed
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(7700); }));
    // The text stays after locating: a further key extends it.
    w.key("?List", '5');
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(7750); }));
    // A scroll step clears it: the next key starts a new text.
    w.key("?List", rt::key::Down);
    EXPECT_EQ(w.text("?Locator"), "");
    EXPECT_EQ(current(w), code(7751));
}

TEST_F(ViewBrowseTest, RangeShowsOnlyTheMastersGroupAndCountsTheTable)
{
    // Static, so the range's lambda can read it without a capture and sees the new value each time
    // the range is evaluated.
    static int master = 3;
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) {
        d.orders = {lib::BrowseOrder(KGRP)};
        d.orders[0].range = {{GRP, [] { return std::to_string(master); }}};
    };
    start(200);
    auto w = driver.window(Title);
    EXPECT_EQ(column(w), (std::vector<std::string>{code(3), code(13), code(23), code(33), code(43), code(53),
                                                   code(63), code(73), code(83), code(93)}));
    w.key("?List", rt::key::Ctrl + rt::key::End);
    EXPECT_EQ(w.cell("?List", 10, 1), code(193));
    // Without a search the counter gives the table's 200 records, not the 20 in the range.
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 200");
    // A search counts what it finds inside the range.
    proc.browse->SetSearch("T:KOD >= 'K00100'", "K00100");
    driver.run();
    EXPECT_EQ(w.text("?Counter"), "Найдено: 10");
    proc.browse->SetSearch("", "");
    driver.run();
    // An empty range: no rows, change and delete disabled.
    master = 42;
    proc.browse->ResetToStart();
    driver.run();
    EXPECT_EQ(w.rowCount("?List"), 0);
    EXPECT_FALSE(w.enabled("?Change"));
    EXPECT_FALSE(w.enabled("?Delete"));
    EXPECT_TRUE(w.enabled("?Insert"));
    // The static outlives the test, so a repeated run in the same process would otherwise start
    // with the empty range.
    master = 3;
}

// A detail list is read by its procedure: a new size before that reads nothing; once read, the list
// shows as many rows as its new size holds.
TEST_F(ViewBrowseTest, ADetailListIsReadByItsProcedureNotByANewSize)
{
    // With pageRows at 0 the number of rows comes from the list's height, which is what the test
    // changes.
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) {
        d.child = true;
        d.pageRows = 0;
    };
    start(200);
    auto w = driver.window(Title);
    QWidget* frame = w.window().frame();
    // Resizes the frame and posts the event itself, then runs the driver, so the browse has
    // handled the new size when the caller counts rows.
    const auto grow = [&] {
        frame->resize(frame->width(), frame->height() + 150);
        w.window().post(rt::event::AfterResize);
        driver.run();
    };
    grow();
    EXPECT_EQ(w.rowCount("?List"), 0);
    // The first read, asked for by the procedure. Only after it may a new size bring in more rows.
    proc.browse->ResetToStart();
    driver.run();
    const int shown = w.rowCount("?List");
    EXPECT_GT(shown, 0);
    grow();
    EXPECT_GT(w.rowCount("?List"), shown);
    w.close();
}

TEST_F(ViewBrowseTest, SearchNarrowsAnOrderFilterThatHoldsAnOr)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) {
        // "and" binds tighter than "or": joined without parentheses, the search would apply to
        // group 2 alone and the ten records of group 1 would stay in the list beside K00012.
        d.orders[0].filter = "T:GRP = 1 or T:GRP = 2";
    };
    start(100);
    auto w = driver.window(Title);
    EXPECT_EQ(column(w), (std::vector<std::string>{code(1), code(2), code(11), code(12), code(21), code(22),
                                                   code(31), code(32), code(41), code(42)}));
    proc.browse->SetSearch("T:KOD = 'K00012'", "K00012");
    driver.run();
    EXPECT_EQ(column(w), std::vector<std::string>{code(12)});
    EXPECT_EQ(w.text("?Counter"), "Найдено: 1");
    proc.browse->SetSearch("", "");
    driver.run();
    EXPECT_EQ(w.rowCount("?List"), 10);
    // The order's filter lets only 20 records through, yet without a search the counter shows the
    // whole table.
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 100");
}

// Page by page, the counter of a search says how many records the search found past the list's
// filters, not how many the table holds.
TEST_F(ViewBrowseTest, TheCounterOfASearchCountsWhatItFound)
{
    struct Case {
        const char* search;
        const char* counter;
    };
    // Static for the same reason in both lambdas: configure stores the table and the callback
    // reads the current record from it, neither with a capture.
    static rt::TableCopy* table = nullptr;
    proc.configure = [](lib::BrowseDescription&, rt::TableCopy& t) { table = &t; };
    // Code 61 leaves out the records whose code ends in 7.
    proc.callback = [](int code, int) {
        if (code != 61)
            return -1;
        // 0 leaves the record out and 1 keeps it. The text is clipped first so that back() gives
        // the last digit of the code and not a trailing blank.
        return std::string(rt::clip(table->record().text(KOD))).back() == '7' ? 0 : 1;
    };
    start(200);
    auto w = driver.window(Title);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 200");
    // Group 3 has 20 records, none ending in 7; group 7 has 20 and all are left out. From K00190
    // on there are 11, less K00197 makes 10. K00999 does not exist.
    for (const Case& c : {Case{"T:GRP = 3", "Найдено: 20"}, Case{"T:GRP = 7", "Найдено: 0"},
                          Case{"T:KOD >= 'K00190'", "Найдено: 10"}, Case{"T:KOD = 'K00999'", "Найдено: 0"}}) {
        proc.browse->SetSearch(c.search, c.search);
        driver.run();
        EXPECT_EQ(w.text("?Counter"), c.counter) << c.search;
    }
    proc.browse->SetSearch("", "");
    driver.run();
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 200");
}

TEST_F(ViewBrowseTest, HeaderClicksSortTheWholeResultAscendingThenDescending)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) {
        // The sort works on rows already in the list, so the whole result is loaded: 12 rows,
        // although pageRows is still 10.
        d.loadAll = true;
        d.sortByHeader = 2;
    };
    start(12);
    auto w = driver.window(Title);
    EXPECT_EQ(w.rowCount("?List"), 12);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 12");
    auto* tree = qobject_cast<QTreeWidget*>(w.widget("?List"));
    // Sends a real mouse click to the header's viewport, since the header handles its own mouse
    // events. The point lies 5 pixels inside the section because a press on the border can start a
    // resize; section counts from 0, so 1 is the name.
    auto clickHeader = [&](int section) {
        QHeaderView* h = tree->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        driver.run();
    };
    w.choose("?List", 4); // Имя 4
    clickHeader(1);
    // Texts in the collation: "Имя 1", "Имя 10", "Имя 11", "Имя 12", "Имя 2", ...
    EXPECT_EQ(column(w, 2).front(), "Имя 1");
    EXPECT_EQ(w.cell("?List", 2, 2), "Имя 10");
    EXPECT_EQ(current(w), code(4));
    // A second click on the same column turns the order round. "Имя 9" comes first because texts
    // compare character by character, which puts "Имя 10" to "Имя 12" before "Имя 2". The
    // selection follows the record, not the row number.
    clickHeader(1);
    EXPECT_EQ(column(w, 2).front(), "Имя 9");
    EXPECT_EQ(column(w, 2).back(), "Имя 1");
    EXPECT_EQ(current(w), code(4));
}

TEST_F(ViewBrowseTest, ChangeRereadsARecordAnotherStationChangedAndWatchesIt)
{
    std::string seenByForm;
    int putResult = -1;
    proc.configure = [&](lib::BrowseDescription& d, rt::TableCopy& t) {
        // Takes the path by value and the table by pointer, because the lambda runs later, inside
        // the browse loop, after configure has returned.
        d.form = [&, tp = &t, path = proc.path] {
            seenByForm = std::string(rt::clip(tp->record().text(NAME)));
            // Another station writes the record while the form is open.
            rt::DataSession other;
            const rt::TableDescription dd = dictionary();
            rt::TableCopy o(dd, other);
            o.open(path);
            o.record().setText(KOD, code(2));
            o.get(KKOD);
            o.record().setText(NAME, "Чужая правка 2");
            o.put();
            tp->record().setText(NAME, "Моя правка");
            // The record was changed after the browse had reread it for this form, so the write is
            // refused with 89 and the other station's text stays.
            putResult = tp->put();
            glo::thread().RESPONSE = 2;
        };
    };
    start(30);
    auto w = driver.window(Title);
    {
        // Another station changes the second record after the list has shown it.
        rt::DataSession other;
        const rt::TableDescription dd = dictionary();
        rt::TableCopy o(dd, other);
        ASSERT_EQ(o.open(proc.path), 0);
        o.record().setText(KOD, code(2));
        ASSERT_EQ(o.get(KKOD), 0);
        o.record().setText(NAME, "Чужая правка");
        ASSERT_EQ(o.put(), 0);
    }
    // The list keeps what it read when the page was filled; it takes notice of the other station's
    // write only when the record is read again.
    EXPECT_EQ(w.cell("?List", 2, 2), "Имя 2");
    w.choose("?List", 2).press("?Change");
    EXPECT_EQ(seenByForm, "Чужая правка");
    EXPECT_EQ(putResult, 89);
    // The list shows what is stored now.
    EXPECT_EQ(w.cell("?List", 2, 2), "Чужая правка 2");
}

TEST_F(ViewBrowseTest, ARecordDeletedByAnotherStationIsReportedAndDropped)
{
    start(30);
    auto w = driver.window(Title);
    {
        rt::DataSession other;
        const rt::TableDescription dd = dictionary();
        rt::TableCopy o(dd, other);
        ASSERT_EQ(o.open(proc.path), 0);
        o.record().setText(KOD, code(3));
        ASSERT_EQ(o.get(KKOD), 0);
        ASSERT_EQ(o.erase(), 0);
    }
    EXPECT_EQ(w.cell("?List", 3, 1), code(3));
    // Registered before the press, because the message comes up while the press is being handled.
    driver.expectMessage("Запись удалена другим пользователем!", "OK", "Сообщение");
    w.choose("?List", 3).press("?Change");
    EXPECT_EQ(proc.formCalls, 0);
    // The row is dropped and the page filled up from below, so K00011 moves in as the tenth row.
    EXPECT_EQ(column(w), (std::vector<std::string>{code(1), code(2), code(4), code(5), code(6), code(7),
                                                   code(8), code(9), code(10), code(11)}));
}

TEST_F(ViewBrowseTest, CompletedUpdatesKeepTheWrittenRecordCurrent)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy& t) {
        d.form = [tp = &t] {
            auto& g = glo::thread();
            if (g.REQUEST == glo::request::Change) {
                tp->record().setText(NAME, "Изменено");
                tp->put();
            } else if (g.REQUEST == glo::request::Delete) {
                tp->erase();
            } else if (g.REQUEST == glo::request::Insert) {
                tp->record().setText(KOD, "K00004A");
                tp->record().setText(NAME, "Новая");
                tp->add();
            }
            // 1 reports a completed update, which makes the browse refill around the record
            // written; the default form's 2 does not.
            g.RESPONSE = 1;
        };
    };
    start(30);
    auto w = driver.window(Title);
    w.choose("?List", 5).press("?Change");
    EXPECT_EQ(current(w), code(5));
    EXPECT_EQ(w.choice("?List"), 5);
    EXPECT_EQ(w.cell("?List", 5, 2), "Изменено");
    w.press("?Delete");
    // The deleted record cannot stay current, so the next one in the order takes its place.
    EXPECT_EQ(current(w), code(6));
    // K00004A sorts between K00004 and K00005, so the list has to find the new record by its key
    // and not by the old row.
    w.press("?Insert");
    EXPECT_EQ(current(w), "K00004A");
}

TEST_F(ViewBrowseTest, PopupMenuAndKeysAskForUpdates)
{
    start(30);
    auto w = driver.window(Title);
    w.key("?List", rt::key::Insert);
    w.choose("?List", 2).key("?List", rt::key::Ctrl + rt::key::Enter);
    w.key("?List", rt::key::Delete);
    w.doubleClick("?List", 4);
    // 1 is insert, 2 change and 3 delete; the last 2 comes from the double click, which asks for a
    // change when the list is not in select mode. The default form writes nothing, so the rows
    // stay put between the steps.
    EXPECT_EQ(proc.requests, (std::vector<long>{1, 2, 3, 2}));
    // The right button opens the menu; choosing "Удалить" deletes.
    EXPECT_EQ(w.rowMenu("?List", 2), (std::vector<std::string>{"Добавить", "Изменить", "Удалить"}));
    w.chooseFromRowMenu("?List", 2, "Удалить");
    EXPECT_EQ(proc.requests.back(), 3);
}

TEST_F(ViewBrowseTest, ThumbWithOneKeyValueInTheWholeRangeStaysAtTheTop)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) { d.orders = {{KGRP, GRP}}; };
    // All 25 records share group 4, so the lowest and highest key values are equal and the thumb's
    // step is 0. Paging must still work among equal keys, which is why the second page has to
    // begin with K00011.
    start(25, [](int) { return 4; });
    auto w = driver.window(Title);
    auto* thumb = w.widget("?List")->findChild<QScrollBar*>("rtListThumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(proc.browse->STP, 0);
    EXPECT_EQ(thumb->value(), 0);
    w.key("?List", rt::key::PageDown);
    EXPECT_EQ(thumb->value(), 0);
    EXPECT_EQ(w.cell("?List", 1, 1), code(11));
}

TEST_F(ViewBrowseTest, TheThumbStandsBesideTheRowsFromJustBelowTheHeader)
{
    start(100);
    auto w = driver.window(Title);
    auto* tree = qobject_cast<QTreeView*>(w.widget("?List"));
    ASSERT_NE(tree, nullptr);
    auto* thumb = tree->findChild<QScrollBar*>("rtListThumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->geometry().top(), tree->viewport()->geometry().top());
    // QRect::bottom() is the last pixel row inside the rectangle, so the row just below the header
    // is bottom() + 1.
    EXPECT_EQ(thumb->geometry().top(), tree->header()->geometry().bottom() + 1);
}

TEST_F(ViewBrowseTest, ThumbFollowsTheKeyValueAndDragLocates)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) { d.orders = {{KGRP, GRP}}; };
    // Ten records to a group: 1 to 10 are group 0, and 371 to 380 are group 37.
    start(1000, [](int i) { return (i - 1) / 10; }); // groups 0..99
    auto w = driver.window(Title);
    auto* thumb = w.widget("?List")->findChild<QScrollBar*>("rtListThumb");
    EXPECT_DOUBLE_EQ(proc.browse->STP, 1.0);
    EXPECT_EQ(thumb->value(), 0);
    // Dragged to 37: the first record of group 0 + 37 * 1.
    thumb->setSliderDown(true);
    thumb->setSliderPosition(37);
    thumb->setSliderDown(false);
    driver.run();
    EXPECT_EQ(current(w), code(371));
    // After the move the thumb is set from the located record and stands at 38, one past the
    // position it was dragged to.
    EXPECT_EQ(thumb->value(), 38);
}

TEST_F(ViewBrowseTest, SwitchingTheSortOrderKeepsTheCurrentRecord)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) { d.orders.push_back({KGRP, GRP}); };
    start(100);
    auto w = driver.window(Title);
    w.choose("?List", 5);
    proc.browse->SetSortOrder(2);
    driver.run();
    EXPECT_EQ(current(w), code(5));
    const int at = w.choice("?List");
    // The next check reads the row below the current one, so the record must not stand on the last
    // row.
    ASSERT_LT(at, w.rowCount("?List"));
    EXPECT_EQ(w.cell("?List", at + 1, 1), code(15)); // the next of group 5
    proc.browse->SetSortOrder(1);
    driver.run();
    EXPECT_EQ(current(w), code(5));
}

// The current record keeps its row in the new order when rows stand above and below it there;
// at either end of the new order the page is full and the record moves to its row in it.
TEST_F(ViewBrowseTest, ANewOrderShowsTheCurrentRecordAtItsRowWhereItCan)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy&) { d.orders.push_back({KGRP, GRP}); };
    start(100); // groups by code % 10; the second order reads group by group
    // The table's expected sequence in the second order: 10, 20, ... 100, then 1, 11, ... 91, and
    // so on to 99.
    std::vector<int> byGroup;
    for (int g = 0; g < 10; ++g)
        for (int i = 1; i <= 100; ++i)
            if (i % 10 == g)
                byGroup.push_back(i);
    auto w = driver.window(Title);
    struct Case {
        bool atEnd; // the first order's last page, else its first
        int row;
        int record;
    };
    for (const Case c : {Case{false, 4, 4}, Case{false, 10, 10}, Case{true, 9, 99}, Case{true, 3, 93}}) {
        proc.browse->SetSortOrder(1);
        driver.run();
        // SetSortOrder(1) keeps the last case's record current, so the page is first brought to a
        // known end. The rows are then 1 to 10 or 91 to 100, where row 9 is 99 and row 3 is 93.
        w.key("?List", rt::key::Ctrl + (c.atEnd ? rt::key::End : rt::key::Home));
        w.choose("?List", c.row);
        ASSERT_EQ(current(w), code(c.record));
        proc.browse->SetSortOrder(2);
        driver.run();
        const int at = int(std::find(byGroup.begin(), byGroup.end(), c.record) - byGroup.begin());
        // 90 is the last start that still fills ten rows of 100. Record 4 is at index 40, so on
        // row 4 the page starts at 37. Record 10 is at index 0, and -9 becomes 0, so it moves to
        // row 1. Record 99 is at index 99, and 91 becomes 90, so it moves to row 10.
        const int first = std::clamp(at - (c.row - 1), 0, 90);
        std::vector<std::string> expected;
        for (int i = first; i < first + 10; ++i)
            expected.push_back(code(byGroup[std::size_t(i)]));
        EXPECT_EQ(column(w), expected) << c.record;
        EXPECT_EQ(current(w), code(c.record)) << c.record;
        EXPECT_EQ(w.choice("?List"), at - first + 1) << c.record;
    }
    w.close();
}

TEST_F(ViewBrowseTest, TotalsColoursAndViewOnlyList)
{
    long total = -1, rowsSeen = 0;
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy& t) {
        d.totals = true;
        // Makes the list view-only: insert and delete are hidden, and the change button is renamed
        // and opens the form with request 0.
        d.noUpdate = 2;
        d.colours = {{[tp = &t] { return tp->record().integer(GRP) == 1; }, 255, -1}};
    };
    rt::TableCopy* table = nullptr;
    // Taken before the loop starts, so the pointer is set when the callback is asked about the
    // first row of the totals.
    proc.opened = [&](lib::ViewBrowse& b) { table = &b.table(); };
    proc.callback = [&](int code, int) {
        if (code == lib::browseCode::TotalsStart)
            total = 0;
        // total starts again with each pass but rowsSeen does not, so 30 proves both that rows
        // past the ten on the page were read and that there was only one pass.
        if (code == lib::browseCode::TotalsRow) {
            total += table->record().integer(GRP);
            ++rowsSeen;
        }
        return -1;
    };
    start(30);
    auto w = driver.window(Title);
    EXPECT_EQ(rowsSeen, 30);
    // The groups of ten consecutive records add up to 0 + 1 + ... + 9 = 45, and 30 records make
    // three such runs.
    EXPECT_EQ(total, 3 * 45);
    EXPECT_EQ(w.rowTextColour("?List", 1), 255); // K00001, group 1
    EXPECT_EQ(w.rowTextColour("?List", 2), -1);
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    EXPECT_EQ(w.text("?Change"), "Смотреть");
    w.choose("?List", 2).press("?Change");
    w.key("?List", rt::key::Delete); // refused
    // One entry only: the view from the button. The Delete key added none, so hiding the button is
    // not all that stops a delete.
    EXPECT_EQ(proc.requests, std::vector<long>{0});
}

// A whole-result list with its current row in the middle, refilled along each road that keeps
// the current record: every row of the result comes back, and the kept record stays current.
enum class Road { RefreshAll, ResetToCurrent, Insert, Change, Delete };

struct WholeResultCase {
    const char* name;
    Road road;
    bool descending;                   // the rows sorted by the code, descending, as they are added
    std::vector<std::string> expected; // the codes after the road, in the list's order
    std::string current;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages; without
// it the structure would be shown as raw bytes.
void PrintTo(const WholeResultCase& c, std::ostream* out)
{
    *out << c.name;
}

// Works on its own copy. Plain string order puts K00015A between K00015 and K00016, because a text
// sorts before any longer text that begins with it.
std::vector<std::string> ascending(std::vector<std::string> codes)
{
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> descendingOrder(std::vector<std::string> codes)
{
    // Sorting through reverse iterators puts the greatest code first without a comparison of its
    // own.
    std::sort(codes.rbegin(), codes.rend());
    return codes;
}

// The bound 30 must match the number of rows the refill test starts with.
std::vector<std::string> allBut(int left)
{
    std::vector<std::string> out;
    for (int i = 1; i <= 30; ++i)
        if (i != left)
            out.push_back(code(i));
    return out;
}

// The new code is simply appended; the test sorts the list before comparing.
std::vector<std::string> withInserted()
{
    std::vector<std::string> out = codes(1, 30);
    out.push_back("K00015A");
    return out;
}

// Reuses the window fixture and adds the parameter, so each case gets a fresh table and window.
class WholeResultRefillTest : public ViewBrowseTest, public ::testing::WithParamInterface<WholeResultCase> {};

TEST_P(WholeResultRefillTest, ShowsTheWholeResultAndKeepsTheCurrentRecord)
{
    const WholeResultCase& c = GetParam();
    proc.configure = [&c](lib::BrowseDescription& d, rt::TableCopy& t) {
        d.loadAll = true;
        if (c.descending)
            d.orders[0].queueSort = {-1};
        d.form = [tp = &t] {
            auto& g = glo::thread();
            if (g.REQUEST == glo::request::Insert) {
                tp->record().setText(KOD, "K00015A");
                tp->record().setText(NAME, "Новая");
                tp->add();
            } else if (g.REQUEST == glo::request::Change) {
                tp->record().setText(NAME, "Изменено");
                tp->put();
            } else if (g.REQUEST == glo::request::Delete) {
                tp->erase();
            }
            g.RESPONSE = 1;
        };
    };
    start(30);
    auto w = driver.window(Title);
    const std::vector<std::string> all = c.descending ? descendingOrder(codes(1, 30)) : codes(1, 30);
    ASSERT_EQ(column(w), all);
    // Descending, row r holds code 31 - r, so K00015 stands on row 16. Either way there are rows
    // above and below it that a refill could lose.
    const int middle = c.descending ? 16 : 15; // K00015 either way
    w.choose("?List", middle);
    ASSERT_EQ(current(w), code(15));
    switch (c.road) {
    case Road::RefreshAll:
        proc.browse->RefreshAll();
        break;
    case Road::ResetToCurrent: {
        // The window writes the current record itself and refills at it.
        ASSERT_TRUE(proc.browse->FetchSelected());
        proc.browse->table().record().setText(NAME, "Изменено");
        ASSERT_EQ(proc.browse->table().put(), 0);
        proc.browse->ResetToCurrent();
        break;
    }
    case Road::Insert:
        w.press("?Insert");
        break;
    case Road::Change:
        w.press("?Change");
        break;
    case Road::Delete:
        w.press("?Delete");
        break;
    }
    // The calls made directly on the browse need the driver to run before the list can be checked.
    driver.run();
    EXPECT_EQ(column(w), c.descending ? descendingOrder(c.expected) : ascending(c.expected));
    EXPECT_EQ(current(w), c.current);
    // The counter must follow the road taken: 31 after the insert, 29 after the delete and 30
    // otherwise.
    EXPECT_EQ(w.text("?Counter"), "Выбрано: " + std::to_string(c.expected.size()));
}

// The last argument turns each case's name into its test name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Roads, WholeResultRefillTest,
    ::testing::Values(WholeResultCase{"RefreshAll", Road::RefreshAll, false, codes(1, 30), code(15)},
                      WholeResultCase{"RefreshAllSorted", Road::RefreshAll, true, codes(1, 30), code(15)},
                      WholeResultCase{"ResetToCurrent", Road::ResetToCurrent, false, codes(1, 30), code(15)},
                      WholeResultCase{"ResetToCurrentSorted", Road::ResetToCurrent, true, codes(1, 30),
                                      code(15)},
                      WholeResultCase{"Insert", Road::Insert, false, withInserted(), "K00015A"},
                      WholeResultCase{"InsertSorted", Road::Insert, true, withInserted(), "K00015A"},
                      WholeResultCase{"Change", Road::Change, false, codes(1, 30), code(15)},
                      WholeResultCase{"Delete", Road::Delete, false, allBut(15), code(16)}),
    [](const auto& info) { return std::string(info.param.name); });

// A paged list refilled after an insert shows one page around the new record.
TEST_F(ViewBrowseTest, APagedListRefilledAfterAnInsertShowsThePageFromTheNewRecord)
{
    proc.configure = [](lib::BrowseDescription& d, rt::TableCopy& t) {
        d.form = [tp = &t] {
            tp->record().setText(KOD, "K00015A");
            tp->record().setText(NAME, "Новая");
            tp->add();
            glo::thread().RESPONSE = 1;
        };
    };
    start(30);
    auto w = driver.window(Title);
    w.key("?List", rt::key::PageDown);
    w.choose("?List", 5);
    ASSERT_EQ(current(w), code(15));
    w.press("?Insert");
    // The new record keeps the current row's place on the screen; the page fills around it.
    std::vector<std::string> page = codes(12, 15);
    page.push_back("K00015A");
    for (const auto& c : codes(16, 20))
        page.push_back(c);
    EXPECT_EQ(column(w), page);
    EXPECT_EQ(current(w), "K00015A");
    EXPECT_EQ(w.choice("?List"), 5);
}

struct LocatorCase {
    const char* text;
    double number;
};

// Needs no window or table, since LocatorNumber is called without a browse object.
class LocatorNumberTest : public ::testing::TestWithParam<LocatorCase> {};

TEST_P(LocatorNumberTest, MapsTextToTheScale)
{
    EXPECT_DOUBLE_EQ(lib::ViewBrowse::LocatorNumber(GetParam().text), GetParam().number);
}

// Each character has a rank, with a blank at 0, "!" at 1 and "A" at 33. The first counts 1,000,000
// times and the second 10,000 times, so "AB" is 33,000,000 + 34 * 10,000 = 33,340,000. The cases
// are named by index because texts such as "!" or an empty one cannot form a test name.
INSTANTIATE_TEST_SUITE_P(Cases, LocatorNumberTest,
                         ::testing::Values(LocatorCase{"", 0}, LocatorCase{"    ", 0},
                                           LocatorCase{"!", 1000000}, LocatorCase{"A", 33000000},
                                           LocatorCase{"a", 33000000}, LocatorCase{"Ё", 69000000},
                                           LocatorCase{"А", 70000000}, LocatorCase{"я", 101000000},
                                           LocatorCase{"AB", 33340000}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Padding blanks add nothing, so a two-character text equals the same text filled up to four.
TEST(LocatorNumber, CaseAndCharactersPastTheFourthDoNotCount)
{
    using lib::ViewBrowse;
    EXPECT_DOUBLE_EQ(ViewBrowse::LocatorNumber("k077x"), ViewBrowse::LocatorNumber("K077"));
    EXPECT_DOUBLE_EQ(ViewBrowse::LocatorNumber("aя"), ViewBrowse::LocatorNumber("AЯ  "));
    EXPECT_DOUBLE_EQ(ViewBrowse::LocatorNumber("ab"), 33340000);
    EXPECT_DOUBLE_EQ(ViewBrowse::LocatorNumber("ёжик"), ViewBrowse::LocatorNumber("ЁЖИК"));
}

TEST(LocatorNumber, EveryRussianLetterCountsAsItsCapital)
{
    const std::string lower = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    const std::string upper = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    // A Cyrillic letter takes two bytes in UTF-8, so the loop steps by 2 and cuts both strings at
    // the same offset; the alphabets must therefore stay in the same order.
    for (std::size_t i = 0; i < lower.size(); i += 2) {
        const std::string small = lower.substr(i, 2), capital = upper.substr(i, 2);
        // LocatorText gives back four characters, here the capital and three blanks. The second
        // check puts the small letter in second place, so capitals are shown to count there too.
        EXPECT_EQ(lib::ViewBrowse::LocatorText(lib::ViewBrowse::LocatorNumber(small)), capital + "   ");
        EXPECT_DOUBLE_EQ(lib::ViewBrowse::LocatorNumber(capital + small),
                         lib::ViewBrowse::LocatorNumber(capital + capital));
    }
}

TEST(LocatorText, RoundTripsFourCharacters)
{
    // Only capitals filled up to four characters come back unchanged: "k077" would return as
    // "K077" and a shorter text would gain blanks.
    for (const char* t : {"АБВГ", "K077", "ЁЖ  ", "ZZZZ", "    "})
        EXPECT_EQ(lib::ViewBrowse::LocatorText(lib::ViewBrowse::LocatorNumber(t)), t);
}

} // namespace
