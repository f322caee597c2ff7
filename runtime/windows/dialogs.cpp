// Open-and-wait dialogs: shown without a nested event loop (exec() on a fiber would stop every other
// thread), modal to their own thread only.
#include "runtime/windows/dialogs.h"

#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace rt {

namespace {

struct WaitingDialog {
    QDialog* dialog;
    int thread;
};

std::vector<WaitingDialog>& waiting()
{
    static std::vector<WaitingDialog> dialogs;
    return dialogs;
}

QWidget* dialogParent()
{
    // The frame is never disabled by a thread; a thread's own windows may be.
    QMdiArea* area = windowArea();
    return area ? area->window() : nullptr;
}

// While a thread's dialog waits, the thread's windows are disabled; afterwards each gets back the
// state it had.
class ThreadWindowsDisabled {
public:
    explicit ThreadWindowsDisabled(int thread)
    {
        for (Window* w : threadWindows(thread)) {
            QWidget* frame = w->frame();
            if (frame->isEnabled()) {
                frame->setEnabled(false);
                disabled_.emplace_back(frame);
            }
        }
    }
    ~ThreadWindowsDisabled()
    {
        for (auto& f : disabled_)
            if (f)
                f->setEnabled(true);
    }

private:
    std::vector<QPointer<QWidget>> disabled_;
};

bool closeDownPosted(const ProgramThread& thread)
{
    return thread.hasPostedEvent(event::CloseDown);
}

// Shows the dialog and waits for its answer; a close-down posted to the thread rejects it (the
// CloseDown stays queued for the thread's window).
int waitFor(QDialog* dialog)
{
    ProgramThread* thread = currentThread();
    ThreadWindowsDisabled disabled(thread->number());
    waiting().push_back({dialog, thread->number()});
    struct Unlist {
        QDialog* dialog;
        ~Unlist()
        {
            auto& all = waiting();
            all.erase(std::remove_if(all.begin(), all.end(), [this](auto& w) { return w.dialog == dialog; }),
                      all.end());
        }
    } unlist{dialog};
    bool done = false;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, dialog, [&done, &result, thread](int r) {
        result = r;
        done = true;
        wake(thread);
    });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    while (!done) {
        if (closeDownPosted(*thread)) {
            dialog->reject();
            break;
        }
        suspend();
    }
    return result;
}

const struct {
    int flag;
    const char* text;
    QMessageBox::ButtonRole role;
} messageButtons[] = {
    {button::Ok, "OK", QMessageBox::AcceptRole},
    {button::Yes, "Да", QMessageBox::YesRole},
    {button::No, "Нет", QMessageBox::NoRole},
    {button::Abort, "Прервать", QMessageBox::RejectRole},
    {button::Retry, "Повторить", QMessageBox::AcceptRole},
    {button::Ignore, "Пропустить", QMessageBox::AcceptRole},
    {button::Cancel, "Отменить", QMessageBox::RejectRole},
    {button::Help, "Справка", QMessageBox::HelpRole},
};

std::unique_ptr<QMessageBox> messageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    // The system's texts break their lines with "\r\n"; Qt breaks them at "\n" and would show the "\r".
    auto shown = [](const std::string& s) {
        return QString::fromStdString(s).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    auto box = std::make_unique<QMessageBox>(dialogParent());
    box->setObjectName("?MESSAGE");
    box->setText(shown(text));
    box->setWindowTitle(shown(caption));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse); // the text can be copied
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Exclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Hand:
        box->setIcon(QMessageBox::Critical);
        break;
    }
    return box;
}

} // namespace

int message(const std::string& text, const std::string& caption, MessageIcon icon, int buttons,
            int defaultButton)
{
    if (!currentThread())
        return 0;
    if ((buttons & 0xFF) == 0)
        buttons = button::Ok;
    auto box = messageBox(text, caption, icon);
    std::vector<std::pair<QAbstractButton*, int>> shown;
    for (const auto& b : messageButtons) {
        if (!(buttons & b.flag))
            continue;
        QPushButton* pb = box->addButton(QString::fromUtf8(b.text), b.role);
        pb->setObjectName(QString::fromUtf8(b.text));
        shown.emplace_back(pb, b.flag);
    }
    box->setDefaultButton(static_cast<QPushButton*>(shown.front().first));
    for (auto& [b, flag] : shown)
        if (flag == defaultButton)
            box->setDefaultButton(static_cast<QPushButton*>(b));
    // Closing the box answers as its Cancel, else No, else OK, else its last button would.
    int escape = shown.back().second;
    for (int flag : {button::Ok, button::No, button::Cancel})
        if (buttons & flag)
            escape = flag;
    for (auto& [b, flag] : shown)
        if (flag == escape)
            box->setEscapeButton(b);
    waitFor(box.get());
    QAbstractButton* clicked = box->clickedButton();
    for (auto& [b, flag] : shown)
        if (b == clicked)
            return flag;
    return escape;
}

int message(const std::string& text, const std::string& caption, MessageIcon icon,
            const std::vector<std::string>& buttonTexts, int defaultButton)
{
    if (!currentThread())
        return 0;
    auto box = messageBox(text, caption, icon);
    std::vector<QAbstractButton*> shown;
    for (const auto& t : buttonTexts) {
        QPushButton* pb = box->addButton(QString::fromStdString(t), QMessageBox::AcceptRole);
        pb->setObjectName(QString::fromStdString(t));
        shown.push_back(pb);
    }
    if (defaultButton >= 1 && defaultButton <= static_cast<int>(shown.size()))
        box->setDefaultButton(static_cast<QPushButton*>(shown[defaultButton - 1]));
    waitFor(box.get());
    QAbstractButton* clicked = box->clickedButton();
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == clicked)
            return static_cast<int>(i + 1);
    return 0;
}

namespace {

// The kinds of the file dialog's "Тип" column in Russian: Qt's Russian translation lacks them and
// would show "Folder" and "txt File" among Russian texts.
class RussianFileKinds final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("Ярлык");
        if (info.isDir())
            return QStringLiteral("Папка");
        if (info.isFile())
            return info.suffix().isEmpty() ? QStringLiteral("Файл")
                                           : QStringLiteral("Файл %1").arg(info.suffix());
        return QStringLiteral("Неизвестно");
    }
};

} // namespace

std::string fileDialog(const std::string& title, const std::string& filter, FileDialogMode mode,
                       const std::string& startFolder)
{
    if (!currentThread())
        return {};
    RussianFileKinds kinds; // outlives the dialog that asks it
    // Without a start folder Qt would open in the folder of the last file dialog, not the current one.
    const QString folder = startFolder.empty() ? QDir::currentPath() : QString::fromStdString(startFolder);
    QFileDialog dialog(dialogParent(), QString::fromStdString(title), folder, QString::fromStdString(filter));
    dialog.setObjectName("?FILEDIALOG");
    // Qt's own dialog: a platform dialog (a desktop portal) would run its own event loop and show
    // a screen reader none of its controls. Its title is what a screen reader names it by.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAccessibleName(QString::fromStdString(title));
    dialog.setIconProvider(&kinds);
    switch (mode) {
    case FileDialogMode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogMode::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogMode::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (waitFor(&dialog) != QDialog::Accepted)
        return {};
    if (QVariant answer = dialog.property(dialogAnswerProperty); answer.isValid())
        return answer.toString().toStdString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

std::string folderDialog(const std::string& title, const std::string& startFolder)
{
    return fileDialog(title, {}, FileDialogMode::Folder, startFolder);
}

std::string dialogFilter(std::string_view pairs)
{
    const QStringList parts = QString::fromUtf8(pairs.data(), qsizetype(pairs.size())).split('|');
    auto patterns = [](QString p) {
        p = p.trimmed().replace(';', ' ').simplified();
        return p.isEmpty() || p == "*.*" ? QString("*") : p;
    };
    if (parts.size() < 2)
        return patterns(parts.value(0)).toStdString();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty() && parts[i + 1].trimmed().isEmpty())
            continue;
        filters << parts[i].trimmed() + " (" + patterns(parts[i + 1]) + ")";
    }
    return filters.join(";;").toStdString();
}

int colourDialog(int initialColour, const std::string& title)
{
    if (!currentThread())
        return -1;
    QColorDialog dialog(initialColour < 0 ? QColor(Qt::white) : qtColour(initialColour), dialogParent());
    dialog.setObjectName("?COLORDIALOG");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.empty())
        dialog.setWindowTitle(QString::fromStdString(title));
    if (waitFor(&dialog) != QDialog::Accepted)
        return -1;
    return colourOf(dialog.selectedColor());
}

int waitForDialog(QDialog& dialog)
{
    if (!currentThread())
        return QDialog::Rejected;
    return waitFor(&dialog);
}

std::vector<QDialog*> openDialogs()
{
    std::vector<QDialog*> result;
    for (auto& w : waiting())
        result.push_back(w.dialog);
    return result;
}

int dialogThread(const QDialog* dialog)
{
    for (auto& w : waiting())
        if (w.dialog == dialog)
            return w.thread;
    return 0;
}

} // namespace rt
