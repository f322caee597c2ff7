#include "shell/main_code.h"

#include <QApplication>

#include "runtime/threads/program_thread.h"
#include "runtime/values/runtime_texts.h"
#include "shell/main_frame.h"

namespace shell {

int mainCode()
{
    rt::SetRuntimeTexts();
    // Qt paints windows from its event loop after their changes, which is what deferred window
    // painting asks for; there is nothing to switch on or off.
    QApplication::setQuitOnLastWindowClosed(false); // the frame's thread decides when the frame closes
    struct QuitWhenDone {
        ~QuitWhenDone() { QCoreApplication::quit(); }
    };
    rt::start([] {
        QuitWhenDone quit;
        MAINFRAME();
    });
    QApplication::exec();
    rt::closeDownAll();
    return 0;
}

} // namespace shell
