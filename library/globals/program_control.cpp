#include "library/globals/program_control.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

namespace glo {
namespace {

std::string opener;

constexpr int PostsPerThread = 8;
constexpr int TakeWaitMilliseconds = 100; // the time a thread gets to take one close-down

bool threadTookIts(int number)
{
    rt::ProgramThread* t = rt::findThread(number);
    return t == nullptr || t->finished() || !t->hasPosted();
}

// Lets every thread that is ready run once before the caller goes on.
void giveTurn()
{
    rt::wake(rt::currentThread());
    rt::suspend();
}

// Gives the other threads their turn until done() or the time-out, from a program thread or the
// GUI stack alike. A thread that is ready takes its event within a turn or two; the time-out is for
// one that is busy elsewhere.
void waitFor(const std::function<bool()>& done, int milliseconds)
{
    if (rt::currentThread() == nullptr) {
        rt::processUntil(done, milliseconds);
        return;
    }
    constexpr int Turns = 4;
    for (int turn = 0; turn < Turns && !done(); ++turn) {
        giveTurn();
    }
    if (!done()) {
        rt::waitUntil(done, milliseconds);
    }
}

// A text that names a web address or a mail recipient rather than a file.
bool isAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+://|mailto:)"));
    return address.match(text).hasMatch();
}

} // namespace

std::string CloseOtherThreads()
{
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    for (int number = rt::highestThreadNumber(); number >= 2; --number) {
        for (int i = 0; i < PostsPerThread; ++i) {
            if (!rt::post(rt::event::CloseDown, number)) {
                break; // no such thread (any more)
            }
            if (number == rt::threadNumber()) {
                break; // the caller closes down at its own next wait
            }
            waitFor([number] { return threadTookIts(number); }, TakeWaitMilliseconds);
        }
    }
    if (cursor) {
        QApplication::restoreOverrideCursor();
    }
    return {};
}

void setDocumentOpener(std::string program)
{
    opener = std::move(program);
}

std::string documentOpener()
{
    if (!opener.empty()) {
        return opener;
    }
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString();
}

int RUNEXE(std::string_view file, int show)
{
    constexpr int FileNotFound = 2;
    constexpr int NoAssociation = 31;
    constexpr int Started = 42;
    (void)show; // the opened program places its own window

    const std::string name = rt::firstChars(rt::clip(file), 1999);
    QString target = QString::fromStdString(name);
    if (target.trimmed().isEmpty()) {
        return FileNotFound;
    }
    if (!isAddress(target)) {
        if (!QFileInfo::exists(target)) {
            return FileNotFound;
        }
        // An absolute path: a name beginning with "-" must not read as an option of the opener.
        target = QFileInfo(target).absoluteFilePath();
    }
    const std::string program = documentOpener();
    if (program.empty()) {
        return NoAssociation;
    }
    if (!QProcess::startDetached(QString::fromStdString(program), {target})) {
        return NoAssociation;
    }
    return Started;
}

} // namespace glo
