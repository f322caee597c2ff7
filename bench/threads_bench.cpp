// Program threads against plain Qt: an event delivered to a waiting program thread (posted, and a
// click on its window's button) against a queued slot call, and 1000 threads started and closed down
// against 1000 queued calls; each pair by turns in one loop, timed by the CPU time of this thread.
// Run: QT_QPA_PLATFORM=offscreen ./threads_bench
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "bench/cpu_clock.h"
#include "bench/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

void deliver()
{
    QCoreApplication::processEvents();
}

// Each side's turn is a batch of this many deliveries, timed by the CPU time of this OS thread
// (it runs every program thread too): a single one is too short to time alone.
constexpr int Batch = 1000;

std::map<std::string, bench::SideBySide> series;

// Baseline: what a plain Qt program pays to get one event to a slot through the event loop.
double queuedSlots(int count)
{
    static QObject target;
    long handled = 0;
    const double seconds = bench::cpuSecondsOf(count, [&handled] {
        QMetaObject::invokeMethod(
            &target, [&handled] { ++handled; }, Qt::QueuedConnection);
        deliver();
        return true;
    });
    return handled == count ? seconds : -1;
}

void BM_EventPostedToWaitingThread(benchmark::State& state)
{
    long handled = 0;
    int thread = rt::start([&handled] {
        for (;;) {
            if (rt::waitEvent().number == rt::event::CloseDown)
                return;
            ++handled;
        }
    });
    bench::timeByTurns(
        state, series["posted"],
        [&] {
            const long before = handled;
            const double seconds = bench::cpuSecondsOf(Batch, [&] {
                rt::post(rt::event::MenuRefresh, thread);
                deliver();
                return true;
            });
            return handled - before == Batch ? seconds : -1;
        },
        [] { return queuedSlots(Batch); });
    rt::post(rt::event::CloseDown, thread);
    rt::processUntilIdle();
}

void BM_ClickToWaitingWindow(benchmark::State& state)
{
    long handled = 0;
    rt::start([&handled] {
        rt::Window w("Bench");
        int ok = w.addButton("OK", "?OK");
        rt::Event ev;
        while (w.next(ev))
            if (ev.number == rt::event::Accepted && ev.control == ok)
                ++handled;
    });
    rt::processUntilIdle();
    rt::Window* w = rt::findWindow("Bench");
    auto* button = static_cast<QPushButton*>(w->control(w->controlNumber("?OK")));
    // Baseline of the click: a button whose slot queues the work, as a plain Qt window would.
    long plainHandled = 0;
    QPushButton plainButton("OK");
    QObject::connect(&plainButton, &QPushButton::clicked, &plainButton, [&plainHandled, &plainButton] {
        QMetaObject::invokeMethod(
            &plainButton, [&plainHandled] { ++plainHandled; }, Qt::QueuedConnection);
    });
    const auto clicks = [](QPushButton* b, long& counted) {
        const long before = counted;
        const double seconds = bench::cpuSecondsOf(Batch, [b] {
            b->click();
            deliver();
            return true;
        });
        return counted - before == Batch ? seconds : -1;
    };
    bench::timeByTurns(
        state, series["click"], [&] { return clicks(button, handled); },
        [&] { return clicks(&plainButton, plainHandled); });
    rt::closeDownAll();
}

// One thread at a time, as menu commands start them: its stack comes from the pool of ended ones.
constexpr int ThreadBatch = 100;

void BM_ThreadStartedAndClosed(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["one thread"],
        [] {
            const double seconds = bench::cpuSecondsOf(ThreadBatch, [] {
                int thread = rt::start([] { rt::waitEvent(); });
                rt::post(rt::event::CloseDown, thread);
                deliver();
                return true;
            });
            rt::processUntilIdle(); // untimed: what a last delivery left
            return rt::liveThreadCount() == 0 ? seconds : -1;
        },
        [] { return queuedSlots(ThreadBatch); });
}

constexpr int ThreadCount = 1000;

void BM_ThousandThreadsStartedAndClosed(benchmark::State& state)
{
    bench::timeByTurns(
        state, series["1000 threads"],
        [] {
            const double seconds = bench::cpuSecondsOf(1, [] {
                for (int i = 0; i < ThreadCount; ++i)
                    rt::start([] { rt::waitEvent(); });
                rt::postToAll(rt::event::CloseDown);
                rt::processUntilIdle();
                return true;
            });
            return rt::liveThreadCount() == 0 && rt::allocatedStacks() == 0 ? seconds : -1;
        },
        [] {
            static QObject target;
            long handled = 0;
            const double seconds = bench::cpuSecondsOf(1, [&handled] {
                for (int i = 0; i < ThreadCount; ++i)
                    QMetaObject::invokeMethod(
                        &target, [&handled] { ++handled; }, Qt::QueuedConnection);
                deliver();
                return true;
            });
            return handled == ThreadCount ? seconds : -1;
        });
}

BENCHMARK(BM_EventPostedToWaitingThread)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToWaitingWindow)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadStartedAndClosed)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandThreadsStartedAndClosed)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [](const bench::RatioReporter&) {
        bench::printMedianRatio("BM_EventPostedToWaitingThread",
                                "posted event to a waiting program thread / a queued slot", series["posted"],
                                1.5);
        bench::printMedianRatio("BM_ClickToWaitingWindow",
                                "click to a procedure waiting on its window / a queued slot", series["click"],
                                1.5);
        bench::printMedianRatio("BM_ThreadStartedAndClosed",
                                "one thread started and closed down / a queued slot", series["one thread"],
                                0);
        bench::printMedianRatio("BM_ThousandThreadsStartedAndClosed",
                                "1000 threads started and closed down / 1000 queued calls",
                                series["1000 threads"], 0);
    });
}
