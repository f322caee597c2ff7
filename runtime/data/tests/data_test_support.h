// Small table descriptions and temporary folders for the data layer's tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

namespace rt::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("yarven-data-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The names of the files in a folder, sorted.
inline std::vector<std::string> fileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The records of an open table in the key's order, or nothing when they could not be counted: a
// failed count never equals the number a test expects, not even 0.
inline std::optional<std::int64_t> records(TableCopy& table, int key = -1)
{
    const DataResult<std::int64_t> n = table.count(key);
    return n.has_value() ? std::optional<std::int64_t>(*n) : std::nullopt;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A folder on a file system other than the one that holds besides, where the test may write
// ("/dev/shm/" where it is one); empty when the machine offers none.
inline std::string otherFileSystemFolder(const std::string& besides)
{
    struct stat here {};
    struct stat there {};
    if (::stat(besides.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
        return {};
    return "/dev/shm/";
}

// The numbers of the first row a query gives on the data file at path, read as another program
// reads the file (through a connection of its own, as stored); empty when the query fails.
inline std::vector<std::int64_t> storedNumbers(const std::string& path, const std::string& query)
{
    std::vector<std::int64_t> numbers;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            numbers.push_back(sqlite3_column_int64(st, c));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return numbers;
}

// PEOPLE: a table with every kind of key the system declares.
//   0 P:ID LONG, 1 P:NAME STRING(20), 2 P:CITY CSTRING(16), 3 P:SUM DECIMAL(9,2), 4 P:RATE REAL,
//   5 P:BORN DATE, 6 P:KIND SHORT, 7 P:FLAG BYTE
//   keys: 0 P:KID unique primary (ID); 1 P:KNAME duplicates, case-insensitive, empty left out (NAME);
//         2 P:KCITY duplicates (CITY ascending, ID descending); 3 P:KKIND duplicates (KIND, NAME)
inline TableDescription peopleTable(std::string nameInFile = "PEOPLE")
{
    TableDescription d;
    d.label = "PEOPLE";
    d.prefix = "P";
    d.file = "TEST.TPS";
    d.nameInFile = std::move(nameInFile);
    d.fields = {{"P:ID", FieldType::Long, 0, 0},       {"P:NAME", FieldType::String, 20, 0},
                {"P:CITY", FieldType::CString, 16, 0}, {"P:SUM", FieldType::Decimal, 9, 2},
                {"P:RATE", FieldType::Real, 0, 0},     {"P:BORN", FieldType::Date, 0, 0},
                {"P:KIND", FieldType::Short, 0, 0},    {"P:FLAG", FieldType::Byte, 0, 0}};
    d.keys = {{"P:KID", true, true, false, false, {{0, false}}},
              {"P:KNAME", false, false, true, true, {{1, false}}},
              {"P:KCITY", false, false, false, false, {{2, false}, {0, true}}},
              {"P:KKIND", false, false, true, false, {{6, false}, {1, false}}}};
    return d;
}

// Writes n people (ID 1..n, a name of about 18 characters each) into PEOPLE of the file at path, in
// one transaction.
inline void fillPeople(const std::string& path, int n)
{
    const TableDescription d = peopleTable();
    DataSession s;
    TableCopy t(d, s);
    ASSERT_EQ(t.open(path), 0);
    DataTransaction tr(s, {&t}, 1);
    for (int i = 1; i <= n; ++i) {
        t.record().clear();
        t.record().setInteger(0, i);
        t.record().setText(1, "Имя " + std::to_string(i) + std::string(10, 'x'));
        ASSERT_EQ(t.add(), 0);
    }
    ASSERT_EQ(tr.commit(), 0);
}

// Runs body in a child process (which ends with _exit, leaving its session files behind); its exit
// status, or 128 + the signal that ended it.
template <class F> int inChild(F body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts this test program afresh as another station: only its cases that filter (a GoogleTest
// filter) names, with settings ("NAME=value") added to its environment, its standard output going
// nowhere. The process id, or 0 when it did not start.
inline pid_t startThisProgram(const std::string& filter, const std::vector<std::string>& settings)
{
    std::vector<std::string> environment;
    for (char** e = ::environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> env;
    for (std::string& s : environment)
        env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string only = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), only.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, env.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// A line over a pipe between a program and the station it started: read without its end ('' at the
// end of the input), or written whole (false where it was not: a station that ended has closed its
// end, and a program that writes to it ignores SIGPIPE to hear so).
inline std::string lineFrom(int fd)
{
    std::string text;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        text += c;
    return text;
}

// A line read as lineFrom reads it, waiting at most timeoutMs in all: nothing when no whole line
// came by then (*ended tells whether the input ended first).
inline std::optional<std::string> lineWithin(int fd, int timeoutMs, bool* ended = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text;
    if (ended)
        *ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return std::nullopt;
        char c = 0;
        if (::read(fd, &c, 1) != 1) {
            if (ended)
                *ended = true;
            return std::nullopt;
        }
        if (c == '\n')
            return text;
        text += c;
    }
}

inline bool lineTo(int fd, const std::string& text)
{
    const std::string line = text + "\n";
    return ::write(fd, line.data(), line.size()) == ssize_t(line.size());
}

// A station that this program started afresh (startThisProgram) with a pipe each way, whose ends the
// setting pipesSetting tells it ("<read> <write>"; stationEnds reads them there): lines go to it and
// come from it until it is told "end".
class StationLine {
public:
    StationLine(const std::string& filter, std::vector<std::string> settings, const char* pipesSetting)
    {
        int toStation[2], fromStation[2];
        if (::pipe(toStation) != 0)
            return;
        if (::pipe(fromStation) != 0) {
            ::close(toStation[0]);
            ::close(toStation[1]);
            return;
        }
        ::fcntl(toStation[1], F_SETFD, FD_CLOEXEC);
        ::fcntl(fromStation[0], F_SETFD, FD_CLOEXEC);
        settings.push_back(std::string(pipesSetting) + "=" + std::to_string(toStation[0]) + " " +
                           std::to_string(fromStation[1]));
        pid_ = startThisProgram(filter, settings);
        ::close(toStation[0]);
        ::close(fromStation[1]);
        to_ = toStation[1];
        from_ = fromStation[0];
    }
    ~StationLine() { end(); }
    StationLine(const StationLine&) = delete;
    StationLine& operator=(const StationLine&) = delete;

    bool started() const { return pid_ != 0; }
    // The station's next line ('' when it ended).
    std::string line() const { return from_ < 0 ? std::string() : lineFrom(from_); }
    // The station's next line within timeoutMs: nothing when none came whole by then.
    std::optional<std::string> lineWithin(int timeoutMs) const
    {
        return from_ < 0 ? std::nullopt : rt::testing::lineWithin(from_, timeoutMs);
    }
    bool say(const std::string& text) const { return to_ >= 0 && lineTo(to_, text); }
    // Tells the station "end" and waits for it: whether it ended well.
    bool end()
    {
        if (to_ < 0)
            return false;
        lineTo(to_, "end");
        ::close(to_);
        ::close(from_);
        to_ = from_ = -1;
        int status = 0;
        if (pid_ == 0 || ::waitpid(pid_, &status, 0) != pid_)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
};

// The station's side of its line: the ends of the pipes its setting pipesSetting names; false when
// this program was not started as a station.
inline bool stationEnds(const char* pipesSetting, int& in, int& out)
{
    const char* pipes = std::getenv(pipesSetting);
    if (!pipes)
        return false;
    const std::string ends = pipes;
    in = std::atoi(ends.c_str());
    out = std::atoi(ends.c_str() + ends.find(' ') + 1);
    return true;
}

// Another station that reads data files: this test program started afresh on only the case that
// filter names, whose body is readingStation(). It holds a read transaction on each file (the
// database's shared lock, as a list being read holds it) from the moment held() says so until it
// ends, when it is told or when this one goes.
constexpr const char* ReadingStationFiles = "YARVEN_READING_STATION_FILES";
constexpr const char* ReadingStationPipes = "YARVEN_READING_STATION_PIPES";

class ReadingStation {
public:
    ReadingStation(const std::string& filter, const std::vector<std::string>& files)
        : line_(filter, {std::string(ReadingStationFiles) + "=" + oneALine(files)}, ReadingStationPipes),
          held_(line_.started() && line_.line() == "held")
    {
    }
    bool held() const { return held_; }
    // Lets the station end; whether it ended well.
    bool end() { return line_.end(); }

private:
    static std::string oneALine(const std::vector<std::string>& files)
    {
        std::string text;
        for (const std::string& f : files)
            text += (text.empty() ? "" : "\n") + f;
        return text;
    }
    StationLine line_;
    bool held_;
};

// The station's side: false when this program was not started as one (its case is then skipped).
inline bool readingStation()
{
    const char* files = std::getenv(ReadingStationFiles);
    int in = -1, out = -1;
    if (!files || !stationEnds(ReadingStationPipes, in, out))
        return false;
    std::vector<sqlite3*> connections;
    bool held = true;
    std::istringstream named(files);
    for (std::string path; std::getline(named, path);) {
        sqlite3* db = nullptr;
        held = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, "BEGIN; SELECT count(*) FROM yarven_tables;", nullptr, nullptr, nullptr) ==
                   SQLITE_OK &&
               held;
        connections.push_back(db);
    }
    lineTo(out, held ? "held" : "failed");
    lineFrom(in);
    for (sqlite3* db : connections) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    return true;
}

// Whether a process other than the caller holds any of the database's lock bytes of the file (the
// pending, the reserved and the shared ones, from 0x40000000): asked of the system through a
// descriptor of its own, as another station's SQLite asks it. The caller's own locks do not show:
// a test asks from a station of its own, or through lockedForOthers.
inline bool lockBytesHeld(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 512;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Whether another station finds the file's lock bytes held by this process: asked from a child.
inline bool lockedForOthers(const std::string& file)
{
    return inChild([&] { return lockBytesHeld(file) ? 0 : 1; }) == 0;
}

// Runs station(1) and station(2) in two child processes that start together, when a pipe they both
// wait on closes; their exit statuses, or 128 + the signal that ended one.
template <class F> std::vector<int> twoStationsAtOnce(F station)
{
    int go[2];
    if (::pipe(go) != 0)
        return {-1, -1};
    pid_t stations[2];
    for (int n = 0; n < 2; ++n) {
        stations[n] = ::fork();
        if (stations[n] == 0) {
            ::close(go[1]);
            char x = 0;
            (void)!::read(go[0], &x, 1);
            ::_exit(station(n + 1));
        }
    }
    ::close(go[0]);
    ::close(go[1]);
    std::vector<int> statuses;
    for (pid_t pid : stations) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return statuses;
}

} // namespace rt::testing
