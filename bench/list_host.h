// The list benchmarks' program thread that keeps its list window open and runs the steps it is
// sent, each timed inside the thread around the step itself (the repaint that follows is not).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/ratio_reporter.h"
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

// Starts the host's thread when it does not run (body: the thread's procedure) and runs the step
// `before` once when given; answers the runner of one step.
inline std::function<void(int)> startHost(ListHost& h, const std::function<void()>& body, int before)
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
    return run;
}

// The seconds of the step that listStep ran (it leaves them and the rows shown in h), or -1 where
// the page is not full.
inline double fullPageSeconds(benchmark::State& state, ListHost& h, const std::function<void()>& listStep,
                              int page)
{
    listStep();
    if (h.rows != page) {
        state.SkipWithError("the page is not full");
        return -1.0;
    }
    return h.seconds;
}

// The list's step (listStep runs one and leaves its seconds and rows in h) and a step of the plain
// baseline (answering its seconds, negative for a failure) by turns in one loop: the two take turns
// in which goes first, so that both meet the caches as the list's repaint leaves them as often as
// each other (a loop of baseline steps alone runs hot). The iteration's time is the list step's; both
// series go to `times`.
inline void timeBesideBaseline(benchmark::State& state, ListHost& h, const std::function<void()>& listStep,
                               int page, const std::function<double()>& baseline, SideBySide& times)
{
    timeByTurns(
        state, times, [&] { return fullPageSeconds(state, h, listStep, page); }, baseline);
}

// The list's `step` and the plain side's by turns (timeBesideBaseline), a step to one end coming from
// the other on both sides: where `back` is a step (not 0) each side is first moved by it, untimed, so
// that the timed step reads a page. listStep runs a step of the list, leaving its seconds and rows in
// h; plainStep runs one of the plain side, answering its seconds (negative for a failure). The list's
// steps end in the scheduler's run until idle, which paints the list; every plain step, the move and
// the timed one, ends so too, untimed: a plain step left unpainted would go into the next with the
// caches its own work left hot, where the list's step meets them as the painting left them.
template <class Step>
void timeFromOtherEnd(benchmark::State& state, ListHost& h, int page, Step step, Step back,
                      const std::function<void(std::type_identity_t<Step>)>& listStep,
                      const std::function<double(std::type_identity_t<Step>)>& plainStep, SideBySide& times)
{
    const auto plain = [&](Step s) {
        const double seconds = plainStep(s);
        rt::processUntilIdle();
        return seconds;
    };
    timeBesideBaseline(
        state, h,
        [&] {
            if (back)
                listStep(back);
            listStep(step);
        },
        page, [&] { return back && plain(back) < 0 ? -1.0 : plain(step); }, times);
}

} // namespace bench
