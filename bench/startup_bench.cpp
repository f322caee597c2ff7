// The program's start up to its first input window, on a program folder whose data folder holds a
// hospital's data (made by a first start before the measurements, then given 40 users in three
// groups and a hospital of 5,000 devices in 200 departments), against a plain Qt program that does the
// start's required work on the same program folder (its stores and job file opened and read, the
// users read, the version records of both data files checked, all on plain SQLite) and draws the
// program's first screen with the users' list (startup/minimal_frame.cpp): goal 1.15 in CPU time, the share
// of a loaded machine's time the start takes, which other processes move less than the wall clock. All are
// started as processes with the same environment; a probe loaded into each (startup/startup_probe.cpp)
// reports the end of the first paint of the window and ends the process. They run in turns of which goes
// first, so that all meet the same load of the machine; each start is timed on the wall clock and by the CPU
// time the process had used by then. Prints the medians with their quartiles, and the figure: the median of
// the turns' ratios (each start of the program against the other side's start of the same turn), with their
// quartiles as its noise and the ratio of the two sides' medians beside it. On a busy machine a start's CPU
// time swings by a quarter either way from one start to the next, so that a figure of 20 turns swings by
// 0.15 and more from run to run; the median of 150 turns' ratios swings by about 0.05 either way, what is
// left being the kind of load the machine has at the time rather than the count of turns.
// Beside it, with no goal, the ratio against a minimal Qt Widgets program that opens one window
// (startup/minimal_window.cpp): what drawing the first screen and the program's own work add to the
// toolkit's start. Usage: startup_bench [pairs] (DefaultPairs when not given).
#include "bench/bench_support.h"
#include "bench/hospital_data.h"
#include "bench/ratio_reporter.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double Goal = 1.15;
// The turns of a run without an argument: enough for a steady verdict on a busy machine (see above).
constexpr int DefaultPairs = 150;

std::string folder()
{
    static const std::string f = bench::runFolder("yarven-startup-bench");
    return f;
}

// The program folder: the program, its stores and, after the first start, its data folder.
std::string programFolder()
{
    return (fs::path(folder()) / "app").string();
}

// The program copied into a program folder of the run's own, with its system store, so that its
// data folder and local store stay out of the build's.
const std::string& program()
{
    static const std::string p = [] {
        const fs::path dir = programFolder();
        fs::create_directories(dir);
        fs::copy_file(YARVEN_PROGRAM, dir / "yarven", fs::copy_options::overwrite_existing);
        fs::copy_file(YARVEN_SYSTEM_STORE, dir / "yarven.S", fs::copy_options::overwrite_existing);
        return (dir / "yarven").string();
    }();
    return p;
}

// The offscreen platform on the whole program's tests' screen (1280 × 1024), where the program's
// frame opens at its usual 1024 × 700 as the plain first screen does: on the platform's own smaller
// screen the program's frame would fit it and draw less than the plain side.
std::string offscreenPlatform()
{
    std::string platform = "offscreen:configfile=";
    platform += YARVEN_USUAL_SCREEN;
    return platform;
}

// The first start asks for the system level; the probe answers it with its first button.
constexpr const char* FirstStartQuestion = "Первый запуск";

struct Start {
    double wall = 0; // seconds from the start to the probe's report
    double cpu = 0;  // seconds of CPU the process had used by then, user and system
};

std::vector<std::string> environment(int probeFd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("YARVEN_PROBE_", 0) != 0 && v.rfind("HOME=", 0) != 0 &&
            v.rfind("XDG_", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(v);
    }
    env.push_back(std::string("LD_PRELOAD=") + YARVEN_STARTUP_PROBE);
    env.push_back("YARVEN_PROBE_FD=" + std::to_string(probeFd));
    env.push_back(std::string("YARVEN_PROBE_ACCEPT=") + FirstStartQuestion);
    env.push_back("HOME=" + folder());
    // Another platform named for the run is kept; the offscreen one gets the screen above.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool other = platform && *platform && std::string_view(platform) != "offscreen";
    env.push_back("QT_QPA_PLATFORM=" + (other ? std::string(platform) : offscreenPlatform()));
    return env;
}

// Starts a program (with the argument, where given) and waits for the probe's report; nothing when
// no window came within the time-out.
std::optional<Start> start(const std::string& path, std::string argument = {})
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int probeFd = ::dup(fds[1]); // without close-on-exec: the child inherits it
    std::vector<std::string> env = environment(probeFd);
    std::vector<char*> envp, argv{const_cast<char*>(path.c_str())};
    if (!argument.empty())
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // Qt's platform notes

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(probeFd);
    ::close(fds[1]);
    std::optional<Start> result;
    if (spawned == 0) {
        pollfd p{fds[0], POLLIN, 0};
        double cpu = 0;
        if (::poll(&p, 1, 60000) == 1 && ::read(fds[0], &cpu, sizeof cpu) == sizeof cpu)
            result = Start{std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), cpu};
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return result;
}

// A hospital's size: its devices, and its users in their groups.
constexpr int HospitalDevices = 5000;
constexpr const char* Groups[] = {"Администраторы", "Инженеры", "Операторы"};
constexpr const char* Surnames[] = {"Иванов",  "Петров",   "Сидоров", "Смирнов",  "Кузнецов",
                                    "Попов",   "Васильев", "Соколов", "Михайлов", "Новиков",
                                    "Фёдоров", "Морозов",  "Волков",  "Алексеев", "Лебедев",
                                    "Семёнов", "Егоров",   "Павлов",  "Козлов",   "Степанов"};
constexpr const char* Initials[] = {"А.И.", "Н.П."};

// The folders the first start wrote into the local store (yarven.L): the setting's value by name.
std::map<std::string, std::string> localSettings()
{
    std::map<std::string, std::string> values;
    sqlite3* db = nullptr;
    const std::string store = programFolder() + "/yarven.L";
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT NAME, VAL FROM PROP", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                values[bench::columnText(st, 0)] = bench::columnText(st, 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

// The users' groups and 40 users (ZGUSER, ZUSER) written into USER_MT.TPS at path; whether they
// were.
bool writeUsers(const std::string& path)
{
    rt::DataSession session;
    const rt::TableDescription &groupTable = *data::tableByLabel("ZGUSER"),
                               &userTable = *data::tableByLabel("ZUSER");
    if (rt::createTables(session, path, {{&groupTable, {}}, {&userTable, {}}}) != 0)
        return false;
    rt::TableCopy groups(groupTable, session), users(userTable, session);
    if (groups.open(path) != 0 || users.open(path) != 0)
        return false;
    rt::DataTransaction transaction(session, {&groups, &users}, 5);
    int added = 0;
    for (int g = 0; g < int(std::size(Groups)); ++g) {
        groups.record().clear();
        groups.record().setText("ZGU:NUM", std::to_string(g + 1));
        groups.record().setText("ZGU:NAME", Groups[g]);
        added += groups.add() == 0;
    }
    int n = 0;
    for (const char* initials : Initials)
        for (const char* surname : Surnames) {
            rt::Record& u = users.record();
            u.clear();
            u.setText("ZUS:NUM", std::to_string(n % int(std::size(Groups)) + 1));
            u.setText("ZUS:PP", std::to_string(n / int(std::size(Groups)) + 1));
            u.setText("ZUS:USERID", std::string(surname) + " " + initials);
            added += users.add() == 0;
            ++n;
        }
    return added == int(std::size(Groups)) + n && transaction.commit() == 0;
}

// The data a hospital's program folder holds, written after the first start made its folders: the
// users in USER_MT.TPS of the dictionaries folder, a hospital's records in LPU_MT.TPS of the data
// folder. Whether it was written.
bool writeHospitalData()
{
    const auto settings = localSettings();
    const auto setting = [&](const char* name) {
        const auto it = settings.find(name);
        return it == settings.end() ? std::string() : it->second;
    };
    const std::string dictionaries = setting("PATHDICTBASE"), data = setting("PATHBASE");
    if (dictionaries.empty() || data.empty() || !fs::exists(data + "LPU_MT.TPS"))
        return false;
    rt::setDataWorkFolder(folder());
    return bench::writeHospitals(data + "LPU_MT.TPS", HospitalDevices) &&
           writeUsers(dictionaries + "USER_MT.TPS");
}

// The lower quartile, the median and the upper quartile.
std::array<double, 3> quartiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        const double i = q * double(v.size() - 1);
        const auto lo = std::size_t(i);
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (i - double(lo));
    };
    return {at(0.25), at(0.5), at(0.75)};
}

void printTimes(const char* what, const std::vector<double>& seconds)
{
    const auto q = quartiles(seconds);
    std::printf("%-32s median %7s ms   quartiles %7s .. %7s ms\n", what, bench::fixed(q[1] * 1e3, 1).c_str(),
                bench::fixed(q[0] * 1e3, 1).c_str(), bench::fixed(q[2] * 1e3, 1).c_str());
}

// The figure is the median of the turns' ratios: both starts of a turn meet the same load, which
// the ratio of each side's median over all turns does not ask of them.
void printRatio(const char* what, const std::vector<double>& measured, const std::vector<double>& baseline,
                double goal)
{
    std::vector<double> pairs;
    for (std::size_t i = 0; i < measured.size(); ++i)
        pairs.push_back(measured[i] / baseline[i]);
    const auto q = quartiles(pairs);
    const double r = q[1];
    std::printf("%-60s ratio %s", what, bench::fixed(r, 2).c_str());
    if (goal > 0)
        std::printf(" (goal %s) %s", bench::fixed(goal, 2).c_str(), r <= goal ? "ok" : "OVER");
    std::printf("   pairs' ratios: quartiles %s .. %s; ratio of medians %s\n", bench::fixed(q[0], 2).c_str(),
                bench::fixed(q[2], 2).c_str(),
                bench::fixed(quartiles(measured)[1] / quartiles(baseline)[1], 2).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // At least five, so that each median is of five starts or more.
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : DefaultPairs;
    // The first start makes the data folder; a hospital's data is written into it; the measured starts
    // find it.
    if (!start(program())) {
        std::fprintf(stderr, "the first start showed no input window\n");
        fs::remove_all(folder());
        return 1;
    }
    if (!writeHospitalData()) {
        std::fprintf(stderr, "the hospital's users and data could not be written into the data folder\n");
        fs::remove_all(folder());
        return 1;
    }
    std::vector<double> minimalWall, minimalCpu, programWall, programCpu, frameWall, frameCpu;
    for (int i = 0; i < pairs; ++i) {
        std::optional<Start> m, p, f;
        if (i % 2 == 0) {
            m = start(YARVEN_MINIMAL_WINDOW);
            p = start(program());
            f = start(YARVEN_MINIMAL_FRAME, programFolder());
        } else {
            f = start(YARVEN_MINIMAL_FRAME, programFolder());
            p = start(program());
            m = start(YARVEN_MINIMAL_WINDOW);
        }
        if (!m || !p || !f) {
            std::fprintf(stderr, "no window shown\n");
            fs::remove_all(folder());
            return 1;
        }
        minimalWall.push_back(m->wall);
        minimalCpu.push_back(m->cpu);
        programWall.push_back(p->wall);
        programCpu.push_back(p->cpu);
        frameWall.push_back(f->wall);
        frameCpu.push_back(f->cpu);
    }
    std::printf("%d pairs on a hospital's data (%zu users, %d devices), each start counted at the end of its "
                "input window's first paint\n",
                pairs, std::size(Surnames) * std::size(Initials), HospitalDevices);
    printTimes("minimal Qt program, wall clock", minimalWall);
    printTimes("minimal Qt program, CPU", minimalCpu);
    printTimes("plain start, wall clock", frameWall);
    printTimes("plain start, CPU", frameCpu);
    printTimes("program, wall clock", programWall);
    printTimes("program, CPU", programCpu);
    printRatio("start / a plain start doing the same required work, CPU time", programCpu, frameCpu, Goal);
    printRatio("the same on the wall clock", programWall, frameWall, 0);
    printRatio("start / a minimal Qt program, CPU time (no goal)", programCpu, minimalCpu, 0);
    printRatio("the same on the wall clock", programWall, minimalWall, 0);
    fs::remove_all(folder());
    return 0;
}
