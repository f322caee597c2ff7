// A window written as code on the request and response protocol, run to its end: the shape is
// built on the window with whether it selects (Shape(window, selecting)), takes every event (take
// answers true to close the window) and says whether a record was chosen (chosen()): GLO:RESPONSE
// is 1 then, else 2.
#pragma once

#include "library/forms/update_form.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>

namespace lib {

template <class Shape> void runProtocolWindow(const std::string& title, const std::string& firstControl)
{
    // Declared before the window, so that it hands the response over after the window closed.
    WindowProtocol protocol;
    rt::Window w(title);
    Shape shape(w, protocol.selectMode());
    protocol.form().Open(w, w.controlNumber(firstControl));
    // The shape's own loop: every event goes to the form, then to the Shape's take().
    rt::Event ev;
    while (w.next(ev)) {
        protocol.form().TakeEvent(ev);
        if (shape.take(ev))
            w.close();
    }
    protocol.form().RS = shape.chosen() ? 1 : 2;
}

} // namespace lib
