// Transactions: over tables of several data files, one per session, waiting for locks by the wait
// function; and what another process sees (fork()).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

// The tests share the folder, the file names and the description, but open their own sessions:
// which session holds a lock is what most of them are about.
class TransactionTest : public ::testing::Test {
protected:
    // Child processes end with _exit: their session files stay in the test's folder.
    void SetUp() override { setDataWorkFolder(folder.path().string()); }
    // These settings outlive a test, so they are set again here. A wait function may hold
    // references to a test's local variables, and must not be called once that test has returned.
    void TearDown() override
    {
        setDataWorkFolder({});
        setDataWaitFunction(nullptr);
        setDataLockTimeout(5000);
    }
    // Returns the status instead of asserting it: some callers expect FileLocked, and the forked
    // writers call it too.
    int add(TableCopy& t, int id)
    {
        t.record().clear();
        t.record().setInteger(0, id);
        t.record().setText(1, "Запись " + std::to_string(id));
        return t.add();
    }
    // Counts through a session of its own, so changes that a test's session has not committed are
    // not counted. -1 means the file could not be opened or counted.
    std::int64_t count(const std::string& path)
    {
        DataSession s;
        TableCopy t(desc, s);
        if (t.open(path) != 0)
            return -1;
        return testing::records(t).value_or(-1);
    }

    // Stands before fileA and fileB, whose initializers use it: members are initialized in the
    // order of their declaration.
    testing::TempFolder folder;
    std::string fileA = folder.file("A.TPS");
    std::string fileB = folder.file("B.TPS");
    TableDescription desc = testing::peopleTable();
};

// A session whose transactions write one file at a time keeps no anchor file in the work folder;
// both kinds write and commit alike.
TEST_F(TransactionTest, OnlyASessionOverSeveralFilesKeepsAnAnchorFile)
{
    const struct {
        SessionScope scope;
        int anchors;
    } cases[] = {{SessionScope::SeveralFiles, 1}, {SessionScope::OneFile, 0}};
    // Runs on over both cases, since they write the same file: ids 1 and 2, hence two records at
    // the end.
    int id = 0;
    for (const auto& c : cases) {
        DataSession s(c.scope);
        TableCopy a(desc, s);
        ASSERT_EQ(a.open(fileA), 0);
        {
            DataTransaction tr(s, {&a}, 1);
            ASSERT_EQ(tr.error(), 0);
            ASSERT_EQ(add(a, ++id), 0);
            ASSERT_EQ(tr.commit(), 0);
        }
        // Counted while this case's session is alive. The first case's session is gone by the
        // second one, so the 0 expected there also shows that its anchor file went with it.
        int anchors = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            anchors += entry.path().filename().string().rfind("yarven-session-", 0) == 0 ? 1 : 0;
        EXPECT_EQ(anchors, c.anchors) << int(c.scope);
    }
    EXPECT_EQ(count(fileA), 2);
}

TEST_F(TransactionTest, CommitAndRollbackOverTwoDataFiles)
{
    DataSession s;
    TableCopy a(desc, s), b(desc, s);
    ASSERT_EQ(a.open(fileA), 0);
    ASSERT_EQ(b.open(fileB), 0);
    {
        DataTransaction tr(s, {&a, &b}, 1);
        ASSERT_EQ(tr.error(), 0);
        ASSERT_EQ(add(a, 1), 0);
        ASSERT_EQ(add(b, 1), 0);
        // A second begin on the same session is refused and leaves the running transaction as it
        // was: the commit below still succeeds.
        EXPECT_EQ(s.begin({&a}, 1), DataErr::TransactionActive);
        EXPECT_EQ(dataErrorText(DataErr::TransactionActive), "Транзакция уже активна");
        ASSERT_EQ(tr.commit(), 0);
    }
    {
        DataTransaction tr(s, {&a, &b}, 1);
        ASSERT_EQ(add(a, 2), 0);
        ASSERT_EQ(add(b, 2), 0);
        // Leaving the scope without commit rolls both files back.
    }
    EXPECT_FALSE(s.inTransaction());
    EXPECT_EQ(count(fileA), 1);
    EXPECT_EQ(count(fileB), 1);
    TableCopy closed(desc, s);
    // One closed table is enough to refuse the transaction, although the other one is open.
    EXPECT_EQ(s.begin({&a, &closed}, 1), DataErr::FileNotOpen);
}

TEST_F(TransactionTest, ALockedFileWaitsThroughTheWaitFunctionThenGivesError32)
{
    int waits = 0;
    // Sleeps for the time it is asked to and counts the calls, which shows that the waiting goes
    // through this function.
    setDataWaitFunction([&](int ms) {
        ++waits;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    setDataLockTimeout(300);
    DataSession mine, theirs;
    TableCopy a(desc, mine), other(desc, theirs);
    ASSERT_EQ(a.open(fileA), 0);
    ASSERT_EQ(other.open(fileA), 0);
    ASSERT_EQ(theirs.begin({&other}, 1), 0);
    ASSERT_EQ(add(other, 1), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mine.begin({&a}, 1), DataErr::FileLocked);
    // The least time expected is three times the lock time-out of 300 set above: that time-out
    // alone does not end begin's waiting.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_GT(waits, 0);
    // A single add outside any transaction needs the write lock as well, and is refused while the
    // other session holds it.
    EXPECT_EQ(add(a, 2), DataErr::FileLocked);
    EXPECT_EQ(dataErrorText(DataErr::FileLocked), "Файл уже заблокирован");
    EXPECT_EQ(testing::records(a), 0); // their change is not committed

    ASSERT_EQ(theirs.rollback(), 0);
    EXPECT_EQ(add(a, 2), 0);
    // Only record 2 counts: record 1 went with the other session's rollback.
    EXPECT_EQ(a.count().value(), 1);
}

// A read transaction keeps the shared lock of its first read until it ends: another session's write
// cannot commit meanwhile. Inside a write transaction it changes nothing.
TEST_F(TransactionTest, AReadTransactionHoldsItsSharedLockUntilItEnds)
{
    setDataWaitFunction([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    setDataLockTimeout(300);
    DataSession mine, theirs;
    TableCopy a(desc, mine), other(desc, theirs);
    ASSERT_EQ(a.open(fileA), 0);
    ASSERT_EQ(other.open(fileA), 0);
    ASSERT_EQ(add(a, 1), 0);
    {
        ReadTransaction reading(mine);
        ASSERT_EQ(a.setStart(), 0);
        ASSERT_EQ(a.next(), 0);
        EXPECT_EQ(add(other, 2), DataErr::FileLocked);
        reading.end();
        // The same add that was refused two lines above goes through, so nothing but the read
        // transaction was holding it up.
        EXPECT_EQ(add(other, 2), 0);
    }
    {
        // Ended from outside (before a message waits), whoever began it: the owner's end after a
        // write transaction began leaves that transaction be.
        ReadTransaction outer(mine);
        ReadTransaction inner(mine); // the session is in one already: nothing of its own
        ASSERT_EQ(a.setStart(), 0);
        ASSERT_EQ(a.next(), 0);
        endReadTransaction(mine);
        EXPECT_EQ(add(other, 4), 0);
        ASSERT_EQ(mine.begin({&a}, 1), 0);
        inner.end();
        outer.end();
        EXPECT_TRUE(mine.inTransaction());
        ASSERT_EQ(mine.rollback(), 0);
    }
    ASSERT_EQ(mine.begin({&a}, 1), 0);
    ASSERT_EQ(add(a, 3), 0);
    {
        ReadTransaction reading(mine);
    }
    EXPECT_TRUE(mine.inTransaction());
    ASSERT_EQ(mine.commit(), 0);
    // Records 1, 2, 4 and 3. The transaction that was rolled back had added nothing.
    EXPECT_EQ(count(fileA), 4);
}

using testing::inChild;

TEST_F(TransactionTest, AnotherProcessWriteMakesAWatchedWriteFailWith89)
{
    DataSession s;
    TableCopy a(desc, s);
    ASSERT_EQ(a.open(fileA), 0);
    ASSERT_EQ(add(a, 7), 0);
    a.record().setInteger(0, 7);
    // Asked for before the get, so that the put further down can notice a change made after this
    // read.
    a.watch();
    ASSERT_EQ(a.get(0), 0);

    // Each step of the child that fails returns a number of its own, so a failed expectation shows
    // where the child stopped.
    EXPECT_EQ(inChild([&] {
                  DataSession cs;
                  TableCopy c(desc, cs);
                  if (c.open(fileA) != 0)
                      return 1;
                  c.record().setInteger(0, 7);
                  if (c.get(0) != 0)
                      return 2;
                  c.record().setText(1, "Их изменение");
                  return c.put() == 0 ? 0 : 3;
              }),
              0);

    a.record().setText(1, "Моё изменение");
    EXPECT_EQ(a.put(), DataErr::ChangedByOther);
    // After the refusal the record is read anew: the other process's text is the stored one, and
    // comes with the field's trailing blanks.
    a.record().setInteger(0, 7);
    ASSERT_EQ(a.get(0), 0);
    EXPECT_EQ(a.record().text(1), "Их изменение        ");
}

TEST_F(TransactionTest, ATransactionOfAnotherProcessBlocksUntilTheTimeOutAndLeavesNothingHalfWritten)
{
    {
        // This session ends before the fork, because an SQLite connection must not be carried into
        // a child process.
        DataSession s;
        TableCopy a(desc, s);
        ASSERT_EQ(a.open(fileA), 0);
        ASSERT_EQ(add(a, 1), 0);
    }
    // Through started the child tells that its 50 records are added but not committed. Through
    // release the parent keeps it alive, and its lock with it, until the checks are done.
    int started[2], release[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        DataSession cs;
        TableCopy c(desc, cs);
        c.open(fileA);
        cs.begin({&c}, 5);
        for (int i = 100; i < 150; ++i)
            add(c, i);
        char x = 1;
        (void)!::write(started[1], &x, 1);
        (void)!::read(release[0], &x, 1);
        ::_exit(0); // ends without commit
    }
    char x = 0;
    // Blocks until the child has its transaction under way; without it the begin below could come
    // first and succeed.
    ASSERT_EQ(::read(started[0], &x, 1), 1);
    {
        DataSession s;
        TableCopy a(desc, s);
        ASSERT_EQ(a.open(fileA), 0);
        EXPECT_EQ(s.begin({&a}, 1), DataErr::FileLocked);
        // Reading is still possible beside the open write transaction, and shows the one committed
        // record, none of the child's 50.
        EXPECT_EQ(a.count().value(), 1);
    }
    (void)!::write(release[1], &x, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child ended by _exit, which runs no destructors, so no code of its own rolled the
    // transaction back. The records must be absent all the same, and the file whole.
    EXPECT_EQ(count(fileA), 1);
    EXPECT_EQ(checkDataFile(fileA), 0);
    for (int fd : {started[0], started[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(TransactionTest, AWriterKilledAtRandomMomentsLeavesWholeTransactionsOnly)
{
    {
        // Makes both files before the first fork and closes them again, so every writer opens
        // connections of its own.
        DataSession s;
        TableCopy a(desc, s), b(desc, s);
        ASSERT_EQ(a.open(fileA), 0);
        ASSERT_EQ(b.open(fileB), 0);
    }
    // A fixed seed repeats the same pauses from run to run with the same library; what the writer
    // is doing when the kill arrives still varies.
    std::mt19937 gen(2026);
    std::uniform_int_distribution<int> pause(0, 60);
    int nextId = 1;
    int interrupted = 0;
    for (int round = 0; round < 20; ++round) {
        // Taken before the fork, so that the child begins with ids that neither file holds yet.
        const int firstId = nextId;
        // The writer reports each commit, so that every round kills a writer that is under way,
        // however fast this machine is.
        int committed[2];
        ASSERT_EQ(::pipe(committed), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(committed[0]);
            ::signal(SIGPIPE, SIG_IGN); // only the parent's SIGKILL ends this writer
            DataSession cs;
            TableCopy a(desc, cs), b(desc, cs);
            if (a.open(fileA) || b.open(fileB))
                ::_exit(1);
            // Runs until the parent kills it. Each transaction puts the same 50 ids into both
            // files, 1 to 50, then 51 to 100, so whole transactions show as equal counts that
            // divide by 50.
            for (int id = firstId;; id += 50) {
                DataTransaction tr(cs, {&a, &b}, 5);
                for (int i = 0; i < 50; ++i) {
                    add(a, id + i);
                    add(b, id + i);
                }
                tr.commit();
                const char x = 1;
                (void)!::write(committed[1], &x, 1);
            }
        }
        ::close(committed[1]);
        char x = 0;
        // Waits for the first commit. The parent has closed its own writing end, so a writer that
        // quits early makes read return 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(committed[0], &x, 1), 1);
        // 0 to 60 milliseconds more, during which the writer goes on, so that kills land at
        // different points of a transaction.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(gen)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(committed[0]);
        // A writer that ended by itself would prove nothing about being killed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // A journal left behind: the writer died inside a transaction.
        interrupted +=
            std::filesystem::exists(fileA + "-journal") || std::filesystem::exists(fileB + "-journal");

        // The journals are looked for before this point, since SQLite rolls back a journal left
        // behind, and removes it, when the file is next read.
        DataError err;
        ASSERT_EQ(checkDataFile(fileA, &err), 0) << "round " << round << " " << err.fileError;
        ASSERT_EQ(checkDataFile(fileB), 0) << "round " << round;
        const auto na = count(fileA);
        const auto nb = count(fileB);
        // A writer killed in its third transaction of the first round, before the commit, must
        // leave 100 records in each file: neither 100 and a part of the next 50, nor 150 in one
        // file only.
        EXPECT_EQ(na % 50, 0) << "round " << round;
        EXPECT_EQ(na, nb) << "round " << round;
        // Ids run from 1 without a gap, so the count is also the last id: 100 records give 101.
        // Counting in the file includes a commit that the writer finished but had no time to
        // report.
        nextId = int(na) + 1;
    }
    EXPECT_GT(nextId, 1) << "no transaction was ever committed";
    // Without at least one such kill the rounds would pass without having tried any recovery.
    EXPECT_GT(interrupted, 0) << "no kill landed inside a transaction";
    std::printf("killed inside a transaction %d times of 20; %d records committed\n", interrupted,
                nextId - 1);
}

} // namespace
} // namespace rt
