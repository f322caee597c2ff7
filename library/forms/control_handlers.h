// The table from a window's controls to the handlers named for what a press of each does. A window
// that is a small class lists its presses here, one row a control, and answers an Accepted event by
// looking its control up: a reader finds what a button does by the handler's name, and the window's
// event loop holds no switch over control numbers.
//
//   const ControlHandler<SelectionWindow> presses[] = {{Add, &SelectionWindow::addSelected},
//                                                      {Cancel, &SelectionWindow::cancel}};
//   callControlHandler(*this, ev.control, presses);
#pragma once

#include <cstddef>

namespace lib {

template <class Window> struct ControlHandler {
    int control = 0;
    void (Window::*handler)() = nullptr;
};

// Calls on the window the handler the table gives the control; false when it gives none.
template <class Window, std::size_t N>
bool callControlHandler(Window& window, int control, const ControlHandler<Window> (&table)[N])
{
    for (const ControlHandler<Window>& row : table)
        if (row.control == control) {
            (window.*row.handler)();
            return true;
        }
    return false;
}

} // namespace lib
