// The table words that read through a view or a query, work on a table's data file as a whole, or
// join tables to a transaction, called as formulas call them; the data files are checked after.
#include "reports/jobs/table_operations.h"
#include "reports/jobs/table_views.h"

#include "library/dialogs/job_state.h"
#include "reports/jobs/executor_queues.h"
#include "reports/jobs/tests/table_fixture.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/tests/data_test_support.h"

#include <chrono>
#include <filesystem>

namespace reports::jobs {
namespace {

namespace fs = std::filesystem;

using testing::expectCalls;

// Adds paths into the test's data folder, and a reading of the stored codes for use after
// withFormulas, once the run's tables have been given back.
class TableViewsTest : public testing::FormulaTablesTest {
protected:
    std::string file(const std::string& name) const { return folder + name; }
    // The codes stored in S6NSKAT (KOD) or AA10 (ID), in their first key's order.
    static std::vector<std::string> codes(const std::string& label)
    {
        // The two tables have different key and field names, so one label can't serve both;
        // S6NSKAT is the default.
        return label == "AA10" ? stored(label, "AA10:KID", {"AA10:ID"}) : stored(label, "S6:KNUM", {"S6:KOD"});
    }
};

TEST_F(TableViewsTest, AViewReadsInItsOrderThroughItsFilterAndItsRowsCanBeWrittenBack)
{
    withFormulas([] {
        // The filter leaves KOD 2 and 3 and the order turns them round: 3, then 2, then the end
        // with 33. Vprev from past the end comes back to the last row, 2, which is the row the
        // Fput below writes.
        expectCalls({
            {"Vopen('S6NSKAT','S6:KOD>1','-S6:KOD')", "1"},
            {"Vnext('1')", ""},
            {"S6:KOD", "3"},
            {"Vnext('1')", ""},
            {"S6:KOD", "2"},
            {"Vnext('1')", "33 …"},
            {"Vprev('1')", ""},
            {"S6:KOD", "2"},
        });
        testdata::table("S6NSKAT").record().setText("S6:NAME", "Изменено");
        // Fput stores the changed buffer in the row read last. The failed Vopen with an unknown
        // order field must leave handle 1 in place, or the Vclose after it would answer with an
        // error.
        expectCalls({{"Fput('1','')", ""}, {"Vopen('1','','S6:NOSUCH')", "80 …"}, {"Vclose('1')", ""}});
        // The last release of the run's tables gave them back: the handle is gone.
        EXPECT_TRUE(lib::runTables().empty());
        expectCalls({{"Vnext('1')", "Не открыт файл! Функция VNEXT 1"}});
    });
    EXPECT_EQ(stored("S6NSKAT", "S6:KNUM", {"S6:KOD", "S6:NAME"}),
              (std::vector<std::string>{"1|Статья 1", "2|Изменено", "3|Статья 3"}));
}

TEST_F(TableViewsTest, AQueryReadsOneStatementOverTheTablesFileAndRefusesTheRest)
{
    withFormulas([] {
        // tableNameInFile returns a name with two characters in front that the statement can't
        // use, so they are cut off; the tests below do the same when opening a copy.
        const std::string from = " FROM " + data::tableNameInFile(data::tableNumber("S6NSKAT")).substr(2);
        // The filter and the order come as separate arguments and are applied on top of the
        // SELECT: KOD >= 2 in descending order gives 3, then 2.
        EXPECT_EQ(rt::evaluateText("Fsqlopen('S6NSKAT','SELECT *" + from + "','KOD >= 2','KOD DESC')"), "");
        expectCalls({{"Vnext('S6NSKAT')", ""}, {"S6:KOD", "3"}, {"S6:NAME", "Статья 3"},
                     {"Vnext('S6NSKAT')", ""}, {"S6:KOD", "2"}, {"Vnext('S6NSKAT')", "33 …"}});
        for (const std::string& statement : std::vector<std::string>{"DELETE" + from, "SELECT 1; DELETE" + from, "PRAGMA writable_schema=1",
                                            "SELECT * FROM main.sqlite_master"}) {
            EXPECT_TRUE(rt::evaluateText("Fsqlopen('S6NSKAT','" + statement + "','','')").starts_with("80 "))
                << statement;
            EXPECT_TRUE(lib::ERR().starts_with("80 ")) << statement;
        }
        expectCalls({{"Frec('S6NSKAT','','')", "3"}});
    });
}

TEST_F(TableViewsTest, FileWordsCopyEmptyAndMoveTheTablesFileUnlessAnotherCopyHoldsIt)
{
    withFormulas([this] {
        const std::string base = file("BASE_MT.TPS");
        // The copy is taken before EMPTY, so it must hold three records while the table itself has
        // none.
        EXPECT_EQ(FileOp("COPY", "S6NSKAT", file("COPY_MT.TPS")), "");
        EXPECT_EQ(FileOp("EMPTY", "S6NSKAT"), "");
        EXPECT_EQ(FileOp("RECORDS", "S6NSKAT"), "");
        {
            const std::string inFile = data::tableNameInFile(data::tableNumber("S6NSKAT")).substr(2);
            rt::DataSession session;
            // A second copy with its own session plays the other holder of the file. It lives in
            // an inner block so that it is gone before the RENAME that should succeed.
            rt::TableCopy copy(testdata::table("S6NSKAT").description(), session);
            ASSERT_EQ(copy.open(file("COPY_MT.TPS"), inFile), 0);
            EXPECT_EQ(copy.count().value(), 3);
            copy.close();
            // The same file held by another copy of the process: neither moved nor removed.
            ASSERT_EQ(copy.open(base, inFile), 0);
            // REMOVE, RENAME and COPY onto the held file are all refused with 52, and the table
            // stays open, as the status 66 shows.
            EXPECT_EQ(FileOp("REMOVE", "S6NSKAT"), "52 Файл уже открыт");
            EXPECT_EQ(FileOp("RENAME", "S6NSKAT", file("MOVED.TPS")), "52 Файл уже открыт");
            EXPECT_EQ(FileOp("COPY", "S6NSKAT", base), "52 Файл уже открыт");
            EXPECT_EQ(FileOp("STATUS", "S6NSKAT"), "66");
            EXPECT_TRUE(fs::exists(base));
        }
        // With no other holder the move works, but it leaves the table closed (status 0), so the
        // REMOVE at the end answers with 37 instead of deleting the moved file.
        EXPECT_EQ(FileOp("RENAME", "S6NSKAT", file("MOVED.TPS")), "");
        EXPECT_EQ(FileOp("STATUS", "S6NSKAT"), "0");
        EXPECT_FALSE(fs::exists(base));
        EXPECT_TRUE(fs::exists(file("MOVED.TPS")));
        EXPECT_TRUE(FileOp("REMOVE", "S6NSKAT").starts_with("37 "));
    });
}

// The table's file is not moved onto a file that another copy of the process holds, nor to another
// file system: refused, the table left open on its file.
TEST_F(TableViewsTest, TheTablesFileStaysOpenWhereItIsWhenItMayNotMove)
{
    withFormulas([this] {
        const std::string base = file("BASE_MT.TPS"), other = file("OTHER_MT.TPS");
        EXPECT_EQ(FileOp("COPY", "S6NSKAT", other), "");
        const std::string inFile = data::tableNameInFile(data::tableNumber("S6NSKAT")).substr(2);
        rt::DataSession session;
        rt::TableCopy copy(testdata::table("S6NSKAT").description(), session);
        ASSERT_EQ(copy.open(other, inFile), 0);
        // Compares the file's identity and not just its name: a file put in its place would still
        // exist under the same path.
        const rt::FileIdentity held = rt::identityOf(other);
        EXPECT_EQ(FileOp("RENAME", "S6NSKAT", other), "52 Файл уже открыт");
        EXPECT_EQ(FileOp("STATUS", "S6NSKAT"), "66");
        EXPECT_EQ(rt::identityOf(other), held);
        EXPECT_TRUE(fs::exists(base));
        // Let go here so that the second half tests only the other file system, with no held file
        // involved.
        copy.close();

        // An empty answer means there is no other file system to try, and the rest of the test is
        // left out.
        const std::string away = rt::testing::otherFileSystemFolder(base);
        if (away.empty())
            return;
        // The target lies outside the data folder, so it carries that folder's name to keep it
        // apart from others. The folder ends with a slash: for "/tmp/x/" parent_path gives
        // "/tmp/x" and filename gives "x".
        const std::string target =
            away + "yarven-table-views-" + fs::path(folder).parent_path().filename().string();
        EXPECT_EQ(FileOp("RENAME", "S6NSKAT", target),
                  "17 Файл нельзя переместить в другую файловую систему");
        EXPECT_EQ(FileOp("STATUS", "S6NSKAT"), "66");
        EXPECT_TRUE(fs::exists(base));
        EXPECT_FALSE(fs::exists(target));
        std::error_code ec;
        // Clears the target in case the move did go through, since it isn't in the test's own
        // folder. With the error code, a file that doesn't exist raises no exception.
        fs::remove(target, ec);
    });
}

// The table's file a working data file of the folders: neither moved nor removed by the table's
// words, though no other copy holds it; the table stays open on it.
TEST_F(TableViewsTest, AWorkingDataFileStaysWhereItIs)
{
    withFormulas([this] {
        const std::string base = file("BASE_MT.TPS");
        // Opens the table before its file is marked, so the refusals concern a table in use; the
        // same call at the end shows it can still be read.
        expectCalls({{"Frec('S6NSKAT','','')", "3"}});
        // The list is set for the whole process, so it is emptied again before the status is
        // checked and the folder cleared. The checks between are EXPECT, so a failure doesn't skip
        // that.
        rt::setWorkingDataFiles({{base}});
        const rt::FileIdentity before = rt::identityOf(base);
        EXPECT_EQ(FileOp("RENAME", "S6NSKAT", file("MOVED.TPS")), "52 Файл уже открыт");
        EXPECT_EQ(FileOp("REMOVE", "S6NSKAT"), "52 Файл уже открыт");
        EXPECT_EQ(FileOp("COPY", "S6NSKAT", base), "52 Файл уже открыт");
        rt::setWorkingDataFiles({});
        EXPECT_EQ(FileOp("STATUS", "S6NSKAT"), "66");
        EXPECT_EQ(rt::identityOf(base), before);
        EXPECT_FALSE(fs::exists(file("MOVED.TPS")));
        expectCalls({{"Frec('S6NSKAT','','')", "3"}});
    });
}

// A transaction over two tables of two files, begun by marking one and starting with the other.
void beginOverTwoFiles()
{
    // Must run on a program thread with the vocabulary bound. It returns with the transaction open
    // and one new record in each table; the caller decides whether they are committed or dropped.
    expectCalls({{"BeginTrans('AA10','1')", ""}, {"BeginTrans('S6NSKAT','')", ""}});
    rt::Record& s6 = testdata::table("S6NSKAT").record();
    s6.clear();
    s6.setText("S6:KOD14", "7");
    s6.setText("S6:KOD", "4");
    rt::Record& aa10 = testdata::table("AA10").record();
    aa10.clear();
    aa10.setText("AA10:ID", "Новое");
    expectCalls({{"Fadd('S6NSKAT','')", ""}, {"Fadd('AA10','')", ""}});
}

TEST_F(TableViewsTest, ACommittedTransactionWritesBothFilesAndHoldsOffAnotherProcessMeanwhile)
{
    withFormulas([this] {
        beginOverTwoFiles();
        const std::string inFile = data::tableNameInFile(data::tableNumber("AA10")).substr(2);
        const auto started = std::chrono::steady_clock::now();
        // The other process tries to begin its own transaction on AA10's file while this one still
        // holds it; what the lambda returns comes back as the result.
        const int child = rt::testing::inChild([&] {
            rt::setDataWaitFunction(nullptr);
            rt::DataSession session;
            rt::TableCopy other(testdata::table("AA10").description(), session);
            if (other.open(file("LPU_MT.TPS"), inFile) != 0)
                return 1;
            return session.begin({&other}, 1);
        });
        EXPECT_EQ(child, rt::DataErr::FileLocked);
        // begin is given a wait of 1, so the refusal must come after waiting and not at once; 900
        // ms leaves a margin below the full second.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
        expectCalls({{"CommitTrans()", ""}});
        EXPECT_FALSE(data::threadSession().inTransaction());
    });
    EXPECT_EQ(codes("S6NSKAT"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(codes("AA10"), (std::vector<std::string>{"Новое"}));
}

TEST_F(TableViewsTest, ATransactionLeftOpenIsRolledBackWhenTheRunGivesItsTablesBack)
{
    withFormulas([] {
        beginOverTwoFiles();
        // KILL gives back the run's tables, as withFormulas does at its end, but here the effect
        // can still be checked from inside the run.
        lib::TableByName("KILL");
        EXPECT_FALSE(data::threadSession().inTransaction());
        EXPECT_EQ(lib::jobState().RTMESS, "Незавершённая транзакция отменена");
        // With no transaction left, CommitTrans answers with an empty text and writes nothing: the
        // count is still 3 without the added KOD 4.
        expectCalls({{"CommitTrans()", ""}, {"Frec('S6NSKAT','','')", "3"}});
    });
    EXPECT_EQ(codes("AA10"), std::vector<std::string>{});
    // Nor does a thread that ends in the middle of one leave anything written.
    onThread([] {
        // Binds by hand and not through withFormulas, whose closing KILL would roll the
        // transaction back before the thread ended.
        rt::Bindings scope;
        rt::CurrentBindingsScope installed{scope};
        BindAll("ALL");
        beginOverTwoFiles();
    });
    EXPECT_EQ(codes("S6NSKAT"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(TableViewsTest, TestModeRefusesTheViewAndTransactionWordsButStillCommits)
{
    withFormulas([] {
        // The transaction and the added record come before test mode is switched on, so there is
        // something to commit. The refused BeginTrans for AA10 must not disturb it.
        expectCalls({{"BeginTrans('S6NSKAT','')", ""}});
        rt::Record& s6 = testdata::table("S6NSKAT").record();
        s6.setText("S6:KOD14", "7");
        s6.setText("S6:KOD", "5");
        expectCalls({{"Fadd('S6NSKAT','')", ""}});
        lib::setTestMode(1);
        expectCalls({{"Vopen('S6NSKAT','','')", "Runtime only !"},
                     {"Vnext('S6NSKAT')", "Runtime only !"},
                     {"Vprev('S6NSKAT')", "Runtime only !"},
                     {"Vclose('S6NSKAT')", "Runtime only !"},
                     {"Fsqlopen('S6NSKAT','SELECT 1','','')", "Runtime only !"},
                     {"BeginTrans('AA10','')", "Runtime only !"},
                     {"CommitTrans()", ""}});
        lib::setTestMode(0);
    });
    // KOD 5 is in the file, so the CommitTrans in test mode wrote the record and didn't merely
    // answer with an empty text.
    EXPECT_EQ(codes("S6NSKAT"), (std::vector<std::string>{"1", "2", "3", "5"}));
}

// A SELECT over _MEMORY_ reads row number POSMEMO of its level, one after the other; a formula that
// deletes the row being read must not make it skip the row that followed.
TEST_F(TableViewsTest, DeletingTheRowASelectReadsDoesNotSkipTheNext)
{
    withFormulas([] {
        lib::MemoryTable& table = lib::memoryTable(0);
        lib::MemoryRow& buffer = formulaState().memory[0];
        // Two equal rows in a row and one at the very end cover a deletion followed at once by
        // another, and a deletion of the last row.
        for (int i : {1, 2, 2, 3, 2}) {
            buffer.clear();
            buffer.integer[0] = i;
            FileOp("ADD", "M_");
        }
        ExecutorQueues& queues = executorQueues();
        // The level is put into the shared queue because Fdel has to find it there to correct
        // POSMEMO.
        queues.LevelQueue.push_back({});
        std::vector<int> read;
        // The level is a reference, so the loop sees what Fdel does to it. POSMEMO 2 reads the
        // first 2; its deletion sets POSMEMO back to 1, and the next step reads row 2 again, now
        // the second 2. Without the step back it would go on to row 3 and miss it.
        for (LevelQueueEntry& level = queues.LevelQueue.back(); std::size_t(++level.POSMEMO) <= table.size();) {
            // POSMEMO counts from 1 and rows from 0. Fdel takes its row from table.current, so
            // this must be set before the formula runs.
            table.current = std::size_t(level.POSMEMO - 1);
            buffer = table.row(table.current);
            read.push_back(buffer.integer[0]);
            if (buffer.integer[0] == 2) {
                EXPECT_EQ(rt::evaluateText("Fdel('_MEMORY_')"), "");
            }
        }
        EXPECT_EQ(read, (std::vector<int>{1, 2, 2, 3, 2}));
        // Deleting the three 2s leaves 1 and 3, so row 1, counted from 0, holds the 3.
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table.row(1).integer[0], 3);
        queues.LevelQueue.clear();
    });
}

} // namespace
} // namespace reports::jobs
