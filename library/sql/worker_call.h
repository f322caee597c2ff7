// Calls that wait on an SQL server (connect, execute and fetch, commit) run on a worker OS thread
// while the calling program thread yields, so that every other window stays usable during a slow
// statement. One program thread's calls never overlap: the caller waits for its own call to end.
//
// The worker touches only what the work owns (an ODBC connection held by a shared pointer, texts
// captured by value): never a table copy, a window, the run state or the bindings. A caller that is
// cancelled while it waits stops waiting; its work runs to its end and releases what it holds. The
// application, as it is destroyed, waits for the workers still running.
#pragma once

#include <functional>

namespace lib::sql {

// Runs work on a worker thread and waits by yielding; outside every program thread (the GUI
// stack, a benchmark) it runs in place. An exception that escapes work is thrown to the caller.
void runWaiting(std::function<void()> work);

// Calls started by runWaiting whose caller has not yet been woken on the GUI thread (tests wait for
// none to be left). Read on the GUI thread, 0 means no wake is still to come.
int callsInFlight();

} // namespace lib::sql
