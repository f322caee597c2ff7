/*
 * Checks that a table's reading position can be saved, disturbed and brought back. Each test reads
 * some records, takes a state with saveTableState, then moves on, erases or closes the table, and
 * after restoreTableState compares what the next reads give. The fixture fills a new file with
 * five records for each test, so the ids read tell the position.
 */
#include "runtime/data/table_state.h"

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

class TableStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(people.open(file), 0);
        // Added out of id order, so that file order (5 first) and key order (1 first) differ and a
        // test can tell which one is in force.
        for (int id : {5, 3, 1, 4, 2}) {
            people.record().clear();
            people.record().setInteger(0, id);
            people.record().setText(1, "имя " + std::to_string(id));
            ASSERT_EQ(people.add(), 0);
        }
    }
    // 0 stands for a failed next(), the end of the records included; no record here has the id 0.
    int nextId() { return people.next() == 0 ? int(people.record().integer(0)) : 0; }

    testing::TempFolder folder;
    std::string file = folder.file("STATE.TPS");
    TableDescription desc = testing::peopleTable();
    DataSession session;
    TableCopy people{desc, session};
};

TEST_F(TableStateTest, ReadingGoesOnAfterTheRecordReadWhenTheStateComesBack)
{
    ASSERT_EQ(people.setStart(0), 0); // by id
    ASSERT_EQ(nextId(), 1);
    ASSERT_EQ(nextId(), 2);
    // Changed in the buffer only, without put(): the text expected after the restore can come from
    // the saved state alone.
    people.record().setText(1, "изменено");
    const TableCopyState state = saveTableState(people);

    // The borrower reads in another order, changes the buffer and closes the table.
    ASSERT_EQ(people.setStart(-1), 0);
    EXPECT_EQ(nextId(), 5);
    people.close();

    ASSERT_EQ(restoreTableState(people, state), 0);
    EXPECT_TRUE(people.isOpen());
    EXPECT_EQ(people.record().integer(0), 2);
    EXPECT_EQ(std::string(clip(people.record().text(1))), "изменено");
    EXPECT_EQ(nextId(), 3);
    EXPECT_EQ(nextId(), 4);
}

TEST_F(TableStateTest, ARecordDeletedMeanwhileLeavesTheReaderAtTheNextOne)
{
    ASSERT_EQ(people.setStart(0), 0);
    ASSERT_EQ(nextId(), 1);
    ASSERT_EQ(nextId(), 2);
    const TableCopyState state = saveTableState(people);
    // Erases record 2, the last one read, so the saved position belongs to a record that is gone.
    ASSERT_EQ(people.erase(), 0);
    ASSERT_EQ(restoreTableState(people, state), 0);
    EXPECT_EQ(nextId(), 3);
}

TEST_F(TableStateTest, BeforeTheFirstReadAndClosedStatesComeBackAsTheyWere)
{
    ASSERT_EQ(people.setStart(0), 0);
    const TableCopyState start = saveTableState(people);
    EXPECT_EQ(nextId(), 1);
    EXPECT_EQ(nextId(), 2);
    ASSERT_EQ(restoreTableState(people, start), 0);
    EXPECT_EQ(nextId(), 1);

    people.close();
    const TableCopyState closed = saveTableState(people);
    ASSERT_EQ(people.open(file), 0);
    ASSERT_EQ(restoreTableState(people, closed), 0);
    EXPECT_FALSE(people.isOpen());
}

} // namespace
} // namespace rt
