// Loaded into a program by LD_PRELOAD for the start-up benchmark: at the first showing of the window
// the benchmark waits for, it writes one byte to the file descriptor named by YARVEN_PROBE_FD and
// ends the process at once. YARVEN_PROBE_TITLE, when set, is a text the window's title must hold;
// otherwise any window but a main window counts. A window whose title holds YARVEN_PROBE_ACCEPT
// (the first start's question) is answered with its first button instead. With YARVEN_PROBE_LOG set
// every window shown is written to standard error (to find out what a program shows on its way).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>

namespace {

class Probe final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(object);
        const bool window = w->isWindow() || qobject_cast<QMdiSubWindow*>(w) != nullptr;
        if (!window)
            return false;
        const QString title = w->windowTitle();
        if (!qEnvironmentVariableIsEmpty("YARVEN_PROBE_LOG"))
            std::fprintf(stderr, "probe: %s \"%s\"\n", w->metaObject()->className(), qPrintable(title));
        const QString accept = qEnvironmentVariable("YARVEN_PROBE_ACCEPT");
        if (!accept.isEmpty() && title.contains(accept)) {
            if (auto* button = w->findChild<QPushButton*>())
                QTimer::singleShot(0, button, &QPushButton::click);
            return false;
        }
        const QString wanted = qEnvironmentVariable("YARVEN_PROBE_TITLE");
        if (wanted.isEmpty() ? qobject_cast<QMainWindow*>(w) != nullptr : !title.contains(wanted))
            return false;
        const int fd = qEnvironmentVariableIntValue("YARVEN_PROBE_FD");
        if (fd > 0) {
            const char shown = 1;
            [[maybe_unused]] const auto n = ::write(fd, &shown, 1);
        }
        ::_exit(0);
    }
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
