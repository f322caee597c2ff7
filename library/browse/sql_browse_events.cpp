// SqlBrowse: the first open, the window's events, the scroll moves, the typed locator, header sorting
// and the select button.
#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/sql_browse.h"

#include "library/sql/recordset.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"


namespace lib {
namespace {

// The page move of a scroll key or a scroll event of the list; 0 for none.
long moveOf(const rt::Event& ev)
{
    // Only an AlertKey event contributes a key; for other events k is 0, so a leftover keyCode
    // cannot be read as a scroll key.
    const int k = ev.number == rt::event::AlertKey ? ev.keyCode : 0;
    if (ev.number == listEvent::ScrollUp || k == rt::key::Up)
        return 1;
    if (ev.number == listEvent::ScrollDown || k == rt::key::Down)
        return 2;
    if (ev.number == listEvent::PageUp || k == rt::key::PageUp)
        return 3;
    if (ev.number == listEvent::PageDown || k == rt::key::PageDown)
        return 4;
    if (ev.number == listEvent::ScrollTop || k == rt::key::Home || k == rt::key::Ctrl + rt::key::Home)
        return 7;
    if (ev.number == listEvent::ScrollBottom || k == rt::key::End || k == rt::key::Ctrl + rt::key::End)
        return 9;
    return 0;
}

} // namespace

// Chooses the locator column, then fills the list in one of two ways: from the top through
// repage(), or at a key value through locate(). A child list gets neither here.
void SqlBrowse::firstOpen()
{
    const SqlBrowseColumn* first = nullptr;
    for (const SqlBrowseColumn& c : LST)
        if (!c.NAM.empty()) {
            first = &c;
            break;
        }
    if (first) {
        if (NUMLOC.empty())
            NUMLOC = first->NAM;
        TEKLOC = first->NAM;
        HLOC = first->QE > 0 ? control_->header(first->QE) : std::string();
    }
    // INITWIN = 1 keeps later AfterResize events from coming back here; the child list is left
    // unfilled.
    if (CHILD) {
        INITWIN = 1;
        return;
    }
    NORSET = false;
    if (SEL && !TEKLOC.empty())
        for (const SqlBrowseColumn& c : LST)
            if (c.NAM == NUMLOC && c.FI) {
                if (WINBR)
                    *c.FI = LOCATOR;
                else
                    LOCATOR = *c.FI;
            }
    // Without a key value to position on (or a select button and a locator) the list starts at row 1.
    if (!SEL || TEKLOC.empty() || rt::clip(LOCATOR).empty()) {
        DFLT.clear();
        TEKPOS = CURP = 1;
        SCRMOVE = 7;
        repage();
        if (TREE > 0 && !INIEXP)
            ContractAll();
        return;
    }
    // Positioned on the caller's key value: equal to it, or not below it when the key column is the
    // locator column.
    const std::string saved = TEKLOC;
    // Worked out before TEKLOC is overwritten: afterwards the two names are equal and the mode
    // would always be 0. TEKLOC holds the key column only during locate() and then gets its own
    // column back.
    LOCMODE = NUMLOC == TEKLOC ? 0 : 1;
    TEKLOC = NUMLOC;
    CURP = 1;
    locate();
    TEKLOC = saved;
}

void SqlBrowse::windowOpened()
{
    prepareListButtons(window_, NOUPD, INS, CHA, DEL, SEL);
}

void SqlBrowse::select()
{
    // The close is only posted, so the row is fetched and request_ is set before it is handled.
    FetchSelected();
    window_.post(rt::event::CloseWindow);
    if (request_)
        *request_ = 1;
}

// Also cancels a pending timed search, so text typed before a scroll, sort or new selection does
// not move the list afterwards.
void SqlBrowse::clearLocator()
{
    LOC.clear();
    if (typing_) {
        typing_ = false;
        window_.setTimer(0);
    }
}

// Only records the step and posts Repage; TakeEvent does the refill later, and a second scroll
// before then replaces the step.
void SqlBrowse::scroll(int step)
{
    SCRMOVE = step;
    clearLocator();
    window_.post(sqlBrowseEvent::Repage, list_);
}

void SqlBrowse::sortByHeader()
{
    const int col = control_->column();
    SqlBrowseColumn* sorted = nullptr;
    for (SqlBrowseColumn& c : LST)
        if (c.QE == col && !c.NAMSQL.empty())
            sorted = &c;
    if (!YESSORT || !sorted || REC <= 0)
        return;
    clearLocator();
    FetchSelected();
    TEKLOC = sorted->NAM;
    HLOC = sorted->HEAD;
    // Read before the loop clears ASC in every column, this one included.
    const std::string was = sorted->ASC;
    for (SqlBrowseColumn& c : LST)
        c.ASC.clear();
    // With YESSORT 2, repeated clicks give " ASC", " DESC", " ASC"; with other values the order is
    // always ascending.
    sorted->ASC = YESSORT == 2 && !rt::clip(was).empty() && was != " DESC" ? " DESC" : " ASC";
    recordset_->setSort(sorted->NAMSQL + sorted->ASC);
    relocate();
}

// Window events come first, then button presses, then events of the list itself, where the order
// of the tests decides which handler gets an event. Returns 1 only for a NewSelection of the list.
int SqlBrowse::TakeEvent(const rt::Event& ev)
{
    switch (ev.number) {
    case rt::event::OpenWindow:
        windowOpened();
        return 0;
    case rt::event::GainFocus:
        if (INITWIN == 2 && !CHILD)
            window_.post(sqlBrowseEvent::Requery, list_);
        return 0;
    case rt::event::CloseWindow:
    case rt::event::CloseDown:
        // The next AfterResize runs firstOpen() again.
        INITWIN = 0;
        return 0;
    case rt::event::AfterResize:
        // Later resizes refill only a paged list without a fixed PAGEROWS, and only when the
        // visible row count differs from CURW.
        if (INITWIN == 0) {
            firstOpen();
        } else if (!CHILD && !LALL && PAGEROWS == 0 && control_->visibleRows() != CURW) {
            SCRMOVE = 5;
            repage();
        }
        return 0;
    case rt::event::Timer:
        // The flag drops a timer event that arrives after clearLocator(); stopping the timer makes
        // it one search per pause in typing.
        if (typing_) {
            typing_ = false;
            window_.setTimer(0);
            LOCATOR = std::string(rt::clip(LOC));
            LOCMODE = 0;
            locate();
        }
        return 0;
    default:
        break;
    }
    if (ev.number == rt::event::Accepted && ev.control != 0 && ev.control != list_) {
        if (ev.control == INS)
            CallUpdate(1);
        else if (ev.control == CHA)
            CallUpdate(2);
        else if (ev.control == DEL)
            CallUpdate(3);
        else if (ev.control == SEL)
            select();
        else if (ev.control == UP || ev.control == DW)
            MoveRow(ev.control == UP ? -1 : 1);
        else if (ev.control == EXP)
            ExpandAll();
        else if (ev.control == CON)
            ContractAll();
        return 0;
    }
    if (ev.control != list_ || list_ == 0)
        return 0;
    if (ev.number == sqlBrowseEvent::Repage) {
        repage();
        return 0;
    }
    if (ev.number == sqlBrowseEvent::Requery) {
        FetchSelected();
        Requery();
        relocate();
        return 0;
    }
    if (ev.number == rt::event::NewSelection) {
        // yesnew_ swallows one selection event: nothing is fetched and the typed text stays.
        if (yesnew_) {
            yesnew_ = false;
            return 1;
        }
        FetchSelected();
        SAVPOS = TEKPOS;
        clearLocator();
        if (!LALL)
            control_->setThumb(thumb());
        return 1;
    }
    // Brings the position up to date before the actions below use it: with first_ 21 and the third
    // row chosen, TEKPOS becomes 23.
    if (!LALL && !rows_.empty())
        if (const int c = window_.choice(list_); c > 0) {
            CURP = c;
            TEKPOS = first_ + CURP - 1;
        }
    if (ev.number == rt::event::AlertKey && ev.keyCode == 0 && control_->zone() == mouseZone::Header) {
        control_->resetZone();
        sortByHeader();
        return 0;
    }
    const std::string code = BrowseActionCode(ev, *control_, REC, YESPOP, YESUPD, SEL, YESEXP);
    if (code == action::Insert || code == action::Change || code == action::Delete) {
        CallUpdate(code[0] - '0');
        window_.select(list_);
        return 0;
    }
    if (code == action::Select) {
        // Goes round through the button's Accepted event, so both ways end in select().
        window_.post(rt::event::Accepted, SEL);
        return 0;
    }
    if (code == action::ExpandAll || code == action::CollapseAll) {
        code == action::ExpandAll ? ExpandAll() : ContractAll();
        return 0;
    }
    if (code != action::None)
        return 0;
    if (ev.number == rt::event::Selected) {
        clearLocator();
        return 0;
    }
    if (ev.number == rt::event::Expanded || ev.number == rt::event::Contracted) {
        expandRow(int(ev.param), ev.number == rt::event::Expanded);
        return 0;
    }
    // Scrolling here runs over the whole of rows_ without repage(), so CURP and TEKPOS are the
    // same number.
    if (LALL) {
        long c = CURP;
        if (ListScroll(ev, *control_, long(rows_.size()), c))
            CURP = TEKPOS = c;
        if (ev.number == rt::event::AlertKey && !isScrollKey(ev.keyCode) && editTypedText(LOC, ev, 50)) {
            typing_ = true;
            window_.setTimer(50);
        }
        return 0;
    }
    // Tested before typed text, so a scroll key does not get into LOC.
    if (const long move = moveOf(ev)) {
        scroll(int(move));
        return 0;
    }
    if (ev.number == listEvent::ScrollDrag) {
        const int p = control_->draggedTo();
        if (p <= 1 || p >= 100) {
            scroll(p <= 1 ? 7 : 9);
        } else {
            // Multiplied before dividing: REC 250 at 40 percent gives 100, while 40 / 100 alone
            // would be 0.
            TEKPOS = REC * p / 100;
            scroll(5);
        }
        return 0;
    }
    if (ev.number == rt::event::AlertKey && editTypedText(LOC, ev, 50)) {
        typing_ = true;
        window_.setTimer(50);
    }
    return 0;
}

} // namespace lib
