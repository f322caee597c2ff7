#include "runtime/program/program_runtime.h"

#include <chrono>
#include <thread>

#include "runtime/data/data_errors.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"

namespace rt {
namespace {

Bindings* programThreadBindings()
{
    ProgramThread* thread = currentThread();
    return thread ? &thread->local<Bindings>() : nullptr;
}

void waitForData(int ms)
{
    if (currentThread())
        sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

void installProgramRuntime()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The scope is made first at every thread start, so that it is destroyed last: the end
    // routines of the other per-thread state still find it to take their names out.
    addThreadHooks([](ProgramThread& thread) { thread.local<Bindings>(); }, nullptr);
    setBindingsProvider(&programThreadBindings);
    setDataWaitFunction(&waitForData);
}

} // namespace rt
