// The window's mouse pointer, set on its own widget so that every control inside shows it.
#include "runtime/windows/window.h"

#include <QCursor>
#include <QWidget>

namespace rt {

void Window::setPointer(Pointer pointer)
{
    switch (pointer) {
    case Pointer::Arrow:
        widget()->unsetCursor();
        break;
    case Pointer::DragDrop:
        widget()->setCursor(Qt::DragMoveCursor);
        break;
    case Pointer::Wait:
        widget()->setCursor(Qt::WaitCursor);
        break;
    }
}

Window::Pointer Window::pointer() const
{
    if (!widget()->testAttribute(Qt::WA_SetCursor))
        return Pointer::Arrow;
    switch (widget()->cursor().shape()) {
    case Qt::DragMoveCursor:
        return Pointer::DragDrop;
    case Qt::WaitCursor:
        return Pointer::Wait;
    default:
        return Pointer::Arrow;
    }
}

} // namespace rt
