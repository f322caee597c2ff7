// The unload for a period and the year archive, on real data files in a folder of the test's own:
// which dated records go and which stay, the whole copies, the move of the closed records, an
// archive interrupted between its commit and the deletions, the unload beside another station that
// reads or writes the working base, and the dialogs with their refusals.
#include "shell/exchange/unload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "data/application_tables.h"
#include "library/globals/globals.h"
#include "library/setup/installation.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/tests/data_test_support.h"
#include "runtime/data/tests/full_disk.h"
#include "runtime/data/tests/slow_reads.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "shell/exchange/tests/exchange_files.h"
#include "shell/exchange/unload_run.h"
#include "shell/exchange/unload_stamp.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

std::string day(int y, int m, int d)
{
    return std::to_string(rt::dayNumber(y, m, d));
}

// The table's name inside its file.
std::string inFile(const char* label)
{
    const rt::TableDescription& d = *data::tableByLabel(label);
    return d.nameInFile.empty() ? d.label : d.nameInFile;
}

void add(const std::string& path, const char* label, Fields fields)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    ASSERT_EQ(t.create(path, inFile(label)), 0) << label;
    t.record().clear();
    for (const auto& [field, value] : fields)
        ASSERT_TRUE(t.record().setText(field, value)) << field;
    ASSERT_EQ(t.add(), 0) << label;
}

// The records of a table: -1 when the file or the table is not there.
std::int64_t count(const std::string& path, const char* label)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    if (t.openExisting(path, inFile(label)) != 0)
        return -1;
    return t.count().value();
}

// How many records of the table hold the value in the field.
int holding(const std::string& path, const char* label, const char* field, const std::string& value)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    if (t.openExisting(path, inFile(label)) != 0)
        return 0;
    int n = 0;
    t.setStart();
    std::string text;
    while (t.next() == 0)
        n += t.record().text(field, text) && rt::clip(text) == value ? 1 : 0;
    return n;
}

// Sets the field of every record of the table whose field `where` holds the value.
void change(const std::string& path, const char* label, const char* where, const std::string& value,
            const char* field, const std::string& to)
{
    rt::DataSession session;
    rt::TableCopy t(*data::tableByLabel(label), session);
    ASSERT_EQ(t.openExisting(path, inFile(label)), 0);
    t.setStart();
    std::string text;
    while (t.next() == 0) {
        if (t.record().text(where, text) && rt::clip(text) == value) {
            t.record().setText(field, to);
            ASSERT_EQ(t.put(), 0);
        }
    }
}

// A dated record of each kind around the second quarter of 2012 and the year 2012.
struct DatedCase {
    const char* name;
    std::string start, end;
    bool inQuarter; // kept by an unload of the second quarter of 2012
    bool inYear;    // kept by the archive of 2012
    bool closed;    // moved by the archive of 2012
};

const DatedCase datedCases[] = {
    {"OpenBeforeThePeriod", day(2011, 5, 1), "0", true, true, false},
    {"EndedBeforeTheQuarter", day(2011, 1, 1), day(2012, 3, 31), false, true, true},
    {"StartsAfterTheQuarter", day(2012, 7, 1), "0", false, true, false},
    {"ClosedWithinTheQuarter", day(2012, 1, 10), day(2012, 5, 5), true, true, true},
    {"EndsAfterTheYear", day(2012, 5, 1), day(2013, 2, 1), true, true, false},
    {"EndedBeforeTheYear", day(2010, 1, 1), day(2011, 6, 1), false, false, false},
    {"EndsOnTheFirstDay", day(2011, 3, 1), day(2012, 4, 1), true, true, true},
    {"StartsOnTheLastDay", day(2012, 6, 30), "0", true, true, false},
    {"StartsAfterTheYear", day(2013, 3, 1), "0", false, false, false},
};

// The working base every test starts from, made once and copied: the data files of the hospital
// with the dated records of every case, each with its children.
void makeBase(const std::string& folder)
{
    add(folder + "REG_MT.TPS", "VERSIA", {{"VER:NAME", "1.91"}});
    add(folder + "INV_MT.TPS", "AA15", {{"AA15:IDMT", "INV"}});
    const std::string lpu = folder + "LPU_MT.TPS";
    add(lpu, "VERSIA", {{"VER:NAME", "1.91"}});
    add(lpu, "AA1", {{"AA1:ID", "H1"}});
    for (const char* device : {"M1", "M2", "M3"})
        add(lpu, "AA15", {{"AA15:IDMT", device}});
    int n = 0;
    for (const DatedCase& c : datedCases) {
        const std::string i = std::to_string(++n), link = c.name;
        add(lpu, "AA151", {{"AA151:IDMT", "M1"}, {"AA151:DN", c.start}, {"AA151:DK", c.end},
                           {"AA151:VIDR", i}, {"AA151:ID", link}});
        add(lpu, "AA152", {{"AA152:ID", link}, {"AA152:NAME", "деталь"}});
        add(lpu, "AA153", {{"AA153:ID", link}, {"AA153:NAME", "узел"}});
        add(lpu, "AA155", {{"AA155:IDMTO", "M1"}, {"AA155:IDN", link}, {"AA155:PS", i},
                           {"AA155:DP", c.start}, {"AA155:ID", c.end}});
        add(lpu, "AA156", {{"AA156:IDMT", "M1"}, {"AA156:DT", c.start}, {"AA156:DK", c.end},
                           {"AA156:NSM", i}, {"AA156:COMM", link}});
        add(lpu, "AA17", {{"AA17:ID", "H1"}, {"AA17:DN", c.start}, {"AA17:DK", c.end}, {"AA17:ND", i},
                          {"AA17:IDD", link}});
        add(lpu, "AA17VD", {{"AA17V:IDD", link}, {"AA17V:KOD", "7"}});
        add(lpu, "AA18", {{"AA18:IDD", link}, {"AA18:IDMT", "M2"}});
    }
}

const rt::testing::TempFolder& made()
{
    static const rt::testing::TempFolder folder;
    static const bool done = (makeBase(folder.path().string() + "/"), true);
    (void)done;
    return folder;
}

constexpr std::int64_t kCases = std::int64_t(std::size(datedCases));

class Unload : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.path().string() + "/";
        base = root + "base/";
        fs::create_directories(base);
        glo::process().PATHBASE = base;
        glo::process().PATHBASE1 = base;
        glo::process().PATHTEMP = root + "temp/";
        fs::create_directories(glo::process().PATHTEMP);
        for (const auto& file : fs::directory_iterator(made().path()))
            fs::copy_file(file.path(), base + file.path().filename().string());
        driver.fixClock(rt::dayNumber(2013, 6, 14), rt::timeNumber(10, 0, 0));
    }

    UnloadOutcome unload(const std::string& target, DayPeriod period, bool archive,
                         std::function<void()> between = {})
    {
        fs::create_directories(target);
        UnloadJob job;
        job.dataFolder = base;
        job.target = target;
        job.period = period;
        job.archive = archive;
        job.betweenArchiveAndDeletion = std::move(between);
        return runUnload(job);
    }
    // Runs UNLOADDATA of the kind to its end; answer plays the user at the period dialog.
    void unloadData(const char* kind, const std::function<void()>& answer)
    {
        bool done = false;
        driver.start([&] {
            UNLOADDATA(kind);
            done = true;
        });
        if (answer)
            answer();
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 30000));
        driver.verifyScriptDone();
    }
    // Every file below the test's folder, with its size and time, to tell that nothing was written.
    std::set<std::string> files()
    {
        std::set<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(root))
            all.insert(e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "dir"));
        return all;
    }

    // Where each dated table keeps the case's name, and the children that follow their parent.
    struct Place {
        const char* label;
        const char* field;
    };
    static constexpr Place places[] = {{"AA151", "AA151:ID"},   {"AA152", "AA152:ID"}, {"AA153", "AA153:ID"},
                                       {"AA155", "AA155:IDN"},  {"AA156", "AA156:COMM"}, {"AA17", "AA17:IDD"},
                                       {"AA17VD", "AA17V:IDD"}, {"AA18", "AA18:IDD"}};

    lib::Installation installation;
    lib::WindowDriver driver;
    rt::testing::TempFolder folder;
    std::string root, base;
    const DayPeriod quarter{rt::dayNumber(2012, 4, 1), rt::dayNumber(2012, 6, 30)};
    const DayPeriod year{rt::dayNumber(2012, 1, 1), rt::dayNumber(2012, 12, 31)};
};

TEST_F(Unload, APeriodKeepsTheRecordsItOverlapsWithTheirChildren)
{
    const std::string out = root + "out/";
    const UnloadOutcome outcome = unload(out, quarter, false);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    for (const DatedCase& c : datedCases)
        for (const Place& p : places)
            EXPECT_EQ(holding(out + "LPU_MT.TPS", p.label, p.field, c.name), c.inQuarter ? 1 : 0)
                << c.name << " " << p.label;
    // The working base is left as it was.
    for (const Place& p : places)
        EXPECT_EQ(count(base + "LPU_MT.TPS", p.label), kCases) << p.label;
}

TEST_F(Unload, WholeFilesAndTablesAreCopiedAndASecondUnloadReplacesThem)
{
    const std::string out = root + "out/";
    std::string earlierStamp;
    for (int round = 0; round < 2; ++round) {
        const UnloadOutcome outcome = unload(out, quarter, false);
        ASSERT_TRUE(outcome.ok()) << outcome.failure;
        EXPECT_EQ(count(out + "INV_MT.TPS", "AA15"), 1);
        // The version record of each file, with the run's stamp after the version.
        for (const char* file : {"REG_MT.TPS", "LPU_MT.TPS"})
            EXPECT_EQ(exchangetest::versionsOf(out + file), std::vector<std::string>{"1.91"}) << file;
        const std::string stamp = unloadStampOf(out + "LPU_MT.TPS").value_or("");
        EXPECT_EQ(stamp.rfind("выгрузка ", 0), 0u) << stamp;
        EXPECT_EQ(unloadStampOf(out + "REG_MT.TPS"), stamp);
        EXPECT_NE(stamp, earlierStamp);
        earlierStamp = stamp;
        EXPECT_EQ(count(out + "LPU_MT.TPS", "AA1"), 1);
        EXPECT_EQ(count(out + "LPU_MT.TPS", "AA15"), 3);
        EXPECT_EQ(count(out + "LPU_MT.TPS", "AA151"), 5);
        EXPECT_EQ(outcome.copied.at("AA15"), 3);
        // Every whole table is there, empty or not.
        for (const std::string& label : wholeHospitalTables())
            EXPECT_GE(count(out + "LPU_MT.TPS", label.c_str()), 0) << label;
        EXPECT_EQ(rt::checkDataFile(out + "LPU_MT.TPS"), 0);
    }
}

TEST_F(Unload, TheYearArchiveMovesExactlyTheClosedRecordsAndKeepsThemOnASecondRun)
{
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    UnloadOutcome outcome = unload(out, year, true);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    for (const DatedCase& c : datedCases) {
        for (const Place& p : places) {
            EXPECT_EQ(holding(out + "LPU_MT.TPS", p.label, p.field, c.name), c.inYear ? 1 : 0)
                << c.name << " " << p.label;
            EXPECT_EQ(holding(base + "LPU_MT.TPS", p.label, p.field, c.name), c.closed ? 0 : 1)
                << c.name << " " << p.label;
        }
    }
    EXPECT_EQ(outcome.moved.at("AA151"), 3);
    EXPECT_FALSE(fs::exists(out + "UNLOAD.TMP"));

    // One more work of 2012 is closed, and a work open at the first run closes within 2012: the
    // archive then holds both beside the ones moved before, the second once, as it is now.
    change(base + "LPU_MT.TPS", "AA151", "AA151:ID", "OpenBeforeThePeriod", "AA151:DK", day(2012, 12, 1));
    add(base + "LPU_MT.TPS", "AA151", {{"AA151:IDMT", "M3"}, {"AA151:DN", day(2012, 2, 1)},
                                       {"AA151:DK", day(2012, 11, 30)}, {"AA151:ID", "Later"}});
    add(base + "LPU_MT.TPS", "AA152", {{"AA152:ID", "Later"}, {"AA152:NAME", "деталь"}});
    outcome = unload(out, year, true);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    for (const DatedCase& c : datedCases)
        EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA151", "AA151:ID", c.name), c.inYear ? 1 : 0) << c.name;
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA151", "AA151:ID", "Later"), 1);
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA152", "AA152:ID", "Later"), 1);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA151", "AA151:ID", "Later"), 0);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA152", "AA152:ID", "Later"), 0);
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA151", "AA151:DK", day(2012, 12, 1)), 1);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA151", "AA151:ID", "OpenBeforeThePeriod"), 0);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA152", "AA152:ID", "OpenBeforeThePeriod"), 0);
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA152", "AA152:ID", "OpenBeforeThePeriod"), 1);
}

TEST_F(Unload, AChildSharedWithAContractThatStaysStaysToo)
{
    // Two contracts share one link: the one closed in 2012 moves, the open one keeps the children.
    add(base + "LPU_MT.TPS", "AA17", {{"AA17:ID", "H2"}, {"AA17:DN", day(2012, 1, 1)}, {"AA17:DK", day(2012, 3, 1)},
                                      {"AA17:ND", "1"}, {"AA17:IDD", "Shared"}});
    add(base + "LPU_MT.TPS", "AA17", {{"AA17:ID", "H2"}, {"AA17:DN", day(2012, 3, 2)}, {"AA17:DK", "0"},
                                      {"AA17:ND", "2"}, {"AA17:IDD", "Shared"}});
    add(base + "LPU_MT.TPS", "AA18", {{"AA18:IDD", "Shared"}, {"AA18:IDMT", "M3"}});
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    const UnloadOutcome outcome = unload(out, year, true);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA17", "AA17:IDD", "Shared"), 2);
    EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA18", "AA18:IDD", "Shared"), 1);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA17", "AA17:IDD", "Shared"), 1);
    EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA18", "AA18:IDD", "Shared"), 1);
}

TEST_F(Unload, AKillBetweenTheArchiveAndTheDeletionLeavesBothAndASecondRunCompletes)
{
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    const pid_t pid = ::fork();
    if (pid == 0) {
        unload(out, year, true, [] { ::_exit(0); });
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (const char* file : {"LPU_MT.TPS", "SAVE/YEAR/QJB2012/LPU_MT.TPS"})
        EXPECT_EQ(rt::checkDataFile(base + file), 0) << file;
    for (const DatedCase& c : datedCases) {
        EXPECT_EQ(holding(base + "LPU_MT.TPS", "AA151", "AA151:ID", c.name), 1) << c.name;
        EXPECT_EQ(holding(out + "LPU_MT.TPS", "AA151", "AA151:ID", c.name), c.inYear ? 1 : 0) << c.name;
    }
    const UnloadOutcome outcome = unload(out, year, true);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    for (const DatedCase& c : datedCases) {
        for (const Place& p : places) {
            EXPECT_EQ(holding(base + "LPU_MT.TPS", p.label, p.field, c.name), c.closed ? 0 : 1) << c.name;
            EXPECT_EQ(holding(out + "LPU_MT.TPS", p.label, p.field, c.name), c.inYear ? 1 : 0) << c.name;
        }
    }
}

TEST_F(Unload, AFailedCopyStopsTheArchiveBeforeAnythingIsDeleted)
{
    rt::testing::writeBytes(base + "INV_MT.TPS", "not a data file");
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    const UnloadOutcome outcome = unload(out, year, true);
    EXPECT_EQ(outcome.failure.rfind("Файл " + base + "INV_MT.TPS не скопирован: ", 0), 0u) << outcome.failure;
    EXPECT_EQ(count(base + "LPU_MT.TPS", "AA151"), kCases);
    EXPECT_FALSE(fs::exists(out + "REG_MT.TPS"));
    EXPECT_FALSE(fs::exists(out + "LPU_MT.TPS"));
}

// A working file that does not exist yet holds no records: the archive writes it with its tables,
// empty, and moves the closed records all the same.
TEST_F(Unload, AMissingActFileIsNoFailureOfTheArchive)
{
    fs::remove(base + "INV_MT.TPS");
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    const UnloadOutcome outcome = unload(out, year, true);
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    EXPECT_EQ(count(out + "INV_MT.TPS", "AOC1"), 0);
    EXPECT_EQ(count(out + "INV_MT.TPS", "AKT"), 0);
    EXPECT_EQ(count(base + "LPU_MT.TPS", "AA151"), 6);
    EXPECT_FALSE(fs::exists(base + "INV_MT.TPS"));
}

// The files being built under a building name of the file in the folder.
int buildingFiles(const std::string& folder, const std::string& name)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string file = e.path().filename().string();
        n += file.starts_with("." + name + ".") && file.ends_with(".building") ? 1 : 0;
    }
    return n;
}

// ---- Beside another station ----------------------------------------------------------------------

// What the station started by the cases below is told: the working hospital file, what it does
// with it while the unload runs ("reads": a list being read, its read transaction held; "writes": a
// long write, its transaction held; "idle": nothing), and the pipe ends it talks through ("<read>
// <write>").
constexpr const char* StationFileVariable = "YARVEN_UNLOAD_STATION_FILE";
constexpr const char* StationHoldsVariable = "YARVEN_UNLOAD_STATION_HOLDS";
constexpr const char* StationPipesVariable = "YARVEN_UNLOAD_STATION_PIPES";

using rt::testing::lineFrom;
using rt::testing::lineTo;

// Another station on the data folder: this test program started afresh (UnloadBeside.Station) on
// the working hospital file. It says "held" once it holds the file as it was told, saves a device
// when asked ("save", answered "saved <error>"), saves a device every 20 ms from "saving" until the
// next line ("stop", answered "saves <saves> <failed> <longest ms>"), holds a write transaction
// for a while ("hold <ms>", answered "holding" once it holds it; it holds nothing after), and ends
// when told ("end").
class OtherStation {
public:
    OtherStation(const std::string& file, const char* holds)
        : line_("UnloadBeside.Station",
                {std::string(StationFileVariable) + "=" + file,
                 std::string(StationHoldsVariable) + "=" + holds},
                StationPipesVariable),
          held_(line_.started() && line_.line() == "held")
    {
    }

    bool held() const { return held_; }
    // The answer of the station's save: 0 when it saved, -1 when it did not answer.
    int save()
    {
        EXPECT_TRUE(line_.say("save"));
        const std::string answer = line_.line();
        int error = -1;
        if (answer.rfind("saved ", 0) == 0)
            std::from_chars(answer.data() + 6, answer.data() + answer.size(), error);
        return error;
    }
    // Tells the station to save every 20 ms until stopSaving.
    void startSaving() { EXPECT_TRUE(line_.say("saving")); }
    // The station's saves since startSaving: saves, failed ones, the longest in ms (empty when it
    // did not answer).
    std::vector<long> stopSaving()
    {
        EXPECT_TRUE(line_.say("stop"));
        std::vector<long> numbers;
        const std::optional<std::string> answer = line_.lineWithin(10000);
        for (const char* p = answer ? answer->data() : nullptr; p && p < answer->data() + answer->size();) {
            long n = 0;
            const auto [next, error] = std::from_chars(p, answer->data() + answer->size(), n);
            if (error == std::errc())
                numbers.push_back(n);
            p = next == p ? p + 1 : next;
        }
        return numbers;
    }
    // Tells the station to hold a write transaction for ms; whether it holds it now.
    bool holdFor(int ms)
    {
        EXPECT_TRUE(line_.say("hold " + std::to_string(ms)));
        return line_.line() == "holding";
    }
    // Lets the station end; whether it ended well.
    bool end() { return line_.end(); }

private:
    rt::testing::StationLine line_;
    bool held_ = false;
};

// The station of the cases below, started by them as a process of its own.
TEST(UnloadBeside, Station)
{
    const char* file = std::getenv(StationFileVariable);
    const char* holds = std::getenv(StationHoldsVariable);
    int in = -1, out = -1;
    if (!file || !holds || !rt::testing::stationEnds(StationPipesVariable, in, out))
        GTEST_SKIP() << "a station started by the cases of UnloadBeside";
    const bool reads = std::string(holds) == "reads", idle = std::string(holds) == "idle";
    rt::DataSession session;
    rt::TableCopy devices(*data::tableByLabel("AA15"), session);
    ASSERT_EQ(devices.openExisting(file, inFile("AA15"), rt::OpenMode::Shared), 0);
    const auto addDevice = [&](const char* id) {
        devices.record().clear();
        devices.record().setText("AA15:IDMT", id);
        return devices.add();
    };
    std::optional<rt::ReadTransaction> reading;
    std::optional<rt::DataTransaction> writing;
    const auto hold = [&] {
        if (idle)
            return;
        if (reads) {
            reading.emplace(session);
            ASSERT_EQ(devices.setStart(), 0);
            ASSERT_EQ(devices.next(), 0);
        } else {
            writing.emplace(session, std::vector<rt::TableCopy*>{&devices}, 1);
            ASSERT_EQ(writing->error(), 0);
            ASSERT_EQ(addDevice("HELD"), 0);
        }
    };
    const auto save = [&](const char* id) {
        // A save as a form makes it: the list's read ends first, the save waits as long as saves do.
        reading.reset();
        rt::DataTransaction transaction(session, {&devices}, 1);
        int e = transaction.error();
        if (e == 0)
            e = addDevice(id);
        if (e == 0)
            e = transaction.commit();
        return e;
    };
    hold();
    lineTo(out, "held");
    for (std::string command = lineFrom(in);; command = lineFrom(in)) {
        if (command == "save") {
            lineTo(out, "saved " + std::to_string(save("SAVED")));
            hold();
        } else if (command == "saving") {
            long saves = 0, failed = 0, longest = 0;
            for (pollfd told{in, POLLIN, 0}; ::poll(&told, 1, 20) == 0;) {
                const auto t0 = std::chrono::steady_clock::now();
                failed += save(("S" + std::to_string(saves++)).c_str()) != 0 ? 1 : 0;
                longest = std::max(longest, long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - t0)
                                                     .count()));
            }
            lineFrom(in);
            lineTo(out, "saves " + std::to_string(saves) + " " + std::to_string(failed) + " " +
                            std::to_string(longest));
        } else if (command.rfind("hold ", 0) == 0) {
            reading.reset();
            {
                rt::DataTransaction transaction(session, {&devices}, 1);
                ASSERT_EQ(transaction.error(), 0);
                ASSERT_EQ(addDevice("LONG"), 0);
                lineTo(out, "holding");
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(command.substr(5))));
                ASSERT_EQ(transaction.commit(), 0);
            }
        } else {
            break;
        }
    }
    reading.reset();
    if (writing)
        EXPECT_EQ(writing->commit(), 0);
}

struct BesideCase {
    const char* name;
    const char* holds;
    bool archive;
    bool saves; // the station saves a device while the unload writes its tables
};

void PrintTo(const BesideCase& c, std::ostream* out)
{
    *out << c.name;
}

const BesideCase besideCases[] = {
    {"PeriodBesideAReader", "reads", false, true},
    {"PeriodBesideAWriter", "writes", false, false},
    {"ArchiveBesideAReader", "reads", true, true},
    {"ArchiveBesideAWriter", "writes", true, false},
};

class UnloadBeside : public Unload, public ::testing::WithParamInterface<BesideCase> {};

// The unload only reads the working base: another station that reads it or writes it all the while
// neither fails the unload nor waits for it to save. The year archive deletes from the working base
// at its end: while the other station holds it past the wait, the deletions are refused, named by
// the working file and their tables, and the base keeps every record.
TEST_P(UnloadBeside, AnotherStationReadingOrWritingTheBase)
{
    const BesideCase& c = GetParam();
    const std::string lpu = base + "LPU_MT.TPS";
    const std::string out = c.archive ? base + "SAVE/YEAR/QJB2012/" : root + "out/";
    fs::create_directories(out);
    OtherStation station(lpu, c.holds);
    ASSERT_TRUE(station.held());
    int saved = -1;
    UnloadJob job;
    job.dataFolder = base;
    job.target = out;
    job.period = c.archive ? year : quarter;
    job.archive = c.archive;
    job.temporaryFolder = glo::process().PATHTEMP;
    // The station holds the base all the while: the deletions wait a second for it, not their usual
    // while, to keep the test short.
    job.deletionWaitSeconds = 1;
    // The copy of the working hospital file the run reads is in the temporary folder, not beside
    // the target (where only the files of the target are built).
    int besideTarget = -1, inTemporary = -1;
    job.showing = [&](const std::string& name) {
        if (name != "AA151")
            return;
        besideTarget = buildingFiles(out, "LPU_MT.TPS");
        inTemporary = buildingFiles(glo::process().PATHTEMP, "LPU_MT.TPS");
        if (c.saves)
            saved = station.save();
    };
    const UnloadOutcome outcome = runUnload(job);
    EXPECT_TRUE(station.end());
    EXPECT_EQ(besideTarget, 1);
    EXPECT_EQ(inTemporary, 1);
    EXPECT_EQ(buildingFiles(glo::process().PATHTEMP, "LPU_MT.TPS"), 0);
    if (c.saves)
        EXPECT_EQ(saved, 0);
    EXPECT_EQ(holding(lpu, "AA15", "AA15:IDMT", "SAVED"), c.saves ? 1 : 0);
    EXPECT_EQ(count(out + "LPU_MT.TPS", "AA151"), c.archive ? 7 : 5);
    if (!c.archive) {
        EXPECT_TRUE(outcome.ok()) << outcome.failure;
        // What the run read and built beside its files is gone.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"INV_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}));
        return;
    }
    EXPECT_EQ(outcome.failure.rfind("Не удалены записи таблиц AA151, AA152, AA153, ", 0), 0u)
        << outcome.failure;
    EXPECT_NE(outcome.failure.find(" (" + lpu + "): " + rt::dataErrorText(rt::DataErr::FileLocked)),
              std::string::npos)
        << outcome.failure;
    // It says that the archive is written, which records stay in the base, and how to finish.
    const std::string left =
        "|Архив записан в " + out +
        "LPU_MT.TPS, но перенесённые в него записи остались и в рабочей базе (AA151 - 3, "
        "AA152 - 3, AA153 - 3, AA155 - 3, AA156 - 3, AA17 - 3, AA17VD - 3, AA18 - 3).|"
        "Повторите выгрузку архива за этот год: записи будут удалены из базы, а в архиве не "
        "появятся дважды.";
    EXPECT_NE(outcome.failure.find(left), std::string::npos) << outcome.failure;
    for (const Place& p : places)
        EXPECT_EQ(count(lpu, p.label), kCases) << p.label;
    // Run again once the station is gone, the archive finishes: the records leave the base and the
    // archive holds each of them once.
    job.showing = {};
    const UnloadOutcome again = runUnload(job);
    ASSERT_TRUE(again.ok()) << again.failure;
    for (const DatedCase& dc : datedCases) {
        for (const Place& p : places) {
            EXPECT_EQ(holding(out + "LPU_MT.TPS", p.label, p.field, dc.name), dc.inYear ? 1 : 0)
                << dc.name << " " << p.label;
            EXPECT_EQ(holding(lpu, p.label, p.field, dc.name), dc.closed ? 0 : 1)
                << dc.name << " " << p.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadBeside, ::testing::ValuesIn(besideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive's deletions wait for a station's long transaction (two seconds, twice a save's wait)
// to end, as a long run can, and then move the records.
TEST_F(Unload, TheArchiveDeletesBesideAStationsLongTransaction)
{
    const std::string lpu = base + "LPU_MT.TPS";
    OtherStation station(lpu, "idle");
    ASSERT_TRUE(station.held());
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    fs::create_directories(out);
    UnloadJob job;
    job.dataFolder = base;
    job.target = out;
    job.temporaryFolder = glo::process().PATHTEMP;
    job.period = year;
    job.archive = true;
    job.betweenArchiveAndDeletion = [&] { EXPECT_TRUE(station.holdFor(2000)); };
    const UnloadOutcome outcome = runUnload(job);
    EXPECT_TRUE(station.end());
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    EXPECT_EQ(outcome.moved.at("AA151"), 3);
    EXPECT_EQ(holding(lpu, "AA15", "AA15:IDMT", "LONG"), 1);
    for (const DatedCase& c : datedCases)
        EXPECT_EQ(holding(lpu, "AA151", "AA151:ID", c.name), c.closed ? 0 : 1) << c.name;
}

// A station saves every 20 ms while the period unload copies a large working hospital file (read
// as from a slow disk: a copy held whole would keep a save waiting seconds): none of its saves waits
// for the unload past a moment, and the unload, left no quiet moment within its patience, ends
// within a bound saying so, with nothing written into the target and nothing left in the
// temporary folder.
TEST_F(Unload, APeriodUnloadGivesWayToAStationThatSavesAllTheWhile)
{
    const std::string lpu = base + "LPU_MT.TPS";
    {
        rt::DataSession session;
        rt::TableCopy devices(*data::tableByLabel("AA15"), session);
        ASSERT_EQ(devices.openExisting(lpu, inFile("AA15")), 0);
        rt::DataTransaction transaction(session, {&devices}, 1);
        for (int i = 0; i < 20000; ++i) {
            devices.record().clear();
            devices.record().setText("AA15:IDMT", "D" + std::to_string(i));
            devices.record().setText("AA15:NAME", "Аппарат номер " + std::to_string(i));
            ASSERT_EQ(devices.add(), 0);
        }
        ASSERT_EQ(transaction.commit(), 0);
    }
    const std::string out = root + "out/";
    OtherStation station(lpu, "idle");
    ASSERT_TRUE(station.held());
    rt::setSnapshotPatience(2000);
    std::vector<long> saves;
    long long took = 0;
    UnloadOutcome outcome;
    {
        const rt::testing::SlowReads slow(lpu, std::chrono::microseconds(2000));
        station.startSaving();
        const auto t0 = std::chrono::steady_clock::now();
        UnloadJob job;
        job.dataFolder = base;
        job.target = out;
        job.temporaryFolder = glo::process().PATHTEMP;
        job.period = quarter;
        fs::create_directories(out);
        outcome = runUnload(job);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                   .count();
        saves = station.stopSaving();
    }
    rt::setSnapshotPatience(30000);
    EXPECT_TRUE(station.end());
    EXPECT_EQ(outcome.failure,
              "Файл " + lpu +
                  " не прочитан: другие станции всё время сохраняли в него записи, и выгрузка "
                  "уступила им. Повторите выгрузку позже.");
    EXPECT_LT(took, 10000);
    ASSERT_EQ(saves.size(), 3u) << "the station did not report";
    EXPECT_GE(saves[0], 10);
    EXPECT_EQ(saves[1], 0) << "saves refused";
    EXPECT_LT(saves[2], 1000) << "a save waited for the unload";
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(fs::is_empty(glo::process().PATHTEMP));
}

// ---- The dialogs ---------------------------------------------------------------------------------

constexpr const char* Notice = "Если вы не уверены в надежности электропитания, \nто при выборе периода нажмите на "
                               "кнопку \"Отменить\" \nи в настройках сделать \"Сохранить базу\"!";

// An unload or a year archive that finds the disk full says so first, with the database's own
// reason after it, whichever write found it (a data file's copy, the files' tables, the records),
// and the working base keeps its records.
TEST_F(Unload, AFullDiskIsSaidFirst)
{
    // Room for a file of the working base's region and act files, not for its hospital file.
    const std::string whole = root + "whole/";
    ASSERT_TRUE(unload(whole, quarter, false).ok());
    const auto files =
        std::int64_t(std::max(fs::file_size(whole + "REG_MT.TPS"), fs::file_size(whole + "INV_MT.TPS")));
    ASSERT_LT(files + 4096, std::int64_t(fs::file_size(whole + "LPU_MT.TPS")));
    for (const bool archive : {false, true}) {
        for (const std::int64_t room : {std::int64_t(1024), files + 4096}) {
            SCOPED_TRACE(std::string(archive ? "archive" : "period") + ", room " + std::to_string(room));
            const std::string out = root + (archive ? "archive" : "out") + std::to_string(room) + "/";
            fs::create_directories(out);
            UnloadOutcome outcome;
            {
                rt::testing::FullDisk full(out, room);
                outcome = unload(out, archive ? year : quarter, archive);
            }
            EXPECT_EQ(outcome.failure.rfind("Недостаточно места на диске. ", 0), 0u) << outcome.failure;
            EXPECT_NE(outcome.failure.find("database or disk is full"), std::string::npos) << outcome.failure;
            for (const Place& p : places)
                EXPECT_EQ(count(base + "LPU_MT.TPS", p.label), kCases) << p.label;
        }
    }
}

TEST_F(Unload, APeriodUnloadEndsWithItsMessage)
{
    const std::string out = root + "out/";
    driver.expectFileDialog(out, "Выберите маршрут для копирования выбранного периода");
    driver.expectMessage("Выгрузка данных \nПериод : за II квартал 2012 года\nв " + out +
                             "\nзавершена!\nВремя выполнения : 00:00:00",
                         "OK", "Сообщение");
    unloadData("ПЕРИОД", [&] {
        auto w = driver.window("Выберите копируемый период!");
        EXPECT_EQ(w.text("?PHRASE"), " за 2013 год");
        w.choose("?YEAR", "2012").choose("?MODE", 2).choose("?QUARTER", 2).press("?OK");
    });
    EXPECT_EQ(count(out + "LPU_MT.TPS", "AA151"), 5);
    EXPECT_EQ(count(base + "LPU_MT.TPS", "AA151"), kCases);
}

TEST_F(Unload, TheYearArchiveFromItsDialogs)
{
    driver.expectMessage(Notice, "OK", "Сообщение");
    const std::string out = base + "SAVE/YEAR/QJB2012/";
    driver.expectMessage("Выгрузка данных \n за 2012 год\nв " + out + "\nзавершена!\nВремя выполнения : 00:00:00",
                         "OK", "Сообщение");
    unloadData("ГОД", [&] { driver.window("Выберите выгружаемый год!").choose("?YEAR", "2012").press("?OK"); });
    EXPECT_EQ(count(out + "LPU_MT.TPS", "AA151"), 7);
    EXPECT_EQ(count(base + "LPU_MT.TPS", "AA151"), 6);
}

// A refusal or a cancel: what the dialogs are told, and what must be found written afterwards
// (nothing).
struct RefusalCase {
    const char* name;
    const char* kind;
    void (*script)(lib::WindowDriver& driver, const std::string& root, const std::string& base);
    void (*period)(lib::WindowDriver& driver); // answers the period dialog; null when it does not open
};

void chooseQuarter(lib::WindowDriver& d)
{
    d.window("Выберите копируемый период!").choose("?YEAR", "2012").choose("?MODE", 2).press("?OK");
}

const RefusalCase refusalCases[] = {
    {"CurrentYear", "ГОД",
     [](lib::WindowDriver& d, const std::string&, const std::string&) {
         d.expectMessage(Notice, "OK", "Сообщение");
         d.expectMessage("Текущий год нельзя выгружать!", "OK", "Ошибка");
     },
     [](lib::WindowDriver& d) { d.window("Выберите выгружаемый год!").press("?OK"); }},
    {"Quarter", "ГОД",
     [](lib::WindowDriver& d, const std::string&, const std::string&) {
         d.expectMessage(Notice, "OK", "Сообщение");
         d.expectMessage("Нужно выбрать год!", "OK", "Ошибка");
     },
     [](lib::WindowDriver& d) {
         d.window("Выберите выгружаемый год!").choose("?YEAR", "2012").choose("?MODE", 2).press("?OK");
     }},
    {"CancelTheYear", "ГОД",
     [](lib::WindowDriver& d, const std::string&, const std::string&) {
         d.expectMessage(Notice, "OK", "Сообщение");
     },
     [](lib::WindowDriver& d) { d.window("Выберите выгружаемый год!").press("?CANCEL"); }},
    {"DataFolderInsideAYearArchive", "ГОД",
     [](lib::WindowDriver& d, const std::string&, const std::string& base) {
         const std::string archive = base + "SAVE/YEAR/QJB2011/";
         fs::create_directories(archive);
         glo::process().PATHBASE = archive;
         d.expectMessage("Это уже по одному году!" + archive, "OK", "Внимание");
     },
     nullptr},
    {"TheDataFolder", "ПЕРИОД",
     [](lib::WindowDriver& d, const std::string&, const std::string& base) {
         d.expectFileDialog(base, "Выберите маршрут для копирования выбранного периода");
         d.expectMessage("Выберите другой путь, вы выбрали путь к рабочей базе!", "OK", "Ошибка");
     },
     chooseQuarter},
    {"ItsParent", "ПЕРИОД",
     [](lib::WindowDriver& d, const std::string& root, const std::string&) {
         d.expectFileDialog(root, "Выберите маршрут для копирования выбранного периода");
         d.expectMessage("Выберите другой путь, вы выбрали путь к рабочей базе!", "OK", "Ошибка");
     },
     chooseQuarter},
    {"CancelTheFolder", "ПЕРИОД",
     [](lib::WindowDriver& d, const std::string&, const std::string&) {
         d.expectFileDialog("", "Выберите маршрут для копирования выбранного периода");
     },
     chooseQuarter},
    {"CancelThePeriod", "ПЕРИОД", [](lib::WindowDriver&, const std::string&, const std::string&) {},
     [](lib::WindowDriver& d) { d.window("Выберите копируемый период!").press("?CANCEL"); }},
};

class UnloadRefusal : public Unload, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UnloadRefusal, WritesNothing)
{
    const RefusalCase& c = GetParam();
    c.script(driver, root, base);
    const std::set<std::string> before = files();
    unloadData(c.kind, [&] {
        if (c.period)
            c.period(driver);
    });
    EXPECT_EQ(files(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace shell
