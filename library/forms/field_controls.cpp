/*
 * Turns described fields into window controls and converts between stored values and what the
 * controls show. addFieldControls walks the fields once, opening group boxes and tabs as their
 * first fields come up, and records control and prompt numbers at the same index as the field.
 * controlValue and fieldValue are the two directions of the conversion and must agree on item
 * numbering, which starts at 1 and moves up by one when a choice has a noChoice item in front.
 */
#include "library/forms/field_controls.h"

#include "runtime/windows/window.h"

#include "runtime/values/text.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace lib {

// The picture must have "n" after any blanks and "@", otherwise the result is 9999. Reading stops
// at the first other character after the digits: "@n2b" gives 2 digits and so 99, and "@n-4.2"
// gives 4 and so 9999.
int spinHigh(const std::string& picture)
{
    std::size_t i = picture.find_first_not_of(" @");
    if (i == std::string::npos || (picture[i] != 'n' && picture[i] != 'N'))
        return 9999;
    int digits = 0;
    for (++i; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c >= '0' && c <= '9')
            digits = digits * 10 + (c - '0');
        else if (digits > 0 || (c != '_' && c != '-' && c != '0'))
            break;
    }
    int high = 1;
    // Nine digits at most, since 10 to the power of 9 still fits a 32-bit int and the next power
    // does not.
    for (int k = 0; k < std::min(digits, 9); ++k)
        high *= 10;
    return digits > 0 ? high - 1 : 9999;
}

namespace {

// The items of a choice's drop list, its noChoice item first.
std::vector<std::string> choiceItems(const FormField& f)
{
    std::vector<std::string> items;
    if (!f.noChoice.empty())
        items.push_back(f.noChoice);
    items.insert(items.end(), f.choices.begin(), f.choices.end());
    return items;
}

// Only a blank or exactly "0" counts as not set; "00" is set.
bool isSet(std::string_view value)
{
    const std::string_view v = rt::clip(value);
    return !v.empty() && v != "0";
}

// A spin's picture that leaves 0 blank: "@n2b".
bool blankZero(const std::string& picture)
{
    return picture.find_first_of("bB") != std::string::npos;
}

// A read-only field's text is read, selected and scrolled, not changed: an entry or text is made
// read-only (its window gives a read-only entry the width of its text where its room allows), a
// control of another kind (a check box, a drop list) is disabled.
void makeReadOnly(rt::Window& w, int control)
{
    QWidget* c = w.control(control);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setReadOnly(true);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(c))
        t->setReadOnly(true);
    else
        w.disable(control);
}

} // namespace

// The item (from 0) whose stored value is v; -1 when none stores it.
int storedItem(const FormField& f, std::string_view v)
{
    // Only the stored side is clipped here, so the caller passes v already clipped. Of equal
    // stored values the first wins.
    for (std::size_t i = 0; i < f.values.size(); ++i)
        if (rt::clip(f.values[i]) == v)
            return int(i);
    return -1;
}

std::string controlValue(const FormField& f, std::string_view value)
{
    const std::string_view v = rt::clip(value);
    switch (f.kind) {
    case FieldKind::Check:
        // The order matters: `on` and `off` are compared first, so an `off` such as "N" gives "0"
        // even though it is neither blank nor 0.
        if (v == rt::clip(f.on))
            return "1";
        if (f.off && v == rt::clip(*f.off))
            return "0";
        return isSet(v) ? "1" : "0";
    case FieldKind::Choice: {
        // The control's number for the first choice: with a noChoice item in front, the stored
        // item at index 0 is shown as "2".
        const int first = f.noChoice.empty() ? 1 : 2;
        if (!f.values.empty()) {
            const int item = storedItem(f, v);
            return item < 0 ? "0" : std::to_string(item + first);
        }
        if (v.empty())
            return f.noChoice.empty() ? "0" : "1";
        int number = 0;
        // Without stored values the field holds the choice's number. The size test before each
        // further digit also keeps a long number from overflowing: with 3 choices, "1234" is given
        // up at the third digit, when 12 is already too high.
        for (char c : v) {
            if (c < '0' || c > '9' || number > int(f.choices.size()))
                return "0";
            number = number * 10 + (c - '0');
        }
        return number >= 1 && number <= int(f.choices.size()) ? std::to_string(number + first - 1) : "0";
    }
    case FieldKind::Option:
        if (!f.values.empty()) {
            const int item = storedItem(f, v);
            return item < 0 ? "0" : std::to_string(item + 1);
        }
        return std::string(value);
    default:
        return std::string(value);
    }
}

std::string fieldValue(const FormField& f, std::string_view shown)
{
    switch (f.kind) {
    case FieldKind::Check:
        return shown == "1" ? f.on : f.off ? *f.off : std::string();
    case FieldKind::Choice: {
        // Undoes the shift made in controlValue: with a noChoice item, shown "3" is choice 2 and
        // shown "1" becomes 0, which gives a blank. Text that is no number also reads as 0.
        const int item = std::atoi(std::string(shown).c_str()) - (f.noChoice.empty() ? 0 : 1);
        if (item < 1 || item > int(f.choices.size()))
            return std::string();
        return f.values.empty() ? std::to_string(item) : f.values[std::size_t(item - 1)];
    }
    case FieldKind::Option: {
        const int item = std::atoi(std::string(shown).c_str());
        if (f.values.empty())
            return std::string(shown);
        return item >= 1 && item <= int(f.values.size()) ? f.values[item - 1] : std::string();
    }
    case FieldKind::Spin:
        return blankZero(f.picture) && rt::clip(shown) == "0" ? std::string() : std::string(shown);
    default:
        return std::string(shown);
    }
}

// Decides which fields DescribedWindow::bind accepts, and helps decide which get a separate prompt
// label.
bool holdsField(const FormField& f)
{
    return f.kind != FieldKind::Button && f.kind != FieldKind::Label && f.kind != FieldKind::List &&
           f.kind != FieldKind::Tree;
}

std::string controlName(const FormField& f)
{
    return f.name.empty() ? "?" + f.field : f.name;
}

int FieldControls::group(std::string_view name) const
{
    // Group boxes and tabs come before sheets, so a group hides a sheet of the same name.
    for (const auto& list : {&groups, &sheets})
        for (const auto& [groupName, control] : *list)
            if (groupName == name)
                return control;
    return 0;
}

FieldControls addFieldControls(rt::Window& w, const std::vector<FormField>& fields,
                               const std::vector<FormGroup>& groups,
                               const std::function<std::string(std::size_t)>& entryPicture)
{
    FieldControls out;
    auto described = [&](const std::string& name) {
        return std::find_if(groups.begin(), groups.end(),
                            [&](const FormGroup& fg) { return fg.name == name; });
    };
    // A group's box (or tab), inside the group that holds it, which is opened first when it is not yet.
    std::function<int(const std::string&)> openGroup = [&](const std::string& name) -> int {
        auto g = described(name);
        if (g == groups.end())
            throw std::logic_error("form: group " + name + " is not described");
        int holder = 0;
        if (!g->within.empty()) {
            holder = out.group(g->within);
            if (!holder)
                holder = openGroup(g->within);
        }
        // Set after the holder has been opened, because opening it moves the window's container as
        // well. A holder of 0 is the window itself.
        w.into(holder);
        int box = 0;
        if (g->sheet.empty()) {
            box = w.addGroup(g->caption, g->name);
        } else {
            // The first tab that names a sheet creates it and later tabs join it.
            int sheet = out.group(g->sheet);
            if (!sheet) {
                sheet = w.addSheet(g->sheet);
                out.sheets.emplace_back(g->sheet, sheet);
            }
            box = w.addTab(sheet, g->caption, g->name);
        }
        // Recorded at once, so that groups within this one find their holder and a later return to
        // it is recognised.
        out.groups.emplace_back(g->name, box);
        return box;
    };
    std::string current; // the group being filled
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        if (f.group != current) {
            const std::string left = current;
            current = f.group;
            // Back in the group or tab that holds the group just left: its fields go on.
            const int holder = current.empty() ? 0 : out.group(current);
            // A return is allowed only from a group directly inside this one. With B within A, the
            // fields A, B, A go on in A's box, while A, no group, A throws as split.
            const bool back = holder && !left.empty() && described(left) != groups.end() &&
                              described(left)->within == current;
            w.into(back ? holder : 0);
            // Done before a new group's box is opened, so for a top-level group it is the box, not
            // the field in it, that goes on the same line.
            if (f.beside)
                w.sameLine();
            if (!current.empty() && !back) {
                if (holder)
                    throw std::logic_error("form: group " + current + " is split");
                w.into(openGroup(current));
            }
        } else if (f.beside)
            w.sameLine();
        const std::string name = controlName(f);
        int prompt = 0;
        // Check boxes and options get the prompt passed to the control itself, as buttons and
        // labels do, so a separate label would show it twice.
        if (!f.prompt.empty() && f.kind != FieldKind::Check && f.kind != FieldKind::Option &&
            (holdsField(f) || f.kind == FieldKind::List || f.kind == FieldKind::Tree))
            prompt = w.addLabel(f.prompt, name + ":PROMPT");
        int control = 0;
        switch (f.kind) {
        case FieldKind::Entry:
            control = w.addEntry(f.picture.empty() ? entryPicture(i) : f.picture, name);
            break;
        case FieldKind::Text:
            control = w.addText(name, f.picture.empty() ? entryPicture(i) : f.picture);
            break;
        case FieldKind::Spin:
            // A high below the low stands for no limit given, and the picture then sets it: "@n2"
            // allows up to 99.
            control =
                w.addSpin(f.picture, f.low, f.high < f.low ? spinHigh(f.picture) : f.high, f.step, name);
            break;
        case FieldKind::Check:
            control = w.addCheck(f.prompt, name);
            break;
        case FieldKind::Label:
            // Takes the description's own name, since a label without a name or field would
            // otherwise be called just "?".
            control = w.addLabel(f.prompt, f.name);
            break;
        case FieldKind::Button:
            control = w.addButton(f.prompt, f.name);
            break;
        case FieldKind::Choice:
            control = w.addDropList(choiceItems(f), name);
            break;
        case FieldKind::List:
            control = w.addList(f.columns, name);
            break;
        case FieldKind::Option:
            control = w.addOption(f.prompt, f.choices, name);
            break;
        case FieldKind::Combo:
            control = w.addCombo(f.choices, f.picture, name);
            break;
        case FieldKind::Tree:
            control = w.addTree(f.columns, name);
            break;
        }
        if (!f.tip.empty())
            w.setTip(control, f.tip);
        if (f.readOnly)
            makeReadOnly(w, control);
        if (f.disabled)
            w.disable(control);
        // The prompt is a control of its own and would stay visible without its field.
        if (f.hidden) {
            w.hide(control);
            if (prompt)
                w.hide(prompt);
        }
        // Every field adds one entry to both lists, with 0 for no prompt, because callers find a
        // control by its field's index.
        out.controls.push_back(control);
        out.prompts.push_back(prompt);
    }
    w.into(0);
    return out;
}

} // namespace lib
