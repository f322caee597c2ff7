// Loaded into a program by LD_PRELOAD for the start-up benchmark: once the window the benchmark
// waits for has been shown and painted for the first time, it writes the CPU time the process has
// used (seconds, a double) to the file descriptor named by YARVEN_PROBE_FD and ends the process at
// once. Both programs are counted at that same
// moment, the end of the paint pass that first drew the window: before it the user sees nothing to
// type into, and a program that shows its window earlier but paints it later gains nothing.
// YARVEN_PROBE_TITLE, when set, is a text the window's title must hold; otherwise any window but a
// main window counts. A window whose title holds YARVEN_PROBE_ACCEPT (the first start's question) is
// answered with its first button instead. With YARVEN_PROBE_LOG set every window shown is written to
// standard error (to find out what a program shows on its way).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The report is the CPU time the process has used so far, in seconds.
[[noreturn]] void report()
{
    const int fd = qEnvironmentVariableIntValue("YARVEN_PROBE_FD");
    if (fd > 0) {
        timespec cpu{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const double seconds = double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
        [[maybe_unused]] const auto n = ::write(fd, &seconds, sizeof seconds);
    }
    ::_exit(0);
}

class Probe final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (object->isWidgetType())
                shown(static_cast<QWidget*>(object));
            return false;
        case QEvent::Paint:
            if (wanted_ != nullptr && object == wanted_) {
                painted_ = true;
                // A paint outside a pass of its window (a direct repaint) is counted once the
                // event loop is back.
                if (passes_ == 0)
                    QTimer::singleShot(0, this, [] { report(); });
            }
            return false;
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            // The paint passes of a top-level window: delivered here so that the end of the pass is
            // seen; the report goes once a pass has drawn the wanted window.
            if (object->isWindowType() || (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())) {
                ++passes_;
                object->event(event);
                --passes_;
                if (painted_)
                    report();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void shown(QWidget* w)
    {
        const bool window = w->isWindow() || qobject_cast<QMdiSubWindow*>(w) != nullptr;
        if (!window)
            return;
        const QString title = w->windowTitle();
        if (!qEnvironmentVariableIsEmpty("YARVEN_PROBE_LOG"))
            std::fprintf(stderr, "probe: %s \"%s\"\n", w->metaObject()->className(), qPrintable(title));
        if (wanted_ != nullptr)
            return;
        const QString accept = qEnvironmentVariable("YARVEN_PROBE_ACCEPT");
        if (!accept.isEmpty() && title.contains(accept)) {
            if (auto* button = w->findChild<QPushButton*>())
                QTimer::singleShot(0, button, &QPushButton::click);
            return;
        }
        const QString wanted = qEnvironmentVariable("YARVEN_PROBE_TITLE");
        if (wanted.isEmpty() ? qobject_cast<QMainWindow*>(w) != nullptr : !title.contains(wanted))
            return;
        wanted_ = w;
    }

    QPointer<QWidget> wanted_;
    bool painted_ = false;
    int passes_ = 0;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
