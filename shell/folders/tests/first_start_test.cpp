// The first start of a station, as a process of its own: killed (SIGKILL) at each step of making
// its data files, after which the next start goes on and finds every file whole; and two stations
// starting at the same moment on one fresh data folder, which both start. The stations are this
// test program run again with one case and the station's folders in its environment.
#include "data/directory/table_file_names.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/whole_data_file.h"
#include "shell/folders/tests/folders_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

// The station's program folder; without it the station case is skipped.
constexpr const char* StationProgram = "YARVEN_STATION_PROGRAM";
// The file where the station writes each step of making a data file, one a line, as it passes it.
constexpr const char* StationSteps = "YARVEN_STATION_STEPS";
// The number of the step (1, 2, ...) at which the station kills itself.
constexpr const char* StationKilledAt = "YARVEN_STATION_KILLED_AT";
// "no-links": the station's file system makes no file without a name, has no rename that refuses to
// replace and no links (a FAT-like folder, some network shares); "no-exclusive-rename": it has links
// but neither of the other two.
constexpr const char* StationFileSystem = "YARVEN_STATION_FILE_SYSTEM";
// A step of putting a file in its place and the file's name ("named REG_MT.TPS") at which the
// station kills itself.
constexpr const char* StationKilledAtPlacing = "YARVEN_STATION_KILLED_AT_PLACING";
// A folder where the station says it is ready ("ready-" and its folder's name) and then waits for
// the file "go" before it checks its data folder.
constexpr const char* StationMeeting = "YARVEN_STATION_MEETING";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A station started as a process of its own.
class Station {
public:
    Station(const std::string& program, const std::string& steps, int killedAt = 0,
            const std::string& meeting = {}, const std::string& fileSystem = {},
            const std::string& killedAtPlacing = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!fileSystem.empty())
            env.insert(StationFileSystem, QString::fromStdString(fileSystem));
        if (!killedAtPlacing.empty())
            env.insert(StationKilledAtPlacing, QString::fromStdString(killedAtPlacing));
        env.insert(StationProgram, QString::fromStdString(program));
        env.insert(StationSteps, QString::fromStdString(steps));
        if (killedAt > 0)
            env.insert(StationKilledAt, QString::number(killedAt));
        if (!meeting.empty())
            env.insert(StationMeeting, QString::fromStdString(meeting));
        ownFolderNote_ = steps + ".own";
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirstStart.Station"});
    }
    // Whether it ended by itself with its start passed; output() says how it went.
    bool started()
    {
        process_.waitForFinished(60000);
        output_ = process_.readAll().toStdString();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool killed()
    {
        process_.waitForFinished(60000);
        output_ = process_.readAll().toStdString();
        return process_.exitStatus() == QProcess::CrashExit;
    }
    const std::string& output() const { return output_; }

    // The temporary folder a station makes for itself is left behind when it is killed.
    ~Station()
    {
        process_.waitForFinished(60000);
        std::string own;
        std::getline(std::ifstream(ownFolderNote_), own);
        std::error_code ec;
        if (own.find("/yarven-folders-") != std::string::npos)
            fs::remove_all(own, ec);
        fs::remove(ownFolderNote_, ec);
    }

private:
    QProcess process_;
    std::string output_;
    std::string ownFolderNote_;
};

std::vector<std::string> linesOf(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class FirstStart : public DataFoldersTest {
protected:
    // A station's program folder whose data folder (the default one, BASE_MT beside the program) is
    // the folder data, shared with other stations.
    static std::string stationFolder(const std::string& root, const std::string& name,
                                     const std::string& data)
    {
        const std::string program = root + name + "/";
        makeProgramFolder(program);
        if (!data.empty()) {
            fs::create_directories(data);
            fs::create_directory_symlink(data, program + "BASE_MT");
        }
        return program;
    }
    // A start killed after any step of making the data files of a fresh station, or of completing a
    // data file that an earlier build's start left half made: the next start goes on, and finds
    // each data file whole.
    void killedAtAnyStep(const std::string& fileSystem);
    // Two stations started at the same moment on one fresh data folder: both start, and the data
    // files are whole, each with its one version record. The two meet at the data folder within a
    // fraction of a millisecond, well inside the time it takes to make a data file.
    void twoAtOnce(const std::string& fileSystem);
    // After a start, the station's data folder holds its data files whole.
    void expectWholeFolder(const std::string& data)
    {
        for (const char* name : {"BASE_MT.TPS", "USER_MT.TPS", "LPU_MT.TPS", "REG_MT.TPS"}) {
            expectWhole(data, name);
            EXPECT_EQ(rt::checkDataFile(data + name), 0) << name;
        }
    }
};

// One station's start: the library start and the folders step, with the station's program folder.
TEST_F(FirstStart, Station)
{
    const std::string station = environment(StationProgram);
    if (station.empty())
        GTEST_SKIP() << "a station of the other cases of FirstStart";
    lib::setProgramLocation(station, "yarven");
    const int killedAt = std::atoi(environment(StationKilledAt).c_str());
    const std::string steps = environment(StationSteps), meeting = environment(StationMeeting);
    std::ofstream(steps + ".own") << folder;
    const int written = ::open(steps.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(written, 0);
    int passed = 0;
    const std::string fileSystem = environment(StationFileSystem),
                      killedAtPlacing = environment(StationKilledAtPlacing);
    rt::FilePlacingSeam seam;
    seam.noUnnamedFiles = seam.noExclusiveRename =
        fileSystem == "no-links" || fileSystem == "no-exclusive-rename";
    seam.noLinks = fileSystem == "no-links";
    if (!killedAtPlacing.empty())
        seam.step = [killedAtPlacing](std::string_view step, const std::string& path) {
            if (std::string(step) + " " + fs::path(path).filename().string() == killedAtPlacing)
                ::raise(SIGKILL);
        };
    rt::setFilePlacingSeam(seam);
    rt::setDataFileStepProbe([&](std::string_view step, const std::string& path) {
        const std::string line = fs::path(path).filename().string() + " " + std::string(step) + "\n";
        (void)!::write(written, line.data(), line.size());
        if (++passed == killedAt)
            ::raise(SIGKILL);
    });
    run([&] {
        ASSERT_TRUE(lib::InitSystemFiles());
        if (!meeting.empty()) {
            std::ofstream(meeting + "ready-" + fs::path(station).parent_path().filename().string());
            while (!fs::exists(meeting + "go"))
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        outcome = setDataFolders();
    });
    // A station that waits for the other one's lock on the folder sleeps meanwhile.
    driver.runUntil([&] { return finished; }, 60000);
    rt::setDataFileStepProbe({});
    ::close(written);
    for (const std::string& shown : driver.messagesShown())
        std::printf("shown: %s\n", shown.c_str());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(outcome);
    EXPECT_EQ(closeDowns, 0);
}

void FirstStart::killedAtAnyStep(const std::string& fileSystem)
{
    const struct {
        const char* name;
        bool leftHalfMade; // the data folder holds LPU_MT.TPS with its tables and no version record
    } cases[] = {{"FreshFolder", false}, {"HalfMadeFile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = root + c.name + "/";
        auto station = [&](const std::string& name) {
            const std::string data = base + name + "-data/";
            const std::string program = stationFolder(base, name, data);
            if (c.leftHalfMade) {
                rt::DataSession session;
                EXPECT_EQ(rt::createTables(session, data + "LPU_MT.TPS", data::declaredTables("LPU_MT.TPS")),
                          0);
            }
            return std::pair{program, data};
        };
        // A whole start first, to learn its steps.
        const auto [counted, countedData] = station("counted");
        Station whole(counted, base + "steps", 0, {}, fileSystem);
        ASSERT_TRUE(whole.started()) << whole.output();
        const std::vector<std::string> steps = linesOf(base + "steps");
        ASSERT_GE(steps.size(), 6u);
        // The file left is completed, not made anew.
        const auto stepped = [&](const char* step) {
            return std::find(steps.begin(), steps.end(), step) != steps.end();
        };
        EXPECT_EQ(stepped("LPU_MT.TPS completed"), c.leftHalfMade);
        EXPECT_EQ(stepped("LPU_MT.TPS named"), !c.leftHalfMade);
        expectWholeFolder(countedData);
        for (std::size_t n = 1; n <= steps.size(); ++n) {
            SCOPED_TRACE("killed after " + steps[n - 1]);
            const auto [program, data] = station("killed" + std::to_string(n));
            Station killed(program, base + "steps" + std::to_string(n), int(n), {}, fileSystem);
            ASSERT_TRUE(killed.killed()) << killed.output();
            Station next(program, base + "next" + std::to_string(n), 0, {}, fileSystem);
            ASSERT_TRUE(next.started()) << next.output();
            expectWholeFolder(data);
        }
    }
}

void FirstStart::twoAtOnce(const std::string& fileSystem)
{
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string place = root + "round" + std::to_string(round) + "/";
        const std::string data = place + "data/", meeting = place + "meeting/";
        fs::create_directories(meeting);
        const std::string first = stationFolder(place, "first", data);
        const std::string second = stationFolder(place, "second", data);
        Station a(first, place + "steps-first", 0, meeting, fileSystem),
            b(second, place + "steps-second", 0, meeting, fileSystem);
        // Both have started their library and wait at the data folder.
        for (int waited = 0; waited < 30000; waited += 5) {
            if (fs::exists(meeting + "ready-first") && fs::exists(meeting + "ready-second"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ofstream(meeting + "go");
        ASSERT_TRUE(a.started()) << a.output();
        ASSERT_TRUE(b.started()) << b.output();
        expectWholeFolder(data);
    }
}

TEST_F(FirstStart, AKillAtAnyStepLeavesAFolderTheNextStartUses)
{
    killedAtAnyStep({});
}

TEST_F(FirstStart, TwoStationsStartingAtOnceOnOneFreshDataFolderBothStart)
{
    twoAtOnce({});
}

// Without a rename that refuses to replace, a start killed once its file has its name by a link and
// before its building name goes leaves that name as a second name of the working REG_MT.TPS. The
// next start's sweep of the data folder takes the name away (without opening the file, whose close
// would drop the locks of the start's own connections on it) and leaves the file whole.
TEST_F(FirstStart, ABuildingNameLeftOnAWorkingFileGoesAtTheNextStart)
{
    const std::string data = root + "linked-data/";
    const std::string program = stationFolder(root, "linked", data);
    Station killed(program, root + "steps", 0, {}, "no-exclusive-rename", "named REG_MT.TPS");
    ASSERT_TRUE(killed.killed()) << killed.output();
    const auto buildingNames = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().ends_with(".building"))
                names.push_back(entry.path().filename().string());
        return names;
    };
    const std::vector<std::string> left = buildingNames();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(rt::identityOf(data + left.front()), rt::identityOf(data + "REG_MT.TPS"));
    Station next(program, root + "next", 0, {}, "no-exclusive-rename");
    ASSERT_TRUE(next.started()) << next.output();
    EXPECT_TRUE(buildingNames().empty());
    expectWholeFolder(data);
}

// The same where the data folder offers no way to name a file that refuses to replace one (the
// stations take the folder's lock in turn).
class FirstStartWithoutLinks : public FirstStart {};

TEST_F(FirstStartWithoutLinks, AKillAtAnyStepLeavesAFolderTheNextStartUses)
{
    killedAtAnyStep("no-links");
}

class FirstStartsWithoutLinks : public FirstStart {};

TEST_F(FirstStartsWithoutLinks, TwoStationsStartingAtOnceOnOneFreshDataFolderBothStart)
{
    twoAtOnce("no-links");
}

} // namespace
} // namespace shell
