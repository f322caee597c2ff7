// The window itself: opening and closing, the event loop, the thread-modal rule, the registry of
// open windows, and the Qt signals and events that become the runtime's events.
#include "runtime/windows/window.h"

#include "runtime/threads/program_thread.h"
#include "runtime/windows/rows_layout.h"
#include "runtime/windows/window_state.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

QPointer<QMdiArea> area;

// Tells a screen reader that the window is now the one in front, with its title, as the desktop
// tells it of top-level windows; a window inside the frame's area has nobody else to say so.
void announce(QWidget* frame)
{
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent event(frame, active);
    QAccessible::updateAccessibility(&event);
}

std::vector<Window*>& registry()
{
    static std::vector<Window*> windows;
    return windows;
}

// Qt key and modifiers -> the runtime's key code; 0 for keys that have none.
int keyCodeOf(const QKeyEvent* e)
{
    int code = 0;
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        code = 'A' + (k - Qt::Key_A);
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        code = '0' + (k - Qt::Key_0);
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        code = key::F1 + (k - Qt::Key_F1);
    else {
        switch (k) {
        case Qt::Key_Backspace:
            code = key::Backspace;
            break;
        case Qt::Key_Tab:
            code = key::Tab;
            break;
        case Qt::Key_Backtab:
            code = key::Tab;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = key::Enter;
            break;
        case Qt::Key_Escape:
            code = key::Esc;
            break;
        case Qt::Key_Space:
            code = key::Space;
            break;
        case Qt::Key_PageUp:
            code = key::PageUp;
            break;
        case Qt::Key_PageDown:
            code = key::PageDown;
            break;
        case Qt::Key_End:
            code = key::End;
            break;
        case Qt::Key_Home:
            code = key::Home;
            break;
        case Qt::Key_Left:
            code = key::Left;
            break;
        case Qt::Key_Up:
            code = key::Up;
            break;
        case Qt::Key_Right:
            code = key::Right;
            break;
        case Qt::Key_Down:
            code = key::Down;
            break;
        case Qt::Key_Insert:
            code = key::Insert;
            break;
        case Qt::Key_Delete:
            code = key::Delete;
            break;
        default:
            break;
        }
    }
    if (code == 0) {
        // Any other printable character: its own code, so that type-ahead can alert "every key".
        const QString text = e->text();
        if (text.size() == 1 && text[0].unicode() >= 0x20)
            return text[0].unicode();
        return 0;
    }
    const auto mods = e->modifiers();
    if (mods & Qt::ShiftModifier || k == Qt::Key_Backtab)
        code += key::Shift;
    if (mods & Qt::ControlModifier)
        code += key::Ctrl;
    if (mods & Qt::AltModifier)
        code += key::Alt;
    return code;
}

} // namespace

// Turns Qt events of the window and its controls into the runtime's events.
class WindowFilter : public QObject {
public:
    explicit WindowFilter(Window::State* state) : state_(state) {}

protected:
    bool eventFilter(QObject* object, QEvent* e) override
    {
        Window::State& d = *state_;
        if (d.deleting)
            return false;
        const bool onFrame = object == d.frame();
        switch (e->type()) {
        case QEvent::Close:
            if (onFrame) {
                // The procedure decides: it sees CloseWindow in its event loop.
                e->ignore();
                d.queueEvent({event::CloseWindow, 0, 0, 0});
                return true;
            }
            break;
        case QEvent::LayoutRequest:
            if (onFrame && d.sub)
                d.widenForContents();
            break;
        case QEvent::WindowStateChange:
            if (onFrame)
                d.noteStateChange(static_cast<QWindowStateChangeEvent*>(e)->oldState());
            break;
        case QEvent::WindowActivate:
            if (onFrame && !d.sub)
                gainFocus();
            break;
        case QEvent::FocusIn:
            if (int n = d.numberOf(object); n && !d.data(n).quiet)
                d.queueEvent({event::Selected, n, 0, 0});
            break;
        case QEvent::FocusOut:
            if (int n = d.numberOf(object); n && d.data(n).kind == ControlKind::Text) {
                auto* edit = static_cast<QPlainTextEdit*>(d.data(n).widget);
                if (edit->document()->isModified()) {
                    edit->document()->setModified(false);
                    d.queueEvent({event::Accepted, n, 0, 0});
                }
            }
            break;
        case QEvent::KeyPress:
            return keyPress(object, static_cast<QKeyEvent*>(e));
        case QEvent::MouseButtonDblClick: {
            int n = d.numberOf(object);
            if (n && alerted(n, key::MouseLeft2)) {
                d.queueEvent({event::AlertKey, n, key::MouseLeft2, 0});
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

public:
    QWidget* frame() const { return state_->frame(); }
    void gainFocus()
    {
        setLastFocusedThread(state_->thread->number());
        state_->queueEvent({event::GainFocus, 0, 0, 0});
    }

private:
    bool alerted(int control, int code) const
    {
        const Window::State& d = *state_;
        if (std::binary_search(d.windowAlerts.begin(), d.windowAlerts.end(), code))
            return true;
        if (control == 0)
            return false;
        const auto& c = d.data(control).alerts;
        return std::binary_search(c.begin(), c.end(), code);
    }

    bool keyPress(QObject* object, QKeyEvent* e)
    {
        Window::State& d = *state_;
        const int code = keyCodeOf(e);
        if (code == 0)
            return false;
        const int control = d.numberOf(object);
        if (alerted(control, code)) {
            Event ev{event::AlertKey, control, code, 0};
            if (!e->text().isEmpty())
                ev.param = e->text()[0].unicode();
            d.queueEvent(ev);
            return true;
        }
        if (code == key::Esc) {
            d.queueEvent({event::CloseWindow, 0, 0, 0});
            return true;
        }
        return false;
    }

    Window::State* state_;
};

// ---- State --------------------------------------------------------------------------------------

QObject* Window::State::filterObject() const
{
    return filter;
}

QWidget* Window::State::frame() const
{
    return sub ? static_cast<QWidget*>(sub.data()) : body.data();
}

void Window::State::queueEvent(const Event& event)
{
    if (closed)
        return;
    queue.push_back(event);
    // The thread looks at its window's queue before it waits: it needs no wake while it runs.
    if (thread != currentThread())
        wake(thread);
}

ControlData& Window::State::data(int control)
{
    auto it = controls.find(control);
    if (it == controls.end())
        throw std::out_of_range("window has no control " + std::to_string(control));
    return it->second;
}

const ControlData& Window::State::data(int control) const
{
    return const_cast<State*>(this)->data(control);
}

ControlData* Window::State::find(int control)
{
    auto it = controls.find(control);
    return it == controls.end() ? nullptr : &it->second;
}

int Window::State::numberOf(const QObject* object) const
{
    // A control's inner widgets (a list's viewport, a spin's line edit) count as the control.
    for (const QObject* o = object; o && o != body; o = o->parent()) {
        QVariant n = o->property("rtControl");
        if (n.isValid())
            return n.toInt();
    }
    return 0;
}

// ---- Window -------------------------------------------------------------------------------------

Window::Window(const std::string& title) : d(std::make_unique<State>())
{
    d->self = this;
    d->thread = currentThread();
    if (!d->thread)
        throw std::logic_error("a window opened outside a program thread");
    d->filter = new WindowFilter(d.get());
    d->body = new QWidget;
    d->body->setAccessibleName(QString::fromStdString(title));
    auto* rows = new RowsLayout(d->body);
    d->containers[0] = Container{d->body, rows, nullptr, false, false};
    d->filter->setParent(d->body);
    if (area) {
        d->sub = new QMdiSubWindow;
        d->sub->setWidget(d->body);
        // The area asks each time a window is about to be activated whether to maximise it over a
        // maximised window (window_room.cpp), so this is connected before the area's own handler.
        QObject::connect(d->sub, &QMdiSubWindow::aboutToActivate, d->filter,
                         [s = d.get()] { s->aboutToActivate(); });
        area->addSubWindow(d->sub);
        d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        d->sub->hide();
        d->sub->installEventFilter(d->filter);
        QObject::connect(d->sub, &QMdiSubWindow::windowStateChanged, d->filter,
                         [filter = d->filter, s = d.get()](Qt::WindowStates before, Qt::WindowStates now) {
                             s->restoreInRoom(before);
                             s->maximiseAgain(before, now);
                             if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) {
                                 if (!s->opening)
                                     s->holdInRoom();
                                 announce(filter->frame());
                                 filter->gainFocus();
                             }
                         });
    } else {
        d->body->installEventFilter(d->filter);
    }
    setTitle(title);
    d->timer = new QTimer(d->body);
    QObject::connect(d->timer, &QTimer::timeout, d->body, [s = d.get()] {
        // Timer events do not pile up while the thread is busy elsewhere.
        for (const Event& e : s->queue)
            if (e.number == event::Timer)
                return;
        s->queueEvent({event::Timer, 0, 0, 0});
    });
    registry().push_back(this);
}

Window::~Window()
{
    d->deleting = true;
    d->closed = true;
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The thread's newest remaining window becomes usable again, maximised again where its user
    // had maximised it (window_room.cpp).
    auto mine = threadWindows(d->thread->number());
    if (!mine.empty()) {
        Window::State& top = *mine.back()->d;
        if (top.disabledByThread && top.frame()) {
            top.frame()->setEnabled(true);
            top.disabledByThread = false;
        }
        top.comeBackMaximised();
    }
    // Safe on the thread's stack: fibers run only from the scheduler's pass, so no handler of these
    // widgets is below us.
    if (d->sub)
        delete d->sub.data();
    else
        delete d->body.data();
}

namespace {

// Counts the polish and layout requests delivered while it is installed.
class LayoutRequests final : public QObject {
public:
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::PolishRequest)
            ++seen;
        return false;
    }
};

} // namespace

// Polishes the widgets made so far and does the layouts asked for, and those that these ask for in
// turn (a polished button or a layout done asks its parent's layout again), before a window opened
// is first painted. A procedure runs inside the toolkit's delivery of posted events, which leaves
// what was posted meanwhile for its next round, after the window's first paint: a tab sheet laid
// out then paints itself and its page again.
void layOutNow()
{
    LayoutRequests requests;
    qApp->installEventFilter(&requests);
    for (int round = 0; round < 32; ++round) {
        requests.seen = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (requests.seen == 0)
            break;
    }
    qApp->removeEventFilter(&requests);
}

bool Window::next(Event& ev)
{
    if (d->lastWasClose && !d->cycled)
        d->closed = true; // the default action of CloseWindow and CloseDown
    d->lastWasClose = false;
    d->cycled = false;
    if (d->closed)
        return false;
    if (!d->shown && !d->openHidden)
        showWindow();
    // Thread-modal: the thread's earlier windows wait for this one.
    for (Window* w : threadWindows(d->thread->number())) {
        if (w == this)
            break;
        if (QWidget* f = w->d->frame(); f && f->isEnabled()) {
            f->setEnabled(false);
            w->d->disabledByThread = true;
        }
    }
    if (d->disabledByThread && d->frame()) {
        d->frame()->setEnabled(true);
        d->disabledByThread = false;
    }
    if (!d->openDelivered) {
        d->openDelivered = true;
        ev = {event::OpenWindow, 0, 0, 0};
        return true;
    }
    d->fromQueue = false;
    for (;;) {
        if (d->closed)
            return false;
        if (d->thread->takePosted(ev))
            break;
        if (!d->queue.empty()) {
            ev = d->queue.front();
            d->queue.pop_front();
            ++d->taken;
            d->fromQueue = true;
            break;
        }
        if (d->opening) {
            // The opening's last layout may resize the window, and what watches its size posts to
            // this thread, which runs and so is not woken: look at the posts again before waiting.
            d->settle();
            layOutNow();
            continue;
        }
        suspend();
    }
    d->lastWasClose = ev.number == event::CloseWindow || ev.number == event::CloseDown;
    if (ev.number == event::Rejected && ev.param == RefusedTyping && d->fromQueue)
        d->tellRefusal(ev.control);
    return true;
}

bool Window::pending() const
{
    if (d->closed || (d->lastWasClose && !d->cycled))
        return true;
    return !d->openDelivered || d->thread->hasPosted() || !d->queue.empty();
}

void Window::cycle()
{
    d->cycled = true;
}

void Window::close()
{
    d->closed = true;
}

bool Window::closing() const
{
    return d->closed;
}

void Window::post(int eventNumber, int control)
{
    d->queueEvent({eventNumber, control, 0, 0});
}

void Window::alert(int keyCode, int control)
{
    auto& list = control == 0 ? d->windowAlerts : d->data(control).alerts;
    // Kept in order: a list alerts a few hundred typing keys, and every key pressed is looked up.
    const auto at = std::lower_bound(list.begin(), list.end(), keyCode);
    if (at == list.end() || *at != keyCode)
        list.insert(at, keyCode);
}

void Window::setTimer(int hundredths)
{
    d->timerHundredths = std::max(hundredths, 0);
    if (d->timerHundredths > 0)
        d->timer->start(d->timerHundredths * 10);
    else
        d->timer->stop();
}

int Window::timer() const
{
    return d->timerHundredths;
}

void Window::setTitle(const std::string& title)
{
    const QString t = QString::fromStdString(title);
    d->body->setWindowTitle(t);
    if (d->sub)
        d->sub->setWindowTitle(t);
}

std::string Window::title() const
{
    return d->frame()->windowTitle().toStdString();
}

void Window::openHidden()
{
    d->openHidden = true;
}

void Window::showWindow()
{
    d->shown = true;
    d->opening = true;
    d->place();
    QWidget* f = d->frame();
    if (d->sub) {
        f->show();
        d->keepInRoom(); // the area places a new window where it likes
        d->sub->mdiArea()->setActiveSubWindow(d->sub);
    } else {
        f->show();
        f->activateWindow();
        announce(f);
    }
}

void Window::setMaximizeBox(bool shown)
{
    QWidget* f = d->frame();
    const bool visible = f->isVisible();
    // Without the customising hint the window system draws every box whatever the hints say.
    const Qt::WindowFlags boxes = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    Qt::WindowFlags flags = (f->windowFlags() & Qt::WindowType_Mask) | boxes;
    flags.setFlag(Qt::WindowMaximizeButtonHint, shown);
    f->setWindowFlags(flags);
    // New flags take a window off the screen.
    if (visible)
        f->show();
}

bool Window::maximizeBox() const
{
    const Qt::WindowFlags flags = d->frame()->windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMaximizeButtonHint);
}

void Window::maximize()
{
    d->frame()->showMaximized();
    if (d->shown && !d->opening)
        d->fitMaximized();
}

bool Window::maximized() const
{
    return d->frame()->isMaximized();
}

void Window::hideWindow()
{
    d->frame()->hide();
}

ProgramThread* Window::thread() const
{
    return d->thread;
}

QWidget* Window::widget() const
{
    return d->body;
}

QWidget* Window::frame() const
{
    return d->frame();
}

QWidget* Window::control(int control) const
{
    auto it = d->controls.find(control);
    if (it == d->controls.end())
        return nullptr;
    return it->second.kind == ControlKind::Tab ? it->second.page : it->second.widget;
}

std::vector<int> Window::controlNumbers() const
{
    std::vector<int> numbers;
    for (const auto& [n, c] : d->controls)
        numbers.push_back(n);
    return numbers;
}

bool Window::exists(int control) const
{
    return d->controls.count(control) != 0;
}

int Window::controlNumber(const std::string& name) const
{
    for (const auto& [n, c] : d->controls)
        if (!c.name.empty() && c.name == name)
            return n;
    return 0;
}

ControlKind Window::kind(int control) const
{
    return d->data(control).kind;
}

// ---- Process-wide -------------------------------------------------------------------------------

void setWindowArea(QMdiArea* mdiArea)
{
    area = mdiArea;
}

QMdiArea* windowArea()
{
    return area;
}

std::vector<Window*> openWindows()
{
    return registry();
}

std::vector<Window*> threadWindows(int threadNumber)
{
    std::vector<Window*> result;
    for (Window* w : registry())
        if (w->thread()->number() == threadNumber)
            result.push_back(w);
    return result;
}

Window* findWindow(const std::string& title)
{
    auto& all = registry();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->title() == title)
            return *it;
    return nullptr;
}

Window* windowOf(const QWidget* widget)
{
    for (Window* w : registry())
        if (w->widget() == widget || w->frame() == widget)
            return w;
    return nullptr;
}

} // namespace rt
