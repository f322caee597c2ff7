#include "library/warnings/standard_warning.h"

#include "data/directory/thread_tables.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/program_end.h"
#include "runtime/windows/window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

namespace lib {
namespace {

// The current error of a program thread is the last error of its data session.
FileErrorInfo threadDataError()
{
    if (!rt::currentThread())
        return {};
    const rt::DataError& error = data::threadSession().lastError();
    if (error.code == 0)
        return {};
    return {error.code, rt::dataErrorText(error.code), 0, error.fileError};
}

CurrentErrorSource& currentErrorSource()
{
    static CurrentErrorSource source = &threadDataError;
    return source;
}

ProgramEndAction& programEndAction()
{
    static ProgramEndAction action;
    return action;
}

void endProgram(const std::string& text)
{
    rt::setExitStatus(rt::FatalEnd);
    if (programEndAction()) {
        programEndAction()(text);
    } else {
        rt::message(text, {}, rt::MessageIcon::Hand);
        QCoreApplication::exit(rt::FatalEnd);
    }
    // The caller must not go on as if the warning had returned (a checked open promises an open
    // table or the end of the program): the calling thread ends here.
    throw rt::ThreadCancelled{};
}

void placeButton(rt::Window& w, int control, const WarningButton& button)
{
    if (button.visible)
        w.setText(control, button.text);
    else
        w.hide(control);
}

int showWarning(const WarningContent& content)
{
    // Whatever busy cursor a failed operation left, the user must be able to press a button.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    rt::Window w(content.caption);
    for (int line = 0; line < 3; ++line)
        w.add({rt::ControlKind::Label, {}, content.lines[std::size_t(line)], {}, {}, WarningLine1 + line});
    w.add({rt::ControlKind::Label, {}, "Номер ошибки", {}, {}, WarningNumberControl});
    w.add({rt::ControlKind::Button, {}, {}, {}, {}, WarningButton5});
    w.add({rt::ControlKind::Button, {}, {}, {}, {}, WarningButton6});
    w.add({rt::ControlKind::Button, {}, {}, {}, {}, WarningButton7});
    w.setText(WarningNumberControl, std::to_string(content.number));
    placeButton(w, WarningButton5, content.button5);
    placeButton(w, WarningButton6, content.button6);
    placeButton(w, WarningButton7, content.button7);

    int result = 0;
    // A modal message with its buttons: naturally a loop that waits for the button pressed.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::CloseWindow) {
            // Only a button answers a warning.
            w.cycle();
        } else if (ev.number == rt::event::Accepted) {
            const WarningButton* pressed = ev.control == WarningButton5   ? &content.button5
                                           : ev.control == WarningButton6 ? &content.button6
                                           : ev.control == WarningButton7 ? &content.button7
                                                                          : nullptr;
            if (pressed && pressed->visible) {
                result = pressed->value;
                w.close();
            }
        }
    }
    return result;
}

} // namespace

void setCurrentErrorSource(CurrentErrorSource source)
{
    currentErrorSource() = source ? std::move(source) : CurrentErrorSource(&threadDataError);
}

void setProgramEndAction(ProgramEndAction action)
{
    programEndAction() = std::move(action);
}

std::string takeWarningErrorLine()
{
    FileErrorInfo error = takeHeldFileError();
    if (error.code == 0 && currentErrorSource())
        error = currentErrorSource()();
    return errorLineOf(error);
}

void SaveFileError(rt::DataSession& session)
{
    const rt::DataError& error = session.lastError();
    holdFileError({error.code, rt::dataErrorText(error.code), 0, error.fileError});
    if (session.inTransaction())
        session.rollback();
}

int StandardWarning(int number, std::string_view text1, std::string_view text2)
{
    const WarningContent content = composeWarning(number, text1, text2, takeWarningErrorLine());
    const int result = showWarning(content);
    if (!content.endOfProgramText.empty())
        endProgram(content.endOfProgramText);
    return result;
}

} // namespace lib
