// The list benchmarks' program thread that keeps its list window open and runs the steps it is
// sent, each timed inside the thread around the step itself (the repaint that follows is not).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"

namespace bench {

struct ListHost {
    int thread = 0;
    double seconds = 0; // the last step's time
    int rows = 0;       // rows the list showed after it
};

// The program event that carries a step: Event::param is the step.
constexpr int StepCommand = 1500;

// Starts the host's thread when it does not run (body: the thread's procedure), runs the step
// `before` once when given, then times `step` in every iteration; a page of fewer than `page` rows
// fails the benchmark.
inline void timeSteps(benchmark::State& state, ListHost& h, const std::function<void()>& body, int step,
                      int before, int page)
{
    auto run = [&h](int s) {
        rt::post(rt::Event{StepCommand, 0, 0, s}, h.thread);
        rt::processUntilIdle();
    };
    if (!h.thread || !rt::findThread(h.thread)) {
        h.thread = rt::start(body);
        rt::processUntilIdle();
    }
    if (before)
        run(before);
    for (auto _ : state) {
        run(step);
        state.SetIterationTime(h.seconds);
        if (h.rows != page)
            state.SkipWithError("the page is not full");
    }
}

} // namespace bench
