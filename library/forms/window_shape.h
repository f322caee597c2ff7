// FormFrame: what most windows written as a small class (see library/windows/event_table.h) stand
// in: the form's handling of the window (UpdateForm: Enter as Tab, the program events) with the
// controls kept in proportion as the user grows it.
#pragma once

#include "library/browse/window_resizer.h"
#include "library/forms/update_form.h"

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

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
