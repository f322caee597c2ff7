// What the benchmarks over a table of the installed program share: a body timed on a program
// thread of its own, and the table's view opened at its start as the library's data cursor reads it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/runtables/table_by_name.h"
#include "runtime/data/data_view.h"
#include "runtime/threads/program_thread.h"

namespace bench {

// Runs body on a program thread of its own to its end, with tidy (when given) before and after
// it; the seconds body took.
inline double timedOnProgramThread(const std::function<void()>& body, const std::function<void()>& tidy = {})
{
    auto seconds = std::make_shared<double>(-1);
    rt::start([body, tidy, seconds] {
        if (tidy)
            tidy();
        const auto start = std::chrono::steady_clock::now();
        body();
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (tidy)
            tidy();
    });
    rt::processUntil([&] { return *seconds >= 0; }, 600000);
    rt::processUntilIdle();
    return *seconds;
}

// Every iteration's time is the time of body on its program thread.
inline void measureOnProgramThread(benchmark::State& state, const std::function<void()>& body,
                                   const std::function<void()>& tidy = {})
{
    for (auto _ : state)
        state.SetIterationTime(timedOnProgramThread(body, tidy));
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
