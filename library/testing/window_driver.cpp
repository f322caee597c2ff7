/*
 * Drives a program's windows the way a user would, so that a test can operate and read them. A
 * DriverWindow turns a control name or number into a live widget, checks that a user could reach
 * it, sends Qt events to it and then calls the driver's run(). That call lets the program work
 * until idle and answers open dialogs from a script the test queued beforehand, so expectations
 * must be queued before the action that opens the dialog. Misuse of a control throws, while dialog
 * mismatches are recorded as test failures and the run goes on.
 */
#include "library/testing/window_driver.h"

#include "runtime/values/date_time.h"
#include "runtime/windows/dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lib {

namespace {

// Throws rather than recording a failure, so a chain of driver calls stops at the step that could
// not be done. GoogleTest reports an exception that leaves a test body as a failure.
[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// A user cannot type into a read-only entry or text.
void refuseReadOnly(const QWidget* w, const std::string& title, const ControlRef& control)
{
    // Either cast gives null for another kind of widget, or for a null w, and such a widget
    // passes. Callers may therefore check before they know what kind of control they have.
    const auto* e = qobject_cast<const QLineEdit*>(w);
    const auto* t = qobject_cast<const QPlainTextEdit*>(w);
    if ((e && e->isReadOnly()) || (t && t->isReadOnly()))
        fail("window \"" + title + "\": " + control.describe() + " is read-only");
}

// An rt key code as the Qt key and modifiers that produce it.
std::pair<Qt::Key, Qt::KeyboardModifiers> qtKey(int code)
{
    // The code carries its modifiers as flags and the key itself in the low byte. A low byte of
    // 'C' lies 2 past 'A', so it becomes Qt::Key_A + 2, which is Qt::Key_C, with whatever
    // modifiers were collected here.
    Qt::KeyboardModifiers mods;
    if (code & rt::key::Shift)
        mods |= Qt::ShiftModifier;
    if (code & rt::key::Ctrl)
        mods |= Qt::ControlModifier;
    if (code & rt::key::Alt)
        mods |= Qt::AltModifier;
    const int k = code & 0xFF;
    if (k >= 'A' && k <= 'Z')
        return {static_cast<Qt::Key>(Qt::Key_A + (k - 'A')), mods};
    if (k >= '0' && k <= '9')
        return {static_cast<Qt::Key>(Qt::Key_0 + (k - '0')), mods};
    // The function keys are consecutive in both numberings, so an offset of 0 to 23 covers F1 to
    // F24.
    if (k >= rt::key::F1 && k < rt::key::F1 + 24)
        return {static_cast<Qt::Key>(Qt::Key_F1 + (k - rt::key::F1)), mods};
    switch (k) {
    case rt::key::Backspace:
        return {Qt::Key_Backspace, mods};
    case rt::key::Tab:
        return {Qt::Key_Tab, mods};
    case rt::key::Enter:
        return {Qt::Key_Return, mods};
    case rt::key::Esc:
        return {Qt::Key_Escape, mods};
    case rt::key::Space:
        return {Qt::Key_Space, mods};
    case rt::key::PageUp:
        return {Qt::Key_PageUp, mods};
    case rt::key::PageDown:
        return {Qt::Key_PageDown, mods};
    case rt::key::End:
        return {Qt::Key_End, mods};
    case rt::key::Home:
        return {Qt::Key_Home, mods};
    case rt::key::Left:
        return {Qt::Key_Left, mods};
    case rt::key::Up:
        return {Qt::Key_Up, mods};
    case rt::key::Right:
        return {Qt::Key_Right, mods};
    case rt::key::Down:
        return {Qt::Key_Down, mods};
    case rt::key::Insert:
        return {Qt::Key_Insert, mods};
    case rt::key::Delete:
        return {Qt::Key_Delete, mods};
    default:
        // An unmapped code fails loudly, since a key that was silently dropped would let a test
        // pass without its input.
        fail("no key for code " + std::to_string(code));
    }
}

// Types text as keys; a line break is the Enter key.
void typeKeys(QWidget* widget, const QString& text)
{
    // Splitting makes Enter fall between the pieces only: "ab\ncd" types a, b, Enter, c, d. Empty
    // text gives one empty piece and so types nothing, and a trailing line break ends with an
    // Enter.
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        for (QChar c : lines[i]) {
            // Only printable ASCII, space to tilde, goes through keyClick. Control characters such
            // as a tab take the path below and arrive as text, not as the key of that name.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                QTest::keyClick(widget, c.toLatin1());
                continue;
            }
            // QTest types Latin-1 only: other characters go as key events carrying their text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
}

// A check box or radio button takes a click on its indicator; its middle may lie past its text.
QPoint clickPoint(QAbstractButton* button)
{
    // The indicator is taken to sit at the left edge in a square as high as the button. A check
    // box 300 wide and 20 high is clicked at (10, 10), not at its middle near x = 150.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        return QPoint(button->height() / 2, button->height() / 2);
    return button->rect().center();
}

// Compares exactly, as UTF-8: letter case counts, and so does an & that marks a shortcut letter in
// the caption.
bool sameText(const QString& a, const std::string& b)
{
    return a.toStdString() == b;
}

// The part of a row that the list shows: a user clicks there, not beyond the list's right edge where
// a row wider than the list goes on.
QRect shownPart(const QTreeWidget* tree, QTreeWidgetItem* item)
{
    // With a row 350 wide in a viewport 200 wide, the result is 200 wide and its centre is at x =
    // 99, inside the list. A row scrolled out of view or under a collapsed parent gives an empty
    // rectangle, so callers scroll and expand first.
    return tree->visualItemRect(item).intersected(tree->viewport()->rect());
}

QModelIndex indexOf(const QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    if (QTreeWidgetItem* parent = item->parent())
        return tree->model()->index(parent->indexOfChild(item), column, indexOf(tree, parent, 0));
    return tree->model()->index(tree->indexOfTopLevelItem(item), column);
}

} // namespace

// The name wins over the number, the same order in which DriverWindow::number() resolves a
// control, so the message speaks of what was really looked up.
std::string ControlRef::describe() const
{
    return name.empty() ? "control " + std::to_string(number) : "control " + name;
}

// ---- DriverWindow -------------------------------------------------------------------------------

DriverWindow::DriverWindow(WindowDriver* driver, rt::Window* window, std::string title)
    : driver_(driver), window_(window), title_(std::move(title))
{
}

// Compares the stored pointer with the open windows and never follows it, because the window may
// have been destroyed since this handle was made.
bool DriverWindow::isOpen() const
{
    for (rt::Window* w : rt::openWindows())
        if (w == window_)
            return true;
    return false;
}

// Every access to the window goes through here, so a handle kept after its window closed gives a
// clear failure instead of using a dangling pointer. Call it again after anything that lets the
// program run.
rt::Window& DriverWindow::window() const
{
    if (!isOpen())
        fail("window \"" + title_ + "\" is closed");
    return *window_;
}

// Reads the current title, which the program may have changed. Failure messages use title_, the
// text the handle was created with.
std::string DriverWindow::title() const
{
    return window().title();
}

bool DriverWindow::usable() const
{
    return window().frame()->isEnabled();
}

int DriverWindow::thread() const
{
    return window().thread()->number();
}

// Gives the name that assistive software would read out, or an empty string when the widget has no
// accessible interface. It uses widget(), so hidden and disabled controls can be asked too.
std::string DriverWindow::spokenName(const ControlRef& control) const
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget(control));
    return face ? face->text(QAccessible::Name).toStdString() : std::string();
}

int DriverWindow::number(const ControlRef& control) const
{
    rt::Window& w = window();
    // A name takes precedence and the number counts only when the name is empty. A result of 0
    // means that no control has that name.
    int n = control.name.empty() ? control.number : w.controlNumber(control.name);
    if (n == 0 && !control.name.empty()) {
        // No control by that name: the first button, check box or tab with that caption.
        for (int candidate : w.controlNumbers()) {
            // Captions are tried only after the name lookup has failed, so a control's own name
            // beats another control's caption. If several captions match, the first in the order
            // of controlNumbers() is taken.
            const rt::ControlKind kind = w.kind(candidate);
            if ((kind == rt::ControlKind::Button || kind == rt::ControlKind::Check ||
                 kind == rt::ControlKind::Tab) &&
                w.text(candidate) == control.name) {
                n = candidate;
                break;
            }
        }
    }
    // Also catches a number given directly by the test that is 0 or belongs to no control of this
    // window.
    if (n == 0 || !w.exists(n))
        fail("window \"" + title_ + "\" has no " + control.describe());
    return n;
}

QWidget* DriverWindow::widget(const ControlRef& control) const
{
    return window().control(number(control));
}

// Actions go through here, while the reading methods use number() alone and so also work on hidden
// or disabled controls. The window is checked first, because a disabled frame blocks all its
// controls whatever their own state.
QWidget* DriverWindow::usableWidget(const ControlRef& control) const
{
    rt::Window& w = window();
    const int n = number(control);
    if (!w.frame()->isEnabled())
        fail("window \"" + title_ + "\" is disabled (its thread waits for another window)");
    // A control inside a hidden group box is out of the user's reach though its own flag is clear
    // (a tab that is not the current one is not: the user can turn to it).
    bool hidden = w.hidden(n);
    // Climbs from the control to the window's own widget and stops at the first hidden group box.
    // isHidden() is used rather than isVisible(), because a control on a tab in the background is
    // not visible and yet may be used.
    for (QWidget* p = w.control(n); p && p != w.widget() && !hidden; p = p->parentWidget())
        hidden = qobject_cast<QGroupBox*>(p) && p->isHidden();
    if (hidden || !w.enabled(n))
        fail("window \"" + title_ + "\": " + control.describe() + " is " + (hidden ? "hidden" : "disabled"));
    return w.control(n);
}

DriverWindow& DriverWindow::focus(const ControlRef& control)
{
    QWidget* w = usableWidget(control);
    // The window is activated first, because Qt delivers keyboard focus only within the active
    // window. In an inactive one setFocus() would just be remembered.
    QApplication::setActiveWindow(window().frame()->window());
    w->setFocus(Qt::TabFocusReason);
    driver_->run();
    return *this;
}

// Replaces the whole content and then completes the entry, so the program sees a finished input.
// typeWithoutLeaving() stops before that last step.
DriverWindow& DriverWindow::type(const ControlRef& control, const std::string& text)
{
    QWidget* w = usableWidget(control);
    refuseReadOnly(w, title_, control);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The old text is selected and deleted first, so that an empty text clears the entry.
        // Return at the end makes the line edit report that editing has finished.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        typeKeys(e, t);
        QTest::keyClick(e, Qt::Key_Return);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->selectAll();
        QTest::keyClick(p, Qt::Key_Backspace);
        typeKeys(p, t);
        // Return would only add a line break in a multi-line text, so the end of the input is
        // signalled by a focus-out event. It is sent directly and does not depend on another
        // widget taking the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason); // leaving the field completes it
        QApplication::sendEvent(p, &out);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        s->selectAll();
        typeKeys(s, t);
        QTest::keyClick(s, Qt::Key_Return);
    } else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) {
        // The keys go to the line edit inside the combo box, which is the widget that holds the
        // text and the selection. A combo box that is not editable falls through to the failure
        // below.
        QLineEdit* line = c->lineEdit();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        typeKeys(line, t);
        QTest::keyClick(line, Qt::Key_Return);
    } else {
        fail("window \"" + title_ + "\": cannot type into " + control.describe());
    }
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::press(const ControlRef& control)
{
    QWidget* w = usableWidget(control);
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a button");
    QTest::mouseClick(b, Qt::LeftButton, {}, clickPoint(b));
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::clickPicture(const ControlRef& control)
{
    QWidget* w = usableWidget(control);
    if (window().kind(number(control)) != rt::ControlKind::Image)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a picture");
    // A picture with no size has no point to hit. Failing here tells the test why its click would
    // have had no effect.
    if (w->rect().isEmpty())
        fail("window \"" + title_ + "\": " + control.describe() + " shows nothing to click");
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::check(const ControlRef& control, bool on)
{
    auto* b = qobject_cast<QCheckBox*>(usableWidget(control));
    if (!b)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a check box");
    // Clicks only when the state differs, so a box that is already right causes no event in the
    // program. The change goes through press(), so the program sees a real click.
    if (b->isChecked() != on)
        press(control);
    return *this;
}

DriverWindow& DriverWindow::choose(const ControlRef& control, int choice)
{
    QWidget* w = usableWidget(control);
    const int n = number(control);
    // Choices count from 1 up to the row count. The check comes before the kind of widget is
    // looked at, so the branches below may subtract 1 for Qt's indexes, which start at 0.
    if (choice < 1 || choice > window().rowCount(n))
        fail("window \"" + title_ + "\": " + control.describe() + " has no choice " + std::to_string(choice));
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        QTreeWidgetItem* item = nullptr;
        // Each item carries its row number in the user role of column 0. The iterator also visits
        // items under collapsed parents, so a row is found whether or not it is in view.
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == choice)
                item = *it;
        // Parents are opened and the item is scrolled to before its rectangle is taken, since a
        // row that is not laid out has no place to click.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        t->scrollToItem(item);
        const QRect r = shownPart(t, item);
        if (r.isValid())
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        // The click may have left another row current, or there may have been no visible part to
        // click. Setting the item directly makes sure the chosen row is the current one, on which
        // doubleClick(), dragRow() and openRowMenu() rely.
        if (t->currentItem() != item)
            t->setCurrentItem(item);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        auto radios = g->findChildren<QRadioButton*>();
        QTest::mouseClick(radios.at(choice - 1), Qt::LeftButton, {}, clickPoint(radios.at(choice - 1)));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Setting the index alone does not emit activated(), which Qt keeps for choices made by
        // the user. The signal is therefore sent by hand, even if the index was already the chosen
        // one.
        c->setCurrentIndex(choice - 1);
        emit c->activated(choice - 1); // what picking the item from the open list does
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        tabs->setCurrentIndex(choice - 1);
    } else {
        fail("window \"" + title_ + "\": " + control.describe() + " has no choices");
    }
    driver_->run();
    return *this;
}

// Finds the position of the text and hands it to the overload that takes a number, which checks
// that the control is usable. With equal texts the first one wins.
DriverWindow& DriverWindow::choose(const ControlRef& control, const std::string& text)
{
    const int n = number(control);
    rt::Window& w = window();
    // Tabs are compared by their captions, and other controls by the first column of each row. Qt
    // counts tabs from 0, hence i + 1.
    if (w.kind(n) == rt::ControlKind::Sheet) {
        auto* tabs = static_cast<QTabWidget*>(w.control(n));
        for (int i = 0; i < tabs->count(); ++i)
            if (sameText(tabs->tabText(i), text))
                return choose(control, i + 1);
    } else {
        for (int i = 1; i <= w.rowCount(n); ++i)
            if (w.cell(n, i, 1) == text)
                return choose(control, i);
    }
    fail("window \"" + title_ + "\": " + control.describe() + " has no choice \"" + text + "\"");
}

DriverWindow& DriverWindow::doubleClick(const ControlRef& control, int row)
{
    choose(control, row);
    // The widget is looked up again after choose(), because the program has run in between and may
    // have closed the window or disabled the list.
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(control));
    if (!t)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a list");
    QTreeWidgetItem* item = t->currentItem();
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, shownPart(t, item).center());
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::doubleClickHeader(const ControlRef& control, int column)
{
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(control));
    if (!t)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a list");
    QHeaderView* h = t->header();
    // Columns count from 1 here and from 0 in Qt. A section that starts at 100 and is 60 wide is
    // hit at x = 130, away from the edges, where a double click would mean resizing. Both calls
    // take the logical column, so the right one is hit even if the columns were moved.
    const QPoint at(h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2, h->height() / 2);
    // A user's double click: a click, then the second press that Qt reports as the double click.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, at);
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::dragRow(const ControlRef& control, int row)
{
    choose(control, row);
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(control));
    if (!t)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a list");
    QWidget* viewport = t->viewport();
    const QPoint from = shownPart(t, t->currentItem()).center();
    // The move must be longer than Qt's start distance to count as a drag. With a distance of 10
    // the pointer goes 22 pixels straight down.
    const QPoint to = from + QPoint(0, 2 * QApplication::startDragDistance() + 2);
    auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move event names no button as its cause but lists the left one as held, which is how Qt
    // tells a drag from plain hovering.
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // The program runs while the button is still down, so it can react to the drag before the
    // release ends it.
    driver_->run();
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    driver_->run();
    return *this;
}

namespace {

// The program's popup menu that is open, if any.
QMenu* openPopupMenu()
{
    // The menu is a top-level widget of its own and not a child of the list, so it is searched for
    // by object name among all top-level widgets. One that is not visible does not count as open.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "rtPopupMenu" && top->isVisible())
            return qobject_cast<QMenu*>(top);
    return nullptr;
}

} // namespace

// Selects the row, right-clicks it and returns the menu that the program opened, or null if none
// came up. The menu is still open on return, so the caller has to leave it or choose from it.
QMenu* DriverWindow::openRowMenu(const ControlRef& control, int row)
{
    choose(control, row);
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(control));
    if (!t)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a list");
    // Only the press is sent, without a release.
    QTest::mousePress(t->viewport(), Qt::RightButton, {}, shownPart(t, t->currentItem()).center());
    driver_->run();
    return openPopupMenu();
}

std::vector<std::string> DriverWindow::rowMenu(const ControlRef& control, int row)
{
    std::vector<std::string> items;
    QMenu* menu = openRowMenu(control, row);
    if (!menu)
        return items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items.push_back(a->text().toStdString());
    // The texts are copied before the menu is left, because its actions may not outlive it. Escape
    // leaves it without choosing, and run() lets the program carry on from there.
    QTest::keyClick(menu, Qt::Key_Escape);
    driver_->run();
    return items;
}

// True only when the item is there and active. No menu, no such item and an inactive item all give
// false, so use rowMenu() to tell these cases apart.
bool DriverWindow::rowMenuOffers(const ControlRef& control, int row, const std::string& item)
{
    bool offered = false;
    QMenu* menu = openRowMenu(control, row);
    if (!menu)
        return false;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text().toStdString() == item)
            offered = a->isEnabled();
    QTest::keyClick(menu, Qt::Key_Escape);
    driver_->run();
    return offered;
}

DriverWindow& DriverWindow::chooseFromRowMenu(const ControlRef& control, int row, const std::string& item)
{
    QAction* chosen = nullptr;
    QMenu* menu = openRowMenu(control, row);
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text().toStdString() == item)
                chosen = a;
    if (chosen && !chosen->isEnabled()) {
        // A user cannot choose an inactive item: the menu is left, and the test fails.
        QTest::keyClick(menu, Qt::Key_Escape);
        driver_->run();
        fail("window \"" + title_ + "\": the item \"" + item + "\" of the menu of " + control.describe() +
             " is inactive");
    }
    // Covers both a menu without the item and a row for which no menu opened, since chosen stays
    // null in either case.
    if (!chosen)
        fail("window \"" + title_ + "\": the menu of " + control.describe() + " has no item \"" + item +
             "\"");
    // Triggers the action directly, so the choice does not depend on where the menu lies on the
    // screen.
    chosen->trigger();
    driver_->run();
    return *this;
}

// Opens the item itself, not its parents, and sends no mouse event. Rows are matched by the number
// in the user role, and a number that no item carries changes nothing.
DriverWindow& DriverWindow::expand(const ControlRef& tree, int row)
{
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(tree));
    if (!t)
        fail("window \"" + title_ + "\": " + tree.describe() + " is not a tree");
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == row)
            (*it)->setExpanded(true);
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::contract(const ControlRef& tree, int row)
{
    auto* t = qobject_cast<QTreeWidget*>(usableWidget(tree));
    if (!t)
        fail("window \"" + title_ + "\": " + tree.describe() + " is not a tree");
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == row)
            (*it)->setExpanded(false);
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::key(const ControlRef& control, int keyCode)
{
    QWidget* w = usableWidget(control);
    if (auto* t = qobject_cast<QTreeWidget*>(w))
        w = t->viewport() ? static_cast<QWidget*>(t) : w;
    // This test must come before qtKey(), which keeps only the low byte: the Cyrillic code 0x441
    // would shrink to 0x41 and be pressed as the Latin key A.
    if (keyCode == 0x401 || keyCode == 0x451 || (keyCode >= 0x410 && keyCode <= 0x44F)) {
        // A Cyrillic letter comes as its own character code.
        typeKeys(w, QString(QChar(char16_t(keyCode))));
    } else {
        auto [k, mods] = qtKey(keyCode);
        QTest::keyClick(w, k, mods);
    }
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::close()
{
    // This is a request, as from the window's close button, and the program may refuse it. Use
    // isOpen() afterwards to learn the outcome.
    window().frame()->close();
    driver_->run();
    return *this;
}

// Ends without Return or a change of focus, so the test can look at the program while the entry is
// still being edited.
DriverWindow& DriverWindow::typeWithoutLeaving(const ControlRef& control, const std::string& text)
{
    auto* e = qobject_cast<QLineEdit*>(usableWidget(control));
    refuseReadOnly(e, title_, control);
    if (!e)
        fail("window \"" + title_ + "\": " + control.describe() + " is not an entry");
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    typeKeys(e, QString::fromStdString(text));
    driver_->run();
    return *this;
}

// Sets the text in one step through the accessibility interface, as assistive software does, with
// no key events. Only a control that reports itself as editable accepts it.
DriverWindow& DriverWindow::setAccessibleValue(const ControlRef& control, const std::string& text)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(usableWidget(control));
    if (!a || !a->state().editable)
        fail("window \"" + title_ + "\": " + control.describe() + " takes no text");
    a->setText(QAccessible::Value, QString::fromStdString(text));
    driver_->run();
    return *this;
}

DriverWindow& DriverWindow::pressAccessibly(const ControlRef& control)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(usableWidget(control));
    QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        fail("window \"" + title_ + "\": " + control.describe() + " cannot be pressed");
    // A button's press action is an animated click: it is let go a moment later.
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(widget(control));
    actions->doAction(QAccessibleActionInterface::pressAction());
    if (!driver_->runUntil([&] { return !button || !button->isDown(); }))
        fail("window \"" + title_ + "\": " + control.describe() + " stays pressed");
    return *this;
}

std::string DriverWindow::text(const ControlRef& control) const
{
    return window().text(number(control));
}

std::string DriverWindow::value(const ControlRef& control) const
{
    return window().value(number(control));
}

int DriverWindow::choice(const ControlRef& control) const
{
    return window().choice(number(control));
}

int DriverWindow::rowCount(const ControlRef& control) const
{
    return window().rowCount(number(control));
}

std::string DriverWindow::cell(const ControlRef& control, int row, int column) const
{
    return window().cell(number(control), row, column);
}

// Reads the table as text, row by row. A tree widget gives all its columns and any other control
// just one. The result is empty when there are no rows.
std::vector<std::vector<std::string>> DriverWindow::rows(const ControlRef& control) const
{
    const int n = number(control);
    auto* t = qobject_cast<QTreeWidget*>(window().control(n));
    const int columns = t ? t->columnCount() : 1;
    std::vector<std::vector<std::string>> result;
    for (int r = 1; r <= window().rowCount(n); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c)
            row.push_back(window().cell(n, r, c));
        result.push_back(std::move(row));
    }
    return result;
}

bool DriverWindow::enabled(const ControlRef& control) const
{
    return window().enabled(number(control));
}

bool DriverWindow::hidden(const ControlRef& control) const
{
    return window().hidden(number(control));
}

int DriverWindow::textColour(const ControlRef& control) const
{
    return window().textColour(number(control));
}

int DriverWindow::backgroundColour(const ControlRef& control) const
{
    return window().backgroundColour(number(control));
}

int DriverWindow::rowTextColour(const ControlRef& control, int row) const
{
    return window().rowTextColour(number(control), row);
}

rt::Font DriverWindow::font(const ControlRef& control) const
{
    return window().font(number(control));
}

// ---- WindowDriver -------------------------------------------------------------------------------

WindowDriver::WindowDriver() : stacksBefore_(rt::allocatedStacks())
{
    // Checked before anything else, because the widgets and events used here cannot work without
    // an application object.
    if (!QApplication::instance())
        fail("the window driver needs a QApplication (link yarven_testing_main)");
    // Recorded without stopping, so this test still runs, but the leftover is reported at the
    // start and not mistaken for its own.
    EXPECT_EQ(rt::liveThreadCount(), 0) << "program threads of an earlier test are still alive";
    // The handler holds this object's address, so the destructor has to remove it again. Until
    // then dragged texts are collected in dragged_, in the order they arrive.
    rt::setDragHandler([this](const std::string& text) { dragged_.push_back(text); });
}

WindowDriver::~WindowDriver()
{
    // Comes before close-down, so the entries left over are those the test itself did not use up.
    verifyScriptDone();
    // Close-down answers whatever dialog is still open; those are not part of the test's script.
    rt::closeDownAll();
    // These checks make sense only after close-down. The stack count is compared with the one
    // taken in the constructor, so a stack that existed before this driver is not blamed on this
    // test.
    EXPECT_EQ(rt::liveThreadCount(), 0);
    EXPECT_TRUE(rt::openWindows().empty()) << "windows left open after close-down";
    EXPECT_EQ(rt::allocatedStacks(), stacksBefore_) << "fiber stacks not freed";
    if (clockFixed_)
        rt::clearFixedNow();
    rt::setDragHandler({});
}

// Returns only when the program is idle again and no dialog waits. The expectations for dialogs
// opened during the start must therefore be queued before this call.
int WindowDriver::start(rt::Procedure procedure)
{
    const int number = rt::start(std::move(procedure));
    run();
    return number;
}

void WindowDriver::run()
{
    // A procedure that opens dialog after dialog for ever must fail, not hang the test.
    constexpr int MaxDialogs = 1000;
    // Each round lets the program settle, checks windows that have appeared and answers one
    // dialog. An answer may open further windows or dialogs, hence another round, and the loop
    // ends when no dialog is left.
    for (int answered = 0;; ++answered) {
        rt::processUntilIdle();
        checkNewWindows();
        if (answered == MaxDialogs) {
            ADD_FAILURE() << "more than " << MaxDialogs << " dialogs in a row";
            return;
        }
        if (!answerOneDialog())
            return;
    }
}

void WindowDriver::checkNewWindows()
{
    // A destroyed frame leaves a null QPointer behind, which is dropped here. A new frame at the
    // same address is thus not mistaken for one already checked.
    std::erase_if(checked_, [](const QPointer<QWidget>& f) { return f.isNull(); });
    for (rt::Window* w : rt::openWindows()) {
        QWidget* f = w->frame();
        // Only visible sub-windows of the main frame are checked, each of them once. A frame that
        // is not yet visible is not recorded, so a later round picks it up when it is shown.
        if (!qobject_cast<QMdiSubWindow*>(f) || !f->isVisible() ||
            std::find(checked_.begin(), checked_.end(), f) != checked_.end())
            continue;
        checked_.emplace_back(f);
        const DriverWindow opened(this, w, w->title());
        EXPECT_TRUE(opened.fits()) << "window \"" << w->title()
                                   << "\" does not fit the frame's area with its last buttons in view: "
                                   << opened.placement();
    }
}

bool WindowDriver::runUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    const bool reached = rt::processUntil(
        [&] {
            // Dialogs are answered before the condition is tested, because a program waiting in
            // one might never bring the condition about.
            while (answerOneDialog())
                rt::processUntilIdle();
            return done();
        },
        timeoutMilliseconds);
    // Runs even after a timeout, so the program is settled when the caller goes on. The result
    // still tells whether the condition was met in time.
    run();
    return reached;
}

void WindowDriver::fixClock(std::int32_t day, std::int32_t time)
{
    rt::setFixedNow(day, time);
    // Remembered so that the destructor releases the clock only if this driver fixed it.
    clockFixed_ = true;
}

DriverWindow WindowDriver::window(const std::string& title)
{
    rt::Window* w = rt::findWindow(title);
    if (!w) {
        // Lists the titles that are open, so that a misspelt or changed title shows at once, for
        // example (open: "Orders", "Stock").
        std::string open;
        for (const auto& t : windowTitles())
            open += (open.empty() ? "\"" : ", \"") + t + "\"";
        fail("no window \"" + title + "\" is open (open: " + (open.empty() ? "none" : open) + ")");
    }
    return DriverWindow(this, w, title);
}

bool WindowDriver::hasWindow(const std::string& title) const
{
    return rt::findWindow(title) != nullptr;
}

std::vector<std::string> WindowDriver::windowTitles() const
{
    std::vector<std::string> titles;
    for (rt::Window* w : rt::openWindows())
        titles.push_back(w->title());
    return titles;
}

// Queues one message box. An empty reply dismisses the box without pressing a button, and an empty
// caption leaves the caption unchecked. The function meanwhile, if given, runs while the box is
// still open.
WindowDriver& WindowDriver::expectMessage(const std::string& text, const std::string& reply,
                                          const std::string& caption, std::function<void()> meanwhile)
{
    script_.push_back({Expected::Kind::Message, text, reply, caption, -1, {}, std::move(meanwhile)});
    return *this;
}

// The path is kept in the text field, and an empty one cancels the dialog. The function look, if
// given, gets the dialog before it is answered, so a test can examine how it was set up.
WindowDriver& WindowDriver::expectFileDialog(const std::string& path, const std::string& title,
                                             std::function<void(QFileDialog&)> look)
{
    script_.push_back({Expected::Kind::File, path, {}, title, -1, std::move(look)});
    return *this;
}

// A negative colour stands for cancelling the dialog, since 0 is a valid colour, black.
WindowDriver& WindowDriver::expectColourDialog(int colour, const std::string& title)
{
    script_.push_back({Expected::Kind::Colour, {}, {}, title, colour});
    return *this;
}

WindowDriver& WindowDriver::expectPrintDialog(const std::string& pdfPath)
{
    script_.push_back({Expected::Kind::Print, pdfPath, {}, {}, -1});
    return *this;
}

// Reports what was never shown and then empties the script, so a test may call this midway and the
// destructor does not report the same entries again.
void WindowDriver::verifyScriptDone()
{
    for (const Expected& e : script_) {
        switch (e.kind) {
        case Expected::Kind::Message:
            ADD_FAILURE() << "expected message box not shown: \"" << e.text << "\"";
            break;
        case Expected::Kind::File:
            ADD_FAILURE() << "expected file dialog not shown (answer \"" << e.text << "\")";
            break;
        case Expected::Kind::Colour:
            ADD_FAILURE() << "expected colour dialog not shown";
            break;
        case Expected::Kind::Print:
            ADD_FAILURE() << "expected print dialog not shown (answer \"" << e.text << "\")";
            break;
        }
    }
    script_.clear();
}

// Answers the oldest waiting dialog from the script; true when one was answered or closed.
bool WindowDriver::answerOneDialog()
{
    // Takes one dialog per call, the front one, since its answer may change which others are open.
    // Every dialog found is closed or answered even after a failure, because one left waiting
    // would block the program.
    const auto dialogs = rt::openDialogs();
    if (dialogs.empty())
        return false;
    QDialog* dialog = dialogs.front();
    const std::string title = dialog->windowTitle().toStdString();

    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        const std::string text = box->text().toStdString();
        // Recorded before the script is consulted, so unexpected boxes are in the list too.
        shown_.push_back(text);
        // A box of the wrong kind does not use up the script entry, which stays in front for the
        // dialog it was meant for.
        if (script_.empty() || script_.front().kind != Expected::Kind::Message) {
            ADD_FAILURE() << "unexpected message box: \"" << text << "\" (caption \"" << title << "\")";
            box->reject();
            return true;
        }
        // Copied before it is removed, as a reference into the queue would dangle after
        // pop_front(). Removing it first also lets the callback queue further expectations without
        // disturbing this one.
        Expected e = script_.front();
        script_.pop_front();
        // A wrong text is recorded and the box is still answered as planned, so the program can go
        // on.
        EXPECT_EQ(text, e.text) << "message box text";
        if (!e.caption.empty()) {
            EXPECT_EQ(title, e.caption) << "message box caption";
        }
        if (e.meanwhile)
            e.meanwhile();
        if (e.reply.empty()) {
            box->reject();
            return true;
        }
        for (QAbstractButton* b : box->buttons())
            if (sameText(b->text(), e.reply)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        ADD_FAILURE() << "message box \"" << text << "\" has no button \"" << e.reply << "\"";
        box->reject();
        return true;
    }

    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        if (script_.empty() || script_.front().kind != Expected::Kind::File) {
            ADD_FAILURE() << "unexpected file dialog \"" << title << "\"";
            files->reject();
            return true;
        }
        Expected e = script_.front();
        script_.pop_front();
        if (!e.caption.empty()) {
            EXPECT_EQ(title, e.caption) << "file dialog title";
        }
        if (e.look)
            e.look(*files);
        if (e.text.empty()) {
            files->reject();
            return true;
        }
        // The answer goes past Qt's file view, which fills itself asynchronously.
        files->setProperty(rt::dialogAnswerProperty, QString::fromStdString(e.text));
        // Called through the base class because done() is protected in QFileDialog. It is virtual,
        // so the dialog's own version still runs. The answer must be set before this, since the
        // dialog is finished afterwards.
        static_cast<QDialog*>(files)->done(QDialog::Accepted);
        return true;
    }

    if (auto* colours = qobject_cast<QColorDialog*>(dialog)) {
        if (script_.empty() || script_.front().kind != Expected::Kind::Colour) {
            ADD_FAILURE() << "unexpected colour dialog \"" << title << "\"";
            colours->reject();
            return true;
        }
        Expected e = script_.front();
        script_.pop_front();
        if (!e.caption.empty()) {
            EXPECT_EQ(title, e.caption) << "colour dialog title";
        }
        if (e.colour < 0) {
            colours->reject();
            return true;
        }
        // The lowest byte is red, then green, then blue: 0xFF8040 gives red 64, green 128 and blue
        // 255.
        colours->setCurrentColor(QColor(e.colour & 0xFF, (e.colour >> 8) & 0xFF, (e.colour >> 16) & 0xFF));
        colours->accept();
        return true;
    }

    // Print dialogs are told by their class name: the driver does not link Qt's print support.
    if (dialog->inherits("QAbstractPrintDialog")) {
        if (script_.empty() || script_.front().kind != Expected::Kind::Print) {
            ADD_FAILURE() << "unexpected print dialog \"" << title << "\"";
            dialog->reject();
            return true;
        }
        Expected e = script_.front();
        script_.pop_front();
        if (e.text.empty()) {
            dialog->reject();
            return true;
        }
        // The output path is handed over as a property before the dialog finishes, in the same way
        // as for file dialogs.
        dialog->setProperty(rt::dialogAnswerProperty, QString::fromStdString(e.text));
        dialog->done(QDialog::Accepted);
        return true;
    }

    // A dialog of any other kind cannot be scripted. It is reported and rejected, and returning
    // true makes the caller look for the next one.
    ADD_FAILURE() << "unexpected dialog \"" << title << "\"";
    dialog->reject();
    return true;
}

} // namespace lib
