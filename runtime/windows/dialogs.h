// Message boxes and the file, folder and colour dialogs. Each is an open-and-wait call: it blocks only
// the calling program thread (the thread's windows are disabled meanwhile), never runs a nested event
// loop, and leaves every other thread's windows usable. Called on the GUI stack, outside every
// program thread, they cannot wait: they answer at once as if cancelled (see each call).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QDialog;

namespace rt {

// Buttons of a message box, as flags; a message box returns the flag of the pressed button. Shown in
// this order with the captions "OK", "Да", "Нет", "Прервать", "Повторить", "Пропустить",
// "Отменить", "Справка".
namespace button {
constexpr int Ok = 1;
constexpr int Yes = 2;
constexpr int No = 4;
constexpr int Abort = 8;
constexpr int Retry = 16;
constexpr int Ignore = 32;
constexpr int Cancel = 64;
constexpr int Help = 128;
} // namespace button

enum class MessageIcon { None, Information, Question, Exclamation, Hand };

// Shows a message box and waits for the answer. buttons: a sum of button flags (0: Ok);
// defaultButton: the flag of the default button (0 or one not shown: the first). Closing the box
// answers Cancel when it has that button, else No, else OK, else its last button; so does a
// close-down (CloseDown posted to the thread), whose event stays queued for the thread's window.
// On the GUI stack: returns 0.
int message(const std::string& text, const std::string& caption = {}, MessageIcon icon = MessageIcon::None,
            int buttons = button::Ok, int defaultButton = 0);
// A message box with buttons of its own captions; returns the number of the pressed one from 1,
// 0 when the box was closed otherwise.
int message(const std::string& text, const std::string& caption, MessageIcon icon,
            const std::vector<std::string>& buttonTexts, int defaultButton = 1);

enum class FileDialogMode { Open, Save, Folder };

// Asks for a file or folder; returns its path, or an empty text when cancelled. filter: Qt's form,
// e.g. "Все (*.*)" or "Тексты (*.txt);;Все (*)"; startFolder may be empty (the process's current folder).
std::string fileDialog(const std::string& title, const std::string& filter, FileDialogMode mode,
                       const std::string& startFolder = {});
std::string folderDialog(const std::string& title, const std::string& startFolder = {});
// The system's filter text in Qt's form: "description|patterns" pairs joined by "|"
// ("Тексты|*.txt;*.log|Все|*.*"), patterns separated by ";", "*.*" or no pattern meaning every
// file; a bare pattern alone ("*.*", "*.j") stands for itself.
std::string dialogFilter(std::string_view pairs);

// Asks for a colour; returns its Windows colour number, or -1 when cancelled.
int colourDialog(int initialColour, const std::string& title = {});

// Shows a dialog that the caller built (a print dialog, say) and waits for its answer as the dialogs
// above do: the dialog's result code, QDialog::Rejected on the GUI stack.
int waitForDialog(QDialog& dialog);

// A test answers a file or folder dialog by setting this property (the path as a QString) before it
// accepts the dialog; a print dialog answered so prints into that PDF file.
constexpr const char* dialogAnswerProperty = "rtAnswer";

// Dialogs now waiting for an answer, oldest first (the test driver answers them).
std::vector<QDialog*> openDialogs();
// The program thread a waiting dialog belongs to (0 when it is not one of these).
int dialogThread(const QDialog* dialog);

} // namespace rt
