// Joins the runtime's modules into one program runtime: every program thread gets a binding scope
// of its own for formulas, and waiting on a locked data file yields the waiting program thread
// instead of blocking the whole program. Called once at program start, before the first thread and
// before any other thread start routine is registered; later calls do nothing.
#pragma once

namespace rt {

void installProgramRuntime();

} // namespace rt
