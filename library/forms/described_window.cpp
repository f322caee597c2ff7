/*
 * Builds a window's controls from its description and runs its event loop over two maps keyed by
 * control number: the variables bound to controls and the actions for events. Names are turned
 * into numbers when bind() or on() is called, so a wrong name throws there and not during run(). A
 * typed value reaches its variable before the control's action runs, but a variable that an action
 * changes is shown only after display().
 */
#include "library/forms/described_window.h"

#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QWidget>

#include <stdexcept>

namespace lib {

namespace {

// Posted by the window to itself: everything queued before it has been taken.
constexpr int Repainted = rt::event::FirstProgramEvent + 301;

} // namespace

DescribedWindow::DescribedWindow(const WindowDescription& description)
    : window_(std::make_unique<rt::Window>(description.title)), fields_(description.fields)
{
    controls_ = addFieldControls(*window_, fields_, description.groups, [this](std::size_t i) -> std::string {
        if (fields_[i].kind != FieldKind::Entry)
            return {}; // a multi-line text takes any length
        throw std::logic_error("window: the entry " + controlName(fields_[i]) + " has no picture");
    });
}

// Defined here because the header only declares rt::Window, and destroying the unique_ptr needs
// the complete type.
DescribedWindow::~DescribedWindow() = default;

int DescribedWindow::control(std::string_view name) const
{
    // Fields are searched before groups and sheets, so a field's name hides a group's equal one.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (controlName(fields_[i]) == name)
            return controls_.controls[i];
    if (const int box = controls_.group(name))
        return box;
    throw std::logic_error("window: no control " + std::string(name));
}

void DescribedWindow::bind(std::string_view name, std::string& variable, std::size_t length)
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (holdsField(fields_[i]) && controlName(fields_[i]) == name) {
            // Binding a control again replaces its earlier variable.
            bound_[controls_.controls[i]] = {&variable, length, i};
            return;
        }
    throw std::logic_error("window: no entry " + std::string(name));
}

void DescribedWindow::on(std::string_view name, std::function<void()> action)
{
    on(rt::event::Accepted, name, std::move(action));
}

void DescribedWindow::on(int eventNumber, std::string_view name, std::function<void()> action)
{
    actions_[{eventNumber, control(name)}] = std::move(action);
}

void DescribedWindow::select(std::string_view name)
{
    if (QWidget* frame = window_->frame(); frame && frame->isVisible() && !frame->isActiveWindow())
        frame->activateWindow();
    window_->select(control(name));
}

void DescribedWindow::display()
{
    for (const auto& [control, binding] : bound_)
        window_->setValue(control, controlValue(fields_[binding.field], *binding.variable));
}

void DescribedWindow::take(int control)
{
    const auto b = bound_.find(control);
    if (b != bound_.end())
        *b->second.variable =
            rt::fixedCString(fieldValue(fields_[b->second.field], window_->value(control)), b->second.length);
}

void DescribedWindow::run()
{
    display();
    rt::Event ev;
    while (window_->next(ev)) {
        if (hook_)
            hook_(ev);
        // The value is stored before the action is looked up and called, so the action reads what
        // the user has just entered.
        if (ev.number == rt::event::Accepted)
            take(ev.control);
        if (const auto a = actions_.find({ev.number, ev.control}); a != actions_.end() && a->second)
            a->second();
    }
}

void DescribedWindow::close()
{
    window_->close();
}

bool DescribedWindow::repaint()
{
    // The marker queues behind the events already waiting, so once it comes back they have all
    // been taken.
    window_->post(Repainted);
    rt::Event ev;
    while (window_->next(ev))
        if (ev.number == Repainted)
            return true;
    return false;
}

} // namespace lib
