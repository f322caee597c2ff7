// The database's locks of a data file belong to the process: while one session of the program holds
// a write transaction on the file, whatever another session of the same program does with the file
// (opens or closes a table of it, checks it, backs it up, copies it whole, completes it at a start)
// leaves those locks held. A second station (a process of its own, started afresh) sees the lock
// bytes taken, cannot commit into the file meanwhile, and no committed record is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/values/number_text.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// The data file the second station works on; without it the station case is skipped.
constexpr const char* SecondStationFile = "YARVEN_SECOND_STATION_FILE";
// Where the second station writes what it found: "held" or "free", then its commit's answer.
constexpr const char* SecondStationReport = "YARVEN_SECOND_STATION_REPORT";

// The ids of the records each writer adds.
constexpr int FirstRecords = 1, FirstCount = 200;        // in the file before anything starts
constexpr int SessionRecords = 1001, SessionCount = 300; // the first session's transaction
constexpr int StationRecords = 2001, StationCount = 300; // the second station's transaction

int addPeople(TableCopy& t, int first, int count)
{
    for (int id = first; id < first + count; ++id) {
        t.record().clear();
        t.record().setInteger(0, id);
        t.record().setText(1, "Запись " + numberText(std::int64_t(id)));
        if (const int e = t.add())
            return e;
    }
    return 0;
}

struct StationFound {
    bool locksHeld = false;
    int commit = -1; // the answer of its commit (32 while the file is locked), -1 when it did not run
};

// Starts this test program afresh as a second station on file and waits for it.
StationFound runSecondStation(const std::string& file, const std::string& report)
{
    const pid_t pid = testing::startThisProgram(
        "HeldLocks.SecondStation",
        {std::string(SecondStationFile) + "=" + file, std::string(SecondStationReport) + "=" + report});
    StationFound found;
    if (pid == 0)
        return found;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string text = testing::readBytes(report);
    const std::size_t line = text.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line == std::string::npos)
        return found;
    found.locksHeld = text.substr(0, line) == "held";
    std::from_chars(text.data() + line + 1, text.data() + text.size(), found.commit);
    return found;
}

// Session 2 of the program: one table of the file, on a connection that the session leaves for the
// next one at its end, as a program thread's tables do.
struct SecondSession {
    DataSession session{SessionScope::SeveralFiles, SessionConnection::Reused};
    TableDescription people = testing::peopleTable();
    TableCopy table{people, session};
};
using Second = std::unique_ptr<SecondSession>;

struct SideStep {
    const char* name;
    // Done before session 1 starts its transaction, and while it holds it.
    std::function<void(Second&, const std::string&file)> before, during;
};

void PrintTo(const SideStep& step, std::ostream* out)
{
    *out << step.name;
}

class HeldLocks : public ::testing::TestWithParam<SideStep> {
protected:
    void SetUp() override
    {
        setDataWorkFolder(folder.path().string());
        // The steps that wait for the file give up soon.
        setDataLockTimeout(300);
        DataSession s;
        TableCopy t(people, s);
        ASSERT_EQ(t.open(file), 0);
        DataTransaction tr(s, {&t}, 5);
        ASSERT_EQ(addPeople(t, FirstRecords, FirstCount), 0);
        ASSERT_EQ(tr.commit(), 0);
    }
    void TearDown() override
    {
        setDataWorkFolder({});
        setDataLockTimeout(5000);
    }

    testing::TempFolder folder;
    std::string file = folder.file("LPU_MT.TPS");
    TableDescription people = testing::peopleTable();
};

TEST_P(HeldLocks, ASecondStationFindsTheFileLockedAndNoCommittedRecordIsLost)
{
    auto second = std::make_unique<SecondSession>();
    if (GetParam().before)
        GetParam().before(second, file);
    StationFound station;
    {
        DataSession s;
        TableCopy t(people, s);
        ASSERT_EQ(t.open(file), 0);
        DataTransaction tr(s, {&t}, 5);
        ASSERT_EQ(tr.error(), 0);
        ASSERT_EQ(addPeople(t, SessionRecords, SessionCount), 0);
        GetParam().during(second, file);
        station = runSecondStation(file, folder.file("station-report"));
        EXPECT_EQ(tr.commit(), 0);
    }
    second.reset();
    closeIdleConnections();
    EXPECT_TRUE(station.locksHeld);
    EXPECT_EQ(station.commit, DataErr::FileLocked);
    // Every record that a commit answered for is there.
    const int stationCommitted = station.commit == 0 ? StationCount : 0;
    EXPECT_EQ(testing::storedNumbers(
                  file, "SELECT count(*), sum(ID >= " + numberText(std::int64_t(SessionRecords)) +
                            " AND ID < " + numberText(std::int64_t(StationRecords)) +
                            "), sum(ID >= " + numberText(std::int64_t(StationRecords)) + ") FROM PEOPLE"),
              (std::vector<std::int64_t>{FirstCount + SessionCount + stationCommitted, SessionCount,
                                         stationCommitted}));
    EXPECT_EQ(checkDataFile(file), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HeldLocks,
    ::testing::Values(
        // Nothing else happens: what the second station must find in every case.
        SideStep{"NothingElse", {}, [](Second&, const std::string&) {}},
        SideStep{"OpensATable",
                 {},
                 [](Second& second, const std::string& file) { EXPECT_EQ(second->table.open(file), 0); }},
        SideStep{"ClosesATable",
                 [](Second& second, const std::string& file) { ASSERT_EQ(second->table.open(file), 0); },
                 [](Second& second, const std::string&) { EXPECT_EQ(second->table.close(), 0); }},
        SideStep{"CountsItsRecords",
                 [](Second& second, const std::string& file) { ASSERT_EQ(second->table.open(file), 0); },
                 [](Second& second, const std::string&) {
                     EXPECT_EQ(testing::records(second->table), FirstCount);
                 }},
        SideStep{"EndsItsSession",
                 [](Second& second, const std::string& file) { ASSERT_EQ(second->table.open(file), 0); },
                 [](Second& second, const std::string&) {
                     second.reset();
                     closeIdleConnections();
                 }},
        SideStep{"ChecksTheHeader",
                 {},
                 [](Second&, const std::string& file) { EXPECT_EQ(checkDataFileHeader(file), 0); }},
        SideStep{
            "ChecksTheFile", {}, [](Second&, const std::string& file) { EXPECT_EQ(checkDataFile(file), 0); }},
        SideStep{"BacksItUp",
                 {},
                 [](Second&, const std::string& file) {
                     const fs::path save = fs::path(file).parent_path() / "SAVE";
                     fs::create_directory(save);
                     EXPECT_EQ(backupDataFile(file, (save / "LPU_MT.TPS").string()), 0);
                 }},
        SideStep{"CopiesItWhole",
                 {},
                 [](Second&, const std::string& file) {
                     const fs::path copy = fs::path(file).parent_path() / "COPY";
                     fs::create_directory(copy);
                     BuildingFile building((copy / "LPU_MT.TPS").string());
                     ASSERT_EQ(building.error(), 0);
                     EXPECT_EQ(backupDataFile(file, building.path()), 0);
                     EXPECT_EQ(placeSet({&building}), 0);
                 }},
        SideStep{"CompletesItAtStart",
                 {},
                 [](Second&, const std::string& file) {
                     static const TableDescription people = testing::peopleTable();
                     Record record(people);
                     record.clear();
                     record.setInteger(0, 1);
                     // The file holds records: it is left as it is, once the lock lets it look.
                     const int e = completeDataFile(file, {{&people, {}}}, {{"PEOPLE", record}});
                     EXPECT_TRUE(e == 0 || e == DataErr::FileLocked) << e;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The second station of the cases above, started by them as a process of its own: it asks the system
// whether the file's lock bytes are held, then adds its records in a transaction and commits.
TEST(HeldLocks, SecondStation)
{
    const char* file = std::getenv(SecondStationFile);
    const char* report = std::getenv(SecondStationReport);
    if (!file || !report)
        GTEST_SKIP() << "a station started by the cases of HeldLocks";
    const bool held = testing::lockBytesHeld(file);
    setDataWorkFolder(fs::path(file).parent_path().string());
    int commit = 0;
    {
        DataSession s;
        const TableDescription people = testing::peopleTable();
        TableCopy t(people, s);
        commit = t.open(file);
        if (commit == 0) {
            DataTransaction tr(s, {&t}, 1);
            commit = tr.error() ? tr.error() : addPeople(t, StationRecords, StationCount);
            commit = commit ? commit : tr.commit();
        }
    }
    testing::writeBytes(report,
                        std::string(held ? "held" : "free") + "\n" + numberText(std::int64_t(commit)) + "\n");
}

} // namespace
} // namespace rt
