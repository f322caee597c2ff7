// The controls of a window: adding them and laying them out in their containers, and the operations
// a procedure applies to a control by its number. What differs by kind is in the kinds' adapters.
#include "runtime/pictures/picture.h"
#include "runtime/threads/program_thread.h"
#include "runtime/windows/control_kinds.h"
#include "runtime/windows/icon_files.h"
#include "runtime/windows/line_layout.h"
#include "runtime/windows/list_text.h"
#include "runtime/windows/picture_files.h"
#include "runtime/windows/picture_spin.h"
#include "runtime/windows/rows_layout.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// The cast is unchecked, so callers must first know that the widget is a QTreeWidget, by the
// control's kind or by its having rows.
QTreeWidget* tree(const ControlData& c)
{
    return static_cast<QTreeWidget*>(c.widget);
}

} // namespace

// Red sits in the lowest byte, green in the next and blue in the third: 0x336699 gives red 0x99,
// green 0x66, blue 0x33. Higher bits are masked off, so callers must test for DefaultColour before
// coming here.
QColor qtColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int colourOf(const QColor& colour)
{
    return colourNumber(colour.red(), colour.green(), colour.blue());
}

// Works from the four colours kept in the control's record, so a caller stores them first and then
// calls this. A colour equal to DefaultColour is replaced by the application palette's own, which
// is how an earlier colour is taken back.
void applyColours(ControlData& c)
{
    QWidget* w = c.widget;
    QPalette own = w->palette();
    const QPalette base = QPalette(); // defaults of the application's style
    auto set = [&](std::initializer_list<QPalette::ColorRole> roles, int colour) {
        for (auto role : roles)
            own.setColor(role, colour == DefaultColour ? base.color(role) : qtColour(colour));
    };
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, c.textColour);
    set({QPalette::Base, QPalette::Button}, c.background);
    // A plain widget paints its Window colour only while auto-fill is on. With the default colour
    // it is switched off again, so the parent's background shows through.
    if (adapterOf(c.kind).fillsBackground()) {
        set({QPalette::Window}, c.background);
        w->setAutoFillBackground(c.background != DefaultColour);
    }
    set({QPalette::HighlightedText}, c.selectedText);
    set({QPalette::Highlight}, c.selectedBackground);
    // The roles were changed in a copy; handing it over once restyles the widget a single time
    // instead of once per role.
    w->setPalette(own);
}

// ---- Building -----------------------------------------------------------------------------------

namespace {

// A grid's next cell: a label centred over its column, anything else filling its cell.
void placeInGrid(Container& box, QWidget* widget)
{
    // Cells fill row by row: with 3 columns and 4 cells already used, the next one lands in row 1,
    // column 1, counted from 0. addGrid refuses a column count below 1, which would divide by zero
    // here.
    const int row = box.cells / box.columns, column = box.cells % box.columns;
    box.grid->addWidget(widget, row, column,
                        qobject_cast<QLabel*>(widget) ? Qt::AlignHCenter : Qt::Alignment());
    ++box.cells;
    box.lastWidget = widget;
    // A grid has no lines. With lastRow empty, add() skips naming by a neighbouring label, and a
    // pending sameLine() is dropped without effect.
    box.lastRow = nullptr;
    box.joinRow = false;
}

// A label and the field after it share a line, and so does a run of buttons; sameLine() puts the next
// control on the line of the one before.
void place(Container& box, QWidget* widget, Placement placement)
{
    // Three fields carry the state from one control to the next: openRow is the line that may
    // still take a control, rowAfterLabel and rowOfButtons say which kind it takes, and lastRow is
    // the line holding lastWidget, or null when that widget stands alone.
    if (box.grid) {
        placeInGrid(box, widget);
        return;
    }
    // sameLine() before a container's first control has nothing to join, so that control is placed
    // in the ordinary way.
    if (box.joinRow && box.lastWidget) {
        if (!box.lastRow) {
            // The control before stands alone: it gets a line of its own at its place.
            const int at = box.rows->indexOf(box.lastWidget);
            // The index is read before the removal, since afterwards the widget can no longer be
            // found in the layout. Removing it from the layout does not delete it; it goes into
            // the new line, which is inserted at the same index.
            box.rows->removeWidget(box.lastWidget);
            // A check box keeps its own width there; a field takes its share of what is left.
            box.lastRow = new LineLayout;
            box.lastRow->addWidget(box.lastWidget, qobject_cast<QAbstractButton*>(box.lastWidget) ? 0 : 1);
            box.rows->insertLayout(at, box.lastRow);
        }
        // Labels and buttons get stretch 0 and keep their own width; anything else gets 1 and
        // shares the remaining room.
        box.lastRow->addWidget(widget,
                               placement == Placement::Label || placement == Placement::Button ? 0 : 1);
        // A label joined by sameLine() still waits for its field: label, sameLine(), label, field
        // puts all three on one line, because the field finds rowAfterLabel set. A button that
        // follows without sameLine() starts a new line, as rowOfButtons is cleared.
        box.openRow = box.lastRow;
        box.rowAfterLabel = placement == Placement::Label;
        box.rowOfButtons = false;
    } else {
        switch (placement) {
        case Placement::Button:
            // A run goes on only while the open line was begun by a button; any other kind placed
            // in between ends it.
            if (!box.openRow || !box.rowOfButtons) {
                box.openRow = new LineLayout;
                box.rows->addLayout(box.openRow);
                box.rowOfButtons = true;
            }
            box.openRow->addWidget(widget);
            box.rowAfterLabel = false;
            box.lastRow = box.openRow;
            break;
        case Placement::Label:
            // A label opens a new line even straight after another label, so the earlier one stays
            // alone on its line.
            box.openRow = new LineLayout;
            box.rows->addLayout(box.openRow);
            box.openRow->addWidget(widget);
            box.rowAfterLabel = true;
            box.rowOfButtons = false;
            box.lastRow = box.openRow;
            break;
        case Placement::Field:
            if (box.rowAfterLabel && box.openRow) {
                // The field takes the room the label leaves. The line is then closed to further
                // fields, but lastRow keeps it, so sameLine() can still add a button behind the
                // field.
                box.openRow->addWidget(widget, 1);
                box.lastRow = box.openRow;
            } else {
                box.rows->addWidget(widget);
                box.lastRow = nullptr;
            }
            box.openRow = nullptr;
            box.rowAfterLabel = box.rowOfButtons = false;
            break;
        case Placement::Alone:
            box.rows->addWidget(widget);
            box.openRow = nullptr;
            box.rowAfterLabel = box.rowOfButtons = false;
            box.lastRow = nullptr;
            break;
        }
    }
    // The request of sameLine() holds for one control and is used up here, whichever way the
    // control was placed.
    box.joinRow = false;
    box.lastWidget = widget;
}

// Marks a button whose accessible name namePurpose gave (not a label beside it).
constexpr const char* NamedByPurpose = "yarvenNamedByPurpose";

// A caption without a letter or a digit ("...") tells a screen reader nothing.
bool saysNothing(const QString& caption)
{
    // An empty caption counts as saying nothing too, since none_of is true for an empty range.
    // Letters are judged by Unicode, so Cyrillic captions count as speech.
    return std::none_of(caption.begin(), caption.end(), [](QChar ch) { return ch.isLetterOrNumber(); });
}

// A button without a caption, which shows only its picture, nothing or dots, is spoken and tipped by
// its purpose: the tip the window gives it, else what its picture stands for. One named by a label
// beside it keeps that name.
void namePurpose(ControlData& c)
{
    // Runs again whenever the tip, caption or picture of a control changes, as each can change the
    // purpose. Check boxes and radio buttons are not QPushButtons and leave here.
    auto* b = qobject_cast<QPushButton*>(c.widget);
    if (!b)
        return;
    // The property tells a name set here, which may be replaced, from one taken from a label,
    // which must stay. Without it the second call could not tell its own earlier name from a
    // label's.
    const bool ours = b->property(NamedByPurpose).toBool();
    if (!ours && !b->accessibleName().isEmpty())
        return;
    QString purpose;
    // The purpose stays empty when the caption has a letter or digit. simplified() turns a tip of
    // several lines into one line for speech.
    if (saysNothing(b->text()))
        purpose = QString::fromStdString(c.tip.empty() ? iconPurpose(c.icon) : c.tip).simplified();
    // An empty purpose also wipes a name given earlier, so a button that later gets a real caption
    // is spoken by that caption.
    b->setAccessibleName(purpose);
    b->setProperty(NamedByPurpose, !purpose.isEmpty());
    // With a tip of its own the button keeps the tooltip setTip() gave it, line breaks included.
    // Without one the tooltip follows the purpose and is cleared along with it.
    if (c.tip.empty())
        b->setToolTip(purpose);
}

// The label on the line that a field is the buddy of.
QLabel* labelOf(QBoxLayout* line, const QWidget* field)
{
    // Items that hold no widget give null here, which qobject_cast passes on as null, so they are
    // skipped.
    for (int i = 0; i < line->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(line->itemAt(i)->widget()); label && label->buddy() == field)
            return label;
    return nullptr;
}

// Clearing the mark makes the name count as the label's, so later calls of namePurpose leave it
// alone. If the label's text is empty, the name is empty too and namePurpose may still fill it.
void nameButton(QAbstractButton* button, const QLabel* label)
{
    button->setAccessibleName(label->text());
    button->setProperty(NamedByPurpose, false);
}

// A screen reader speaks a control by its visible text. A field without one is spoken by the label
// just before it on its line, and a button or check box without a caption that says something by the
// label beside it, or else by the label of the field just before it ("Вид МИ:" [field] [...]).
void nameByLabel(QBoxLayout* line, QWidget* before, QWidget* added)
{
    // First sorts out which of the two neighbours is the label and which is to be named. If the
    // earlier one is a label, the new control is named; otherwise the new one may be a label that
    // names the control before it.
    auto* label = qobject_cast<QLabel*>(before);
    QWidget* named = added;
    if (!label) {
        label = qobject_cast<QLabel*>(added);
        named = before;
    }
    // Two labels side by side name nothing; the second is left to name what follows it.
    if (qobject_cast<QLabel*>(named))
        return;
    // Neither is a label. For a button after a field, the field's own label is looked up through
    // its buddy link, so the field must have been named before. A button after another button gets
    // no name this way.
    if (!label) {
        auto* button = qobject_cast<QAbstractButton*>(added);
        if (button && saysNothing(button->text()) && !qobject_cast<QAbstractButton*>(before))
            if (const QLabel* prompt = labelOf(line, before))
                nameButton(button, prompt);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(named)) {
        if (!saysNothing(button->text()))
            return;
        // A button already named by the label before it is not renamed by the next one.
        if (named == before && !button->accessibleName().isEmpty() &&
            !button->property(NamedByPurpose).toBool())
            return;
        nameButton(button, label);
    } else if (named != added) {
        return; // a field is named by the label before it only
    }
    // The link lets labelOf find this label later. A label has one buddy: standing between a
    // captionless button and a field, it is first tied to the button and then to the field, while
    // the button keeps its accessible name.
    label->setBuddy(named);
}

} // namespace

// Takes a control from its description to its place: number, record, widget, identifiers, choices
// and tip, then the layout, and last the naming by a neighbour, which needs the finished line. A
// number of 0 in the description asks for the next one in sequence.
int Window::add(const ControlSpec& desc)
{
    ControlSpec numbered = desc;
    numbered.number = desc.number ? desc.number : d->nextNumber;
    const int number = numbered.number;
    // Checked before anything is changed, so a duplicate number leaves the window as it was.
    if (d->controls.count(number))
        throw std::logic_error("control " + std::to_string(number) + " exists already");
    const ControlAdapter& adapter = adapterOf(desc.kind);
    // Keeps automatic numbers above the explicit ones: after an explicit 40 the next is 41, and a
    // later explicit 5 leaves it at 41.
    d->nextNumber = std::max(d->nextNumber, number + 1);
    ControlData& c = d->controls[number];
    c.number = number;
    c.kind = desc.kind;
    c.name = desc.name;
    c.picture = desc.picture;
    Container& box = d->containers.at(d->into);
    {
        // Quiet covers just the build, so changes made while the widget is set up are not taken
        // for the user's. Its destructor restores the earlier state, which lets such guards nest.
        Quiet q(c);
        c.widget = adapter.build(*d, c, numbered, box.widget);
    }

    // Set before the choices are filled in, because setChoices builds the names of an option's
    // radio buttons from this object name.
    const QString id = desc.name.empty() ? QString::number(number) : qs(desc.name);
    c.widget->setObjectName(id);
    c.widget->setAccessibleDescription(id);
    c.widget->setProperty("rtControl", number);
    c.widget->installEventFilter(d->filterObject());
    if (desc.kind == ControlKind::Option || desc.kind == ControlKind::DropList ||
        desc.kind == ControlKind::Combo)
        setChoices(number, desc.choices);
    if (!desc.tip.empty())
        setTip(number, desc.tip);
    // Read before place(), which overwrites lastWidget with the new control.
    QWidget* before = box.lastWidget;
    place(box, c.widget, adapter.placement());
    // Naming needs both controls on one line. A field that got a line of its own leaves lastRow
    // null, and a control that opened a new line does not find its predecessor in it.
    if (before && box.lastRow && box.lastRow->indexOf(before) >= 0)
        nameByLabel(box.lastRow, before, c.widget);
    return number;
}

int Window::addLabel(const std::string& text, const std::string& name)
{
    // The fields are given by position: kind, name, text, picture, choices, number. The closing 0
    // lets add() pick the number, here and in the methods below.
    return add({ControlKind::Label, name, text, {}, {}, 0});
}

int Window::addEntry(const std::string& picture, const std::string& name)
{
    return add({ControlKind::Entry, name, {}, picture, {}, 0});
}

int Window::addText(const std::string& name, const std::string& picture)
{
    return add({ControlKind::Text, name, {}, picture, {}, 0});
}

int Window::addList(const std::vector<std::string>& headers, const std::string& name)
{
    // The column titles travel in the field for choices. add() does not pass them to setChoices
    // for this kind, so they reach the widget through the adapter's build.
    return add({ControlKind::List, name, {}, {}, headers, 0});
}

int Window::addButton(const std::string& text, const std::string& name)
{
    return add({ControlKind::Button, name, text, {}, {}, 0});
}

int Window::addCheck(const std::string& text, const std::string& name)
{
    return add({ControlKind::Check, name, text, {}, {}, 0});
}

int Window::addOption(const std::string& text, const std::vector<std::string>& choices,
                      const std::string& name)
{
    return add({ControlKind::Option, name, text, {}, choices, 0});
}

int Window::addDropList(const std::vector<std::string>& choices, const std::string& name)
{
    return add({ControlKind::DropList, name, {}, {}, choices, 0});
}

int Window::addCombo(const std::vector<std::string>& choices, const std::string& picture,
                     const std::string& name)
{
    return add({ControlKind::Combo, name, {}, picture, choices, 0});
}

int Window::addSpin(const std::string& picture, int low, int high, int step, const std::string& name)
{
    int n = add({ControlKind::Spin, name, {}, picture, {}, 0});
    auto* spin = static_cast<PictureSpin*>(d->data(n).widget);
    // Narrowing the range can move the spin box's value into it and raise a change signal, hence
    // the guard.
    Quiet q(d->data(n));
    spin->setRange(low, high);
    spin->setSingleStep(step);
    return n;
}

int Window::addSheet(const std::string& name)
{
    return add({ControlKind::Sheet, name, {}, {}, {}, 0});
}

// Does not go through add(), since a page belongs to its sheet and is not laid out on a line. It
// repeats the steps that matter: number, record, identifiers, and a container so that into() can
// fill the page.
int Window::addTab(int sheet, const std::string& text, const std::string& name)
{
    ControlData& s = d->data(sheet);
    if (s.kind != ControlKind::Sheet)
        throw std::logic_error("control " + std::to_string(sheet) + " is not a tab sheet");
    int number = d->nextNumber++;
    ControlData& c = d->controls[number];
    c.number = number;
    c.kind = ControlKind::Tab;
    c.name = name;
    // A tab shares its sheet's widget and has its own page beside it. Code that means the tab
    // alone must use the page, or the adapter's own(), or it acts on the whole sheet.
    c.widget = s.widget;
    c.page = new QWidget;
    const QString id = name.empty() ? QString::number(number) : qs(name);
    c.page->setObjectName(id);
    c.page->setAccessibleDescription(id);
    c.page->setProperty("rtControl", number);
    {
        // The first page added becomes the current one, which the sheet signals; the guard is
        // therefore on the sheet's record, not the tab's. addTab also takes ownership of the page.
        Quiet q(s);
        static_cast<QTabWidget*>(s.widget)->addTab(c.page, qs(text));
    }
    d->containers[number] = Container{c.page, new RowsLayout(c.page), nullptr, false, false};
    return number;
}

int Window::addImage(const std::string& file, const std::string& name)
{
    int n = add({ControlKind::Image, name, {}, {}, {}, 0});
    if (!file.empty())
        setIcon(n, file);
    return n;
}

int Window::addTree(const std::vector<std::string>& headers, const std::string& name)
{
    return add({ControlKind::Tree, name, {}, {}, headers, 0});
}

int Window::addProgress(int low, int high, const std::string& name)
{
    int n = add({ControlKind::Progress, name, {}, {}, {}, 0});
    setRange(n, low, high);
    return n;
}

int Window::addGroup(const std::string& text, const std::string& name)
{
    return add({ControlKind::Group, name, text, {}, {}, 0});
}

int Window::addGrid(int columns, const std::string& name)
{
    if (columns < 1)
        throw std::logic_error("a grid has at least one column");
    // A grid is a group without a caption but with a column count; place() takes the grid path
    // once the container has a grid layout.
    return add({ControlKind::Group, name, {}, {}, {}, 0, {}, columns});
}

void Window::sameLine()
{
    // Leaves a mark in the current container for the next control added there; into() withdraws it
    // from the container it enters.
    d->containers.at(d->into).joinRow = true;
}

void Window::into(int container)
{
    // An unknown number, or a control that is neither a tab nor a group, leads back to container
    // 0, the window's own, instead of failing.
    ControlData* c = d->find(container);
    d->into = c && (c->kind == ControlKind::Tab || c->kind == ControlKind::Group) ? container : 0;
    d->containers.at(d->into).joinRow = false;
}

// ---- Operations ---------------------------------------------------------------------------------

void Window::select(int control)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::Tab) {
        // The change of page is signalled by the sheet, so the sheet's record is looked up from
        // the shared widget and silenced.
        Quiet q(d->data(d->numberOf(c.widget)));
        static_cast<QTabWidget*>(c.widget)->setCurrentWidget(c.page);
        return;
    }
    c.widget->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the user's typing replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(c.widget))
        e->selectAll();
}

void Window::select(int control, int choice)
{
    setChoice(control, choice);
    select(control);
}

void Window::hide(int control)
{
    ControlData& c = d->data(control);
    adapterOf(c.kind).setHidden(c, true);
}

void Window::unhide(int control)
{
    ControlData& c = d->data(control);
    if (!adapterOf(c.kind).isHidden(c)) {
        adapterOf(c.kind).setHidden(c, false);
        return;
    }
    // The height wanted is measured while the control is still hidden, so that growForShown has
    // the earlier figure to compare with. Measured after showing, it would already include the
    // control.
    const int before = d->frame()->sizeHint().height();
    adapterOf(c.kind).setHidden(c, false);
    d->growForShown(before);
}

bool Window::hidden(int control) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).isHidden(c);
}

void Window::enable(int control)
{
    const ControlData& c = d->data(control);
    // own() is the page for a tab, so disabling one tab leaves its sheet and the other tabs
    // usable.
    adapterOf(c.kind).own(c)->setEnabled(true);
}

void Window::disable(int control)
{
    const ControlData& c = d->data(control);
    adapterOf(c.kind).own(c)->setEnabled(false);
}

bool Window::enabled(int control) const
{
    const ControlData& c = d->data(control);
    // Asked relative to the window's body, so the answer stays true for an enabled control even
    // while the body itself is disabled. A disabled container between the two does count.
    return adapterOf(c.kind).own(c)->isEnabledTo(d->body);
}

void Window::setTip(int control, const std::string& tip)
{
    ControlData& c = d->data(control);
    // The tip is kept as given and tip() returns it unchanged; just the copy for the widget has
    // its line ends converted.
    c.tip = tip;
    QString t = qs(tip);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    adapterOf(c.kind).setTip(c, t);
    // Must come after the widget's tooltip is set: for an empty tip, namePurpose puts the purpose
    // there, which would otherwise be overwritten.
    namePurpose(c);
}

std::string Window::tip(int control) const
{
    return d->data(control).tip;
}

void Window::setText(int control, const std::string& text)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    adapterOf(c.kind).setText(c, qs(text));
    // The new caption may have gained or lost its letters, which decides whether a button needs a
    // purpose as its name.
    namePurpose(c);
}

std::string Window::text(int control) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).text(c);
}

void Window::setValue(int control, const std::string& value)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    adapterOf(c.kind).setValue(c, value);
}

std::string Window::value(int control) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).value(c);
}

void Window::setPicture(int control, const std::string& picture)
{
    ControlData& c = d->data(control);
    c.picture = picture;
    // The stored value is set again so that the entry is shown by the new picture at once. For
    // kinds other than entries and spins the picture is just recorded.
    if (c.kind == ControlKind::Entry)
        setValue(control, c.value);
    if (c.kind == ControlKind::Spin) {
        Quiet q(c);
        static_cast<PictureSpin*>(c.widget)->setPicture(picture);
    }
}

void Window::setLimits(int control, const NumberLimits& limits)
{
    d->data(control).limits = limits;
}

void Window::setChoice(int control, int choice)
{
    ControlData& c = d->data(control);
    const ControlAdapter& adapter = adapterOf(c.kind);
    // Setting a choice on a kind without choices is an error, while reading one there gives the
    // adapter's default of 0.
    if (!adapter.hasChoices())
        throw std::logic_error("control " + std::to_string(control) + " has no choices");
    Quiet q(c);
    adapter.setChoice(c, choice);
}

int Window::choice(int control) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).choice(c);
}

bool Window::isCurrentTab(int tab) const
{
    const ControlData& c = d->data(tab);
    if (c.kind != ControlKind::Tab)
        throw std::logic_error("control " + std::to_string(tab) + " is not a tab");
    return static_cast<QTabWidget*>(c.widget)->currentWidget() == c.page;
}

void Window::setRows(int control, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<TreeRow> flat;
    flat.reserve(rows.size());
    // Each row becomes a tree row of level 1, so lists and trees share one path from here on.
    for (const auto& r : rows)
        flat.push_back({1, r});
    setTreeRows(control, flat);
}

void Window::setTreeRows(int control, const std::vector<TreeRow>& rows)
{
    ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        throw std::logic_error("control " + std::to_string(control) + " is not a list");
    Quiet q(c);
    if (c.kind == ControlKind::Tree) {
        // A tree's rows are updated by updateTreeRows, and the window is asked to widen for them
        // only when that returns true.
        if (updateTreeRows(*this, c, rows))
            d->widenForRows(c.widget);
        return;
    }
    QTreeWidget* t = tree(c);
    // The rows are taken out rather than the list cleared: clearing resets the whole model, and the
    // header then measures every column's title again at the next layout.
    qDeleteAll(t->invisibleRootItem()->takeChildren());
    // The pointers here refer to the items just deleted. The vector is refilled below in row
    // order, so row n is found at index n - 1.
    c.rows.clear();
    // A list's rows all stand at the top level. Each is made whole before the list takes them all
    // at once: a text set on a row in the list would tell the view of each cell's change.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    int columns = t->columnCount();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TreeRow& r = rows[i];
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(r.cells.size()));
        for (const auto& cell : r.cells)
            texts << listCellText(cell);
        QTreeWidgetItem* item = makeListItem(std::move(texts));
        columns = std::max(columns, static_cast<int>(r.cells.size()));
        // The item carries its row number counted from 1, leaving 0 to mean no row: the item at
        // index 2 gets 3.
        item->setData(0, Qt::UserRole, static_cast<int>(i + 1));
        // A negative level shows the expand mark although the item has no children here.
        if (r.level < 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        items.push_back(item);
        c.rows.push_back(item);
    }
    // Columns are added when a row has more cells than there are titles: 3 titles and a row of 5
    // cells give 5. They are not taken away when later rows are shorter.
    if (columns > t->columnCount())
        t->setColumnCount(columns);
    t->addTopLevelItems(items);
}

void Window::setChoices(int control, const std::vector<std::string>& choices)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    if (c.kind == ControlKind::DropList || c.kind == ControlKind::Combo) {
        auto* box = static_cast<QComboBox*>(c.widget);
        // Emptying and refilling the box moves its current entry, and the guard above keeps that
        // from counting as the user's choice.
        box->clear();
        for (const auto& s : choices)
            box->addItem(qs(s));
        return;
    }
    if (c.kind != ControlKind::Option)
        throw std::logic_error("control " + std::to_string(control) + " has no choices");
    // buttons() returns a list of its own, so deleting while walking it is sound. A deleted button
    // leaves its group and layout by itself.
    for (QAbstractButton* b : c.group->buttons())
        delete b;
    // The ids count from 1 and also end the object names: the second radio button of a control
    // named "size" is "size.2".
    int id = 1;
    for (const auto& s : choices) {
        auto* radio = new QRadioButton(qs(s), c.widget);
        const QString name = c.widget->objectName() + "." + QString::number(id);
        radio->setObjectName(name);
        radio->setProperty("rtControl", control);
        // Events go to the radio button itself rather than the widget around it, so each one needs
        // the filter and the control's number.
        radio->installEventFilter(d->filterObject());
        c.group->addButton(radio, id++);
        c.widget->layout()->addWidget(radio);
    }
}

int Window::rowCount(int control) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).rowCount(c);
}

std::string Window::cell(int control, int row, int column) const
{
    const ControlData& c = d->data(control);
    return adapterOf(c.kind).cell(c, row, column);
}

void Window::setRange(int control, int low, int high)
{
    ControlData& c = d->data(control);
    Quiet q(c);
    // A control that is neither a spin nor a progress bar is left unchanged, without an error.
    if (c.kind == ControlKind::Spin)
        static_cast<PictureSpin*>(c.widget)->setRange(low, high);
    else if (auto* bar = qobject_cast<QProgressBar*>(c.widget))
        bar->setRange(low, high);
}

void Window::setColours(int control, int text, int background, int selectedText, int selectedBackground)
{
    ControlData& c = d->data(control);
    c.textColour = text;
    c.background = background;
    c.selectedText = selectedText;
    c.selectedBackground = selectedBackground;
    applyColours(c);
}

int Window::textColour(int control) const
{
    return d->data(control).textColour;
}

int Window::backgroundColour(int control) const
{
    return d->data(control).background;
}

void Window::setRowColours(int control, int row, int text, int background)
{
    ControlData& c = d->data(control);
    // A row outside 1 to the row count is ignored. The test also returns early for a control
    // without rows, before its widget is cast to a tree.
    if (row < 1 || row > static_cast<int>(c.rows.size()))
        return;
    QTreeWidgetItem* item = c.rows[row - 1];
    for (int col = 0; col < tree(c)->columnCount(); ++col) {
        // An empty brush removes the row's own colour, so the item is drawn with the widget's
        // palette again.
        item->setForeground(col, text == DefaultColour ? QBrush() : QBrush(qtColour(text)));
        item->setBackground(col, background == DefaultColour ? QBrush() : QBrush(qtColour(background)));
    }
}

int Window::rowTextColour(int control, int row) const
{
    const ControlData& c = d->data(control);
    if (row < 1 || row > static_cast<int>(c.rows.size()))
        return DefaultColour;
    // The first column speaks for the row, as setRowColours gives the same colour to every column.
    // No brush there means that no colour was set.
    QBrush brush = c.rows[row - 1]->foreground(0);
    return brush.style() == Qt::NoBrush ? DefaultColour : colourOf(brush.color());
}

void Window::setFont(int control, const Font& font)
{
    ControlData& c = d->data(control);
    // Starts from the present font, so an empty name, a size of 0 or less and a style of 0 or less
    // each leave that part as it is.
    QFont f = c.widget->font();
    if (!font.name.empty())
        f.setFamily(qs(font.name));
    if (font.size > 0)
        f.setPointSize(font.size);
    if (font.style > 0) {
        // The low twelve bits are the weight, held to 100 to 900: 50 becomes 100, 1000 becomes
        // 900, and 0 keeps the present weight. The italic, underline and strike-out flags are read
        // from the same number, and a flag that is missing switches its effect off.
        const int weight = font.style & 0xFFF;
        if (weight > 0)
            f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
        f.setItalic(font.style & fontStyle::Italic);
        f.setUnderline(font.style & fontStyle::Underline);
        f.setStrikeOut(font.style & fontStyle::StrikeOut);
    }
    c.widget->setFont(f);
    if (font.colour != DefaultColour) {
        c.textColour = font.colour;
        applyColours(c);
    }
}

Font Window::font(int control) const
{
    const ControlData& c = d->data(control);
    const QFont f = c.widget->font();
    Font result;
    result.name = f.family().toStdString();
    // Qt gives -1 for a font sized in pixels; passed back to setFont, that leaves the size
    // unchanged.
    result.size = f.pointSize();
    result.style = f.weight() + (f.italic() ? fontStyle::Italic : 0) +
                   (f.underline() ? fontStyle::Underline : 0) + (f.strikeOut() ? fontStyle::StrikeOut : 0);
    // The colour comes from the control's record, since a QFont has none.
    result.colour = c.textColour;
    return result;
}

void Window::setIcon(int control, const std::string& file)
{
    // Number 0 means the window itself, whose picture is kept apart from those of the controls.
    if (control == 0) {
        d->iconFile = file;
        d->frame()->setWindowIcon(iconOfFile(file));
        return;
    }
    ControlData& c = d->data(control);
    c.icon = file;
    if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
        b->setIcon(iconOfFile(file));
        // A button without caption and tip takes its name from the picture, so the name must
        // follow the new file, which is already stored in the record.
        namePurpose(c);
    } else if (c.kind == ControlKind::Image)
        static_cast<QLabel*>(c.widget)->setPixmap(pictureOfFile(file));
}

std::string Window::icon(int control) const
{
    return control == 0 ? d->iconFile : d->data(control).icon;
}

} // namespace rt
