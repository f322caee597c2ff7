// The numbered standard warnings: a small window with a caption, up to three lines, the warning's
// number and up to three buttons. Some warnings end the program once the user has read them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "library/warnings/held_error.h"
#include "library/warnings/warning_content.h"

namespace rt {
class DataSession;
}

namespace lib {

// Shows warning `number` with the caller's two texts (usually a table's file name and a detail;
// callers without a text pass empty ones) and returns the value of the pressed button. The
// warning consumes the held error: its error line is built from it, else from the current error
// of the calling thread. Runs on a program thread.
int StandardWarning(int number, std::string_view text1, std::string_view text2);

// Keeps the session's last error (code, text, the driver's detail) as the held error, then rolls
// the session's transaction back. The checked steps call it before their warning, so that the
// warning still tells the error although the rollback came in between.
void SaveFileError(rt::DataSession& session);

// The error a warning shows when none is held: by default the last error of the calling thread's
// data session; tests install their own (an empty function restores the default).
using CurrentErrorSource = std::function<FileErrorInfo()>;
void setCurrentErrorSource(CurrentErrorSource source);

// What ends the program after a warning such as 1 or 30: the end-of-program text is handed on.
// Tests install their own to see the end without ending the test program.
using ProgramEndAction = std::function<void(const std::string& text)>;
void setProgramEndAction(ProgramEndAction action);

// The error line of the warning about to be shown: the held error, else the current one; the held
// error is cleared.
std::string takeWarningErrorLine();

} // namespace lib
