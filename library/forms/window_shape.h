// The window shape's shared pieces. A window that is no description is a small class: typed handles
// for its controls (the numbers the window gave them as they were added), one method per event it
// answers, named for what it does, and a table that hands a control's event to its method:
//
//   void FoundTextWindow::pressed(int control)
//   {
//       const lib::Handler<FoundTextWindow> handlers[] = {{ctl.next, &FoundTextWindow::nextOccurrence},
//                                                   {ctl.close, &FoundTextWindow::close}};
//       lib::callHandler(*this, handlers, control);
//   }
//
// FormFrame is what most such windows stand in: the form's handling of the window (UpdateForm:
// Enter as Tab, the program events) with the controls kept in proportion as the user grows it.
#pragma once

#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"

#include <cstddef>
#include <iterator>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

// A control and the method of Owner that answers it; Method may take arguments or give a result.
template <class Owner, class Method = void (Owner::*)()> struct Handler {
    int control = 0;
    Method method = nullptr;
};

// The method a table of handlers (an array or a vector of Handler) gives the control; nullptr when
// it gives none.
template <class Table> auto handlerOf(const Table& table, int control) -> decltype(std::begin(table)->method)
{
    for (const auto& h : table)
        if (h.control != 0 && h.control == control)
            return h.method;
    return nullptr;
}

// Calls the owner's method that the table gives the control; false when the table gives none.
template <class Owner, std::size_t N>
bool callHandler(Owner& owner, const Handler<Owner> (&table)[N], int control)
{
    const auto method = handlerOf(table, control);
    if (method == nullptr)
        return false;
    (owner.*method)();
    return true;
}

class FormFrame {
public:
    FormFrame() = default;
    ~FormFrame();
    FormFrame(const FormFrame&) = delete;
    FormFrame& operator=(const FormFrame&) = delete;

    // The form starts (Init) and handles the window, the control first given being selected first.
    void open(rt::Window& window, int first);
    // Every event goes to the form first, then to the resizer. True at the window's opening: the
    // resizer has just started, and the window adds the controls that move or grow (grow()).
    bool take(const rt::Event& ev);
    // A control keeps its place (rx, ry) and its size (rw, rh) in proportion to the window's growth:
    // 0 keeps it, 1 follows the growth in full.
    void grow(int control, double rx, double ry, double rw, double rh);
    // The resizer and the form end (Kill); once, also on destruction.
    void finish();

    UpdateForm& form() { return form_; }

private:
    rt::Window* window_ = nullptr;
    UpdateForm form_;
    ProportionalResizer resizer_;
    bool growing_ = false, finished_ = false;
};

} // namespace lib
