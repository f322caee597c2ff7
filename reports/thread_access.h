// The program-thread runtime as the formula language needs it, behind a small header so that the
// formula sources need not include the thread runtime.
#pragma once

namespace reports {

struct FormulaState;

bool onProgramThread();
// The running program thread's formula state; only on a program thread.
FormulaState& programThreadFormulaState();
// onStart runs on each new program thread before its procedure; onEnd at its end, before its
// per-thread objects go, with its formula state (nullptr when it made none).
void addFormulaThreadHooks(void (*onStart)(), void (*onEnd)(FormulaState*));

} // namespace reports
