/*
 * Checks that renumbering or deleting a job group or subgroup keeps the records below it
 * consistent. Subgroups (ZSQGP) belong to a group (ZSQG) by group number, and jobs (ZSQL) to a
 * subgroup by both numbers. Each test opens the tables inside run(), builds a small tree with the
 * add helpers, reads one record into the thread's buffer and updates or deletes from there; an
 * update needs a snapshot first.
 */
#include "store_fixture.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "runtime/data/table_copy.h"

#include <tuple>
#include <vector>

namespace lib::testing {
namespace {

// The standard warnings' only button.
constexpr int WarningButtonOk = 6;

// The helpers use the calling thread's tables, so they belong inside a run() body after
// openAll(1). A failed ASSERT in a helper leaves only that helper; the test body goes on.
class JobIntegrityTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        nameJobFile(folder + "app.J");
    }
    static void addGroup(long gr)
    {
        rt::TableCopy& t = libraryThreadTable(ZSQG);
        t.record().clear();
        setFieldNumber(t, "ZSQG:GR", gr);
        setField(t, "ZSQG:NAME", "группа " + std::to_string(gr));
        ASSERT_EQ(t.add(), 0);
    }
    static void addSub(long gr, long pgr)
    {
        rt::TableCopy& t = libraryThreadTable(ZSQGP);
        t.record().clear();
        setFieldNumber(t, "ZSQP:GR", gr);
        setFieldNumber(t, "ZSQP:PGR", pgr);
        ASSERT_EQ(t.add(), 0);
    }
    static void addJob(long gr, long pgr, long num)
    {
        rt::TableCopy& t = libraryThreadTable(ZSQL);
        t.record().clear();
        setFieldNumber(t, "ZSQ:GR", gr);
        setFieldNumber(t, "ZSQ:PGR", pgr);
        setFieldNumber(t, "ZSQ:NUM", num);
        setField(t, "ZSQ:FIELDS", "job " + std::to_string(num));
        ASSERT_EQ(t.add(), 0);
    }
    static void openAll(int open)
    {
        for (const char* t : {"ZSQG", "ZSQGP", "ZSQL"})
            LibraryTableDirectory("", t, open, 0);
    }
    // Keys of every subgroup and job, in key order.
    static std::vector<std::tuple<long, long, long>> keys(int table)
    {
        rt::TableCopy& t = libraryThreadTable(table);
        std::vector<std::tuple<long, long, long>> out;
        // The walk reads into the same buffer the tests edit, so a record read earlier is gone
        // afterwards and has to be read again before it is changed or deleted.
        t.setStart(0);
        while (t.next() == 0) {
            if (table == ZSQGP)
                out.emplace_back(fieldNumber(t, "ZSQP:GR"), fieldNumber(t, "ZSQP:PGR"), 0);
            else
                out.emplace_back(fieldNumber(t, "ZSQ:GR"), fieldNumber(t, "ZSQ:PGR"),
                                 fieldNumber(t, "ZSQ:NUM"));
        }
        return out;
    }
    static void readGroup(long gr)
    {
        rt::TableCopy& t = libraryThreadTable(ZSQG);
        t.record().clear();
        setFieldNumber(t, "ZSQG:GR", gr);
        ASSERT_EQ(t.get(0), 0);
    }
};

using Keys = std::vector<std::tuple<long, long, long>>;

// Renumbers group 1, with three subgroups of two jobs each, to 7. Group 5 is the control: its
// subgroup and job must keep their keys, and they lead the expected lists because 5 sorts before
// 7.
TEST_F(JobIntegrityTest, ANewGroupNumberMovesEverySubgroupAndJob)
{
    run([] {
        openAll(1);
        addGroup(1);
        addGroup(5);
        for (long p : {1, 2, 3})
            addSub(1, p);
        addSub(5, 1);
        for (long p : {1, 2, 3})
            for (long n : {1, 2})
                addJob(1, p, n);
        addJob(5, 1, 1);

        readGroup(1);
        // The snapshot has to come before the new number is set: once the buffer holds 7, it no
        // longer tells that the children are stored under 1.
        RISnapLibrary("ZSQG");
        setFieldNumber(libraryThreadTable(ZSQG), "ZSQG:GR", 7);
        EXPECT_EQ(LibraryRecordOpByName("PUT", "ZSQG"), 0);

        EXPECT_EQ(keys(ZSQGP), (Keys{{5, 1, 0}, {7, 1, 0}, {7, 2, 0}, {7, 3, 0}}));
        EXPECT_EQ(keys(ZSQL),
                  (Keys{{5, 1, 1}, {7, 1, 1}, {7, 1, 2}, {7, 2, 1}, {7, 2, 2}, {7, 3, 1}, {7, 3, 2}}));

        // A new subgroup number moves that subgroup's jobs only.
        rt::TableCopy& sub = libraryThreadTable(ZSQGP);
        sub.record().clear();
        setFieldNumber(sub, "ZSQP:GR", 7);
        setFieldNumber(sub, "ZSQP:PGR", 2);
        ASSERT_EQ(sub.get(0), 0);
        RISnapLibrary("ZSQGP");
        setFieldNumber(sub, "ZSQP:PGR", 9);
        EXPECT_EQ(data::RIUpdate(libraryHandle(ZSQGP), 1), 0);
        // Jobs 7/2/1 and 7/2/2 become 7/9/1 and 7/9/2, so they now sort after those of subgroup 3.
        EXPECT_EQ(keys(ZSQL),
                  (Keys{{5, 1, 1}, {7, 1, 1}, {7, 1, 2}, {7, 3, 1}, {7, 3, 2}, {7, 9, 1}, {7, 9, 2}}));
        openAll(0);
    });
    EXPECT_TRUE(finished);
}

// Only the name differs from the snapshot, so there are no children to move: the update answers 0
// and job 3/1/1 keeps its key.
TEST_F(JobIntegrityTest, AnUnchangedGroupNumberIsWrittenAlone)
{
    run([] {
        openAll(1);
        addGroup(3);
        addSub(3, 1);
        addJob(3, 1, 1);
        readGroup(3);
        RISnapLibrary("ZSQG");
        setField(libraryThreadTable(ZSQG), "ZSQG:NAME", "другое имя");
        EXPECT_EQ(data::RIUpdate(libraryHandle(ZSQG), 1), 0);
        // readGroup clears the buffer first, so the name compared next comes from the table and
        // not from the edit above.
        readGroup(3);
        EXPECT_EQ(fieldText(libraryThreadTable(ZSQG), "ZSQG:NAME"), "другое имя");
        EXPECT_EQ(keys(ZSQL), (Keys{{3, 1, 1}}));
        openAll(0);
    });
    EXPECT_TRUE(finished);
    // The routine closed what it opened: one open of each table by the test remained, now none.
    EXPECT_FALSE(driver.hasWindow("Ошибка при обновлении записи"));
}

TEST_F(JobIntegrityTest, ASubgroupWithAJobIsNotDeleted)
{
    // Starts at -1 so that a 1 can only come from RIDelete. It is captured by reference because it
    // is assigned only after the warning closes.
    int result = -1;
    run([&] {
        openAll(1);
        addGroup(1);
        addSub(1, 1);
        addSub(1, 2);
        addJob(1, 1, 4);
        rt::TableCopy& sub = libraryThreadTable(ZSQGP);
        sub.record().clear();
        setFieldNumber(sub, "ZSQP:GR", 1);
        setFieldNumber(sub, "ZSQP:PGR", 1);
        ASSERT_EQ(sub.get(0), 0);
        result = data::RIDelete(libraryHandle(ZSQGP));
    });
    // RIDelete is still waiting in its warning here, so the body has not ended; pressing the
    // button lets it return 1.
    ASSERT_FALSE(finished);
    DriverWindow warning = driver.window("Разрушение связей при удалении записи");
    warning.press(WarningButtonOk);
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
    run([&] {
        openAll(1);
        EXPECT_EQ(keys(ZSQGP), (Keys{{1, 1, 0}, {1, 2, 0}}));
        // The subgroup without jobs goes; the group with a subgroup stays (warning again).
        rt::TableCopy& sub = libraryThreadTable(ZSQGP);
        sub.record().clear();
        setFieldNumber(sub, "ZSQP:GR", 1);
        setFieldNumber(sub, "ZSQP:PGR", 2);
        ASSERT_EQ(sub.get(0), 0);
        EXPECT_EQ(LibraryRecordOpByName("DEL", "ZSQGP"), 0);
        EXPECT_EQ(keys(ZSQGP), (Keys{{1, 1, 0}}));
        readGroup(1);
        result = data::RIDelete(libraryHandle(ZSQG));
    });
    driver.window("Разрушение связей при удалении записи").press(WarningButtonOk);
    EXPECT_TRUE(finished);
    EXPECT_EQ(result, 1);
}

// Group 1 has a subgroup and group 2 has none, so deleting 2 succeeds only if the check goes by
// the group's own number. One of the two groups is left.
TEST_F(JobIntegrityTest, AGroupWithoutSubgroupsIsDeleted)
{
    run([] {
        openAll(1);
        addGroup(1);
        addGroup(2);
        addSub(1, 1);
        readGroup(2);
        EXPECT_EQ(data::RIDelete(libraryHandle(ZSQG)), 0);
        rt::TableCopy& g = libraryThreadTable(ZSQG);
        EXPECT_EQ(g.count().value(), 1);
        openAll(0);
    });
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace lib::testing
