// Files put in place: a new file published on each kind of file system (with and without files
// made without a name, renames that refuse to replace, and links), killed at each step and raced
// by two processes; a set of files placed as one, killed at each step and raced; a full disk and a
// folder that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/file_placing.h"
#include "runtime/data/tests/data_test_support.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// A file system as the seam leaves it.
struct FileSystem {
    const char* name;
    bool noUnnamedFiles, noExclusiveRename, noLinks;
};

const FileSystem fileSystems[] = {
    {"Everything", false, false, false},
    {"NoUnnamedFiles", true, false, false},
    {"NoExclusiveRename", true, true, false},
    {"NoLinks", true, true, true},
};

class Placing : public ::testing::TestWithParam<FileSystem> {
protected:
    void SetUp() override { setFilePlacingSeam(seam()); }
    void TearDown() override { setFilePlacingSeam({}); }
    FilePlacingSeam seam() const
    {
        FilePlacingSeam s;
        s.noUnnamedFiles = GetParam().noUnnamedFiles;
        s.noExclusiveRename = GetParam().noExclusiveRename;
        s.noLinks = GetParam().noLinks;
        return s;
    }
    // Runs body in a child process that kills itself at its killAt-th step (0: never).
    template <class F> int killedAt(int killAt, F body)
    {
        return testing::inChild([&] {
            FilePlacingSeam s = seam();
            int passed = 0;
            s.step = [&](std::string_view, const std::string&) {
                if (++passed == killAt)
                    ::raise(SIGKILL);
            };
            setFilePlacingSeam(s);
            return body();
        });
    }
    // The steps a whole run of body passes.
    template <class F> std::vector<std::string> stepsOf(F body)
    {
        std::vector<std::string> steps;
        FilePlacingSeam s = seam();
        s.step = [&](std::string_view step, const std::string& path) {
            steps.push_back(std::string(step) + " " + fs::path(path).filename().string());
        };
        setFilePlacingSeam(s);
        EXPECT_EQ(body(), 0);
        setFilePlacingSeam(seam());
        return steps;
    }

    testing::TempFolder folder;
    std::string file = folder.file("LPU_MT.TPS");
};

TEST_P(Placing, ANewFileNeverReplacesOneThatIsThere)
{
    bool existed = true;
    ASSERT_EQ(publishFile(file, "first", nullptr, &existed), 0);
    EXPECT_FALSE(existed);
    EXPECT_EQ(testing::readBytes(file), "first");
    ASSERT_EQ(publishFile(file, "second", nullptr, &existed), 0);
    EXPECT_TRUE(existed);
    EXPECT_EQ(testing::readBytes(file), "first");
    EXPECT_EQ(testing::fileNames(folder.path()), std::vector<std::string>{"LPU_MT.TPS"});
}

// Killed after any step: nothing at the name or the whole file, and the next run leaves the folder
// holding the file alone.
TEST_P(Placing, APublishKilledAtAnyStepLeavesNothingHalfMade)
{
    const std::string bytes(70000, 'x');
    const auto publish = [&] { return publishFile(file, bytes); };
    const std::vector<std::string> steps = stepsOf(publish);
    // Without links the name is looked at, under the folder's lock, before the file takes it.
    ASSERT_EQ(steps,
              GetParam().noLinks
                  ? (std::vector<std::string>{"written LPU_MT.TPS", "looked LPU_MT.TPS", "named LPU_MT.TPS"})
                  : (std::vector<std::string>{"written LPU_MT.TPS", "named LPU_MT.TPS"}));
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("killed after " + steps[n - 1]);
        fs::remove(file);
        EXPECT_EQ(killedAt(int(n), publish), 128 + SIGKILL);
        if (fs::exists(file))
            EXPECT_EQ(testing::readBytes(file), bytes);
        ASSERT_EQ(publishFile(file, bytes), 0);
        EXPECT_EQ(testing::readBytes(file), bytes);
        EXPECT_EQ(testing::fileNames(folder.path()), std::vector<std::string>{"LPU_MT.TPS"});
    }
}

// Another station sweeps the folder for stopped runs' files in the moment between a building file's
// making and its lock, and takes that file away: the publish goes on with a file of its own.
TEST_P(Placing, ASweepBeforeTheBuildingFileIsLockedLeavesThePublishWhole)
{
    FilePlacingSeam s = seam();
    int sweeps = 0;
    s.made = [&](const std::string&) {
        if (sweeps++ == 0) {
            EXPECT_EQ(finishSet(folder.path()), 0);
        }
    };
    setFilePlacingSeam(s);
    bool existed = true;
    EXPECT_EQ(publishFile(file, "station", nullptr, &existed), 0);
    EXPECT_FALSE(existed);
    EXPECT_EQ(testing::readBytes(file), "station");
    EXPECT_EQ(testing::fileNames(folder.path()), std::vector<std::string>{"LPU_MT.TPS"});
    // Without unnamed files the publish builds under a building name, which the sweep met.
    EXPECT_EQ(sweeps > 0, GetParam().noUnnamedFiles);
}

// Two stations making the file at once, each pausing before its file takes the name (and, without
// links, once it found the name free): one makes it, the other finds it; the file each then uses is
// the one at the name.
TEST_P(Placing, TwoStationsMakingOneFileBothUseTheOneAtItsName)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(file);
        std::vector<int> statuses = testing::twoStationsAtOnce([&](int n) {
            FilePlacingSeam s = seam();
            s.step = [](std::string_view step, const std::string&) {
                if (step == "written" || step == "looked")
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            };
            setFilePlacingSeam(s);
            bool existed = false;
            if (publishFile(file, "station " + std::to_string(n), nullptr, &existed) != 0)
                return 9;
            const FileIdentity used = identityOf(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (identityOf(file) != used)
                return 8; // the file it uses was replaced: nobody sees its writes
            return existed ? 1 : 0;
        });
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, (std::vector<int>{0, 1}));
        EXPECT_EQ(testing::fileNames(folder.path()), std::vector<std::string>{"LPU_MT.TPS"});
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, Placing, ::testing::ValuesIn(fileSystems),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that is full and a folder that cannot be written: the error says so, and nothing is left.
struct Refusal {
    const char* name;
    int errnoValue;
    int code;
    bool diskFull;
};

class Refused : public ::testing::TestWithParam<Refusal> {
protected:
    void TearDown() override { setFilePlacingSeam({}); }
    testing::TempFolder folder;
};

TEST_P(Refused, IsToldAndLeavesTheFolderAsItWas)
{
    for (const FileSystem& fsys : fileSystems) {
        SCOPED_TRACE(fsys.name);
        FilePlacingSeam s;
        s.noUnnamedFiles = fsys.noUnnamedFiles;
        s.noExclusiveRename = fsys.noExclusiveRename;
        s.noLinks = fsys.noLinks;
        s.refusal = GetParam().errnoValue;
        setFilePlacingSeam(s);
        DataError error;
        EXPECT_EQ(publishFile(folder.file("REG_MT.TPS"), "bytes", &error), GetParam().code);
        EXPECT_EQ(error.diskFull, GetParam().diskFull);
        EXPECT_EQ(failureText(error).starts_with(DiskFullText), GetParam().diskFull) << failureText(error);
        EXPECT_FALSE(canWrite(folder.file("REG_MT.TPS")));
        // A set is refused before anything moves.
        BuildingFile building(folder.file("LPU_MT.TPS"));
        EXPECT_EQ(building.error(), GetParam().code);
        EXPECT_EQ(placeSet({&building}, {}, &error), GetParam().code);
        setFilePlacingSeam({});
        EXPECT_TRUE(testing::fileNames(folder.path()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, Refused,
                         ::testing::Values(Refusal{"FullDisk", ENOSPC, DataErr::DriverError, true},
                                           Refusal{"ReadOnlyFolder", EROFS, DataErr::AccessDenied, false},
                                           Refusal{"NoRightToWrite", EACCES, DataErr::AccessDenied, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets of files placed as one.
class SetPlacing : public ::testing::Test {
protected:
    void TearDown() override { setFilePlacingSeam({}); }
    const std::vector<std::string> names = {"REG_MT.TPS", "INV_MT.TPS", "LPU_MT.TPS"};
    // Builds the set of run beside the folder's files and places it; 0 or the error.
    int place(const std::string& run)
    {
        std::vector<std::unique_ptr<BuildingFile>> files;
        std::vector<BuildingFile*> set;
        for (const std::string& name : names) {
            files.push_back(std::make_unique<BuildingFile>(folder.file(name)));
            if (const int e = files.back()->write(run + " " + name))
                return e;
            set.push_back(files.back().get());
        }
        return placeSet(set);
    }
    // The run whose set the folder holds whole; "mixed" when its files are of different runs.
    std::string heldSet()
    {
        std::string run;
        for (const std::string& name : names) {
            const std::string bytes = testing::readBytes(folder.file(name));
            const std::string of = bytes.substr(0, bytes.find(' '));
            if (!run.empty() && of != run)
                return "mixed";
            run = of;
        }
        return run;
    }
    testing::TempFolder folder;
};

TEST_F(SetPlacing, AKillAtAnyStepLeavesTheEarlierSetOrAJournalTheNextRunFinishes)
{
    ASSERT_EQ(place("earlier"), 0);
    std::vector<std::string> steps;
    setFilePlacingSeam({false, false, false, 0,
                        [&](std::string_view step, const std::string&) { steps.emplace_back(step); }});
    ASSERT_EQ(place("earlier"), 0);
    setFilePlacingSeam({});
    ASSERT_EQ(steps, (std::vector<std::string>{"built", "built", "built", "journal", "placed", "placed",
                                               "placed", "done"}));
    const std::size_t journal = 4;
    // Killed while it builds too: its building files are left.
    for (std::size_t n = 0; n <= steps.size(); ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        ASSERT_EQ(place("earlier"), 0);
        const int status = testing::inChild([&] {
            int passed = 0;
            setFilePlacingSeam({false, false, false, 0, [&](std::string_view, const std::string&) {
                                    if (++passed == int(n))
                                        ::raise(SIGKILL);
                                }});
            if (n == 0) {
                BuildingFile left(folder.file("REG_MT.TPS"));
                left.write("new REG_MT.TPS");
                ::raise(SIGKILL);
            }
            return place("new");
        });
        EXPECT_EQ(status, 128 + SIGKILL);
        // Whatever a load reads is a whole set, or the folder says it is unfinished.
        if (!setLeftUnfinished(folder.path().string()))
            EXPECT_EQ(heldSet(), n >= journal ? "new" : "earlier");
        ASSERT_EQ(finishSet(folder.path().string()), 0);
        EXPECT_FALSE(setLeftUnfinished(folder.path().string()));
        EXPECT_EQ(heldSet(), n >= journal ? "new" : "earlier");
        EXPECT_EQ(testing::fileNames(folder.path()),
                  (std::vector<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
    }
}

// Two runs placing their sets into one folder at the same moment: the folder holds one of them whole.
TEST_F(SetPlacing, TwoRunsAtOnceLeaveOneWholeSet)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<int> statuses = testing::twoStationsAtOnce([&](int n) {
            setFilePlacingSeam({false, false, false, 0, [](std::string_view step, const std::string&) {
                                    if (step == "placed")
                                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                }});
            return place("run" + std::to_string(n));
        });
        EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
        EXPECT_NE(heldSet(), "mixed");
        EXPECT_EQ(testing::fileNames(folder.path()),
                  (std::vector<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
    }
}

// A building file that went before its set is placed (removed by hand, or by a station whose locks
// do not reach this one's): the set fails saying which, nothing moves and no journal is left.
TEST_F(SetPlacing, ABuildingFileGoneBeforeThePlacingFailsTheSetAndMovesNothing)
{
    ASSERT_EQ(place("earlier"), 0);
    for (const std::string& gone : names) {
        SCOPED_TRACE(gone);
        std::vector<std::unique_ptr<BuildingFile>> files;
        std::vector<BuildingFile*> set;
        std::string removed;
        for (const std::string& name : names) {
            files.push_back(std::make_unique<BuildingFile>(folder.file(name)));
            ASSERT_EQ(files.back()->write("new " + name), 0);
            set.push_back(files.back().get());
            if (name == gone)
                removed = files.back()->path();
        }
        ASSERT_TRUE(fs::remove(removed));
        DataError error;
        EXPECT_EQ(placeSet(set, {}, &error, "copy"), DataErr::FileNotFound);
        EXPECT_EQ(error.fileError, removed + ": " + std::strerror(ENOENT));
        EXPECT_EQ(heldSet(), "earlier");
        EXPECT_FALSE(setLeftUnfinished(folder.path().string()));
    }
    EXPECT_EQ(testing::fileNames(folder.path()),
              (std::vector<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
}

// A run stopped once its journal was written leaves the word it gave for its kind with it, until
// the next run finishes the set.
TEST_F(SetPlacing, AStoppedRunsJournalSaysWhatRunItWas)
{
    ASSERT_EQ(place("earlier"), 0);
    EXPECT_EQ(unfinishedSetRun(folder.path().string()), std::nullopt);
    for (const std::string run : {"backup", ""}) {
        const int status = testing::inChild([&] {
            setFilePlacingSeam({false, false, false, 0, [](std::string_view step, const std::string&) {
                                    if (step == "journal")
                                        ::raise(SIGKILL);
                                }});
            std::vector<std::unique_ptr<BuildingFile>> files;
            std::vector<BuildingFile*> set;
            for (const std::string& name : names) {
                files.push_back(std::make_unique<BuildingFile>(folder.file(name)));
                files.back()->write("new " + name);
                set.push_back(files.back().get());
            }
            return placeSet(set, {}, nullptr, run);
        });
        ASSERT_EQ(status, 128 + SIGKILL);
        EXPECT_EQ(unfinishedSetRun(folder.path().string()), run);
        ASSERT_EQ(finishSet(folder.path().string()), 0);
        EXPECT_EQ(unfinishedSetRun(folder.path().string()), std::nullopt);
        EXPECT_EQ(heldSet(), "new");
    }
}

// A publish stopped between the link that named its file and the removal of the building name
// leaves that name as a second name of a working data file. The sweep takes the name away without
// opening the file: a close of a descriptor of it would drop the locks the process's connection
// holds on it, and another station would then write into a transaction this one has open.
TEST_F(SetPlacing, ABuildingNameOfAWorkingFileGoesWithoutItsLocksDropped)
{
    const std::string working = folder.file("REG_MT.TPS");
    const std::string left = folder.file(".REG_MT.TPS.0123456789abcdef.building");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(working.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T(X); BEGIN IMMEDIATE; INSERT INTO T VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(::link(working.c_str(), left.c_str()), 0);
    ASSERT_EQ(finishSet(folder.path().string()), 0);
    EXPECT_EQ(testing::fileNames(folder.path()),
              (std::vector<std::string>{"REG_MT.TPS", "REG_MT.TPS-journal"}));
    EXPECT_TRUE(testing::lockedForOthers(working)) << "the lock of the working file's connection was dropped";
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// This process's own building file, written by a connection of the process while another of its
// program threads sweeps the folder: it stays, and the connection keeps its locks.
TEST_F(SetPlacing, TheProcesssOwnBuildingFileIsNeitherSweptNorOpened)
{
    BuildingFile building(folder.file("LPU_MT.TPS"));
    ASSERT_EQ(building.error(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(building.path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T(X); BEGIN IMMEDIATE; INSERT INTO T VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(finishSet(folder.path().string()), 0);
    EXPECT_TRUE(fs::exists(building.path()));
    EXPECT_TRUE(testing::lockedForOthers(building.path()))
        << "the lock of the building file's connection was dropped";
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A placed file that a connection of the program opens while the run that built it goes on: the
// end of that run leaves the connection's locks held.
TEST_F(SetPlacing, APlacedFileKeepsTheLocksOfItsNewUserWhenItsRunEnds)
{
    const std::string region = folder.file("REG_MT.TPS"), hospital = folder.file("LPU_MT.TPS");
    sqlite3* db = nullptr;
    {
        BuildingFile a(region), b(hospital);
        for (BuildingFile* f : {&a, &b}) {
            ASSERT_EQ(f->error(), 0);
            sqlite3* building = nullptr;
            ASSERT_EQ(sqlite3_open(f->path().c_str(), &building), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(building, "CREATE TABLE T(X)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(building);
        }
        ASSERT_EQ(placeSet({&a, &b}), 0);
        ASSERT_EQ(sqlite3_open(region.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO T VALUES (1);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    EXPECT_TRUE(testing::lockedForOthers(region)) << "the end of the run dropped the connection's locks";
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Files of this unit's making only are swept: a user's file with a like name stays.
TEST_F(SetPlacing, OnlyOurBuildingFilesAreSwept)
{
    for (const char* name :
         {".LPU_MT.TPS.0123456789abcdef.building", ".LPU_MT.TPS.0123456789abcdef.building-journal"})
        testing::writeBytes(folder.file(name), "left");
    for (const char* name : {"LPU_MT.TPS.building", ".LPU_MT.TPS.0123456789abcdeg.building", "notes.txt"})
        testing::writeBytes(folder.file(name), "mine");
    ASSERT_EQ(finishSet(folder.path().string()), 0);
    EXPECT_EQ(testing::fileNames(folder.path()),
              (std::vector<std::string>{".LPU_MT.TPS.0123456789abcdeg.building", "LPU_MT.TPS.building",
                                        "notes.txt"}));
}

} // namespace
} // namespace rt
