// The program's start up to its first input window, on a program folder whose data folder exists
// (made by a first start before the measurements), against a minimal Qt Widgets program that opens
// one window. Both are started as processes with the same environment; a probe loaded into each
// (startup/startup_probe.cpp) reports the first showing of the window and ends the process. Prints
// the ratio at the end.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/ratio_reporter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string folder()
{
    static const std::string f = bench::runFolder("yarven-startup-bench");
    return f;
}

// The program copied into a program folder of the run's own, with its system store, so that its
// data folder and local store stay out of the build's.
const std::string& program()
{
    static const std::string p = [] {
        const fs::path dir = fs::path(folder()) / "app";
        fs::create_directories(dir);
        fs::copy_file(YARVEN_PROGRAM, dir / "yarven", fs::copy_options::overwrite_existing);
        fs::copy_file(YARVEN_SYSTEM_STORE, dir / "yarven.S", fs::copy_options::overwrite_existing);
        return (dir / "yarven").string();
    }();
    return p;
}

// The first start asks for the system level; the probe answers it with its first button.
constexpr const char* FirstStartQuestion = "Первый запуск";

// Starts the program and waits for the probe's byte: seconds from the start, or a negative number
// when no window came within the time-out. title: a text the window's title holds; empty, any window
// but a main window.
double timeToWindow(const std::string& path, const std::string& title = {})
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const int probeFd = ::dup(fds[1]); // without close-on-exec: the child inherits it
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("YARVEN_PROBE_", 0) != 0 && v.rfind("HOME=", 0) != 0 &&
            v.rfind("XDG_", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(v);
    }
    env.push_back(std::string("LD_PRELOAD=") + YARVEN_STARTUP_PROBE);
    env.push_back("YARVEN_PROBE_FD=" + std::to_string(probeFd));
    env.push_back("YARVEN_PROBE_TITLE=" + title);
    env.push_back(std::string("YARVEN_PROBE_ACCEPT=") + FirstStartQuestion);
    env.push_back("HOME=" + folder());
    env.push_back("QT_QPA_PLATFORM=" +
                  std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen"));
    std::vector<char*> envp, argv{const_cast<char*>(path.c_str()), nullptr};
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
    ::close(probeFd);
    ::close(fds[1]);
    double seconds = -1;
    if (spawned == 0) {
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&p, 1, 60000) == 1 && ::read(fds[0], &byte, 1) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(fds[0]);
    return seconds;
}

void run(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        const double s = timeToWindow(path);
        if (s < 0) {
            state.SkipWithError("no window shown");
            break;
        }
        state.SetIterationTime(s);
    }
}

void BM_MinimalWindow(benchmark::State& state)
{
    run(state, YARVEN_MINIMAL_WINDOW);
}

void BM_ProgramToFirstInputWindow(benchmark::State& state)
{
    // The first start makes the data folder; the measured starts find it.
    static const bool prepared = timeToWindow(program()) >= 0;
    if (!prepared) {
        state.SkipWithError("the first start showed no input window");
        return;
    }
    run(state, program());
}

BENCHMARK(BM_MinimalWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramToFirstInputWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("start to the first input window / a minimal Qt program",
                        "BM_ProgramToFirstInputWindow", "BM_MinimalWindow", 1.5);
    fs::remove_all(folder());
    return 0;
}
