// A connection left by an ended session for the next one, and the files and statements it keeps:
// what the next user reads is always the file at the path now, in the rights it has now.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

class KeptConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        closeIdleConnections();
        setDataWorkFolder(folder.path().string());
    }
    void TearDown() override
    {
        closeIdleConnections();
        setDataWorkFolder({});
    }

    static void fill(const std::string& path, std::vector<int> ids)
    {
        const TableDescription d = testing::peopleTable();
        DataSession s;
        TableCopy t(d, s);
        ASSERT_EQ(t.open(path), 0);
        for (int id : ids) {
            t.record().clear();
            t.record().setInteger(0, id);
            ASSERT_EQ(t.add(), 0);
        }
    }
    static std::vector<int> ids(TableCopy& t)
    {
        std::vector<int> out;
        t.setStart(0);
        while (t.next() == 0)
            out.push_back(int(t.record().integer(0)));
        return out;
    }
    int anchors() const
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            n += entry.path().filename().string().rfind("yarven-session-", 0) == 0 ? 1 : 0;
        return n;
    }

    testing::TempFolder folder;
    TableDescription desc = testing::peopleTable();
};

TEST_F(KeptConnection, TheNextSessionTakesTheConnectionWithItsFilesAndClosingLeavesNoAnchor)
{
    const std::string file = folder.file("PEOPLE.TPS");
    fill(file, {1, 2});
    sqlite3* first = nullptr;
    {
        DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
        TableCopy t(desc, s);
        ASSERT_EQ(t.open(file), 0);
        t.record().clear();
        t.record().setInteger(0, 3);
        ASSERT_EQ(t.add(), 0);
        first = s.impl().db;
    }
    EXPECT_EQ(anchors(), 1);
    {
        DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
        EXPECT_EQ(s.impl().db, first);
        EXPECT_EQ(s.impl().files.count(file), 1u) << "the file stays attached";
        TableCopy t(desc, s);
        ASSERT_EQ(t.open(file), 0);
        EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(anchors(), 1);
    }
    closeIdleConnections();
    EXPECT_EQ(anchors(), 0);
}

// A file replaced at its path (a restore, a load) is attached anew: in the same session after its
// copies closed, and in the session that takes the connection; and so is a copy written over it in
// place whose header carries the same commit counter, which SQLite's page cache would not notice.
TEST_F(KeptConnection, AFileReplacedAtItsPathIsReadAnew)
{
    enum class How { RenamedOver, NextSession, RewrittenInPlace };
    for (const How how : {How::RenamedOver, How::NextSession, How::RewrittenInPlace}) {
        SCOPED_TRACE(int(how));
        const std::string file = folder.file("PEOPLE.TPS");
        const std::string other = folder.file("OTHER.TPS");
        fs::remove(file);
        fill(file, {1, 2});
        fill(other, {7, 8, 9});
        auto first = std::make_unique<DataSession>(SessionScope::SeveralFiles, SessionConnection::Reused);
        {
            TableCopy t(desc, *first);
            ASSERT_EQ(t.open(file), 0);
            EXPECT_EQ(ids(t), (std::vector<int>{1, 2}));
        }
        if (how == How::RewrittenInPlace) {
            std::string bytes = testing::readBytes(other);
            const std::string header = testing::readBytes(file).substr(0, 100);
            bytes.replace(24, 4, header.substr(24, 4)); // the commit counter
            bytes.replace(92, 4, header.substr(92, 4)); // and the counter its page count is valid for
            testing::writeBytes(file, bytes);
            fs::remove(other);
        } else {
            fs::rename(other, file);
        }
        if (how == How::NextSession)
            first = std::make_unique<DataSession>(SessionScope::SeveralFiles, SessionConnection::Reused);
        TableCopy t(desc, *first);
        ASSERT_EQ(t.open(file), 0);
        EXPECT_EQ(ids(t), (std::vector<int>{7, 8, 9}));
        t.record().clear();
        t.record().setInteger(0, 10);
        ASSERT_EQ(t.add(), 0);
        t.close();
        first.reset();
        DataSession check;
        TableCopy again(desc, check);
        ASSERT_EQ(again.open(file), 0);
        EXPECT_EQ(ids(again), (std::vector<int>{7, 8, 9, 10}));
    }
}

// A file whose write right was taken away while it stayed attached is refused for writing.
TEST_F(KeptConnection, AFileThatLostItsWriteRightIsRefusedForWriting)
{
    const std::string file = folder.file("PEOPLE.TPS");
    fill(file, {1});
    auto checks = [&] {
        int failed = 0;
        DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
        {
            TableCopy t(desc, s);
            failed += t.open(file) != 0;
        }
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        TableCopy t(desc, s);
        failed += t.open(file) != DataErr::AccessDenied;
        failed += t.open(file, {}, OpenMode::ReadOnly | OpenMode::DenyNone) != 0;
        failed += ids(t) != std::vector<int>{1};
        return failed;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(checks(), 0);
        return;
    }
    // The superuser passes every right: the checks run as an ordinary user who owns the folder.
    ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(testing::inChild([&] {
                  if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                      return 100;
                  return checks();
              }),
              0);
}

// What a session made for itself (sets of values in temporary tables) ends with it, and so does a
// larger page cache a copy asked for.
TEST_F(KeptConnection, ASessionsOwnTablesAndCacheDoNotReachTheNext)
{
    const std::string file = folder.file("PEOPLE.TPS");
    fill(file, {1, 2});
    {
        DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
        TableCopy t(desc, s);
        ASSERT_EQ(t.open(file), 0);
        ASSERT_EQ(TableTransfer(t).emptyValues("names"), 0);
        ASSERT_EQ(TableTransfer(t).gatherValues("names", 1), 0);
    }
    {
        DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(s.impl().db, "SELECT count(*) FROM temp.sqlite_master", -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 0);
        sqlite3_finalize(st);

        TableCopy t(desc, s);
        ASSERT_EQ(t.open(file), 0);
        ASSERT_EQ(t.setFileCache(8192), 0);
        t.close();
        const std::string pragma = "PRAGMA " + s.impl().files.at(file).schema + ".cache_size";
        ASSERT_EQ(sqlite3_prepare_v2(s.impl().db, pragma.c_str(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), -2000);
        sqlite3_finalize(st);
    }
}

// Files left attached give their places to new ones: a session opens more files, one after another,
// than SQLite attaches at once.
TEST_F(KeptConnection, FilesLeftAttachedMakeRoomForOthers)
{
    DataSession s(SessionScope::SeveralFiles, SessionConnection::Reused);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<TableCopy>> open;
        for (int n = 0; n < 9; ++n) {
            const std::string file = folder.file("F" + std::to_string(round) + "_" + std::to_string(n) + ".TPS");
            fill(file, {round * 10 + n});
            open.push_back(std::make_unique<TableCopy>(desc, s));
            ASSERT_EQ(open.back()->open(file), 0) << round << " " << n;
            EXPECT_EQ(ids(*open.back()), std::vector<int>{round * 10 + n});
        }
        TableCopy tenth(desc, s);
        EXPECT_EQ(tenth.open(folder.file("TENTH.TPS")), DataErr::TooManyOpenFiles);
    }
}

} // namespace
} // namespace rt
