#include "library/globals/globals.h"

#include "runtime/threads/program_thread.h"

namespace glo {
namespace {
ProcessGlobals processGlobals;
CurrentGroup group;
CurrentUser user;
} // namespace

ThreadGlobals& thread()
{
    return rt::threadLocal<ThreadGlobals>();
}

ProcessGlobals& process()
{
    return processGlobals;
}

CurrentGroup& currentGroup()
{
    return group;
}

CurrentUser& currentUser()
{
    return user;
}

void MainProgramStart()
{
    processGlobals = ProcessGlobals{};
    group = CurrentGroup{};
    user = CurrentUser{};
}

void MainThreadStart()
{
    ThreadGlobals& g = thread();
    g.REQUEST = 0;
    g.RESPONSE = 0;
    g.VC = 0;
}

void installThreadRoutines()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // A thread's globals are made at its start and go with the thread's context at its end.
    rt::addThreadHooks([](rt::ProgramThread&) { MainThreadStart(); }, [](rt::ProgramThread&) {});
}

} // namespace glo
