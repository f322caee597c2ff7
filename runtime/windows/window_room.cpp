// A window of the frame's area stays inside the area whenever it comes to the front: shown,
// activated again (the user going back to it, or its thread returning to it after a window it
// opened closed) or restored from maximised or minimised. The area remembers a maximised window's
// earlier place as the window stood when it was last maximised, which may be where the area put it
// behind a maximised window, partly beyond the area's edge, or the area's whole room when the
// window was maximised anew; and a maximised window below one that takes the room is restored by
// the area when that one opens. So the window keeps its own normal place and size, returns to them
// when restored, and is moved into the area, then made smaller (scrolling inside if it must),
// wherever that place lies outside.
// Over a maximised window the area maximises the window it activates, and restores the one below. A
// window without a list or tree has nothing that takes the room (a card, a message, "about"): it
// keeps a size of its own on top, and the window under it stays maximised. A window that its user
// maximised and that the area restored only so, comes back maximised when it comes to the front
// again (the window opened over it closed, or the user going back to it): only its user restores it.
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace rt {

namespace {

constexpr Qt::WindowStates Aside = Qt::WindowMaximized | Qt::WindowMinimized;

} // namespace

void Window::State::noteStateChange(Qt::WindowStates before)
{
    QWidget* f = frame();
    if (!sub || !f || !shown || (before & Aside) || !(f->windowState() & Aside))
        return;
    // The toolkit has not acted on the new state yet: the window still stands where it stood. While
    // it opens, its size is the one it is being given; later, a size the user gave it is its own,
    // but not the whole room, where the toolkit leaves a maximised window for a moment.
    const QRect r = room();
    if (!opening && !r.isEmpty() && f->geometry() != r && r.contains(f->geometry()))
        placed = f->size();
    normalAt = f->pos();
}

void Window::State::restoreInRoom(Qt::WindowStates before)
{
    QWidget* f = frame();
    if (!sub || !f || !(before & Aside) || (f->windowState() & Aside))
        return;
    const QRect own(normalAt.value_or(f->pos()), placed.isValid() ? placed : f->size());
    if (f->geometry() != own)
        f->setGeometry(own);
    // A window that opened maximised takes the size it opens with when opened alone: the size of its
    // controls with what its procedure put in meanwhile (rows, shown or hidden controls), not the
    // size it was given before that.
    if (placeWhenBack)
        place();
    holdInRoom();
}

void Window::State::holdInRoom()
{
    QWidget* f = frame();
    if (!sub || !f || !f->isVisible() || f->isMaximized() || f->isMinimized())
        return;
    const QRect r = room();
    if (r.isEmpty())
        return;
    if (f->width() > r.width() || f->height() > r.height()) {
        fitInto(r);
        if (f->width() > r.width() || f->height() > r.height())
            f->resize(f->size().boundedTo(r.size()));
    }
    keepInRoom();
}

void Window::State::aboutToActivate()
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    const bool maximises = takesTheRoom();
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximises);
    if (!maximises)
        return;
    // The area restores every maximised window below as it maximises this one.
    for (Window* w : openWindows()) {
        State& other = *w->d;
        if (other.sub && other.sub != sub && other.sub->mdiArea() == area && other.sub->isVisible() &&
            other.sub->isMaximized())
            other.maximiseWhenBack = true;
    }
}

void Window::State::maximiseAgain(Qt::WindowStates before, Qt::WindowStates now)
{
    if (now & Qt::WindowMaximized)
        maximiseWhenBack = false;
    else if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
        comeBackMaximised();
}

void Window::State::comeBackMaximised()
{
    if (!sub || !maximiseWhenBack || !sub->isVisible() || (sub->windowState() & Aside))
        return;
    maximiseWhenBack = false;
    sub->showMaximized();
}

QSize Window::normalFrameSize() const
{
    const QWidget* f = d->frame();
    if (!(f->windowState() & Aside) || !d->placed.isValid())
        return f->size();
    return d->placed;
}

} // namespace rt
