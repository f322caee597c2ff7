/*
 * Runs a form and a proportional resizer on one window: the resizer starts with the window's
 * opening event and ends before the form does.
 */
#include "library/forms/window_shape.h"

#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace lib {

FormFrame::~FormFrame()
{
    finish();
}

void FormFrame::open(rt::Window& window, int first)
{
    window_ = &window;
    form_.Init();
    form_.Open(window, first);
}

bool FormFrame::take(const rt::Event& ev)
{
    const bool opened = form_.TakeEvent(ev) && !growing_;
    if (opened) {
        resizer_.Init(*window_, true, true, true, false);
        growing_ = true;
    }
    if (growing_)
        resizer_.TakeEvent(ev.number);
    return opened;
}

void FormFrame::grow(int control, double rx, double ry, double rw, double rh)
{
    resizer_.AddControl(control, rx, ry, rw, rh);
}

void FormFrame::finish()
{
    if (finished_ || window_ == nullptr)
        return;
    finished_ = true;
    // The form's Kill may close the window, so the resizer, which was given that window, ends
    // first.
    if (growing_)
        resizer_.Kill();
    form_.Kill();
}

} // namespace lib
