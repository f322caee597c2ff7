// The SQL lists against a real PostgreSQL server, in real windows under Qt's offscreen platform:
// paging down and up over 100,000 rows and locating by typed text, marking Russian rows whose
// marking result the server then takes as SQL, a wrong filter in the select's syntax and the server
// stopped while a list is open.
#include "app/program_parts.h"

#include "library/browse/sql_browse.h"
#include "library/browse/tests/sql_browse_procedure.h"
#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/tests/pg_server.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/expression.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The driver finds the list's window by this text, so start() and the tests must use the same
// title as the procedure they run.
constexpr const char* Title = sqltest::ProcedureTitle;
// Must stay equal to the upper bound of generate_series in makeBigTable and to the number in the
// expected counter text, which are both written out as literals.
constexpr long BigRows = 100000;

// Gives the KOD of row i as makeBigTable's lpad writes it: 73120 becomes "K073120". The fixed
// width makes the text order of KOD the same as the number order, so the paging checks can compute
// the code expected in a row.
std::string code(long i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%06ld", i);
    return b;
}

class PgServerList : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqltest::configureOdbc();
        program.install("sqllist", app::programParts());
    }
    void TearDown() override { program.uninstall(); }
    // The table of 100,000 rows, made once for the program's server.
    static void makeBigTable(sqltest::PgServer& server)
    {
        // The flag lasts for the whole process and does not look at which server is passed. Later
        // tests therefore reuse the rows of the first call, which holds while the tests share one
        // server and only read BIG.
        static bool made = false;
        if (!made)
            server.sql(
                "drop table if exists BIG; create table BIG(KOD varchar(8), NAME varchar(40), NUM integer);"
                "insert into BIG select 'K' || lpad(i::text, 6, '0'), 'Прибор № ' || i, i"
                " from generate_series(1, 100000) i;");
        made = true;
    }
    // Runs the list on a thread of the driver and waits until its window exists and the counter
    // has text, the sign that the first select has been dealt with. The window is asked for its
    // text only after hasWindow, because the condition is also tried before the window opens. A
    // failed ASSERT here leaves this function only, not the test that called it.
    void start()
    {
        driver.start([this] { list.run(); });
        ASSERT_TRUE(driver.runUntil(
            [this] { return driver.hasWindow(Title) && !driver.window(Title).text("?Counter").empty(); },
            60000));
        settle();
    }
    // The list over BIG whose filter goes into the select; a failed select neither shows a message
    // nor closes the window.
    void startQuiet(sqltest::PgServer& server, const std::string& filter)
    {
        makeBigTable(server);
        list.connection = server.connectionString();
        // The filter text takes the place of the question mark, so "where NUM <= 3" gives "select
        // KOD, NAME from BIG where NUM <= 3". The filter must bring its own "where".
        list.select = "select KOD, NAME from BIG ?";
        // This setting is what separates the quiet lists from AWrongFilterShowsTheServersMessage,
        // which leaves it out and expects a message and a closed window.
        list.configure = [](lib::SqlBrowse& b) { b.WINBR = 1; };
        list.filter = filter;
        start();
    }
    void settle() { sqltest::settle(driver); }
    // The KOD of the selected row. choice() counts rows as the window shows them, from 1, so its
    // result can be passed to cell() directly.
    static std::string current(lib::DriverWindow& w) { return w.cell("?List", w.choice("?List"), 1); }

    testdata::InstalledProgram program;
    sqltest::Procedure list;
    // Declared last and so destroyed first: the function given to driver.start uses list through
    // this fixture, which must still exist while the driver closes down.
    lib::WindowDriver driver;
};

TEST_F(PgServerList, PagesDownAndUpOverAHundredThousandRowsAndLocatesTypedText)
{
    // The macro brings the name server into the test, used below as a pointer.
    YARVEN_NEED_PG_SERVER(server);
    makeBigTable(*server);
    list.connection = server->connectionString();
    list.select = "select KOD, NAME from BIG order by KOD";
    start();
    auto w = driver.window(Title);
    EXPECT_EQ(w.text("?Counter"), "Выбрано: 100000");
    // The page arithmetic below rests on ten visible rows.
    ASSERT_EQ(w.rowCount("?List"), 10);
    EXPECT_EQ(w.cell("?List", 1, 2), "Прибор № 1");
    for (int page = 1; page <= 3; ++page) {
        w.key("?List", rt::key::PageDown);
        settle();
        // A page down moves by ten full rows without overlap: the first row is K000011, then
        // K000021, then K000031.
        EXPECT_EQ(w.cell("?List", 1, 1), code(page * 10 + 1));
    }
    w.key("?List", rt::key::End);
    settle();
    EXPECT_EQ(w.cell("?List", 10, 1), code(BigRows));
    EXPECT_EQ(current(w), code(BigRows));
    w.key("?List", rt::key::PageUp);
    settle();
    // After End the window holds rows 99991 to 100000. One page up shows 99981 to 99990, and
    // 100000 - 19 = 99981.
    EXPECT_EQ(w.cell("?List", 1, 1), code(BigRows - 19));
    w.key("?List", rt::key::Home);
    settle();
    EXPECT_EQ(current(w), code(1));
    // Six typed characters fit the ten codes K073120 to K073129, and the locator must stop at the
    // first of them.
    for (char c : std::string("K07312"))
        w.key("?List", c);
    ASSERT_TRUE(driver.runUntil([&] { return current(w) == code(73120); }, 30000)) << current(w);
    EXPECT_EQ(w.cell("?List", w.choice("?List"), 2), "Прибор № 73120");
    w.key("?List", rt::key::PageDown);
    settle();
    // Only the prefix is compared, because the test does not fix which of the ten visible rows the
    // locator put the found record in.
    EXPECT_EQ(w.cell("?List", 1, 1).substr(0, 4), "K073");
    w.press("?Close");
    settle();
}

TEST_F(PgServerList, MarkedRussianRowsGiveAResultTheServerTakesAsSql)
{
    YARVEN_NEED_PG_SERVER(server);
    // The rows are written in the order of DT, the order the row numbers in the cases refer to.
    // The name with a quote in it checks that the marking result doubles the quote again.
    server->sql("drop table if exists DEV; create table DEV(KOD varchar(20), NAME varchar(40), DT date);"
                "insert into DEV values ('Ёлка', 'Первый', '2024-01-05'), ('О''Нил', 'Второй', '2024-02-06'),"
                " ('Щит', 'Третий', '2024-03-07'), ('Ящик', 'Четвёртый', '2024-04-08');");
    const std::string connection = lib::textLiteral(server->connectionString());
    struct Case {
        std::string keys, expected;
        std::vector<int> rows; // marked, from 1
        std::string names;     // what the server finds with the result
    };
    // One case builds a list of texts, the other a list of dates in ODBC's {d '...'} form. Each
    // result begins with a space, so it can be put straight after "where".
    const Case cases[] = {
        {"KOD=|KOD=", " KOD in ('Ёлка','О''Нил')", {1, 2}, "Первый,Второй"},
        {"DT=|DT=", " DT in ({d '2024-03-07'},{d '2024-04-08'})", {3, 4}, "Третий,Четвёртый"},
    };
    for (const Case& c : cases) {
        const std::string title = "Отметка строк";
        const std::string call =
            "BrSQL('MARK', '" + title + "', " + connection +
            ", '', 'select KOD, NAME, DT from DEV order by NAME', 'KOD,Код~NAME,Имя~DT,Дата', '" + c.keys +
            "')";
        // Shared with the program thread, which holds its own copies of the pointers, so the
        // strings remain valid if a failed ASSERT ends the test early.
        auto result = std::make_shared<std::string>("-");
        auto names = std::make_shared<std::string>();
        // BrSQL gives its result once the window is closed, and the same thread then puts it into
        // a second select. A filled names therefore means that both steps are over. The names are
        // joined in the order of DT, whatever order the server reads the rows in.
        driver.start([=] {
            *result = rt::evaluateText(call);
            *names = rt::evaluateText(
                "GetSQL('TXT', " +
                lib::textLiteral("select string_agg(NAME, ',' order by DT) from DEV where" + *result) +
                ", '', " + connection + ", '')");
        });
        ASSERT_TRUE(driver.runUntil(
            [&] { return driver.hasWindow(title) && !driver.window(title).text("?Counter").empty(); },
            30000));
        settle();
        auto w = driver.window(title);
        EXPECT_EQ(w.text("?Counter"), "Выбрано: 4");
        // The list shows the rows in the server's order of NAME: Второй, Первый, Третий, Четвёртый.
        EXPECT_EQ(w.cell("?List", 1, 3), "Второй");
        for (int row : c.rows) {
            // Rows 1 and 2 change places on the screen. In the first case row 1 is marked first
            // though shown second, and the expected result also names it first.
            const int shown = row == 1 ? 2 : row == 2 ? 1 : row;
            w.choose("?List", shown);
            settle();
            w.press("?Mark");
            settle();
        }
        EXPECT_EQ(w.text("?Marked"), "Отмечено: 2");
        w.press("?Ok");
        ASSERT_TRUE(driver.runUntil([&] { return !names->empty(); }, 30000));
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(*names, c.names);
    }
}

TEST_F(PgServerList, AWrongFilterShowsTheServersMessage)
{
    YARVEN_NEED_PG_SERVER(server);
    makeBigTable(*server);
    list.connection = server->connectionString();
    list.select = "select KOD, NAME from BIG ?";
    list.filter = "where NUM <= 3";
    start();
    auto w = driver.window(Title);
    w.press("?Filter");
    settle();
    EXPECT_EQ(w.text("?Counter"), "Найдено: 3");
    // The list takes the filter at the press of the button, so changing it here affects the window
    // already open.
    list.filter = "where НЕТ_ПОЛЯ <= 3";
    // The server's own words, in the language of its locale, once; then the window closes.
    driver.expectMessage("ОШИБКА: столбец \"НЕТ_ПОЛЯ\" не существует;\nError while executing the query\n",
                         "OK", "ADO Browse");
    w.press("?Filter");
    settle();
    driver.verifyScriptDone();
    // Exactly one message: a second report of the same failure would also be an error.
    EXPECT_EQ(driver.messagesShown().size(), 1u);
    EXPECT_FALSE(driver.hasWindow(Title));
}

TEST_F(PgServerList, AListWhoseFailedSelectIsQuietStaysUsable)
{
    YARVEN_NEED_PG_SERVER(server);
    // The filter is wrong from the start, and start() still requires the window to open and its
    // counter to be filled.
    startQuiet(*server, "where НЕТ_ПОЛЯ <= 3");
    auto w = driver.window(Title);
    w.press("?Filter");
    settle();
    EXPECT_TRUE(driver.hasWindow(Title));
    EXPECT_EQ(w.rowCount("?List"), 0);
    list.filter = "where NUM between 5 and 9";
    w.press("?Filter");
    settle();
    // Both bounds of "between" count: 5, 6, 7, 8 and 9 make five rows.
    EXPECT_EQ(w.text("?Counter"), "Найдено: 5");
    EXPECT_EQ(w.cell("?List", 1, 1), code(5));
    w.press("?Close");
    settle();
}

TEST_F(PgServerList, TheServerStoppedWhileTheListIsOpenGivesAnErrorAndTheListWorksWhenItIsBack)
{
    YARVEN_NEED_PG_SERVER(server);
    startQuiet(*server, "where NUM <= 3");
    auto w = driver.window(Title);
    ASSERT_TRUE(server->stop());
    const auto before = std::chrono::steady_clock::now();
    w.press("?Filter");
    settle();
    // The limit covers the press and the settling after it, so a list that hangs on the lost
    // connection fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_TRUE(driver.hasWindow(Title));
    EXPECT_EQ(w.rowCount("?List"), 0);
    ASSERT_TRUE(server->start());
    // A different bound from the first filter, so the four rows can only come from a select made
    // after the restart.
    list.filter = "where NUM <= 4";
    w.press("?Filter");
    settle();
    EXPECT_EQ(w.text("?Counter"), "Найдено: 4");
    EXPECT_EQ(w.cell("?List", 4, 1), code(4));
    w.press("?Close");
    settle();
}

} // namespace
