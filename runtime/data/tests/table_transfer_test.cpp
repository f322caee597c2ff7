#include <gtest/gtest.h>
#include <sqlite3.h>

#include <tuple>
#include <vector>

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

struct Named {
    int id;
    const char* name;
    int kind;
};

class TableTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(people.open(folder.file("PEOPLE.TPS")), 0);
        ASSERT_EQ(other.open(folder.file("OTHER.TPS")), 0);
        for (const Named& p : std::vector<Named>{{1, "борисов", 1}, {2, "Абрамов", 2}, {3, "", 1}, {4, "БОРИСОВ", 1}})
            add(people, p);
    }
    static void add(TableCopy& t, const Named& p)
    {
        t.record().clear();
        t.record().setInteger(0, p.id);
        t.record().setText(1, p.name);
        t.record().setInteger(6, p.kind);
        ASSERT_EQ(t.add(), 0);
    }
    static std::vector<int> ids(TableCopy& t)
    {
        std::vector<int> out;
        t.setStart(-1);
        while (t.next() == 0)
            out.push_back(int(t.record().integer(0)));
        return out;
    }

    // Each stored row of the file's PEOPLE table: its number, its revision and P:ID, in file order.
    static std::vector<std::tuple<std::int64_t, std::int64_t, int>> stored(const std::string& path)
    {
        std::vector<std::tuple<std::int64_t, std::int64_t, int>> out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, __rev, \"P:ID\" FROM PEOPLE ORDER BY rowid", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int(st, 2));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    testing::TempFolder folder;
    TableDescription desc = testing::peopleTable();
    DataSession session;
    TableCopy people{desc, session}, other{desc, session};
};

TEST_F(TableTransferTest, AppendRowsOfAddsAfterTheStoredRowsInFileOrderOrNothing)
{
    add(other, {9, "Яковлев", 2});
    std::int64_t n = 0;
    ASSERT_EQ(TableTransfer(other).appendRowsOf(people, &n), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ids(other), (std::vector<int>{9, 1, 2, 3, 4}));
    EXPECT_EQ(TableTransfer(other).appendRowsOf(people, &n), DataErr::DuplicateKey);
    EXPECT_EQ(other.count().value(), 5);
}

// Appended into an empty table inside a transaction, the rows are numbered and revised exactly as
// adding them one by one would: whether the source's numbers run from 1 without a gap or not, and
// although the source moved a revision.
TEST_F(TableTransferTest, AppendRowsOfIntoAnEmptyTableStoresThemAsAddedRecords)
{
    people.record().setInteger(0, 2);
    ASSERT_EQ(people.get(0), 0);
    ASSERT_EQ(people.put(), 0);
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap ? "numbers with a gap" : "numbers from 1");
        if (gap) {
            people.record().setInteger(0, 1);
            ASSERT_EQ(people.get(0), 0);
            ASSERT_EQ(people.erase(), 0);
        }
        const std::string name = gap ? "GAP" : "NOGAP";
        TableCopy added{desc, session}, appended{desc, session};
        ASSERT_EQ(added.open(folder.file(name + "1.TPS")), 0);
        ASSERT_EQ(appended.open(folder.file(name + "2.TPS")), 0);
        people.setStart(-1);
        while (people.next() == 0) {
            added.record() = people.record();
            ASSERT_EQ(added.add(), 0);
        }
        DataTransaction transaction(session, {&people, &appended}, 5);
        std::int64_t n = 0;
        ASSERT_EQ(TableTransfer(appended).appendRowsOf(people, &n), 0);
        EXPECT_EQ(n, gap ? 3 : 4);
        ASSERT_EQ(transaction.commit(), 0);
        EXPECT_EQ(stored(folder.file(name + "2.TPS")), stored(folder.file(name + "1.TPS")));
    }
}

TEST_F(TableTransferTest, HoldsRowsOfWantsAnEqualStoredRowForEveryRowInTheKey)
{
    bool holds = false;
    ASSERT_EQ(TableTransfer(other).appendRowsOf(people), 0);
    ASSERT_EQ(TableTransfer(other).holdsRowsOf(people, 0, &holds), 0);
    EXPECT_TRUE(holds);
    // The key on names leaves the blank name out: that row is not found through it.
    ASSERT_EQ(TableTransfer(other).holdsRowsOf(people, 1, &holds), 0);
    EXPECT_FALSE(holds);
    // Letter case counts in every field but the case-insensitive key's comparison.
    other.record().setInteger(0, 4);
    ASSERT_EQ(other.get(0), 0);
    other.record().setText(1, "Борисов");
    ASSERT_EQ(other.put(), 0);
    ASSERT_EQ(TableTransfer(other).holdsRowsOf(people, 0, &holds), 0);
    EXPECT_FALSE(holds);
}

// Two rows alike in a table without a unique key: at their own positions each has its own stored
// row; through the key's index neither can tell which stored row is its own.
TEST_F(TableTransferTest, HoldsRowsOfFindsRowsAlikeAtTheirOwnPositionsOnly)
{
    TableDescription loose = testing::peopleTable();
    loose.keys[0].unique = false;
    TableCopy source{loose, session}, same{loose, session}, shifted{loose, session};
    ASSERT_EQ(source.open(folder.file("SOURCE.TPS")), 0);
    ASSERT_EQ(same.open(folder.file("SAME.TPS")), 0);
    ASSERT_EQ(shifted.open(folder.file("SHIFTED.TPS")), 0);
    add(shifted, {2, "Абрамов", 2});
    for (TableCopy* t : {&source, &same, &shifted})
        for (int i = 0; i < 2; ++i)
            add(*t, {1, "Борисов", 1});
    bool holds = false;
    ASSERT_EQ(TableTransfer(same).holdsRowsOf(source, 0, &holds), 0);
    EXPECT_TRUE(holds);
    ASSERT_EQ(TableTransfer(shifted).holdsRowsOf(source, 0, &holds), 0);
    EXPECT_FALSE(holds);
}

TEST_F(TableTransferTest, GatheredValuesEraseTheRowsThatHoldThem)
{
    for (const Named& p : std::vector<Named>{{1, "борисов  ", 0}, {2, "Борисов", 0}, {3, "", 0}, {4, "Абрамов", 0}})
        add(other, p);
    ASSERT_EQ(TableTransfer(people).emptyValues("kinds"), 0);
    ASSERT_EQ(TableTransfer(people).emptyValues("names"), 0);
    ASSERT_EQ(TableTransfer(people).gatherValues("kinds", 0, 1), 0); // ids of named people: 1, 2, 4
    ASSERT_EQ(TableTransfer(people).gatherValues("names", 1, -1, 0, "kinds"), 0);
    std::int64_t n = 0;
    ASSERT_EQ(TableTransfer(other).eraseValuesIn(1, "names", &n), 0); // exact names, trailing blanks aside
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ids(other), (std::vector<int>{2, 3}));
    // When every row holds a value of the set, they all go, counted.
    ASSERT_EQ(TableTransfer(other).emptyValues("ids"), 0);
    ASSERT_EQ(TableTransfer(other).gatherValues("ids", 0), 0);
    ASSERT_EQ(TableTransfer(other).eraseValuesIn(0, "ids", &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(testing::records(other), 0);
}

// A record written back rewrites its DECIMAL fields as its buffer holds them, which statements do not
// repeat: such a table is left to the walk record by record, untouched.
TEST_F(TableTransferTest, TidyPeriodsLeavesATableWithDecimalsToTheWalk)
{
    PeriodChanges changes;
    EXPECT_EQ(TableTransfer(people).tidyPeriods({0, 1, 5, 6, 7, 2, 1}, &changes), DataErr::Unsupported);
    EXPECT_EQ(changes.deleted + changes.closed, 0);
    EXPECT_EQ(ids(people), (std::vector<int>{1, 2, 3, 4}));
}

} // namespace
} // namespace rt
