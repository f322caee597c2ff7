// Connection strings, the per-thread pool and the statement function, over real SQLite databases
// through the SQLite ODBC driver.
#include "library/dialogs/job_state.h"
#include "library/sql/connection_pool.h"
#include "library/sql/connection_string.h"
#include "library/sql/odbc_connection.h"
#include "library/sql/sql_functions.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/startup/start_app.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace lib::sql {
namespace {

using sqltest::runOnThread;
using sqltest::SqliteFile;

// The setting SERVER for one test, restored afterwards.
struct ServerSetting {
    // The initializer list copies the current setting before the body overwrites it. The
    // constructor takes its argument by value, so the text can be moved in.
    explicit ServerSetting(std::string value) : saved(startupGlobals().SERVER)
    {
        startupGlobals().SERVER = std::move(value);
    }
    ~ServerSetting() { startupGlobals().SERVER = saved; }
    std::string saved;
};

// One row of the table. GoogleTest puts name into the test's name, so it must be unique in the
// table and made of letters and digits.
struct CnStrCase {
    const char* name;
    const char* server; // the setting SERVER
    const char* description;
    // "1" asks for the bare connection string; blank wraps it in Open('...') with each apostrophe
    // inside doubled, as o'k becomes o''k.
    const char* form;
    const char* expected;
};

// A comma decides how a description is read: with one it is split into server, database, user and
// password, without one it is taken whole as a connection string. An empty description or the
// placeholder falls back to the setting SERVER, and when that is empty too, or the server part is
// missing, the result is empty.
const CnStrCase cnStrCases[] = {
    {"ServerAndDatabase", "", "srv,base", "", "Open('DSN=srv;DATABASE=base;')"},
    {"ServerAndDatabaseBare", "", "srv,base", "1", "DSN=srv;DATABASE=base;"},
    {"UserAndPassword", "", "srv,base,ivan,secret", "", "Open('DSN=srv;DATABASE=base;UID=ivan;PWD=secret;')"},
    {"UserAndPasswordBare", "", "srv,base,ivan,secret", "1", "DSN=srv;DATABASE=base;UID=ivan;PWD=secret;"},
    {"NoCommaIsTheWholeString", "", "Driver=SQLite3;Database=/tmp/a.db;", "1",
     "Driver=SQLite3;Database=/tmp/a.db;"},
    {"NoCommaAsOpenCall", "", "Driver=SQLite3;Database=/tmp/o'k.db;", "",
     "Open('Driver=SQLite3;Database=/tmp/o''k.db;')"},
    {"EmptyWithEmptyServer", "", "", "", ""},
    {"BlankLinesWithEmptyServer", "", "  \r\n ", "1", ""},
    {"PlaceholderTakesServer", "srv,base", "<сервер>", "1", "DSN=srv;DATABASE=base;"},
    {"EmptyTakesServer", "srv,base,u,p", "", "", "Open('DSN=srv;DATABASE=base;UID=u;PWD=p;')"},
    {"PasswordWithSemicolonBraced", "", "srv,base,u,a;DSN=evil", "1",
     "DSN=srv;DATABASE=base;UID=u;PWD={a;DSN=evil};"},
    {"PasswordWithBraceDoubled", "", "srv,base,u,a}b{", "1", "DSN=srv;DATABASE=base;UID=u;PWD={a}}b{};"},
    {"ApostropheDoubledInOpenCall", "", "srv,base,u,o'k", "",
     "Open('DSN=srv;DATABASE=base;UID=u;PWD=o''k;')"},
    {"NoServer", "", ",base", "1", ""},
};

class CnStr : public ::testing::TestWithParam<CnStrCase> {};

TEST_P(CnStr, MakesTheConnectionString)
{
    const CnStrCase& c = GetParam();
    // Set for each row, even to an empty text, so that a SERVER left from the program's start
    // cannot fill in for an empty description.
    ServerSetting server(c.server);
    EXPECT_EQ(CnSTR(c.description, c.form), c.expected);
}

// The row's name replaces the default index, so a failure reads as
// Cases/CnStr.MakesTheConnectionString/NoServer.
INSTANTIATE_TEST_SUITE_P(Cases, CnStr, ::testing::ValuesIn(cnStrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A description is evaluated quietly as a formula; the setting SERVER is used as it stands.
TEST(CnStrFormula, EvaluatesTheDescriptionButNeverTheSetting)
{
    rt::Bindings& scope = rt::currentBindings();
    scope.openLevel();
    // CALC is bound here to a stub that turns FORMULA into "srv,evaluated" and gives back any
    // other text unchanged. The first check then goes from FORMULA through "srv,evaluated" to the
    // split at the comma.
    scope.bindProcedure("CALC", 2, [](std::span<const std::string> p) {
        return p[0] == "FORMULA" ? std::string("srv,evaluated") : p[0];
    });
    {
        ServerSetting server("");
        EXPECT_EQ(CnSTR("FORMULA", "1"), "DSN=srv;DATABASE=evaluated;");
    }
    {
        // Were the setting evaluated as well, this would give DSN=srv;DATABASE=evaluated; instead.
        // Unevaluated, FORMULA has no comma and comes back whole.
        ServerSetting server("FORMULA");
        EXPECT_EQ(CnSTR("", "1"), "FORMULA");
    }
    // Pairs with openLevel. The checks above are EXPECTs, which do not return on failure, so this
    // line is still reached.
    scope.closeLevel();
}

TEST(ConnectionValue, BracesWhatCouldEndTheValue)
{
    EXPECT_EQ(connectionValue("plain"), "plain");
    EXPECT_EQ(connectionValue("a;b"), "{a;b}");
    // The outer pair of braces encloses the value and the brace inside is doubled: { then }} then
    // }.
    EXPECT_EQ(connectionValue("}"), "{}}}");
    EXPECT_EQ(connectionValue(" lead"), "{ lead}");
}

TEST(Pool, OneThreadSharesAConnectionTwoThreadsHaveTwo)
{
    SqliteFile db;
    const std::string description = db.connectionString();
    // The lambda works on the test's locals by reference, so the test relies on runOnThread
    // returning only after the lambda has ended.
    runOnThread([&] {
        const long first = AdoConnection("OPEN", description);
        EXPECT_NE(first, 0) << ERR();
        // The operation word is accepted in either case, and the same description on the same
        // thread gives back the handle already open.
        EXPECT_EQ(AdoConnection("open", description), first);
        // Holding the pointer keeps this connection alive until the comparison below, so differing
        // addresses do mean two connections.
        const std::shared_ptr<OdbcConnection> mine = pooledConnection(first);
        // Another thread, alive at the same time, opens its own.
        auto other = std::make_shared<std::shared_ptr<OdbcConnection>>();
        auto otherDone = std::make_shared<bool>(false);
        // The pointers are captured by value, so what the new thread writes to does not depend on
        // this lambda's frame.
        rt::start([description, other, otherDone] {
            *other = pooledConnection(AdoConnection("OPEN", description));
            *otherDone = true;
        });
        while (!*otherDone)
            rt::sleep(5);
        // A failed open would leave nullptr, which also differs from mine and would let the next
        // check pass for the wrong reason.
        ASSERT_NE(*other, nullptr);
        EXPECT_NE(*other, mine);
    });
}

TEST(Pool, TheDataSourceWithItsDatabaseConnects)
{
    SqliteFile db;
    db.exec("create table T(A int); insert into T values (7);");
    runOnThread([&] {
        const long handle = AdoConnection("OPEN", db.description());
        ASSERT_NE(handle, 0) << ERR();
        EXPECT_EQ(pooledProvider(handle), "SQLITE");
        ResultData result;
        ASSERT_TRUE(pooledConnection(handle)->execute("select A from T", &result));
        ASSERT_EQ(result.rowCount(), 1u);
        // Row and column both count from 0, and the integer is read as text.
        EXPECT_EQ(result.value(0, 0), "7");
    });
}

// The SQLite driver runs in the program's own SQLite, not in a second copy of it, which would drop
// the program's file locks on a database that both open: what its connection holds is counted in
// the program's SQLite.
TEST(Pool, TheSqliteDriverRunsInTheProgramsOwnSqlite)
{
    SqliteFile db;
    db.exec("create table T(A int); insert into T values (7);");
    runOnThread([&] {
        // Taken after the table is made and before the connection is opened, so the growth checked
        // below comes from the open and the select.
        const sqlite3_int64 before = sqlite3_memory_used();
        const long handle = AdoConnection("OPEN", db.description());
        ASSERT_NE(handle, 0) << ERR();
        ResultData result;
        ASSERT_TRUE(pooledConnection(handle)->execute("select A from T", &result));
        // The pool still holds the connection here, so its memory is still allocated. A driver
        // with a SQLite of its own would leave this counter where it was.
        EXPECT_GT(sqlite3_memory_used(), before);
    });
}

TEST(Pool, AnUnknownDataSourceGivesZeroAndTheDriverManagersText)
{
    sqltest::configureOdbc();
    runOnThread([] {
        // Text already in ERR shows that a failed open appends its message rather than replacing
        // what is there.
        setERR("before ");
        EXPECT_EQ(AdoConnection("OPEN", "NoSuchSource,base,user,hidden-word"), 0);
        const std::string err = ERR();
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // text.
        EXPECT_EQ(err.rfind("before [unixODBC][Driver Manager]", 0), 0u) << err;
        EXPECT_EQ(err.substr(err.size() - 2), "\r\n");
        // The password given in the description must not turn up in the error text.
        EXPECT_EQ(err.find("hidden-word"), std::string::npos);
        EXPECT_EQ(AdoConnection("ERR", "0"), 0);
    });
}

TEST(Pool, NoServerSaysSo)
{
    // An empty description falls back to SERVER, so the setting must be empty too for there to be
    // no server at all.
    ServerSetting server("");
    runOnThread([] {
        EXPECT_EQ(AdoConnection("OPEN", ""), 0);
        EXPECT_EQ(ERR(), "Нет CONNECT String!");
    });
}

TEST(Pool, CloseWithABlankArgumentClosesAll)
{
    SqliteFile a, b;
    runOnThread([&] {
        const long first = AdoConnection("OPEN", a.connectionString());
        const long second = AdoConnection("OPEN", b.connectionString());
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        // Gives CLOSE something to clear; otherwise the empty ERR below would prove nothing.
        setERR("left");
        EXPECT_EQ(AdoConnection("CLOSE", ""), 0);
        EXPECT_EQ(ERR(), "");
        EXPECT_EQ(pooledConnection(first), nullptr);
        EXPECT_EQ(pooledConnection(second), nullptr);
        // The reopened database gets a new handle, so the closed number does not come to name the
        // new connection.
        EXPECT_NE(AdoConnection("OPEN", a.connectionString()), first);
        EXPECT_EQ(AdoConnection("OTHER", ""), 0);
    });
}

TEST(Pool, CloseOfOneHandleKeepsTheOthers)
{
    SqliteFile a, b;
    runOnThread([&] {
        const long first = AdoConnection("OPEN", a.connectionString());
        const long second = AdoConnection("OPEN", b.connectionString());
        // The handle is passed as its decimal text.
        AdoConnection("CLOSE", std::to_string(first));
        EXPECT_EQ(pooledConnection(first), nullptr);
        EXPECT_NE(pooledConnection(second), nullptr);
    });
}

TEST(UpdSql, AFailingStatementReturnsTheDriversTextAndChangesNothing)
{
    SqliteFile db;
    db.exec("create table T(A int primary key); insert into T values (1);");
    runOnThread([&] {
        // The select yields 2, which is new, and 1, which breaks the primary key, so the statement
        // fails on a set that is partly good.
        const std::string result =
            UpdSQL("", "insert into T select 2 union all select 1", db.connectionString());
        EXPECT_NE(result.find("UNIQUE constraint failed"), std::string::npos) << result;
        EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
        EXPECT_EQ(ERR(), result);
    });
    // A count of 1 shows that the row 2 was undone together with the failing row.
    EXPECT_EQ(db.number("select count(*) from T"), 1);
}

TEST(UpdSql, AGoodStatementIsCommitted)
{
    SqliteFile db;
    db.exec("create table T(A int);");
    runOnThread([&] {
        EXPECT_EQ(UpdSQL("TXT", "insert into T values (5)", db.connectionString()), "");
        EXPECT_EQ(UpdSQL("", "update T set A = A + 1", db.connectionString()), "");
    });
    // 5 from the insert plus 1 from the update: both statements took effect, in order.
    EXPECT_EQ(db.number("select A from T"), 6);
}

TEST(UpdSql, WithoutAConnectionGivesMinusOne)
{
    // With the setting empty as well, the empty description names no connection, and the answer is
    // the text "-1" rather than a driver's message.
    ServerSetting server("");
    runOnThread([] { EXPECT_EQ(UpdSQL("", "delete from T", ""), "-1"); });
}

TEST(UpdSql, TheTestModesRunNothing)
{
    SqliteFile db;
    db.exec("create table T(A int);");
    for (int mode : {1, 2, 3})
        runOnThread([&] {
            setTestMode(mode);
            EXPECT_EQ(UpdSQL("", "insert into T values (1)", db.connectionString()), "Runtime only !")
                << mode;
            // Puts the mode back before the lambda ends. The check above is an EXPECT, so a
            // failure does not skip this.
            setTestMode(0);
        });
    EXPECT_EQ(db.number("select count(*) from T"), 0);
}

TEST(SqlQuote, QuotesDatesTextsAndGuids)
{
    for (int type : {7, 8, 9, 72, 129, 130, 133, 134, 135, 200, 201, 202, 203})
        EXPECT_EQ(SqlQuoteFor(type), "'") << type;
    for (int type : {0, 2, 3, 4, 5, 6, 11, 14, 20, 131, 204})
        EXPECT_EQ(SqlQuoteFor(type), "") << type;
}

TEST(ColumnTypes, OdbcTypesMapOntoTheLibrarysNumbers)
{
    SqliteFile db;
    db.exec("create table T(I integer, D date, TS timestamp, V varchar(20), R real, N numeric(10,2));"
            "insert into T values (1, '2024-03-05', '2024-03-05 10:11:12', 'x', 1.5, 2.25);");
    runOnThread([&] {
        const long handle = AdoConnection("OPEN", db.connectionString());
        ResultData result;
        ASSERT_TRUE(pooledConnection(handle)->execute("select * from T", &result));
        // All six columns are counted, but the types of only the first four are checked below.
        ASSERT_EQ(result.columns.size(), 6u);
        EXPECT_EQ(result.columns[0].name, "I");
        EXPECT_EQ(result.columns[0].type, columnType::Integer);
        EXPECT_EQ(result.columns[1].type, columnType::DbDate);
        EXPECT_EQ(result.columns[2].type, columnType::DbTimeStamp);
        EXPECT_EQ(result.columns[3].type, columnType::VarChar);
        // The size comes from the declaration varchar(20), not from the stored value, which is one
        // character long.
        EXPECT_EQ(result.columns[3].definedSize, 20);
        EXPECT_EQ(result.value(0, 1), "2024-03-05");
        EXPECT_EQ(result.value(0, 2), "2024-03-05 10:11:12");
    });
}

} // namespace
} // namespace lib::sql
