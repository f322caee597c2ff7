#include "shell/frame_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWindow>

#include "library/globals/globals.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"
#include "shell/menu_rules.h"

#include "resources/XUF.xpm"

#include <algorithm>

namespace shell {
namespace {

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// A line edit repaints itself (and the bar beneath it) whenever its text is set, even to the text
// it shows: the folders are set again at every refresh and mostly stay the same.
void showText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

FrameWindow::FrameWindow(int thread) : thread_(thread)
{
    setObjectName(QStringLiteral("P1$APPFRAME"));
    setWindowTitle(qs("Ярвень"));
    setWindowIcon(QPixmap(XUF_xpm));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("?AREA"));
    setCentralWidget(area_);
    rt::setWindowArea(area_);

    buildMenus();
    buildToolBar();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("?STATUS2"));
    statusBar()->addPermanentWidget(status_);

    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!timerPending_ && !busy_) {
            timerPending_ = true;
            post(rt::event::Timer);
        }
    });
    fitIntoScreen();
}

FrameWindow::~FrameWindow()
{
    timer_.stop();
    if (rt::windowArea() == area_) {
        rt::setWindowArea(nullptr);
    }
}

QAction* FrameWindow::action(int number)
{
    auto it = actions_.find(number);
    if (it == actions_.end() && !entriesBuilt_) {
        buildEntries();
        it = actions_.find(number);
    }
    return it == actions_.end() ? nullptr : it->second;
}

void FrameWindow::post(int eventNumber, int control)
{
    rt::post(eventNumber, thread_, control);
}

// The menu bar's titles; their entries wait for the first opening of a menu.
void FrameWindow::buildMenus()
{
    for (const MenuEntry& e : menuLayout()) {
        if (e.parent != 0) {
            continue;
        }
        QMenu* menu = menuBar()->addMenu(qs(e.text));
        menu->setObjectName(qs(e.name));
        menus_[e.number] = menu;
        connect(menu, &QMenu::aboutToShow, this, &FrameWindow::buildEntries);
        if (e.number == menuNumber("?WIND")) {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
        }
        QAction* action = menu->menuAction();
        action->setObjectName(qs(e.name));
        actions_[e.number] = action;
        if (e.status != nullptr) {
            action->setStatusTip(qs(e.status));
        }
        applyState(e, action);
    }
}

void FrameWindow::buildEntries()
{
    if (entriesBuilt_) {
        return;
    }
    entriesBuilt_ = true;
    for (const MenuEntry& e : menuLayout()) {
        if (e.parent == 0) {
            continue;
        }
        QMenu* parent = menus_.at(e.parent);
        QAction* action = nullptr;
        if (e.kind == MenuKind::Menu) {
            QMenu* menu = parent->addMenu(qs(e.text));
            menu->setObjectName(qs(e.name));
            menus_[e.number] = menu;
            action = menu->menuAction();
            if (e.number == menuNumber("?WIND")) {
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
            }
        } else if (e.kind == MenuKind::Separator) {
            action = parent->addSeparator();
        } else {
            action = parent->addAction(qs(e.text));
            const int number = e.number;
            if (e.action != StandardAction::None) {
                const StandardAction standard = e.action;
                connect(action, &QAction::triggered, this, [this, standard] { carryOut(standard); });
            } else if (e.kind == MenuKind::Check) {
                action->setCheckable(true);
                action->setChecked(e.command.kind == CommandKind::ToggleYesEdit ? yesEdit_ : yesEditLpu_);
                // The window system keeps the check item's global; the frame's thread then
                // carries out what the item does besides.
                const CommandKind kind = e.command.kind;
                connect(action, &QAction::triggered, this, [this, number, kind](bool checked) {
                    glo::ProcessGlobals& g = glo::process();
                    (kind == CommandKind::ToggleYesEdit ? g.YESEDIT : g.YESEDITLPU) = checked ? 1 : 0;
                    post(rt::event::Accepted, number);
                });
            } else {
                connect(action, &QAction::triggered, this,
                        [this, number] { post(rt::event::Accepted, number); });
            }
        }
        if (e.name != nullptr) {
            action->setObjectName(qs(e.name));
            actions_[e.number] = action;
        }
        if (e.status != nullptr) {
            action->setStatusTip(qs(e.status));
        }
        applyState(e, action);
    }
}

// The states last applied, or the layout's before any; an unnamed separator keeps the layout's.
void FrameWindow::applyState(const MenuEntry& entry, QAction* action) const
{
    const bool given = states_ && entry.number != 0;
    action->setVisible(!(given ? states_->hidden(entry.number) : entry.hidden));
    action->setEnabled(!(given ? states_->disabled(entry.number) : entry.disabled));
}

void FrameWindow::buildToolBar()
{
    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("?TOOLBAR"));
    bar->setMovable(false);
    auto* line = new QWidget(bar);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(2, 0, 2, 0);
    auto folder = [line](const char* name) {
        auto* edit = new QLineEdit(line);
        edit->setObjectName(qs(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    dictionaries_ = folder("?GLO:PATHBASE1");
    data_ = folder("?GLO:PATHBASE");
    layout->addWidget(new QLabel(qs("Справочники:"), line));
    layout->addWidget(dictionaries_, 1);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(qs("Данные ЛПУ:"), line));
    layout->addWidget(data_, 1);
    bar->addWidget(line);
}

void FrameWindow::applyStates(const MenuStates& states)
{
    states_ = states;
    for (auto& [number, action] : actions_) {
        applyState(*menuEntry(number), action);
    }
}

void FrameWindow::refreshFromGlobals()
{
    const glo::ProcessGlobals& g = glo::process();
    showText(dictionaries_, QString::fromStdString(g.PATHBASE1));
    showText(data_, QString::fromStdString(g.PATHBASE));
    yesEdit_ = g.YESEDIT != 0;
    yesEditLpu_ = g.YESEDITLPU != 0;
    if (entriesBuilt_) {
        action(menuNumber("?GLO:YESEDIT"))->setChecked(yesEdit_);
        action(menuNumber("?RLP2"))->setChecked(yesEditLpu_);
    }
}

void FrameWindow::setStatusText(const std::string& text)
{
    status_->setText(QString::fromStdString(text));
}

void FrameWindow::startTimer(int hundredths)
{
    timer_.start(hundredths * 10);
}

void FrameWindow::setBusy(bool busy)
{
    busy_ = busy;
    menuBar()->setEnabled(!busy);
}

void FrameWindow::closeEvent(QCloseEvent* event)
{
    // The frame's thread decides: it closes the window when it leaves its event loop.
    event->ignore();
    post(rt::event::CloseWindow);
}

void FrameWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Now that the window system has made the window, its title bar and borders may be known.
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        fitIntoScreen();
    }
}

// The frame opens at its usual size where the work area of its screen (the desktop less its
// taskbar and panels) holds it with its title bar and borders, smaller where it does not, and
// wholly inside that work area: what its window area holds is then on the screen.
void FrameWindow::fitIntoScreen()
{
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    const QMargins around = decorations();
    resize(UsualSize.boundedTo(work.marginsRemoved(around).size()));
    const QSize outer = size().grownBy(around);
    move(work.x() + std::max(0, (work.width() - outer.width()) / 2),
         work.y() + std::max(0, (work.height() - outer.height()) / 2));
}

// The title bar and borders that the window system draws around the frame: as it tells them once it
// has made the window, else as wide as a title bar of the program's style and a thin border.
QMargins FrameWindow::decorations() const
{
    if (const QWindow* w = windowHandle(); w && !w->frameMargins().isNull())
        return w->frameMargins();
    const int border = 4;
    return {border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border, border, border};
}

void FrameWindow::carryOut(StandardAction action)
{
    switch (action) {
    case StandardAction::CloseFrame:
        post(rt::event::CloseWindow);
        break;
    case StandardAction::Cut:
    case StandardAction::Copy:
    case StandardAction::Paste:
        if (QWidget* focus = QApplication::focusWidget()) {
            const char* slot = action == StandardAction::Cut    ? "cut"
                               : action == StandardAction::Copy ? "copy"
                                                                : "paste";
            QMetaObject::invokeMethod(focus, slot); // entries and texts have these slots; others ignore it
        }
        break;
    case StandardAction::Tile:
        area_->tileSubWindows();
        break;
    case StandardAction::Cascade:
        area_->cascadeSubWindows();
        break;
    case StandardAction::ArrangeIcons: {
        int x = 0;
        const int bottom = area_->viewport()->height();
        for (QMdiSubWindow* sub : area_->subWindowList()) {
            if (sub->isMinimized()) {
                sub->move(x, bottom - sub->height());
                x += sub->width();
            }
        }
        break;
    }
    case StandardAction::None:
        break;
    }
}

// The window system's list of open windows at the end of the window menu.
void FrameWindow::fillWindowList(QMenu* menu)
{
    for (QAction* a : windowList_) {
        menu->removeAction(a);
        a->deleteLater();
    }
    windowList_.clear();
    const QList<QMdiSubWindow*> subs = area_->subWindowList();
    if (subs.isEmpty()) {
        return;
    }
    windowList_.push_back(menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == area_->currentSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                area_->setActiveSubWindow(target);
            }
        });
        windowList_.push_back(a);
    }
}

} // namespace shell
