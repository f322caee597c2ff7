// A window of the frame's area stays inside the area whenever it comes to the front: shown,
// activated again (the user going back to it, or its thread returning to it after a window it
// opened closed) or restored from maximised or minimised. The area remembers a maximised window's
// earlier place as the window stood when it was last maximised, which may be where the area put it
// behind a maximised window, partly beyond the area's edge, or the area's whole room when the
// window was maximised anew; and a maximised window below one that takes the room is restored by
// the area when that one opens. So the window keeps its own normal place and size, returns to them
// when restored, and is moved into the area, then made smaller (scrolling inside if it must),
// wherever that place lies outside.
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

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

QSize Window::normalFrameSize() const
{
    const QWidget* f = d->frame();
    if (!(f->windowState() & Aside) || !d->placed.isValid())
        return f->size();
    return d->placed;
}

} // namespace rt
