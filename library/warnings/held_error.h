// The error of the last failed file operation, kept so that a warning shown after the rollback
// that followed the failure can still tell which error it was. Process-wide: it belongs to the
// thread that failed last, and the next warning on any thread consumes it.
#pragma once

#include <string>

namespace lib {

struct FileErrorInfo {
    int code = 0;           // the runtime's error number (0: none)
    std::string text;       // the runtime's message for it
    int driverCode = 0;     // the file driver's own error number
    std::string driverText; // the file driver's own message
};

// The error line a warning weaves into its lines: "text (code)", or for error 90 (a driver
// error) the driver's text and code. Empty when no error stands.
std::string errorLineOf(const FileErrorInfo& error);

// The held error; code 0 when none is held.
const FileErrorInfo& heldFileError();
void holdFileError(FileErrorInfo error);
// Takes the held error out (leaving none held); code 0 when none was held.
FileErrorInfo takeHeldFileError();

} // namespace lib
