// The row move over a real SQLite table through the SQLite ODBC driver: values travel as bound
// parameters, so an order value holding an apostrophe moves like any other.
#include "library/sql/connection_pool.h"
#include "library/sql/recordset.h"
#include "library/sql/row_move.h"
#include "library/sql/tests/sql_test_support.h"

#include <gtest/gtest.h>

namespace lib::sql {
namespace {

using sqltest::runOnThread;
using sqltest::SqliteFile;

// The flag marks the order field, whose values the two rows exchange. The unflagged ID only helps
// to find the row.
const std::vector<MoveField> moveFields = {{"ID", false}, {"ORD", true}};

TEST(RowMoveStatements, BindEveryValue)
{
    // The exchange takes three steps so that the two rows do not hold the same order value in
    // between: row 2 is parked at "-b'x", row 1 takes "b'x", then row 2, found by its parked
    // value, takes "a". Parameters follow the marks: new order, ID, old order. The blank after the
    // table name is dropped.
    const auto statements = rowMoveStatements("R ", moveFields, {"2", "b'x"}, {"1", "a"});
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].sql, "update R set ORD=? where ID=? and ORD=?;");
    EXPECT_EQ(statements[0].parameters, (std::vector<std::string>{"-b'x", "2", "b'x"}));
    EXPECT_EQ(statements[1].parameters, (std::vector<std::string>{"b'x", "1", "a"}));
    EXPECT_EQ(statements[2].parameters, (std::vector<std::string>{"a", "2", "-b'x"}));
}

class RowMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("create table R(ID integer, ORD varchar(10), NAME varchar(10));"
                "insert into R values (1, 'a', 'первая'), (2, 'b''x', 'вторая'), (3, 'c', 'третья');");
    }
    std::string order() const
    {
        // Reads the IDs one by one in the order of ORD, so the untouched table gives "123".
        std::string ids;
        for (int ord = 0; ord < 3; ++ord)
            ids += std::to_string(
                db.number("select ID from R order by ORD limit 1 offset " + std::to_string(ord)));
        return ids;
    }
    // Opens the rows in their order, stands on the row at position and moves it.
    RowMoveOutcome move(long position, int direction, std::string_view table = "R")
    {
        // A failed ASSERT leaves just the lambda, so the outcome must already say Failed before
        // the thread runs.
        RowMoveOutcome outcome = RowMoveOutcome::Failed;
        runOnThread([&] {
            Recordset rs;
            ASSERT_TRUE(rs.open(pooledConnection(AdoConnection("OPEN", db.connectionString())),
                                "select * from R order by ORD"));
            rs.setAbsolutePosition(position);
            outcome = moveRow(rs, table, moveFields, direction, errors);
            standsOn = std::string(rs.value(0));
        });
        return outcome;
    }
    SqliteFile db;
    std::vector<std::string> errors;
    std::string standsOn;
};

TEST_F(RowMove, NothingMovesPastEitherEnd)
{
    EXPECT_EQ(move(1, -1), RowMoveOutcome::NotMoved);
    EXPECT_EQ(move(3, +1), RowMoveOutcome::NotMoved);
    EXPECT_EQ(order(), "123");
}

TEST_F(RowMove, ARowWithAnApostropheMovesLikeAnyOther)
{
    EXPECT_EQ(move(2, -1), RowMoveOutcome::Moved);
    // Positions count in ORD order. Row 2 has taken "a" from row 1, and the next move, from
    // position 1, takes it back.
    EXPECT_EQ(order(), "213");
    EXPECT_EQ(standsOn, "2");
    EXPECT_EQ(move(1, +1), RowMoveOutcome::Moved);
    EXPECT_EQ(order(), "123");
    EXPECT_EQ(move(2, +1), RowMoveOutcome::Moved);
    EXPECT_EQ(order(), "132");
    // Row 3 now holds the value with the apostrophe. Finding it exactly once shows that no parked
    // value stayed behind.
    EXPECT_EQ(db.number("select count(*) from R where ORD = 'b''x'"), 1);
}

TEST_F(RowMove, AFailingStatementLeavesTheRows)
{
    // The cursor still reads R, as the wrong name goes to moveRow alone, so it is the update that
    // fails.
    EXPECT_EQ(move(2, -1, "NoSuchTable"), RowMoveOutcome::Failed);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("no such table"), std::string::npos) << errors.front();
    EXPECT_EQ(order(), "123");
}

} // namespace
} // namespace lib::sql
