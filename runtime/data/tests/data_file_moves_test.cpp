// Moving, removing and copying files among which a data file is held by a table of the program:
// the held file stays where it is, under its name, as the table's connection knows it; a data file
// never leaves its file system; other files move and copy as any file does.
#include "runtime/data/data_file_moves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/looked_at_file.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

class DataFileMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(people.create(held), 0) << people.lastError().fileError;
        addPerson(people, 1);
        TableCopy other(desc, session);
        ASSERT_EQ(other.create(free), 0) << other.lastError().fileError;
        addPerson(other, 1);
        addPerson(other, 2);
        testing::writeBytes(text, "строка");
    }
    static void addPerson(TableCopy& t, int id)
    {
        t.record().clear();
        t.record().setInteger(0, id);
        ASSERT_EQ(t.add(), 0) << t.lastError().fileError;
    }
    // The records of a data file, read through a table copy of a session of its own.
    std::int64_t recordsIn(const std::string& path)
    {
        DataSession s;
        TableCopy t(desc, s);
        if (t.openExisting(path) != 0)
            return -1;
        const std::int64_t n = testing::records(t).value_or(-1);
        t.close();
        return n;
    }
    testing::TempFolder folder;
    std::string held = folder.file("HELD.TPS"), free = folder.file("FREE.TPS"), text = folder.file("A.TXT"),
                absent = folder.file("NEW.TPS"), sameByAnotherPath = folder.path().string() + "//./HELD.TPS";
    TableDescription desc = testing::peopleTable();
    DataSession session;
    TableCopy people{desc, session};
};

TEST_F(DataFileMoves, AFileThatATableHoldsIsNeitherMovedRemovedNorReplaced)
{
    // The held file named through a link to its folder, and through a second name of its own.
    const std::string linked = folder.file("link/HELD.TPS"), hard = folder.file("HARD.TPS");
    fs::create_directory_symlink(folder.path(), folder.file("link"));
    fs::create_hard_link(held, hard);
    struct Case {
        const char* what;
        std::function<int(DataError*)> word;
        std::string named; // the file the refusal names
    };
    const Case cases[] = {
        {"moved away", [&](DataError* e) { return moveFile(held, absent, e); }, held},
        {"moved away by another path", [&](DataError* e) { return moveFile(sameByAnotherPath, absent, e); },
         sameByAnotherPath},
        {"removed", [&](DataError* e) { return removeFile(held, e); }, held},
        {"replaced by a move", [&](DataError* e) { return moveFile(free, held, e); }, held},
        {"replaced by a copy of a data file", [&](DataError* e) { return copyFile(free, held, e); }, held},
        {"replaced by a copy of a text", [&](DataError* e) { return copyFile(text, held, e); }, held},
        {"copied onto itself", [&](DataError* e) { return copyFile(held, held, e); }, held},
        {"moved away through a link to its folder", [&](DataError* e) { return moveFile(linked, absent, e); },
         linked},
        {"removed through a link to its folder", [&](DataError* e) { return removeFile(linked, e); }, linked},
        {"replaced through a link to its folder", [&](DataError* e) { return moveFile(free, linked, e); },
         linked},
        {"moved away through a hard link", [&](DataError* e) { return moveFile(hard, absent, e); }, hard},
        {"removed through a hard link", [&](DataError* e) { return removeFile(hard, e); }, hard},
        {"written over through a hard link", [&](DataError* e) { return copyFile(free, hard, e); }, hard},
    };
    const FileIdentity before = identityOf(held);
    for (const Case& c : cases) {
        DataError error;
        EXPECT_EQ(c.word(&error), DataErr::AlreadyOpen) << c.what;
        EXPECT_EQ(error.fileError, c.named) << c.what;
        EXPECT_EQ(identityOf(held), before) << c.what;
        EXPECT_FALSE(fs::exists(absent)) << c.what;
        EXPECT_EQ(identityOf(hard), before) << c.what;
    }
    // The table goes on with its own file, and the others are where they were.
    addPerson(people, 2);
    EXPECT_EQ(testing::records(people), 2);
    people.close();
    EXPECT_EQ(recordsIn(held), 2);
    EXPECT_EQ(recordsIn(free), 2);
    EXPECT_EQ(testing::readBytes(text), "строка");
}

// The station of the case below, started by it as a process of its own.
TEST(DataFileMovesStation, Reads)
{
    if (!testing::readingStation())
        GTEST_SKIP() << "a station started by DataFileMoves";
}

// A working data file, whoever holds it (nobody, or another station reading it), and however it is
// named, is neither moved, removed nor written over, nor is a working file made when first needed
// put in its place by a word while it is not there yet.
TEST_F(DataFileMoves, AWorkingDataFileIsNeverMovedRemovedNorReplaced)
{
    const std::string working = folder.file("WORK.TPS"), later = folder.file("LATER.TPS"),
                      linked = folder.file("link/WORK.TPS"), hard = folder.file("HARD.TPS");
    {
        DataSession s;
        TableCopy t(desc, s);
        ASSERT_EQ(t.create(working), 0);
        addPerson(t, 1);
    }
    fs::create_directory_symlink(folder.path(), folder.file("link"));
    fs::create_hard_link(working, hard);
    setWorkingDataFiles({{working}, {later, true}});
    struct Forget {
        ~Forget() { setWorkingDataFiles({}); }
    } forget;
    struct Case {
        const char* what;
        std::function<int(DataError*)> word;
        std::string named;
    };
    const Case cases[] = {
        {"moved away", [&](DataError* e) { return moveFile(working, absent, e); }, working},
        {"removed", [&](DataError* e) { return removeFile(working, e); }, working},
        {"replaced by a move", [&](DataError* e) { return moveFile(free, working, e); }, working},
        {"replaced by a copy of a data file", [&](DataError* e) { return copyFile(free, working, e); },
         working},
        {"replaced by a copy of a text", [&](DataError* e) { return copyFile(text, working, e); }, working},
        {"moved away through a link to its folder", [&](DataError* e) { return moveFile(linked, absent, e); },
         linked},
        {"removed through a hard link", [&](DataError* e) { return removeFile(hard, e); }, hard},
        {"written over through a hard link", [&](DataError* e) { return copyFile(free, hard, e); }, hard},
        {"made by a move before it was ever there", [&](DataError* e) { return moveFile(free, later, e); },
         later},
        {"made by a copy before it was ever there", [&](DataError* e) { return copyFile(text, later, e); },
         later},
    };
    const FileIdentity before = identityOf(working);
    for (const bool read : {false, true}) {
        std::optional<testing::ReadingStation> station;
        if (read) {
            station.emplace("DataFileMovesStation.Reads", std::vector<std::string>{working});
            ASSERT_TRUE(station->held());
            ASSERT_TRUE(testing::lockBytesHeld(working));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (read ? ", another station reading it" : ", nobody holding it"));
            DataError error;
            EXPECT_EQ(c.word(&error), DataErr::AlreadyOpen);
            EXPECT_EQ(error.fileError, c.named);
            EXPECT_EQ(identityOf(working), before);
            EXPECT_EQ(identityOf(hard), before);
            EXPECT_FALSE(fs::exists(absent));
            EXPECT_FALSE(fs::exists(later));
        }
        if (station) {
            EXPECT_TRUE(station->end());
        }
    }
    EXPECT_EQ(recordsIn(working), 1);
    EXPECT_EQ(recordsIn(free), 2);
    EXPECT_EQ(testing::readBytes(text), "строка");
    // Any other file beside them moves as before.
    EXPECT_EQ(moveFile(free, absent), 0);
}

TEST_F(DataFileMoves, TheCallersOwnCopyIsClosedOnlyWhenNothingElseHoldsTheFile)
{
    int closed = 0;
    std::string moving = held;
    const OwnHold own{1, [&] {
                          EXPECT_TRUE(fs::exists(moving)) << "let go after the move";
                          ++closed;
                          people.close();
                      }};
    {
        // A second copy of the process holds the file: refused, the caller's copy left open.
        DataSession second;
        TableCopy other(desc, second);
        ASSERT_EQ(other.open(held), 0);
        EXPECT_EQ(moveFile(held, absent, nullptr, own), DataErr::AlreadyOpen);
        EXPECT_EQ(removeFile(held, nullptr, own), DataErr::AlreadyOpen);
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(people.isOpen());
    }
    // A target another copy holds refuses the move before the caller lets go.
    {
        DataSession second;
        TableCopy other(desc, second);
        ASSERT_EQ(other.open(free), 0);
        EXPECT_EQ(moveFile(held, free, nullptr, own), DataErr::AlreadyOpen);
        EXPECT_EQ(closed, 0);
    }
    EXPECT_EQ(moveFile(held, absent, nullptr, own), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(people.isOpen());
    EXPECT_FALSE(fs::exists(held));
    EXPECT_EQ(recordsIn(absent), 1);
    ASSERT_EQ(people.open(absent), 0);
    moving = absent;
    EXPECT_EQ(removeFile(absent, nullptr, own), 0);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(DataFileMoves, ADataFileStaysOnItsFileSystemAndOtherFilesMoveAcross)
{
    const std::string away = testing::otherFileSystemFolder(folder.path().string());
    if (away.empty())
        GTEST_SKIP() << "no second file system to move to";
    const std::string target = away + "yarven-moves-" + fs::path(folder.path()).filename().string();
    struct Removed {
        std::string path;
        ~Removed()
        {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } removed{target};

    // A data file that no table holds: refused, saying why, never copied and then removed.
    DataError error;
    EXPECT_EQ(moveFile(free, target, &error), DataErr::NotSameDevice);
    EXPECT_EQ(dataErrorText(error.code), "Файл нельзя переместить в другую файловую систему");
    EXPECT_EQ(error.fileError, free);
    EXPECT_EQ(recordsIn(free), 2);
    EXPECT_FALSE(fs::exists(target));
    // The table's own file is refused before the table lets go of it.
    bool closed = false;
    EXPECT_EQ(moveFile(held, target, nullptr, {1, [&] { closed = true; }}), DataErr::NotSameDevice);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(fs::exists(target));

    // Any other file moves across.
    EXPECT_EQ(moveFile(text, target, &error), 0) << error.fileError;
    EXPECT_FALSE(fs::exists(text));
    EXPECT_EQ(testing::readBytes(target), "строка");
}

TEST_F(DataFileMoves, CopiesReplaceWhatIsInTheirWay)
{
    // A data file over a text: a data file through the database; a text over a data file no table
    // holds: the text; a file onto itself: unchanged.
    const std::string copy = folder.file("COPY.TPS");
    testing::writeBytes(copy, "старое");
    EXPECT_EQ(copyFile(free, copy), 0);
    EXPECT_EQ(recordsIn(copy), 2);
    EXPECT_EQ(copyFile(held, copy), 0);
    EXPECT_EQ(recordsIn(copy), 1);
    EXPECT_EQ(copyFile(text, copy), 0);
    EXPECT_EQ(testing::readBytes(copy), "строка");
    EXPECT_EQ(copyFile(free, free), 0);
    EXPECT_EQ(recordsIn(free), 2);
    EXPECT_EQ(copyFile(folder.file("NONE.TXT"), copy), DataErr::FileNotFound);
    EXPECT_EQ(removeFile(folder.file("NONE.TXT")), DataErr::FileNotFound);
    EXPECT_EQ(moveFile(folder.file("NONE.TXT"), copy), DataErr::FileNotFound);
}

} // namespace
} // namespace rt
