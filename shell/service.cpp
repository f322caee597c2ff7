/*
 * Dispatches the service procedure's function codes and carries out the smaller functions itself:
 * the start-up sequence, the about box and the file viewer. The other codes go to the settings
 * window and the data exchange procedures. Start-up leaves its results in the process globals,
 * which the windows then read. The settings window calls back into the menu variant and frame
 * refresh helpers after its own changes.
 */
#include "shell/service.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <string>

#include "library/dialogs/date_dialogs.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/start_app.h"
#include "library/stores/settings_store.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"
#include "shell/exchange/data_commands.h"
#include "shell/exchange/layout_check.h"
#include "shell/exchange/load_window.h"
#include "shell/exchange/unload.h"
#include "shell/folders/data_folders.h"
#include "shell/login/login.h"
#include "shell/login/passwords.h"

namespace shell {
namespace {

// A function-local static is built on first use, so callers do not depend on the order of static
// initialisation. An empty function means that "INIT" runs the real start-up.
std::function<void()>& startUpOverride()
{
    static std::function<void()> f;
    return f;
}

void about()
{
    rt::Window w("О программе");
    w.addImage("Sym_xuf.gif", "?IMAGE1");
    w.addLabel("Автоматизированная информационная система", "?STR1");
    w.addLabel("Ярвень (АИС ЦЮФ)", "?STR2");
    const int licence = w.addText("?License");
    w.addLabel("Версия ", "?STRING34");
    const int version = w.addEntry("@S10", "?GLO:VERSIA");
    const int ok = w.addButton("Ok", "?OK");
    w.setValue(licence, lib::Glo("License"));
    w.setValue(version, glo::process().VERSIA);
    w.disable(version);
    // The "about" box: naturally a loop that waits to be closed.
    rt::Event ev;
    // Closing does not leave the loop by itself: it runs on until next() returns false.
    while (w.next(ev)) {
        if (ev.number == rt::event::Accepted && ev.control == ok) {
            w.close();
        }
    }
}

void viewFile()
{
    // The current folder belongs to the whole process, so it is kept here and put back at the end,
    // whether or not a file was opened.
    const QString before = QDir::currentPath();
    const std::string temporary(rt::clip(glo::process().PATHTEMP));
    QDir::setCurrent(QString::fromStdString(temporary));
    // The dialog opens in the temporary folder itself: it would otherwise keep the folder of the
    // last file dialog, whatever the current folder.
    const std::string file =
        rt::fileDialog("Выберите файл для просмотра", "Все (*.*)", rt::FileDialogMode::Open, temporary);
    const std::string name = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
    std::string kind;
    // The kind runs from the first dot to the second one or the end, in lower case: "Report.HTM"
    // gives "htm". An empty path or a name without a dot leaves it empty, and nothing is opened.
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
        const std::size_t second = name.find('.', dot + 1);
        kind = QString::fromStdString(
                   name.substr(dot + 1, second == std::string::npos ? std::string::npos : second - dot - 1))
                   .toLower()
                   .toStdString();
    }
    if (!kind.empty()) {
        if (kind == "htm" || kind == "html") {
            // The viewer is a program name, run with the file as its argument: no shell.
            QProcess::startDetached(QString::fromStdString(std::string(rt::clip(lib::Loc("IEXPLORE")))),
                                    {QString::fromStdString(file)});
        } else {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
        }
    }
    QDir::setCurrent(before);
}

} // namespace

// Declared outside the unnamed namespace: inside it, this would name a different function, local
// to this file.
void settingsWindow(); // service_settings.cpp

void refreshFrame()
{
    if (const int frame = glo::frameThread(); frame != 0) {
        rt::post(rt::event::MenuRefresh, frame);
    }
}

bool startUp()
{
    glo::ProcessGlobals& g = glo::process();
    if (!lib::InitSystemFiles()) {
        return false;
    }
    g.VERSIA = rt::fixedString(DataVersion, 10);
    if (!setDataFolders()) {
        return false;
    }
    if (!levelAndLogin()) {
        return false;
    }
    readMenuVariant();
    // Any text that is not blank switches this on, even "0".
    g.HEADALWAYS = rt::clip(lib::Glo("ШАПКАВСЕГДА")).empty() ? 0 : 1;
    lib::startupGlobals().FONT = 0;
    if (!CHECKCONVERT()) {
        return false;
    }
    refreshFrame();
    return true;
}

void readMenuVariant()
{
    // atol stops at the first character that is not part of the number, so "12a" gives 12.
    glo::process().MENU = std::atol(lib::Glo("MENU").c_str());
}

void setStartUpForTests(std::function<void()> f)
{
    startUpOverride() = std::move(f);
}

void SERVICE(std::string_view code)
{
    const std::string c(rt::clip(code));
    if (c == "INIT") {
        // The replacement applies to "INIT" only; a direct call of startUp() still runs the real
        // sequence.
        if (startUpOverride()) {
            startUpOverride()();
        } else {
            startUp();
        }
    } else if (c == "KILL") {
        // nothing to do: the frame calls it on its way out
    } else if (c == "ABOUT") {
        about();
    } else if (c == "RQZ") {
        settingsWindow();
    } else if (c == "VIEW") {
        viewFile();
    } else if (c == "ALL") {
        fullCopy();
    } else if (c == "MKLPU" || c == "MKDISK") {
        transportDisk();
    } else if (c == "MAILLPU" || c == "MAILDISK") {
        // The flag is true for "MAILDISK" and false for "MAILLPU".
        sendByMail(c == "MAILDISK");
    } else if (c == "LOADREG") {
        LOADLPU("R", "");
    } else if (c == "LOADLPU" || c == "LOADLPU1") {
        LOADLPU("", c == "LOADLPU1" ? "1" : "");
    } else if (c == "KVARTAL") {
        UNLOADDATA("ПЕРИОД");
    } else {
        // An empty or blank code ends here too; the message shows the code as it was passed,
        // before clipping.
        rt::message("Программа SERVICE, ош.функция-" + std::string(code));
    }
}

} // namespace shell
