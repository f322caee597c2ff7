// The formula functions of SQL access in the installed program, over real SQLite databases through
// the SQLite ODBC driver: the one guard of the editors' test modes answering alike to the library
// and to formulas, the connection description evaluated as a formula while the setting SERVER is
// not, statements written through a formula, and the other windows staying usable while a thread
// waits on a slow statement.
#include "app/program_parts.h"

#include "library/dialogs/job_state.h"
#include "library/sql/connection_string.h"
#include "library/sql/sql_functions.h"
#include "library/memtables/memory_table.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/startup/start_app.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"
#include "runtime/windows/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using sqltest::runOnThread;
using sqltest::SqliteFile;

class SqlFormulas : public ::testing::Test {
protected:
    void SetUp() override { program.install("sql", app::programParts()); }
    void TearDown() override { program.uninstall(); }
    testdata::InstalledProgram program;
};

TEST_F(SqlFormulas, TheStatementFunctionsAreSuppliedToTheVocabulary)
{
    const std::vector<std::string> placeholders = reports::placeholderNames();
    for (const char* name : {"CnSTR", "UpdSQL", "FS_", "BrSQL"})
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
}

TEST_F(SqlFormulas, TheTableFunctionsAreSuppliedToTheVocabulary)
{
    const std::vector<std::string> placeholders = reports::placeholderNames();
    for (const char* name : {"Fopen", "Fclose", "Fstatus", "Fnext", "Fprev", "Fadd", "Fappend", "Fput",
                             "Fdel", "Fsend", "Frec", "Fget", "NoFreeMEM", "StartBatch", "StopBatch"})
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
    // The views, the queries and the transactions.
    for (const char* name : {"Vopen", "Vnext", "Vprev", "Vclose", "Fsqlopen", "BeginTrans", "CommitTrans", "RollbackTrans"})
        EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), name), 0) << name;
}

// Test modes 0 to 3 against the kinds 0 to 3: whether the guard refuses, and its text then.
TEST_F(SqlFormulas, TheOneGuardAnswersTheLibraryAndTheFormulasAlike)
{
    SqliteFile db;
    db.exec("create table T(A int);");
    const bool refuses[4][4] = {{false, false, false, false},
                                {true, false, true, false},
                                {true, false, false, false},
                                {true, true, true, true}};
    runOnThread([&] {
        for (int mode = 0; mode < 4; ++mode) {
            lib::setTestMode(mode);
            for (int kind = 0; kind < 4; ++kind) {
                EXPECT_EQ(lib::RuntimeOnly(kind), refuses[mode][kind]) << mode << "," << kind;
                const std::string text = !refuses[mode][kind] ? ""
                                         : kind == 0          ? "Runtime only !"
                                                              : "Runtime only. или TESt1 !";
                EXPECT_EQ(lib::ERR(), text) << mode << "," << kind;
            }
            // Kind 0 through the formula UpdSQL, kind 2 through TS_, kind 3 through the library's Prop.
            const std::string updated =
                rt::evaluateText("UpdSQL('', 'insert into T values (" + std::to_string(mode) + ")', " +
                                 lib::sql::sqlLiteral(db.connectionString()) + ")");
            EXPECT_EQ(updated, refuses[mode][0] ? "Runtime only !" : "") << mode;
            EXPECT_EQ(lib::ERR(), updated) << mode;
            if (refuses[mode][2]) { // the list opens nothing and answers with the guard's text
                EXPECT_EQ(rt::evaluateText("BrSQL('SELECT', 'Список')"), "Runtime only. или TESt1 !") << mode;
            }
            const std::string kept = rt::evaluateText("TS_('SQLGUARD', 'v')");
            EXPECT_EQ(kept, refuses[mode][2] ? "Runtime only. или TESt1 !" : "v") << mode;
            EXPECT_EQ(lib::Prop("LOCGET", "NONE"), "");
            EXPECT_EQ(lib::ERR(), refuses[mode][3] ? "Runtime only. или TESt1 !" : "") << mode;
        }
        lib::setTestMode(0);
        // What TS_ kept in mode 0 and 1 is the named string the library reads on this thread.
        EXPECT_EQ(lib::keepNamed("SQLGUARD", ""), "v");
    });
    EXPECT_EQ(db.number("select count(*) from T"), 1);
    EXPECT_EQ(db.number("select A from T"), 0);
}

TEST_F(SqlFormulas, TheDescriptionIsAFormulaTheSettingIsNot)
{
    const std::string saved = lib::startupGlobals().SERVER;
    runOnThread([] {
        lib::keepNamed("D", "srv,base");
        lib::startupGlobals().SERVER = "";
        EXPECT_EQ(rt::evaluateText("CnSTR('T_(''D'','''')', '1')"), "DSN=srv;DATABASE=base;");
        lib::startupGlobals().SERVER = "T_('D')";
        EXPECT_EQ(rt::evaluateText("CnSTR('', '1')"), "T_('D')");
        EXPECT_EQ(lib::sql::CnSTR("", ""), "Open('T_(''D'')')");
    });
    lib::startupGlobals().SERVER = saved;
}

TEST_F(SqlFormulas, UpdSqlWritesThroughTheSettingServer)
{
    SqliteFile db;
    db.exec("create table T(A int primary key);");
    const std::string saved = lib::startupGlobals().SERVER;
    lib::startupGlobals().SERVER = db.description();
    runOnThread([] {
        EXPECT_EQ(rt::evaluateText("UpdSQL('', 'insert into T values (1)', '')"), "");
        const std::string failed = rt::evaluateText("UpdSQL('', 'insert into T values (1)', '')");
        EXPECT_NE(failed.find("UNIQUE"), std::string::npos) << failed;
    });
    lib::startupGlobals().SERVER = saved;
    EXPECT_EQ(db.number("select count(*) from T"), 1);
}

// One thread runs a statement of about half a second; meanwhile another thread's message box is
// answered, before the statement ends.
TEST_F(SqlFormulas, AnotherThreadsWindowAnswersWhileAStatementRuns)
{
    SqliteFile db;
    db.exec("create table T(A int);");
    using Clock = std::chrono::steady_clock;
    auto statementEnd = std::make_shared<Clock::time_point>();
    auto answered = std::make_shared<Clock::time_point>();
    auto result = std::make_shared<std::string>("-");
    const std::string slow = "insert into T with recursive c(x) as (select 1 union all select x + 1 from c"
                             " where x < 2000000) select count(*) from c";
    const std::string connection = db.connectionString();
    const Clock::time_point started = Clock::now();
    lib::WindowDriver driver;
    driver.start([=] {
        *result = lib::sql::UpdSQL("", slow, connection);
        *statementEnd = Clock::now();
    });
    driver.expectMessage("Готово?", "OK");
    driver.start([answered] {
        rt::message("Готово?", "Проверка");
        *answered = Clock::now();
    });
    ASSERT_TRUE(driver.runUntil([&] { return *result != "-"; }, 30000));
    EXPECT_EQ(*result, "");
    EXPECT_NE(*answered, Clock::time_point{});
    EXPECT_LT(*answered, *statementEnd);
    EXPECT_GT(*statementEnd - started, std::chrono::milliseconds(200))
        << "the statement was too quick to show it";
    EXPECT_EQ(db.number("select A from T"), 2000000);
}

// Rows marked in BrSQL reach the memory table its handle names (here by the table's prefix), B_1
// says so and the result is empty; a handle of no memory table opens nothing and gives its text.
TEST_F(SqlFormulas, BrSqlHandsMarkedRowsToAMemoryTable)
{
    SqliteFile db;
    db.exec("create table T(KOD varchar(8), NAME varchar(20));"
            "insert into T values ('a','A'),('b','B'),('c','C');");
    const std::string title = "Строки для таблицы";
    const std::string call = "BrSQL('MARK,,,,M1_', '" + title + "', '" + db.connectionString() +
                             "', '', 'select KOD, NAME from T order by KOD', 'KOD,Код~NAME,Имя', 'KOD=|KOD=')";
    auto result = std::make_shared<std::string>("-");
    auto after = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.start([=] {
        *result = rt::evaluateText(call);
        const lib::MemoryTable& table = lib::memoryTable(1);
        *after = lib::runState().B[0] + "|" + std::to_string(table.size()) + "|" +
                 (table.size() ? table.row(0).text[1] : std::string()) + "|" +
                 rt::evaluateText("BrSQL('MARK,,,,B_', 'Нет')");
    });
    ASSERT_TRUE(driver.runUntil(
        [&] { return driver.hasWindow(title) && !driver.window(title).text("?Counter").empty(); }, 10000));
    sqltest::settle(driver);
    auto w = driver.window(title);
    w.choose("?List", 2);
    sqltest::settle(driver);
    w.press("?Mark");
    sqltest::settle(driver);
    w.press("?Ok");
    ASSERT_TRUE(driver.runUntil([&] { return *result != "-"; }, 10000));
    EXPECT_EQ(*result, "");
    EXPECT_EQ(*after, "1|1|B|N\\A BrSQL для B_");
}

} // namespace
