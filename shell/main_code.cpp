#include "shell/main_code.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

#include "runtime/threads/program_thread.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/windows/program_end.h"
#include "shell/main_frame.h"
#include "shell/program_style.h"

namespace shell {

bool loadQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int mainCode()
{
    rt::SetRuntimeTexts();
    loadQtTranslations();
    useProgramStyle();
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
    const int loop = QApplication::exec();
    rt::closeDownAll();
    return std::max(loop, rt::exitStatus());
}

} // namespace shell
