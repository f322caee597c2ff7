// The SQL recordset of a job line, and the thread's pooled connections as a list handle, over a
// real SQLite database through the SQLite ODBC driver.
#include "reports/jobs/recordset_op.h"

#include "library/dialogs/job_state.h"
#include "library/sql/connection_pool.h"
#include "library/sql/recordset_registry.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/startup/start_app.h"
#include "reports/formula_state.h"
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/table_operations.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace reports::jobs {
namespace {

using sqltest::runOnThread;
using sqltest::SqliteFile;

// Each test gets a database of its own, and its body runs through runOnThread. Values set through
// lib::ERR, formulaState and the held recordsets can therefore be checked only inside that body.
class RecordsetOpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("create table T(KOD integer, NAME varchar(20));"
                "insert into T values (1, 'альфа');"
                "insert into T values (2, 'бета');"
                "insert into T values (3, 'гамма');"
                "create table EMPTYT(KOD integer);");
    }
    // The default number 1101 is the one the tests look up with heldRecordset; 0 leaves the choice
    // of a number to OPEN. The single quotes inside the command belong to the text passed on.
    RecordsetSource source(const std::string& command, long number = 1101) const
    {
        RecordsetSource rs;
        rs.RSN = std::int32_t(number);
        rs.CONN = db.connectionString();
        rs.COMM = command;
        return rs;
    }
    // Reads as the run loop does: the level's POSMEMO goes up by 1 before each read. The names of
    // the rows read, then the code that ended the reading.
    static std::vector<std::string> readAll(RecordsetSource& rs)
    {
        // One fresh level stands in for the run loop, so the first NEXT sees POSMEMO 1, the second
        // 2, and so on.
        ExecutorQueues& queues = executorQueues();
        queues.LevelQueue.assign(1, LevelQueueEntry{});
        std::vector<std::string> names;
        // The bound of ten ends the loop even if NEXT went on answering with an empty code; the
        // largest table here needs four reads, three rows and the end.
        for (int read = 0; read < 10; ++read) {
            ++queues.LevelQueue.back().POSMEMO;
            const std::string code = RecordsetOp("NEXT", rs);
            if (!code.empty()) {
                names.push_back(code);
                break;
            }
            // Columns count from 0, so value(1) is NAME in T. A result with rows but no second
            // column can't be read this way.
            names.emplace_back(lib::sql::heldRecordset(rs.RSN)->recordset.value(1));
        }
        queues.LevelQueue.clear();
        return names;
    }
    SqliteFile db;
};

TEST_F(RecordsetOpTest, OpenNextRecAndClose)
{
    runOnThread([&] {
        RecordsetSource rs = source("'select * from T order by KOD'");
        // The operation's name is taken in lower case too; the other tests pass OPEN.
        EXPECT_EQ(RecordsetOp("open", rs), "");
        EXPECT_EQ(lib::ERR(), "");
        EXPECT_NE(rs.CNN, 0);
        EXPECT_EQ(rs.PROVIDER, "SQLITE");
        ASSERT_NE(lib::sql::heldRecordset(1101), nullptr);
        EXPECT_EQ(RecordsetOp("REC", rs), "3");
        // REC gives the count twice, as its answer and in B[0].
        EXPECT_EQ(formulaState().B[0], "3");
        EXPECT_EQ(readAll(rs), (std::vector<std::string>{"альфа", "бета", "гамма", "33"}));
        EXPECT_EQ(RecordsetOp("CLOSE", rs), "");
        EXPECT_EQ(lib::sql::heldRecordset(1101), nullptr);
        EXPECT_EQ(RecordsetOp("REC", rs), "");
        // An unknown operation is answered with an empty text, just like a success, so the answer
        // alone doesn't tell them apart.
        EXPECT_EQ(RecordsetOp("OPENX", rs), "");
    });
}

TEST_F(RecordsetOpTest, FirstReadOfAnEmptyResultIsTheEnd)
{
    runOnThread([&] {
        RecordsetSource rs = source("'select * from EMPTYT'");
        RecordsetOp("OPEN", rs);
        EXPECT_EQ(lib::ERR(), "");
        EXPECT_EQ(readAll(rs), (std::vector<std::string>{"33"}));
        // The stale "x" shows that REC overwrites B[0] even when there are no rows; a count of
        // zero is written as an empty text, not as "0".
        formulaState().B[0] = "x";
        EXPECT_EQ(RecordsetOp("REC", rs), "");
        EXPECT_EQ(formulaState().B[0], "");
        RecordsetOp("CLOSE", rs);
    });
}

TEST_F(RecordsetOpTest, FilterTableCursorAndAFreeNumber)
{
    runOnThread([&] {
        RecordsetSource filtered = source("'select * from T'");
        // KOD > 1 leaves the rows 2 and 3 of the three, hence the count of 2 below.
        filtered.FLTR = "'KOD > 1'";
        RecordsetOp("OPEN", filtered);
        EXPECT_EQ(RecordsetOp("REC", filtered), "2");

        // The command is a bare table name here, and with the number 0 OPEN picks a free number
        // and writes it back into RSN. The later REC and CLOSE find the recordset by that number.
        RecordsetSource table = source("'T'", 0);
        table.CURT = "3,1,2";
        RecordsetOp("OPEN", table);
        EXPECT_EQ(table.RSN, lib::sql::RecordsetNumberBase + 10);
        EXPECT_EQ(RecordsetOp("REC", table), "3");
        EXPECT_EQ(lib::ERR(), "");
        RecordsetOp("CLOSE", table);
        RecordsetOp("CLOSE", filtered);
    });
}

TEST_F(RecordsetOpTest, ErrorsAreAppendedWithCrLf)
{
    runOnThread([&] {
        RecordsetSource rs = source("'select * from NOSUCH'");
        // Text already in ERR must stay in front, with the new error appended after it.
        lib::setERR("before\r\n");
        RecordsetOp("OPEN", rs);
        const std::string err = lib::ERR();
        EXPECT_EQ(err.rfind("before\r\n", 0), 0u) << err;
        EXPECT_NE(err.find("NOSUCH"), std::string::npos) << err;
        EXPECT_EQ(err.substr(err.size() - 2), "\r\n");
        // Nothing was opened, so the first NEXT must answer 33; an empty code would make readAll
        // use a recordset that isn't there.
        EXPECT_EQ(readAll(rs), (std::vector<std::string>{"33"}));
        RecordsetOp("CLOSE", rs);
    });
}

TEST_F(RecordsetOpTest, NoConnectionTextOpensNothing)
{
    runOnThread([&] {
        // SERVER is emptied along with CONN so that OPEN finds no connection text in either. The
        // old value goes back at the end, and the checks between are EXPECT, since a failing
        // ASSERT would return before the restore.
        const std::string server = lib::startupGlobals().SERVER;
        lib::startupGlobals().SERVER = "";
        RecordsetSource rs = source("'select * from T'");
        rs.CONN = "";
        EXPECT_EQ(RecordsetOp("OPEN", rs), "");
        EXPECT_EQ(lib::ERR(), "Нет CONNECT String!");
        EXPECT_EQ(lib::sql::heldRecordset(1101), nullptr);
        EXPECT_EQ(rs.CNN, 0);
        lib::startupGlobals().SERVER = server;
    });
}

// The thread's pooled connections are the rows of the list handle N_, read only, the password
// never shown.
TEST_F(RecordsetOpTest, PooledConnectionsThroughTheListHandle)
{
    runOnThread([&] {
        // The quote inside the password checks that masking runs on to the semicolon: PWD=o'k;
        // must come out as PWD=***;.
        const long handle = lib::sql::AdoConnection("OPEN", db.connectionString() + "PWD=o'k;");
        ASSERT_NE(handle, 0) << lib::ERR();
        FormulaState& state = formulaState();
        EXPECT_EQ(FileOp("RECORDS", "N_"), "1");
        EXPECT_EQ(FileOp("GET", "N_", "1"), "");
        EXPECT_EQ(state.G_CN, handle);
        EXPECT_EQ(state.G_CON, "Open('" + db.connectionString() + "PWD=***;')");
        EXPECT_EQ(std::string(rt::clip(state.G_PROVIDER)), "SQLITE");
        // DELETE answers with an empty text but removes nothing, which the unchanged count after
        // it shows.
        EXPECT_EQ(FileOp("DELETE", "N_"), "");
        EXPECT_EQ(FileOp("RECORDS", "N_"), "1");
        lib::sql::AdoConnection("CLOSE", "");
        EXPECT_EQ(FileOp("RECORDS", "N_"), "");
    });
}

} // namespace
} // namespace reports::jobs
