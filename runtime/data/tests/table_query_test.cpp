// Queries over a table's own data file: the rows fill the record buffer by column name, and every
// statement that is not one read of that file is refused before it runs. Also the process-wide
// count of the copies that have a data file open.
#include "runtime/data/table_query.h"

#include <gtest/gtest.h>

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

// Runs TableQuery against a three-row table in a temporary folder, set up afresh for each test. A
// query is built on a TableCopy and delivers its rows through that copy's record buffer, so the
// tests step the query and then read people.record(). Both copies share one session, through which
// the refusal test sees whether a transaction was left open.
class TableQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(people.open(folder.file("TEST.TPS")), 0);
        ASSERT_EQ(other.open(folder.file("OTHER.TPS")), 0);
        for (auto [id, name] : std::vector<std::pair<int, const char*>>{{1, "Петров"}, {2, "Иванов"}, {3, "Сидоров"}}) {
            people.record().clear();
            people.record().setInteger(0, id);
            people.record().setText(1, name);
            // Filled in every row, so a blank field 2 after a query cannot come from the stored
            // data.
            people.record().setText(2, "Тверь");
            ASSERT_EQ(people.add(), 0);
        }
    }
    // Members are destroyed in reverse order: the copies go before the session, the descriptions
    // and the folder they were made with.
    testing::TempFolder folder;
    TableDescription desc = testing::peopleTable();
    TableDescription otherDesc = testing::peopleTable("OTHER");
    DataSession session;
    TableCopy people{desc, session};
    TableCopy other{otherDesc, session};
};

TEST_F(TableQueryTest, RowsFillTheFieldsOfTheirColumnsBackAndForth)
{
    TableQuery q(people);
    // The columns stand in the opposite order to the fields and in lower case; id > 1 leaves rows
    // 2 and 3.
    ASSERT_EQ(q.open("SELECT name, id FROM PEOPLE WHERE id > 1 ORDER BY name;"), 0);
    ASSERT_EQ(q.next(), 0);
    EXPECT_EQ(people.record().integer(0), 2);
    // The name was set without trailing blanks but reads back padded, so the expected text carries
    // them.
    EXPECT_EQ(people.record().text(1), "Иванов              ");
    // A field the statement does not give is blank.
    EXPECT_EQ(people.record().text(2), "");
    ASSERT_EQ(q.next(), 0);
    EXPECT_EQ(people.record().integer(0), 3);
    EXPECT_EQ(q.next(), DataErr::RecordNotAvailable);
    // Past the end, one step back lands on the last row, 3, not on the one before it.
    ASSERT_EQ(q.previous(), 0);
    EXPECT_EQ(people.record().integer(0), 3);
    ASSERT_EQ(q.previous(), 0);
    EXPECT_EQ(people.record().integer(0), 2);
    EXPECT_EQ(q.previous(), DataErr::RecordNotAvailable);

    // An empty result is no error at open; the first next() reports it.
    ASSERT_EQ(q.open("SELECT * FROM PEOPLE WHERE id = 99"), 0);
    EXPECT_EQ(q.next(), DataErr::RecordNotAvailable);
}

TEST_F(TableQueryTest, RefusesEverythingButOneReadOfTheTablesOwnFile)
{
    TableQuery q(people);
    for (const char* statement : {"DELETE FROM PEOPLE",
                                  "UPDATE PEOPLE SET NAME = 'x'",
                                  "SELECT * FROM PEOPLE; DELETE FROM PEOPLE",
                                  "SELECT * FROM PEOPLE; SELECT 1",
                                  "PRAGMA journal_mode",
                                  "ATTACH 'x.db' AS x",
                                  "BEGIN",
                                  "SELECT * FROM OTHER",
                                  "SELECT * FROM PEOPLE WHERE id IN (SELECT id FROM OTHER)",
                                  "SELECT * FROM main.sqlite_master",
                                  "CREATE TABLE T(A)",
                                  ""}) {
        EXPECT_EQ(q.open(statement), DataErr::Unsupported) << statement;
        EXPECT_FALSE(q.isOpen()) << statement;
    }
    // Text that does not parse gets a different error from a well-formed statement that is
    // refused.
    EXPECT_EQ(q.open("SELEC nonsense"), DataErr::DriverError);
    // Still three rows, so neither DELETE ran, not even the one behind a valid SELECT.
    EXPECT_EQ(people.count().value(), 3);
    EXPECT_FALSE(session.inTransaction());
}

TEST_F(TableQueryTest, CountsTheCopiesOfTheProcessThatHoldAFile)
{
    const std::string path = people.path();
    EXPECT_EQ(openTableCopies(path), 1);
    // The count spans sessions: a copy in another session raises it to 2.
    DataSession second;
    TableCopy again(desc, second);
    ASSERT_EQ(again.open(path), 0);
    EXPECT_EQ(openTableCopies(path), 2);
    again.close();
    EXPECT_EQ(openTableCopies(path), 1);
    people.close();
    EXPECT_EQ(openTableCopies(path), 0);
}

} // namespace
} // namespace rt
