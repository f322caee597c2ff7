// The GUI thread: the process's main thread, where Qt's event loop runs. Program threads, windows
// and data files are used from it only (program threads are fibers on it), so their state takes no
// lock: the scheduler, the data sessions and their work folder, the table directory, the registries
// and the installation's hooks.
//
// A worker OS thread (the calls of an SQL connection that may block) touches no table copy, window
// or program thread: it works on handles of its own and hands its results to the waiting program
// thread by an event. The state it shares with the GUI thread is named and guarded where it is
// declared. Today that is the formula evaluator's, which gives every OS thread a binding scope of
// its own (runtime/expressions/bindings.cpp): the functions supplied to the vocabulary
// (reports/vocabulary.cpp) and the temporary associations (reports/temporary_values.cpp) keep their
// locks; the counter of data writes (runtime/data/data_session.cpp) and the fixed clock
// (runtime/values/date_time.cpp) are atomic.
#pragma once

#include <cassert>

namespace rt {

// Whether the caller runs on the process's main thread.
bool onGuiThread();

// Checks, in a debug build, that the caller is on the GUI thread; the scheduler's and the data
// session's entry points call it.
inline void assertGuiThread()
{
    assert(onGuiThread() && "program threads, windows and data files are used from the GUI thread only");
}

} // namespace rt
