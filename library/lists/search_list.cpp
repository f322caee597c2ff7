/*
 * Builds the common window of a search list step by step and runs its event loop until the window
 * closes. run() offers each event first to enterTaken(), then to the form, then to take(), which
 * picks one handler; presses of controls go on through takeAccepted(). The handlers change the
 * state they share (current index, marks, locator, result), leave fetching, sorting and locating
 * rows to the virtual methods, and mostly end in show(). The window must be opened before controls
 * are added, and openForm() must come before run(), which relies on the form.
 */
#include "library/lists/search_list.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/forms/control_handlers.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace lib {

SearchList::SearchList(std::string_view modeParam)
    : mode(upperText(rt::clip(element(modeParam, 1)))), formatFlag(element(modeParam, 3)),
      sqlFlag(element(modeParam, 4))
{
}

// Defined here because the header only declares the window, form and list classes, and the
// unique_ptr members need the complete types to delete them.
SearchList::~SearchList() = default;

std::string SearchList::element(std::string_view text, int n)
{
    return ParamValue(CarCdr(std::to_string(n), text, ","));
}

bool SearchList::blank(std::string_view text)
{
    return rt::clip(text).empty();
}

std::vector<LayoutColumn> SearchList::openWindow(const std::string& title, std::string_view columns)
{
    // w() dereferences this pointer, so it has to be set before any other building step.
    window_ = std::make_unique<rt::Window>(title);
    std::vector<LayoutColumn> described = addDescribedList(w(), columns);
    ctl.list = w().controlNumber("?Q");
    return described;
}

void SearchList::addLocatorControls()
{
    ctl.counter = w().addLabel("", "?SM");
    ctl.locator = w().addEntry("@S40", "?LOC");
    ctl.resetMarks = w().addButton("Сброс", "?BCL");
    ctl.contract = w().addButton("Свернуть", "?BCON");
    ctl.expand = w().addButton("Развернуть", "?BEXP");
}

void SearchList::addSortControls(std::size_t columns)
{
    ctl.sortHead = w().addLabel("", "?SHEAD");
    // The upper bound is at least 1, so the range 1..1 stays valid even with no columns.
    ctl.sortColumn = w().addSpin("@n3", 1, std::max(1, int(columns)), 1, "?NUMCOL");
}

void SearchList::addSearchControls(const std::vector<std::string>& operations, bool sortCheck,
                                   const std::string& operationTip)
{
    ctl.operation = w().addDropList(operations, "?OP");
    ctl.invert = w().addButton("Invert", "?BI");
    ctl.mark = w().addButton("Отметить", "?BM");
    ctl.searchText = w().addEntry("@S255", "?SFND");
    ctl.sortLabel = sortCheck ? w().addCheck("Сорт:", "?SORT") : w().addLabel("Сорт:", "?SORT");
    ctl.find = w().addButton("Найти", "?BFIND");
    ctl.all = w().addButton("Все", "?BNOFND");
    ctl.ok = w().addButton("Ok", "?BOK");
    // The locator and the sort column get their tips here, so addLocatorControls() and
    // addSortControls() must have run already.
    w().setTip(ctl.locator, "Локатор");
    w().setTip(ctl.sortColumn, "№ сортированного\r\nполя");
    w().setTip(ctl.operation, operationTip);
    w().setTip(ctl.searchText, "Поисковая строка ");
}

void SearchList::addCancel()
{
    ctl.cancel = w().addButton("Отменить", "?CLOSE");
}

void SearchList::hideOptionalControls()
{
    // showForMode() brings back what the mode needs, so it has to come after this; in a mode that
    // neither chooses nor marks these stay hidden.
    for (int c : {ctl.resetMarks, ctl.contract, ctl.expand, ctl.invert, ctl.mark})
        w().hide(c);
    w().disable(ctl.all);
    w().disable(ctl.ok);
}

void SearchList::showForMode(std::initializer_list<int> markingControls)
{
    if (choosing()) {
        w().setText(ctl.ok, "Выбрать");
        w().enable(ctl.ok);
        w().setColumnHidden(ctl.list, 1, true);
    } else if (marking()) {
        for (int c : markingControls)
            w().unhide(c);
        if (mode == "MARKINV")
            w().unhide(ctl.invert);
    }
}

void SearchList::applyFont(std::string_view font)
{
    if (!blank(font))
        ApplyListLayout(w(), ctl.list, ParamValue(font), "FONT");
}

void SearchList::openForm()
{
    form_ = std::make_unique<UpdateForm>();
    form_->Init();
    form_->Open(w(), ctl.list);
    list_ = std::make_unique<ListControl>(w(), ctl.list, true);
    // The double click is asked for as an alert key, which is why take() looks for it among the
    // AlertKey events.
    w().alert(rt::key::MouseLeft2, ctl.list);
    alertLocatorKeys(w(), ctl.list, false);
}

std::string SearchList::run()
{
    rt::Event ev;
    while (w().next(ev)) {
        // An Enter taken here reaches neither the form nor the handlers; the Accepted event posted
        // in its place comes round the loop instead.
        if (enterTaken(ev))
            continue;
        takeFormEvent(ev);
        take(ev);
    }
    // Leaving the loop is the only way here, so a cancelled list also releases its form and closes
    // its source.
    closing();
    form_->Kill();
    closeSource();
    ERR_("");
    return result;
}

void SearchList::takeFormEvent(const rt::Event& ev)
{
    form_->TakeEvent(ev);
}

bool SearchList::focusIn(int control) const
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* c = w().control(control);
    // The focus may sit on an inner widget, such as the edit field of a spin box, so descendants
    // count as well as the control itself.
    return focus && c && (focus == c || c->isAncestorOf(focus));
}

bool SearchList::enterTaken(const rt::Event& ev)
{
    if (ev.number != rt::event::AlertKey || ev.keyCode != rt::key::Enter || ev.control == ctl.list)
        return false;
    // The control named by the event goes first, then the one holding the focus; 0 means neither
    // field is concerned and Enter keeps its usual course.
    const int target = ev.control == ctl.locator || ev.control == ctl.sortColumn ? ev.control
                       : focusIn(ctl.locator)                                    ? ctl.locator
                       : focusIn(ctl.sortColumn)                                 ? ctl.sortColumn
                                                                                 : 0;
    if (!target)
        return false;
    w().post(rt::event::Accepted, target);
    return true;
}

void SearchList::take(const rt::Event& ev)
{
    const bool onList = ev.control == ctl.list;
    if (ev.number == rt::event::AfterResize) {
        resized();
        show();
    } else if (ev.number == rt::event::OpenWindow) {
        opened();
        show();
    } else if (ev.number == rt::event::Timer) {
        locateTyped();
    } else if (onList && ev.number == rt::event::AlertKey && ev.keyCode != rt::key::MouseLeft2) {
        // Other alerted keys on the list are typing; the double click is left out here so that it
        // reaches its own branch further down.
        typedOnList(ev);
    } else if (ev.number == rt::event::CloseDown) {
        jobState().STOPPROCESS = 2;
    } else if (onList && ev.number == rt::event::NewSelection) {
        rowChosen();
    } else if (onList && ev.number >= rt::event::ScrollUp && ev.number <= rt::event::ScrollDrag) {
        // The range test depends on the scroll events having adjacent numbers from ScrollUp to
        // ScrollDrag.
        scroll(ev);
    } else if (onList && ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2) {
        doubleClicked();
    } else if (ev.number == rt::event::Accepted) {
        takeAccepted(ev.control);
    }
}

void SearchList::takeAccepted(int control)
{
    // The table is built on each call because the control numbers are known only once the window
    // exists. Pointers to the virtual handlers still call the derived list's versions.
    const ControlHandler<SearchList> presses[] = {
        {ctl.ok, &SearchList::accept},
        {ctl.cancel, &SearchList::cancel},
        {ctl.operation, &SearchList::operationChosen},
        {ctl.mark, &SearchList::markCurrent},
        {ctl.invert, &SearchList::invertMarks},
        {ctl.resetMarks, &SearchList::resetMarks},
        {ctl.sortColumn, &SearchList::sortColumnTyped},
        {ctl.locator, &SearchList::locatorTyped},
        {ctl.find, &SearchList::find},
        {ctl.all, &SearchList::showAll},
    };
    if (!callControlHandler(*this, control, presses))
        accepted(control);
}

void SearchList::rowChosen()
{
    // The window counts rows from 1 and the index from 0: choice 3 gives 2. With no choice (0) the
    // index stays at 0 instead of going to -1.
    currentIndex() = std::max(0, w().choice(ctl.list) - 1);
}

void SearchList::scroll(const rt::Event& ev)
{
    currentIndex() = std::max(0, w().choice(ctl.list) - 1);
    const bool empty = shownRows() == 0;
    // A dragged thumb is translated into one of the ordinary moves; ThumbMove::None moves nothing
    // and only shows the list again.
    const ThumbMove move =
        ev.number == rt::event::ScrollDrag ? thumbMove(list().draggedTo()) : ThumbMove::None;
    // Top and bottom run even when no rows are shown, while steps and pages need at least one row.
    if (ev.number == rt::event::ScrollTop || move == ThumbMove::Top)
        top();
    else if (ev.number == rt::event::ScrollBottom || move == ThumbMove::Bottom)
        bottom();
    else if (!empty && ev.number == rt::event::ScrollUp)
        stepUp();
    else if (!empty && ev.number == rt::event::ScrollDown)
        stepDown();
    else if (!empty && (ev.number == rt::event::PageUp || move == ThumbMove::PageUp))
        pageUp();
    else if (!empty && (ev.number == rt::event::PageDown || move == ThumbMove::PageDown))
        pageDown();
    show();
}

void SearchList::cancel()
{
    // run() returns whatever result holds, so it is emptied before the window closes.
    result.clear();
    w().close();
}

void SearchList::typedOnList(const rt::Event& ev)
{
    if (locatorOn() && editTypedText(locator, ev, 40)) {
        w().setValue(ctl.locator, locator);
        // Each accepted key sets the timer anew, so a quick series of keys leads to one search,
        // not one for each key.
        w().setTimer(50);
    }
}

void SearchList::locateTyped()
{
    // Half a second after the last key typed on the list: the typed text is located.
    w().setTimer(0);
    locate();
    show();
}

void SearchList::doubleClicked()
{
    if (list().zone() == mouseZone::Header) {
        // The list's first column holds the marks, so its column 3 is sort column 2.
        sortBy(list().column() - 1, false);
        show();
    } else if (choosing()) {
        accept();
    } else if (marking()) {
        // Posted as a press of the mark button, so the form sees it too and markCurrent() runs
        // from the loop.
        w().post(rt::event::Accepted, ctl.mark);
    }
}

void SearchList::markCurrent()
{
    int& current = currentIndex();
    // An empty list, or an index left outside the rows, marks nothing.
    if (current < 0 || current >= shownRows())
        return;
    // Marks are kept by the row's key and not by its position, so they still fit after the shown
    // rows change.
    marks.toggle(markKey(shownRow(current)));
    refreshMarks();
    // Moves on so that repeated presses mark successive rows: of 5 rows, index 2 becomes 3, while
    // index 4 stays. The reference changes the derived list's own index.
    if (current + 1 < shownRows())
        ++current;
    show();
}

void SearchList::invertMarks()
{
    marks.invert();
    refreshMarks();
    show();
}

void SearchList::resetMarks()
{
    marks.reset();
    refreshMarks();
    show();
}

void SearchList::sortColumnTyped()
{
    // What was typed counts before the spin box itself takes it on leaving.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w().control(ctl.sortColumn)))
        spin->interpretText();
    // The flag tells sortBy() that the number came from the spin box; a double click on the header
    // passes false.
    sortBy(int(textNumber(w().value(ctl.sortColumn))), true);
    show();
}

void SearchList::locatorTyped()
{
    // Keeps the member in step with the entry, so that keys typed on the list afterwards extend
    // this text.
    locator = w().value(ctl.locator);
    locate();
    show();
}

void SearchList::refreshMarks()
{
    // Only the shown rows are rewritten. MRK and ICO must change together, as both express the
    // same mark; call this after any change to the marks and before show().
    for (int i = 0; i < shownRows(); ++i) {
        ListRow& r = shownRow(i);
        r.MRK = marks.shownMarked(markKey(r)) ? "1" : "0";
        r.ICO = r.MRK == "1" ? 1 : 0;
    }
}

void SearchList::acceptAndClose()
{
    // Unlike cancel(), this leaves result alone, so run() hands back what the derived list stored
    // there.
    keepNamed("0", "Ok");
    w().close();
}

} // namespace lib
