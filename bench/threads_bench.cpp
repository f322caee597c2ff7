// Program threads against plain Qt: an event delivered to a waiting program thread (posted, and a
// click on its window's button) against a queued slot call, and 1000 threads started and closed down
// against 1000 queued calls. Run: QT_QPA_PLATFORM=offscreen ./threads_bench
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

void deliver()
{
    QCoreApplication::processEvents();
}

// Baseline: what a plain Qt program pays to get one event to a slot through the event loop.
void BM_QueuedSlot(benchmark::State& state)
{
    long handled = 0;
    QObject target;
    for (auto _ : state) {
        QMetaObject::invokeMethod(
            &target, [&handled] { ++handled; }, Qt::QueuedConnection);
        deliver();
    }
    if (handled != static_cast<long>(state.iterations()))
        state.SkipWithError("queued calls lost");
}
BENCHMARK(BM_QueuedSlot);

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
    for (auto _ : state) {
        rt::post(rt::event::MenuRefresh, thread);
        deliver();
    }
    rt::post(rt::event::CloseDown, thread);
    rt::processUntilIdle();
    if (handled != static_cast<long>(state.iterations()))
        state.SkipWithError("events lost");
}
BENCHMARK(BM_EventPostedToWaitingThread);

// Baseline of the click: a button whose slot queues the work, as a plain Qt window would.
void BM_ClickToQueuedSlot(benchmark::State& state)
{
    long handled = 0;
    QPushButton button("OK");
    QObject::connect(&button, &QPushButton::clicked, &button, [&handled, &button] {
        QMetaObject::invokeMethod(
            &button, [&handled] { ++handled; }, Qt::QueuedConnection);
    });
    for (auto _ : state) {
        button.click();
        deliver();
    }
    if (handled != static_cast<long>(state.iterations()))
        state.SkipWithError("clicks lost");
}
BENCHMARK(BM_ClickToQueuedSlot);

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
    for (auto _ : state) {
        button->click();
        deliver();
    }
    rt::closeDownAll();
    if (handled != static_cast<long>(state.iterations()))
        state.SkipWithError("clicks lost");
}
BENCHMARK(BM_ClickToWaitingWindow);

// One thread at a time, as menu commands start them: its stack comes from the pool of ended ones.
void BM_ThreadStartedAndClosed(benchmark::State& state)
{
    for (auto _ : state) {
        int thread = rt::start([] { rt::waitEvent(); });
        rt::post(rt::event::CloseDown, thread);
        deliver();
    }
    if (rt::liveThreadCount() != 0)
        state.SkipWithError("threads left alive");
}
BENCHMARK(BM_ThreadStartedAndClosed);

constexpr int ThreadCount = 1000;

void BM_ThousandQueuedCalls(benchmark::State& state)
{
    long handled = 0;
    QObject target;
    for (auto _ : state) {
        for (int i = 0; i < ThreadCount; ++i)
            QMetaObject::invokeMethod(
                &target, [&handled] { ++handled; }, Qt::QueuedConnection);
        deliver();
    }
    state.SetItemsProcessed(state.iterations() * ThreadCount);
}
BENCHMARK(BM_ThousandQueuedCalls)->Unit(benchmark::kMillisecond);

void BM_ThousandThreadsStartedAndClosed(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < ThreadCount; ++i)
            rt::start([] { rt::waitEvent(); });
        rt::postToAll(rt::event::CloseDown);
        rt::processUntilIdle();
    }
    if (rt::liveThreadCount() != 0 || rt::allocatedStacks() != 0)
        state.SkipWithError("threads left alive");
    state.SetItemsProcessed(state.iterations() * ThreadCount);
}
BENCHMARK(BM_ThousandThreadsStartedAndClosed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("posted event to a waiting program thread / a queued slot",
                        "BM_EventPostedToWaitingThread", "BM_QueuedSlot", 1.5);
    reporter.printRatio("click to a procedure waiting on its window / a queued slot",
                        "BM_ClickToWaitingWindow", "BM_ClickToQueuedSlot", 1.5);
    reporter.printRatio("one thread started and closed down / a queued slot", "BM_ThreadStartedAndClosed",
                        "BM_QueuedSlot");
    reporter.printRatio("1000 threads started and closed down / 1000 queued calls",
                        "BM_ThousandThreadsStartedAndClosed", "BM_ThousandQueuedCalls");
    benchmark::Shutdown();
    return 0;
}
