/*
 * Checks how TableByName opens, counts and closes tables by name for a run, and how TableState
 * saves a view's reading position and brings it back. The tests start from a newly seeded S6NSKAT
 * and do their work inside onThread, where they reach the table, the run's list and the ERR text.
 * A position is proved by reading on and comparing the S6:KOD of the record that arrives.
 */
#include "library/runtables/table_by_name.h"

#include "library/dialogs/job_state.h"
#include "library/testing/data_folder.h"
#include "runtime/data/data_view.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

class TableByNameTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        std::vector<testdata::Values> records;
        // The records differ only in S6:KOD, 1 to 3, so that value alone shows how far a reading
        // has come.
        for (int kod : {1, 2, 3})
            records.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(kod)}});
        seed("S6NSKAT", records);
    }
    void TearDown() override { tearDown(); }

    static int kod(rt::TableCopy& t) { return int(t.record().integer(t.description().fieldIndex("S6:KOD"))); }
};

TEST_F(TableByNameTest, ATableTheThreadWasReadingGoesOnWhereItWasAfterKill)
{
    onThread([] {
        data::TableDirectory("", "S6NSKAT", 1, 0);
        rt::TableCopy& t = testdata::table("S6NSKAT");
        ASSERT_EQ(t.setStart(0), 0);
        ASSERT_EQ(t.next(), 0);
        EXPECT_EQ(TableByName("open", " s6nskat\r\n"), "S6NSKAT");
        // The run reads the table from its start.
        ASSERT_EQ(t.next(), 0);
        // The thread had already read record 1; getting 1 again, and not 2, shows that OPEN
        // started a reading of its own.
        EXPECT_EQ(kod(t), 1);
        ASSERT_EQ(t.next(), 0);
        EXPECT_EQ(TableByName("OPEN", "S6:"), "S6NSKAT"); // one entry, whatever the name
        EXPECT_EQ(runTables().size(), 1u);
        TableByName("KILL");
        EXPECT_TRUE(runTables().empty());
        // The run had moved on to record 2, yet KILL brings back record 1 and the next read gives
        // 2.
        EXPECT_EQ(kod(t), 1);
        ASSERT_EQ(t.next(), 0);
        EXPECT_EQ(kod(t), 2);
        data::TableDirectory("", "S6NSKAT", 0, 0);
    });
}

TEST_F(TableByNameTest, ATableOpenedForTheRunIsClosedWithItsLastUser)
{
    onThread([] {
        rt::TableCopy& t = testdata::table("S6NSKAT");
        TableByName("INIT");
        EXPECT_EQ(TableByName("OPEN", "S6NSKAT"), "S6NSKAT");
        EXPECT_TRUE(t.isOpen());
        // INIT and OPEN count as two users here: the first CLOSE leaves the table open, the second
        // closes it.
        TableByName("CLOSE");
        EXPECT_TRUE(t.isOpen());
        TableByName("CLOSE");
        EXPECT_FALSE(t.isOpen());
    });
}

TEST_F(TableByNameTest, UnknownTablesAndTablesWithoutAPathAnswerWithTheirMessages)
{
    onThread([] {
        setERR("");
        EXPECT_EQ(TableByName("OPEN", "nosuch  "), "");
        EXPECT_EQ(ERR(), "NOSUCH - такой таблицы нет в приложении!");
        EXPECT_EQ(TableByName("OPEN", "TMP1"), "");
        EXPECT_EQ(ERR(), "Нет пути к: TMP1");
        EXPECT_EQ(TableByName("OPEN", "  "), "");
        EXPECT_EQ(TableByName("SOMETHING", "S6NSKAT"), "");
        // None of the four refused calls above may leave an entry behind.
        EXPECT_TRUE(runTables().empty());
        TableByName("KILL");
    });
}

TEST_F(TableByNameTest, TableStateSavesAViewAndReadsItsRecordAgainOnRestore)
{
    onThread([] {
        data::TableDirectory("", "S6NSKAT", 1, 0);
        data::TableView& view = data::threadTableView(data::tableNumber("S6NSKAT"));
        ASSERT_EQ(view.view->open(), 0);
        ASSERT_EQ(view.view->next(), 0);
        ASSERT_EQ(view.view->next(), 0);
        data::CurrentTable::SavedReading saved;
        // Record 2 is current here, so that is the record the restore has to read again.
        TableState(view, saved, "save");
        EXPECT_FALSE(view.view->isOpen());
        EXPECT_NE(saved.CURSTATE, 0);
        // A lookup reads another record meanwhile.
        ASSERT_EQ(view.file->setStart(-1), 0);
        ASSERT_EQ(view.file->next(), 0);
        TableState(view, saved, "REST");
        ASSERT_TRUE(view.view->isOpen());
        EXPECT_EQ(kod(*view.file), 2);
        ASSERT_EQ(view.view->next(), 0);
        EXPECT_EQ(kod(*view.file), 3);
        view.view->close();

        // A closed view saves a blank position and is left closed.
        TableState(view, saved, "SAVE");
        // The same saved object is used again, so the blank also shows that the earlier position
        // was overwritten.
        EXPECT_EQ(saved.CURPOS, "");
        TableState(view, saved, "REST");
        EXPECT_FALSE(view.view->isOpen());
        data::TableDirectory("", "S6NSKAT", 0, 0);
    });
}

} // namespace
} // namespace lib
