// One adapter per kind of control: how the kind is built and wired to the window's events, where it
// stands on its line, and how its text, value and choices are read and set. The window's operations
// ask the adapter of the control's kind instead of switching over kinds. Inside of a Window; not for
// callers.
#pragma once

#include "runtime/windows/window_state.h"

#include <QString>

#include <string>

namespace rt {

// Keeps a control's own changes by the procedure from coming back to it as events.
class Quiet {
public:
    explicit Quiet(ControlData& data) : data_(data), was_(data.quiet) { data_.quiet = true; }
    ~Quiet() { data_.quiet = was_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    ControlData& data_;
    bool was_;
};

// Where a new control stands when sameLine() did not place it.
enum class Placement {
    Alone,  // a line of its own
    Button, // in the run of buttons on the line before, or a new run
    Label,  // opens a line for the field after it
    Field,  // on the line of the label just before it, else alone
};

class ControlAdapter {
public:
    virtual ~ControlAdapter() = default;

    // Creates the control's widget inside parent and connects its signals to the window's events.
    virtual QWidget* build(Window::State& window, ControlData& control, const ControlSpec& desc,
                           QWidget* parent) const = 0;
    virtual Placement placement() const { return Placement::Alone; }
    // The control's background colour fills the space around its content (not only a field's base).
    virtual bool fillsBackground() const { return false; }

    // What the user sees as the control (a tab's page, else its widget), and its visibility.
    virtual QWidget* own(const ControlData& control) const { return control.widget; }
    virtual void setHidden(ControlData& control, bool hidden) const { control.widget->setHidden(hidden); }
    virtual bool isHidden(const ControlData& control) const { return control.widget->isHidden(); }
    virtual void setTip(ControlData& control, const QString& tip) const { control.widget->setToolTip(tip); }

    virtual void setText(ControlData&, const QString&) const {}
    virtual std::string text(const ControlData&) const { return {}; }
    virtual void setValue(ControlData& control, const std::string& value) const;
    virtual std::string value(const ControlData& control) const { return text(control); }

    virtual bool hasChoices() const { return false; }
    virtual void setChoice(ControlData&, int) const {}
    virtual int choice(const ControlData&) const { return 0; }
    virtual int rowCount(const ControlData&) const { return 0; }
    virtual std::string cell(const ControlData&, int /*row*/, int /*column*/) const { return {}; }
};

const ControlAdapter& adapterOf(ControlKind kind);

// The row number (from 1) that a list's or tree's item carries, 0 for none.
int rowOf(const QTreeWidgetItem* item);

} // namespace rt
