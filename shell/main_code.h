// The process's main code: the runtime's Russian texts, then the main frame on the first program
// thread until it closes.
#pragma once

namespace shell {

// Needs the QApplication of the process; returns when the frame has closed and no program thread
// is left. The result is the process's exit code: 0.
int mainCode();

} // namespace shell
