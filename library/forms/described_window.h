// DescribedWindow: a window that edits no record, as a description plus hooks. Its labels, buttons,
// entries and texts are FormFields (named by `name`, no record field) in FormGroups, numbered in
// the description's order as the record form numbers them; an entry or text may show a variable
// of the program and take back what the user types; each button has what pressing it does.
//
//   lib::WindowDescription d;
//   d.title = "Выполнение";
//   d.fields = {{.prompt = "Путь:", .kind = lib::FieldKind::Label, .name = "?P"},
//               {.prompt = "...", .kind = lib::FieldKind::Button, .name = "?BDIR", .beside = true},
//               {.picture = "@S100", .name = "?DIR", .beside = true},
//               {.prompt = "Закрыть", .kind = lib::FieldKind::Button, .name = "?CANCEL"}};
//   lib::DescribedWindow w(d);
//   w.bind("?DIR", folder, 250);
//   w.on("?BDIR", [&] { folder = chooseFolder(); w.display(); });
//   w.on("?CANCEL", [&] { w.close(); });
//   w.run();
//
// On a program thread only; the window opens with the object and closes with it.
#pragma once

#include "library/forms/field_controls.h"
#include "runtime/threads/events.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {
class Window;
}

namespace lib {

struct WindowDescription {
    std::string title;
    std::vector<FormField> fields; // entries need their picture
    std::vector<FormGroup> groups;
};

class DescribedWindow {
public:
    explicit DescribedWindow(const WindowDescription& description);
    ~DescribedWindow();
    DescribedWindow(const DescribedWindow&) = delete;
    DescribedWindow& operator=(const DescribedWindow&) = delete;

    rt::Window& window() const { return *window_; }
    // The control of that name; a name the description does not hold is a broken window
    // (std::logic_error).
    int control(std::string_view name) const;

    // The entry, text, spin, check box or choice of that name shows the variable (display()), and
    // what the user types or picks there goes back into it, cut to what a CSTRING(length) holds: a
    // check box's on or off value, a choice's item number (field_controls.h). The variable
    // outlives the window.
    void bind(std::string_view name, std::string& variable, std::size_t length);
    // What pressing the button (or completing the entry) of that name does; with an event number,
    // what that event of the control does (rt::event::NewSelection of a list or a tab sheet).
    void on(std::string_view name, std::function<void()> action);
    void on(int eventNumber, std::string_view name, std::function<void()> action);
    // What every event does first, before the actions of its control (a list's typed locator).
    void onEvent(std::function<void(const rt::Event&)> hook) { hook_ = std::move(hook); }
    // What moving the current row of the list (or the choice of a drop list) of that name does.
    void onSelection(std::string_view name, std::function<void()> action)
    {
        on(rt::event::NewSelection, name, std::move(action));
    }

    // Gives the control of that name the focus, the window first taking it back from a message box
    // that closed, so that what the user types next lands there.
    void select(std::string_view name);

    // The bound controls show their variables again.
    void display();
    // Loops over the window's events until it closes.
    void run();
    void close();

    // While the procedure works between two events: lets the window repaint and takes what came
    // meanwhile. A close of the window (or the thread's close-down) closes it: false, and the work
    // should end. Other events are dropped: the window's actions wait until the work is done.
    bool repaint();

private:
    struct Binding {
        std::string* variable;
        std::size_t length;
        std::size_t field; // its index in the description
    };
    void take(int control);

    std::unique_ptr<rt::Window> window_;
    std::vector<FormField> fields_;
    FieldControls controls_;
    std::map<int, Binding> bound_;
    std::map<std::pair<int, int>, std::function<void()>> actions_; // by event and control
    std::function<void(const rt::Event&)> hook_;
};

} // namespace lib
