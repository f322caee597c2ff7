// What the benchmarks over a table of the installed program share: a body timed on a program
// thread of its own, and the table's view opened at its start as the library's data cursor reads it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/runtables/table_by_name.h"
#include "runtime/data/data_view.h"
#include "runtime/threads/program_thread.h"

namespace bench {

// Runs body on a program thread of its own to its end, with tidy (when given) before and after
// it; the seconds body took by the wall clock, and its CPU time in *cpu when given (the program
// threads run on the calling OS thread, whose CPU time is read).
inline double timedOnProgramThread(const std::function<void()>& body, const std::function<void()>& tidy = {},
                                   double* cpu = nullptr)
{
    auto seconds = std::make_shared<double>(-1);
    auto cpuSeconds = std::make_shared<double>(0);
    rt::start([body, tidy, seconds, cpuSeconds] {
        if (tidy)
            tidy();
        const double cpu0 = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        body();
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *cpuSeconds = cpuSince(cpu0);
        if (tidy)
            tidy();
    });
    rt::processUntil([&] { return *seconds >= 0; }, 600000);
    rt::processUntilIdle();
    if (cpu)
        *cpu = *cpuSeconds;
    return *seconds;
}

// Every iteration's time is the CPU time of body on its program thread (the work does no waiting,
// and another process on the machine moves CPU time less than the wall clock); the median wall
// clock is shown beside as "wall_ms".
inline void measureOnProgramThread(benchmark::State& state, const std::function<void()>& body,
                                   const std::function<void()>& tidy = {})
{
    std::vector<double> wall;
    for (auto _ : state) {
        double cpu = 0;
        wall.push_back(timedOnProgramThread(body, tidy, &cpu));
        state.SetIterationTime(cpu);
    }
    std::sort(wall.begin(), wall.end());
    state.counters["wall_ms"] = wall.empty() ? 0 : wall[wall.size() / 2] * 1e3;
}

// The table's view, open at its start, as the data cursor reads it; given back by closeView.
inline rt::DataView& openedView(const std::string& label)
{
    lib::TableByName("OPEN", label);
    data::TableDirectory("HAND", label);
    rt::DataView& view = *data::currentTable().VIEW1->view;
    view.setOrder({});
    view.setFilter({});
    view.open();
    view.setStart();
    return view;
}

inline void closeView(rt::DataView& view)
{
    view.close();
    lib::TableByName("CLOSE");
}

} // namespace bench
