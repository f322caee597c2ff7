/*
 * Gives formula code the current program thread's FormulaState, which needs onProgramThread() to
 * be true, and wraps plain callbacks as thread hooks without exposing the thread type.
 */
#include "reports/thread_access.h"

#include "reports/formula_state.h"
#include "runtime/threads/program_thread.h"

namespace reports {

bool onProgramThread()
{
    return rt::currentThread() != nullptr;
}

FormulaState& programThreadFormulaState()
{
    return rt::currentThread()->local<FormulaState>();
}

void addFormulaThreadHooks(void (*onStart)(), void (*onEnd)(FormulaState*))
{
    rt::addThreadHooks([onStart](rt::ProgramThread&) { onStart(); },
                       [onEnd](rt::ProgramThread& thread) { onEnd(thread.findLocal<FormulaState>()); });
}

} // namespace reports
