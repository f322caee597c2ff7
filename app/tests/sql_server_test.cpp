// The SQL access of the installed program against a real PostgreSQL server through its Unicode
// ODBC driver, connected by a connection string as a user writes it: values of every kind read back
// exactly by a job's SQL operation, the formulas' statements, the row filter, a row move read by a
// second connection, and the faults users meet with a server (wrong SQL, a wrong password or host,
// the server stopped and started again).
#include "app/program_parts.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/ado_recordset.h"
#include "library/sql/connection_pool.h"
#include "library/sql/recordset.h"
#include "library/sql/recordset_registry.h"
#include "library/sql/row_move.h"
#include "library/sql/tests/pg_server.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/testing/installed_program.h"
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/recordset_op.h"
#include "runtime/expressions/expression.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using sqltest::runOnThread;

// Installs the program for each test and removes it afterwards. The tests prepare tables directly
// through the server object, then run the program's own SQL access inside runOnThread, by formulas
// or by the recordset classes, and compare what comes back.
class PgServerData : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqltest::configureOdbc();
        program.install("sql", app::programParts());
    }
    void TearDown() override { program.uninstall(); }
    // Turns a text into a literal of the formula language. Connection strings and statements pass
    // through it before they are joined into a formula's source, where a bare quote would end the
    // argument early.
    static std::string literal(const std::string& text) { return lib::textLiteral(text); }
    testdata::InstalledProgram program;
};

// A long text of Cyrillic and Latin letters: 40,000 characters, 70,000 bytes, so that it crosses
// every read buffer with a character cut in two bytes.
std::string longText()
{
    std::string text;
    // size() counts bytes, so the loop ends with the first piece that reaches 70,000. The growing
    // number makes the pieces differ, so a lost or repeated block shows up in the comparison.
    // Latin pieces of odd length, such as the 15 bytes of "and more text 1", shift the two-byte
    // letters between even and odd positions.
    for (int i = 0; text.size() < 70000; ++i)
        text += (i % 3 == 0 ? "Съешь же ещё этих мягких французских булок " : "and more text ") +
                std::to_string(i);
    return text;
}

TEST_F(PgServerData, AJobsSqlOperationReadsEveryKindOfValueExactly)
{
    YARVEN_NEED_PG_SERVER(server);
    const std::string text = longText();
    // The second row holds the edge values: an empty text and an empty bytea, midnight, and a date
    // long before 1970. The third holds nulls in the same columns, so empty and null must come
    // back as different things. The long text contains no quote and can stand between quotes as it
    // is. The bytes of PIC start with a zero, which would cut short a value read as a C string.
    server->sql("drop table if exists VALS;"
                "create table VALS(ID integer, NAME varchar(60), PRICE numeric(12,2), DT date, TM time(0),"
                " TS timestamp(0), NOTE text, PIC bytea);"
                "insert into VALS values"
                " (1, 'Аппарат ИВЛ «Ёлка»', 1234567.89, '2024-02-29', '13:45:07', '2024-02-29 13:45:07', '" +
                text +
                "', '\\x00ff10e2809c7f'::bytea),"
                " (2, 'Шприц', 0.05, '1801-01-01', '00:00:00', '1999-12-31 23:59:59', '', ''::bytea),"
                " (3, null, -12.30, null, null, null, null, null);");
    struct Expected {
        std::vector<std::string> values; // "(null)" for a null
    };
    const std::vector<Expected> expected = {
        {{"1", "Аппарат ИВЛ «Ёлка»", "1234567.89", "2024-02-29", "13:45:07", "2024-02-29 13:45:07", text,
          "00FF10E2809C7F"}},
        {{"2", "Шприц", "0.05", "1801-01-01", "00:00:00", "1999-12-31 23:59:59", "", ""}},
        {{"3", "(null)", "-12.30", "(null)", "(null)", "(null)", "(null)", "(null)"}},
    };
    // The body uses the test's locals by reference. A failed ASSERT inside it leaves only this
    // function, and the test goes on after the call.
    runOnThread([&] {
        reports::jobs::RecordsetSource rs;
        // The number the recordset is held under: heldRecordset(1101) below finds what OPEN made.
        rs.RSN = 1101;
        rs.CONN = server->connectionString();
        // The inner quotes belong to the value: the select is given as a text literal, not as bare
        // SQL.
        rs.COMM = "'select * from VALS order by ID'";
        // An empty result means success, and ERR() must be empty as well.
        ASSERT_EQ(reports::jobs::RecordsetOp("OPEN", rs), "") << lib::ERR();
        ASSERT_EQ(lib::ERR(), "");
        EXPECT_EQ(rs.PROVIDER, "POSTGRES");
        EXPECT_EQ(reports::jobs::RecordsetOp("REC", rs), "3");
        // A reference into the held recordset, not a copy, so it is used only before the CLOSE
        // below.
        lib::sql::Recordset& set = lib::sql::heldRecordset(1101)->recordset;
        ASSERT_EQ(set.fieldCount(), 8);
        set.moveFirst();
        for (const Expected& row : expected) {
            ASSERT_FALSE(set.eof());
            for (int c = 0; c < 8; ++c) {
                // isNull is asked first because the text alone need not tell a null from the empty
                // value in the second row.
                std::string value = set.isNull(c) ? "(null)" : std::string(set.value(c));
                if (c == 7 && !set.isNull(c)) // a BLOB reads as its bytes in hexadecimal, in either case
                    for (char& ch : value)
                        ch = char(std::toupper(static_cast<unsigned char>(ch)));
                EXPECT_EQ(value, row.values[c])
                    << "row " << row.values[0] << ", column " << set.column(c).name;
            }
            set.moveNext();
        }
        // Column 2 is PRICE, numeric(12,2): the type and the scale must arrive along with the
        // values.
        EXPECT_EQ(lib::sql::numericType(set.column(2).type), true);
        EXPECT_EQ(set.column(2).scale, 2);
        // The long text as a formula reads it from the job's recordset.
        set.moveFirst();
        // Bado reads the current row. The loop left the recordset past the third row, hence the
        // return to the first, which holds the long text.
        EXPECT_EQ(rt::evaluateText("Bado('_SQL1', 'NOTE', '')"), text);
        EXPECT_EQ(reports::jobs::RecordsetOp("CLOSE", rs), "");
    });
}

TEST_F(PgServerData, FormulasWriteAndReadRussianTextsAndTheRowFilterFindsThem)
{
    YARVEN_NEED_PG_SERVER(server);
    server->sql("drop table if exists EQ; create table EQ(KOD integer primary key, NAME varchar(40), SUMMA "
                "numeric(10,2));");
    const std::string connection = literal(server->connectionString());
    runOnThread([&] {
        const char* rows[] = {"(1, 'Насос инфузионный', 100.10)", "(2, 'Дефибриллятор', 2500.00)",
                              "(3, 'НАСОС шприцевой', 0.99)", "(4, null, null)"};
        // Each row goes through a formula of its own, and an empty result means the insert
        // succeeded.
        for (const char* row : rows)
            EXPECT_EQ(rt::evaluateText("UpdSQL('', " + literal(std::string("insert into EQ values ") + row) +
                                       ", " + connection + ")"),
                      "");
        // Fields are parted by tabs and rows by CR LF, with nothing after the last row. A null
        // gives an empty field, so the fourth row reads as "4" and two tabs.
        EXPECT_EQ(
            rt::evaluateText("GetSQL('TXT', 'select KOD, NAME, SUMMA from EQ order by KOD', '', " +
                             connection + ", '')"),
            "1\tНасос инфузионный\t100.10\r\n2\tДефибриллятор\t2500.00\r\n3\tНАСОС шприцевой\t0.99\r\n4\t\t");
        // The row filter of the lists over what the server sent: letters compared without their case.
        lib::sql::AdoRecordset rs;
        rs.SetParameters("TXT", "select KOD, NAME, SUMMA from EQ order by KOD", "",
                         server->connectionString());
        // Open returns the number of rows read.
        ASSERT_EQ(rs.Open(""), 4) << lib::ERR();
        // Filter returns the number of rows that pass. The stars stand for any text, so both
        // 'Насос инфузионный' and 'НАСОС шприцевой' fit.
        EXPECT_EQ(rs.Filter("NAME like '*насос*'"), 2);
        std::vector<std::string> found;
        // Next returns 0 while there is a row and steps over those the filter hides, so only KOD 1
        // and 3 are collected.
        while (rs.Next() == 0)
            found.emplace_back(rs.recordset().value(0));
        EXPECT_EQ(found, (std::vector<std::string>{"1", "3"}));
        // 100.10 passes because the lower bound is included, and 2500.00 fails because the upper
        // one is not. The null in the fourth row does not pass either.
        EXPECT_EQ(rs.Filter("SUMMA >= 100.1 and SUMMA < 2500"), 1);
        // Unlike in SQL, comparing with NULL here finds the null. The row found, the fourth,
        // passed neither earlier filter, so each call replaces the filter before it.
        EXPECT_EQ(rs.Filter("NAME = NULL"), 1);
        rs.Close();
    });
}

TEST_F(PgServerData, ARowMovedThroughTheRecordsetIsSeenByASecondConnection)
{
    YARVEN_NEED_PG_SERVER(server);
    server->sql("drop table if exists R; create table R(ID integer, ORD integer, NAME varchar(20));"
                "insert into R values (1, 10, 'первая'), (2, 20, 'вторая ''кавычка'''), (3, 30, 'третья');");
    const std::string description = server->connectionString();
    runOnThread([&] {
        // A handle of 0 means that the connection failed; any other value leads to the pooled
        // connection used to open the recordset.
        const long handle = lib::sql::AdoConnection("OPEN", description);
        ASSERT_NE(handle, 0) << lib::ERR();
        lib::sql::Recordset set;
        ASSERT_TRUE(set.open(lib::sql::pooledConnection(handle), "select ID, ORD, NAME from R order by ORD"));
        set.moveNext(); // the second row
        std::vector<std::string> errors;
        // Moves the row with ID 2 one place down. It stood between 1 and 3 by ORD, so the order of
        // the IDs changes from 1, 2, 3 to 1, 3, 2.
        EXPECT_EQ(lib::sql::moveRow(set, "R", {{"ID", false}, {"ORD", true}}, 1, errors),
                  lib::sql::RowMoveOutcome::Moved)
            << (errors.empty() ? "" : errors.front());
        // After the move the recordset stands on the row that was moved, not on the one that took
        // its place.
        EXPECT_EQ(set.value(0), "2");
        // Another connection of the program, its own and not the pool's, reads what was committed.
        lib::sql::AdoRecordset second;
        second.SetParameters("TXT", "select ID from R order by ORD", "", description);
        ASSERT_EQ(second.Open(""), 3) << lib::ERR();
        std::string order;
        while (second.Next() == 0)
            order += second.recordset().value(0);
        EXPECT_EQ(order, "132");
        // Shows that the order was read through a different connection, so the moved row is
        // visible outside the one that moved it.
        EXPECT_NE(second.CNN, handle);
        second.Close();
    });
    // The name was written with doubled quotes, and the move must leave it with exactly one on
    // each side.
    EXPECT_EQ(server->sql("select NAME from R where ID = 2"), "вторая 'кавычка'");
}

TEST_F(PgServerData, WrongSqlGivesTheServersOwnMessageAndChangesNothing)
{
    YARVEN_NEED_PG_SERVER(server);
    server->sql("drop table if exists W; create table W(A integer);");
    const std::string connection = literal(server->connectionString());
    runOnThread([&] {
        // Two statements in one transaction: the second fails, the first is rolled back.
        const std::string result = rt::evaluateText(
            "UpdSQL('', 'insert into W values (1); insert into НЕТ_ТАКОЙ values (1)', " + connection + ")");
        // Only the table's name is looked for, since the wording around it depends on the server's
        // language.
        EXPECT_NE(result.find("НЕТ_ТАКОЙ"), std::string::npos) << result;
        EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
        // A count of 0 shows that the first insert was undone together with the failed second one.
        EXPECT_EQ(rt::evaluateText("GetSQL('TXT', 'select count(*) from W', '', " + connection + ", '')"),
                  "0");
        // The same connection goes on serving after the failure.
        EXPECT_EQ(rt::evaluateText("UpdSQL('', 'insert into W values (2)', " + connection + ")"), "");
        // The single value 2 shows that the later insert was kept and that the 1 did not appear
        // after all.
        EXPECT_EQ(rt::evaluateText("GetSQL('TXT', 'select A from W', '', " + connection + ", '')"), "2");
    });
}

struct RefusalCase {
    const char* name;
    // A function and not a ready string, because parts of the description, such as the socket
    // folder, come from the server object the test receives.
    std::string (*description)(const sqltest::PgServer&);
    const char* meaning; // a word of the driver's or server's text, in either language
};

const RefusalCase refusals[] = {
    {"WrongPassword", [](const sqltest::PgServer& s) { return s.connectionString("Wrong-Pa55word"); },
     "yarven"},
    // Nothing listens there: the connection is refused at once.
    {"WrongHost",
     [](const sqltest::PgServer&) {
         // The password is given even though no server will check it, so that the test can see
         // whether the error text repeats it.
         return std::string(
             "Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=yarven;UID=yarven;"
             "PWD=Wrong-Pa55word;");
     },
     "127.0.0.1"},
    {"NoSocket",
     [](const sqltest::PgServer& s) {
         // A Servername that begins with a slash is taken as the folder of a Unix socket. The
         // folder "none" is looked for in the message, which should name the path that was tried.
         return "Driver={PostgreSQL Unicode};Servername=" + s.socketFolder() +
                "/none;Port=5432;Database=yarven;UID=yarven;PWD=Wrong-Pa55word;";
     },
     "none"},
};

// Adds the case parameter to PgServerData, so every refusal runs with the program installed in the
// same way.
class PgServerRefusal : public PgServerData, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PgServerRefusal, IsRefusedWithAMessageThatNamesNoPassword)
{
    YARVEN_NEED_PG_SERVER(server);
    const std::string description = GetParam().description(*server);
    runOnThread([&] {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(lib::sql::AdoConnection("OPEN", description), 0);
        // A refusal has to come within the limit, not after a long wait for a connection.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
        const std::string error = lib::ERR();
        EXPECT_NE(error.find(GetParam().meaning), std::string::npos) << error;
        // Searches for the end of the wrong password, so a message showing only that part fails
        // too. The next check does the same for the server's real password.
        EXPECT_EQ(error.find("Pa55word"), std::string::npos) << error;
        EXPECT_EQ(error.find(sqltest::PgServer::Password), std::string::npos) << error;
        // A failed open must leave no entry in the pool for a later statement to pick up.
        EXPECT_TRUE(lib::sql::pooledConnections().empty());
    });
}

// The case's name becomes the last part of the test's name, where googletest accepts letters and
// digits but no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, PgServerRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PgServerData, AfterTheServerWasStoppedAndStartedTheNextStatementWorks)
{
    YARVEN_NEED_PG_SERVER(server);
    server->sql("drop table if exists S; create table S(A integer);");
    const std::string connection = literal(server->connectionString());
    runOnThread([&] {
        // Opens the connection that the stop below breaks, so the next statements meet a lost
        // connection rather than a first one.
        EXPECT_EQ(rt::evaluateText("UpdSQL('', 'insert into S values (1)', " + connection + ")"), "");
        ASSERT_TRUE(server->stop());
        const auto before = std::chrono::steady_clock::now();
        const std::string failed =
            rt::evaluateText("UpdSQL('', 'insert into S values (2)', " + connection + ")");
        // The failure must come back as the formula's result, and within the time limit checked
        // next.
        EXPECT_NE(failed, "");
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
        ASSERT_TRUE(server->start());
        // The connection string is unchanged and nothing is reopened by hand: the program has to
        // recover from the broken connection by itself.
        EXPECT_EQ(rt::evaluateText("UpdSQL('', 'insert into S values (3)', " + connection + ")"), "");
        // The 1 outlived the restart, and the 2 is absent, so the failed insert was not carried
        // out later.
        EXPECT_EQ(rt::evaluateText("GetSQL('TXT', 'select A from S order by A', '', " + connection + ", '')"),
                  "1\r\n3");
    });
}

} // namespace
