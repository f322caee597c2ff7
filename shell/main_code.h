// The process's main code: the runtime's Russian texts and Qt's own, then the main frame on the
// first program thread until it closes.
#pragma once

namespace shell {

// Needs the QApplication of the process; returns when the frame has closed and no program thread
// is left. The result is the process's exit code: 0, or the status a fatal end kept.
int mainCode();

// Qt's own dialogs and buttons (the file and folder choosers, "Cancel") in Russian, from Qt's
// translations installed on the machine; false when they are not installed.
bool loadQtTranslations();

} // namespace shell
