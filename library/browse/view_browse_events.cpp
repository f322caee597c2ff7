// ViewBrowse: opening, the window's events, scrolling a page, the type-ahead locator, header sorting
// and the locator's number scale.
#include "library/browse/list_actions.h"
#include "library/browse/view_browse.h"

#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lib {

namespace {

// The locator's alphabet in ascending Windows-1251 code order: the blank, "!".."~" without the
// lower-case Latin letters, "Ё", "А".."Я".
const std::vector<unsigned char>& alphabet()
{
    // Built once, on the first call. The codes must go in ascending, since LocatorNumber finds a
    // code's place by walking the list until a code is no longer smaller. The index in this list
    // is the "digit" of a character: blank 0, "!" 1, "A" 33.
    static const std::vector<unsigned char> a = [] {
        std::vector<unsigned char> v;
        v.push_back(0x20);
        for (int c = 0x21; c <= 0x7E; ++c)
            if (c < 'a' || c > 'z')
                v.push_back(static_cast<unsigned char>(c));
        v.push_back(0xA8);
        for (int c = 0xC0; c <= 0xDF; ++c)
            v.push_back(static_cast<unsigned char>(c));
        return v;
    }();
    return a;
}

} // namespace

// Turns the start of a text into a number, so that a point on the scroll bar can be worked out by
// arithmetic; LocatorText goes the other way. The first four characters are digits in base 100:
// "AB" is padded with blanks to 33, 34, 0, 0 and gives 33340000.
double ViewBrowse::LocatorNumber(const std::string& text)
{
    // Every row read gets its number: the place of each code in the alphabet comes from a table.
    static const std::array<unsigned char, 256> place = [] {
        std::array<unsigned char, 256> t{};
        const auto& a = alphabet();
        for (int c = 0; c < 256; ++c) {
            std::size_t p = 0;
            // Counts the alphabet's codes below c, so a code that is not in the alphabet takes the
            // place of the next higher one, and control codes below the blank take place 0.
            while (p < a.size() && a[p] < c)
                ++p;
            t[std::size_t(c)] = static_cast<unsigned char>(p); // the 1-based position less one
        }
        return t;
    }();
    // The first four characters in capitals as Windows-1251 codes. Latin and Russian letters (codes,
    // numbers, names) are converted here; any other text takes the general conversion.
    unsigned char codes[4] = {' ', ' ', ' ', ' '};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    bool plain = true;
    // i counts characters and pos counts bytes, because a Russian letter takes two bytes in UTF-8.
    // A shorter text leaves the remaining codes blank.
    for (std::size_t i = 0, pos = 0; i < 4 && pos < size && plain; ++i) {
        const unsigned c = p[pos];
        if (c < 0x80) {
            codes[i] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            ++pos;
            continue;
        }
        // Decodes a two-byte UTF-8 sequence; a cut-off or malformed one, or a longer one, gives 0,
        // which matches no letter below and so ends the quick path. For "я", bytes D1 8F give
        // 0x44F, and (0x44F - 0x410) % 32 = 31 makes it 0xDF, the capital "Я".
        const unsigned u = pos + 1 < size && (c & 0xE0) == 0xC0 && (p[pos + 1] & 0xC0) == 0x80
                               ? ((c & 0x1F) << 6) | (p[pos + 1] & 0x3F)
                               : 0;
        if (u >= 0x410 && u <= 0x44F) // А..я
            codes[i] = static_cast<unsigned char>(0xC0 + (u - 0x410) % 32);
        else if (u == 0x401 || u == 0x451) // Ё, ё
            codes[i] = 0xA8;
        else
            plain = false;
        pos += 2;
    }
    std::string bytes;
    if (plain) {
        bytes.assign(reinterpret_cast<const char*>(codes), 4);
    } else {
        // Starts again from the whole text, so codes already filled in by the loop are dropped.
        // The resize brings the result to exactly four bytes.
        bytes = rt::utf8ToCp1251(rt::upperText(rt::firstChars(text, 4)));
        bytes.resize(4, ' ');
    }
    double value = 0;
    for (unsigned char c : bytes)
        value = value * 100 + double(place[c]);
    return value;
}

// Splits the number into four base-100 digits, highest first, and looks each up in the alphabet:
// 33340000 gives 33, 34, 0, 0, that is "AB" and two blanks. A negative number counts as 0, and a
// fraction is dropped.
std::string ViewBrowse::LocatorText(double number)
{
    const auto& a = alphabet();
    std::string bytes;
    double rest = std::max(0.0, number);
    for (double weight : {1000000.0, 10000.0, 100.0, 1.0}) {
        const int digit = int(std::floor(rest / weight));
        rest -= digit * weight;
        // A position on the scale need not hit a character exactly: a digit past the end of the
        // alphabet becomes its last letter instead of reading outside the vector.
        bytes += char(a[std::size_t(std::clamp(digit, 0, int(a.size()) - 1))]);
    }
    return rt::cp1251ToUtf8(bytes);
}

// Runs from the AfterResize event while INITWIN is 0. A child list stops after the header setup
// and reads nothing here, and its page size is not set either.
void ViewBrowse::open()
{
    INITWIN = 1;
    SORTORDER = 1;
    TEKLOC = 1;
    HLOC = list_->header(1);
    if (desc_.child)
        return;
    // A fixed page size from the description wins; otherwise the page is as many rows as the
    // control shows, and AfterResize compares against this number later.
    curw_ = desc_.pageRows > 0 ? desc_.pageRows : list_->visibleRows();
    contentChanged();
    rows_.clear();
    const OneRead reading(*this);
    if (desc_.selectButton) {
        // Select mode: the caller's value in the record buffer is found and made current.
        curp_ = 1;
        reset(2);
    } else {
        curp_ = 0;
        tekpos_.clear();
        refill();
    }
}

void ViewBrowse::windowOpened()
{
    prepareListButtons(window_, desc_.noUpdate, desc_.insertButton, desc_.changeButton, desc_.deleteButton,
                       desc_.selectButton);
}

void ViewBrowse::select()
{
    // The record is fetched before the close is posted, so the buffer holds the chosen row when
    // the window handles CloseWindow.
    FetchSelected();
    REQUEST = 1;
    window_.post(rt::event::CloseWindow);
}

// An update asked by a button, a key or the popup menu, within what the list allows.
static int allowedAction(int noUpdate, int act, bool refuseInsertDelete)
{
    // Actions are 1 insert, 2 change, 3 delete, and -1 means refused. With noUpdate 2 a change
    // becomes action 0 and the rest is refused, so callers must test for >= 0, not > 0.
    if (noUpdate == 1 || (refuseInsertDelete && (act == 1 || act == 3)))
        return -1;
    if (noUpdate == 2)
        return act == 2 ? 0 : -1;
    return act;
}

// Sorts events in a fixed order: the window's own, then the buttons, then those of the list
// control. The later branches rely on the earlier ones having returned.
int ViewBrowse::TakeEvent(const rt::Event& ev)
{
    const int list = desc_.list;
    switch (ev.number) {
    case rt::event::OpenWindow:
        windowOpened();
        return 0;
    case rt::event::GainFocus:
        if (INITWIN == 2 && !desc_.child)
            Refresh();
        return 0;
    case rt::event::CloseWindow:
    case rt::event::CloseDown:
        // Back to 0, so that a later AfterResize opens the list anew instead of treating the event
        // as a mere change of size.
        INITWIN = 0;
        return 0;
    case rt::event::AfterResize:
        if (INITWIN == 0) {
            open();
            return 0;
        }
        // A detail list is read by its procedure: until it has rows, a new size reads nothing.
        if (!desc_.loadAll && desc_.pageRows == 0 && !(desc_.child && rows_.empty()) &&
            list_->visibleRows() != curw_) {
            Refresh();
            return 1;
        }
        return 0;
    case rt::event::Timer:
        // The pause after typing has ended. The flag and the timer are cleared first, so one burst
        // of keys leads to one search. LocateAndClear is not used here because it would drop the
        // text that the next key goes on editing.
        if (typing_) {
            typing_ = false;
            window_.setTimer(0);
            Locate();
        }
        return 0;
    default:
        break;
    }
    if (ev.number == rt::event::Accepted && ev.control != 0 && ev.control != list) {
        int act = -1;
        if (ev.control == desc_.insertButton)
            act = allowedAction(desc_.noUpdate, 1, refuseInsertDelete_);
        else if (ev.control == desc_.changeButton)
            act = allowedAction(desc_.noUpdate, 2, refuseInsertDelete_);
        else if (ev.control == desc_.deleteButton)
            act = allowedAction(desc_.noUpdate, 3, refuseInsertDelete_);
        else if (ev.control == desc_.selectButton && desc_.selectButton)
            select();
        // The select button leaves act at -1, so it never reaches CallUpdate. After an update the
        // focus returns from the button to the list.
        if (act >= 0) {
            CallUpdate(act);
            window_.select(list);
        }
        return 0;
    }
    // From here on each event belongs to the list control.
    if (ev.control != list || list == 0)
        return 0;

    if (ev.number == rt::event::NewSelection) {
        // yesnew_ marks a selection that did not come from the user. It is used up by one event
        // and answered with a posted RowAnnounced, which restores the record further down once the
        // events before it are done.
        if (yesnew_) {
            yesnew_ = false;
            window_.post(listEvent::RowAnnounced, list);
            return 0;
        }
        // The user moved the selection himself (a click): the row becomes current.
        curp_ = window_.choice(list);
        clearLocator();
        display();
        return 0;
    }
    if (ev.number == listEvent::RowAnnounced) {
        RestoreRecord();
        return 1;
    }
    if (ev.number == rt::event::AlertKey && ev.keyCode == 0 && list_->zone() == mouseZone::Header) {
        // The zone is reset even when no sort follows, so that a later key event is not taken for
        // another header click. Sorting needs all rows in memory, hence the loadAll condition.
        list_->resetZone();
        if (desc_.sortByHeader && desc_.loadAll)
            sortByHeader();
        return 0;
    }
    const std::string code = BrowseActionCode(ev, *list_, long(rows_.size()), desc_.popup, desc_.popupUpdates,
                                              desc_.selectButton, false, !refuseInsertDelete_);
    if (code == action::Insert || code == action::Change || code == action::Delete) {
        // The first character of the code is the digit of the action, as allowedAction expects it.
        // Unlike the button branch, the focus goes to the list even when the action is refused.
        const int act = allowedAction(desc_.noUpdate, code[0] - '0', refuseInsertDelete_);
        if (act >= 0)
            CallUpdate(act);
        window_.select(list);
        return 0;
    }
    if (code == action::Select) {
        // Goes round through the button's Accepted event, so a choice made in the list and a press
        // of the button both end in select().
        window_.post(rt::event::Accepted, desc_.selectButton);
        return 0;
    }
    if (code != action::None)
        return 0; // a popup menu closed without a choice
    if (ev.number == rt::event::AlertKey) {
        if (!desc_.loadAll && isScrollKey(ev.keyCode))
            scroll(ev);
        else
            typeAhead(ev);
        return 0;
    }
    if (ev.number == rt::event::Selected) {
        RestoreRecord();
        return 0;
    }
    // Tracking the thumb reads nothing; scroll() moves the list on ScrollDrag.
    if (ev.number == listEvent::ScrollTrack)
        return 0;
    if (desc_.loadAll) {
        // All rows are in memory, so scrolling only changes the current row. When ListScroll does
        // not handle the event, the control's own selection is taken, if it has one.
        long c = curp_;
        if (ListScroll(ev, *list_, long(rows_.size()), c))
            curp_ = int(c);
        else if (window_.choice(list) > 0)
            curp_ = window_.choice(list);
        clearLocator();
        display();
        return 0;
    }
    scroll(ev);
    return 0;
}

// Puts rows_ on the screen, replacing texts in place where the control accepts it and setting the
// whole list otherwise. coloured_ and iconed_ remember what the last call left in the control, so
// that old styles and icons can be removed.
void ViewBrowse::showRows()
{
    std::vector<const std::vector<std::string>*> cells;
    cells.reserve(rows_.size());
    bool coloured = false, iconed = false;
    for (const auto& r : rows_) {
        cells.push_back(&r.cells);
        coloured = coloured || !r.styles.empty();
        iconed = iconed || !r.icons.empty();
    }
    const bool fresh = !list_->replaceTexts(cells);
    if (fresh) {
        std::vector<std::vector<std::string>> shown;
        shown.reserve(rows_.size());
        for (const auto& r : rows_)
            shown.push_back(r.cells);
        window_.setRows(desc_.list, shown);
    } else if (!coloured && !coloured_ && !iconed && !iconed_) {
        return;
    }
    showIcons(fresh, iconed);
    // Rows refilled in place keep the styles they had until they are given the default again.
    const bool clear = coloured_ && !fresh;
    const std::size_t columns = desc_.columns.size();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::vector<CellStyle>& styles = rows_[i].styles;
        // When clearing, each column is written, with the default style where the row has none: an
        // unstyled row of five columns gets five calls, against none in a freshly set list.
        const std::size_t last = clear ? std::max(columns, styles.size()) : styles.size();
        for (std::size_t c = 0; c < last; ++c)
            window_.setCellStyle(desc_.list, int(i) + 1, int(c) + 1,
                                 c < styles.size() ? styles[c] : CellStyle{});
    }
    coloured_ = coloured;
}

// Icons as the styles: rows refilled in place keep theirs until given none.
void ViewBrowse::showIcons(bool fresh, bool iconed)
{
    // Runs when there are icons to show, or when rows kept in place may still carry old ones. Icon
    // 0 removes.
    if (iconed || (iconed_ && !fresh)) {
        const std::size_t columns = desc_.columns.size();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const std::vector<int>& icons = rows_[i].icons;
            for (std::size_t c = 0; c < std::max(columns, icons.size()); ++c)
                rt::setCellIcon(window_, desc_.list, int(i) + 1, int(c) + 1, c < icons.size() ? icons[c] : 0);
        }
    }
    iconed_ = iconed;
}

// Moves a list that holds one page at a time. Keys are first turned into the matching scroll
// events, so both take the same path; the current row moves inside the page, and fillPage reads
// when it would leave it.
void ViewBrowse::scroll(const rt::Event& ev)
{
    if (const int c = window_.choice(desc_.list); c > 0)
        curp_ = c;
    int step = ev.number;
    if (ev.number == rt::event::AlertKey) {
        switch (ev.keyCode) {
        case rt::key::Up:
            step = listEvent::ScrollUp;
            break;
        case rt::key::Down:
            step = listEvent::ScrollDown;
            break;
        case rt::key::PageUp:
            step = listEvent::PageUp;
            break;
        case rt::key::PageDown:
            step = listEvent::PageDown;
            break;
        case rt::key::Home:
        case rt::key::Ctrl + rt::key::Home:
            step = listEvent::ScrollTop;
            break;
        default:
            // Any key not named above goes to the bottom, so TakeEvent must pass in only keys that
            // isScrollKey accepts.
            step = listEvent::ScrollBottom;
            break;
        }
    }
    const int n = int(rows_.size());
    const OneRead reading(*this);
    switch (step) {
    case listEvent::ScrollUp:
        // On the first row the page itself is moved by one row read backwards and curp_ is not
        // changed here; ScrollDown mirrors this at the last row.
        if (curp_ <= 1)
            fillPage(true, 1);
        else
            --curp_;
        break;
    case listEvent::ScrollDown:
        if (curp_ >= n)
            fillPage(false, 1);
        else
            ++curp_;
        break;
    case listEvent::PageUp:
        if (n > 0) {
            fillPage(true, curw_);
            if (ITEMFILL > 0)
                curp_ = 1;
        }
        break;
    case listEvent::PageDown:
        if (n > 0) {
            fillPage(false, curw_);
            if (ITEMFILL > 0)
                curp_ = int(rows_.size());
        }
        break;
    case listEvent::ScrollTop:
    case listEvent::ScrollBottom: {
        // The bottom page is read backwards from the end of the order. If reopen fails, the rows
        // stay cleared and the clamp below sets curp_ to 0.
        const bool back = step == listEvent::ScrollBottom;
        clearRows();
        tekpos_.clear();
        if (reopen(back) == 0)
            fillPage(back, curw_);
        curp_ = back ? int(rows_.size()) : 1;
        break;
    }
    case listEvent::ScrollDrag: {
        int p = list_->draggedTo();
        // The thumb position runs up to 100. The ends are posted as ScrollTop and ScrollBottom,
        // because the scale only estimates a value and could miss the real first or last row.
        if (p <= 1 || p >= 100) {
            window_.post(p <= 1 ? listEvent::ScrollTop : listEvent::ScrollBottom, desc_.list);
            return;
        }
        // Without a locator field no value can be worked out from the thumb, so a drag becomes one
        // page up or down, depending on the half it ended in.
        const int field = order().locatorField;
        if (field < 0) {
            window_.post(p < 50 ? listEvent::PageUp : listEvent::PageDown, desc_.list);
            return;
        }
        if (ORD)
            p = 100 - p;
        // A linear scale: with NAC 1000 and STP 50, position 20 gives 2000; with ORD set, 20 is
        // first turned into 80 and gives 5000. The value goes into the record buffer, from which
        // reset(2) finds the place.
        const double value = NAC + STP * p;
        setRange(false);
        if (locatorIsText())
            table_.record().setText(field, LocatorText(value));
        else
            table_.record().setReal(field, value);
        reset(2);
        clearLocator();
        return;
    }
    default:
        if (const int c = window_.choice(desc_.list); c > 0)
            curp_ = c;
        clearLocator();
        display();
        return;
    }
    // Rows are numbered from 1, and 0 means no current row. The lower bound drops to 0 for an
    // empty list because std::clamp needs its bounds in order.
    curp_ = std::clamp(curp_, rows_.empty() ? 0 : 1, int(rows_.size()));
    showRows();
    clearLocator();
    display();
}

// Collects typed characters in LOC and leaves the search to the Timer event, so a quickly typed
// name does not cost a read per key.
void ViewBrowse::typeAhead(const rt::Event& ev)
{
    if (order().locatorField < 0 && !desc_.loadAll) {
        clearLocator();
        display();
        return;
    }
    if (!editTypedText(LOC, ev, 50))
        return;
    typing_ = true;
    window_.setTimer(50);
    showCounter();
}

void ViewBrowse::Locate()
{
    // With all rows loaded the search runs in memory, on the column TEKLOC names; otherwise the
    // typed text becomes the locator field's value and the table is positioned by it.
    if (desc_.loadAll) {
        locateInRows();
        return;
    }
    const int field = order().locatorField;
    if (field < 0)
        return;
    const OneRead reading(*this);
    setRange(false);
    table_.record().setText(field, LOC);
    reset(2);
}

void ViewBrowse::LocateAndClear()
{
    Locate();
    clearLocator();
}

void ViewBrowse::clearLocator()
{
    LOC.clear();
    // A timer still pending must stop along with the text, or it would later start a search for an
    // empty locator and move the user off the chosen row.
    if (typing_) {
        typing_ = false;
        window_.setTimer(0);
    }
    if (desc_.locatorControl)
        window_.setText(desc_.locatorControl, LOC);
}

// Finds the row nearest to the low end of the order whose value is not below LOC. For 10, 20, 30
// and a typed 15 this is row 2; for 30, 20, 10 the walk starts at the bottom and also stops at row
// 2.
void ViewBrowse::locateInRows()
{
    if (rows_.empty())
        return;
    const std::size_t col = std::size_t(std::max(1, TEKLOC) - 1);
    const bool numeric = col < desc_.columns.size() && desc_.columns[col].field >= 0 &&
                         !rt::isText(table_.record().type(desc_.columns[col].field));
    auto notBelow = [&](const BrowseRow& r) {
        return locatorNotBelow(col < r.values.size() ? r.values[col] : std::string(), LOC, numeric);
    };
    const int n = int(rows_.size());
    int found = 0;
    for (int i = 0; i < n && !found; ++i) {
        const int row = descending_ ? n - i : i + 1;
        if (notBelow(rows_[std::size_t(row - 1)]))
            found = row;
    }
    // When every value is below the locator, the row with the highest ones is taken: the last in
    // ascending order, the first in descending.
    curp_ = found ? found : (descending_ ? 1 : n);
    display();
}

void ViewBrowse::sortByHeader()
{
    const int col = list_->column();
    if (col < 1 || col > int(desc_.columns.size()) || rows_.empty())
        return;
    TEKLOC = col;
    HLOC = list_->header(col);
    if (const int c = window_.choice(desc_.list); c > 0)
        curp_ = c;
    const std::size_t i = std::size_t(col - 1);
    // LOC borrows the current row's value before the sort, and locateInRows uses it afterwards to
    // bring the bar back. Among rows with equal values the bar may land on another one.
    // clearLocator at the end drops the borrowed text.
    LOC = curp_ >= 1 ? rows_[std::size_t(curp_ - 1)].values[i] : std::string();
    const bool numeric =
        desc_.columns[i].field >= 0 && !rt::isText(table_.record().type(desc_.columns[i].field));
    descending_ = SRT == 1;
    // The sort is stable: rows equal in this column keep their previous order, so sorting by name
    // and then by town leaves names in order within each town.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const BrowseRow& a, const BrowseRow& b) {
        int c;
        if (numeric) {
            const double x = rt::leadingDouble(a.values[i]), y = rt::leadingDouble(b.values[i]);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else {
            c = rt::compareText(a.values[i], b.values[i], rt::Case::Insensitive);
        }
        return descending_ ? c > 0 : c < 0;
    });
    showRows();
    locateInRows();
    // Flipped after the sort, so it takes effect at the next header click: with SRT 0 the first
    // click sorts ascending and the second descending. The flag is shared by all columns.
    if (desc_.sortByHeader == 2)
        SRT = SRT ? 0 : 1;
    clearLocator();
}

void ViewBrowse::SetSortOrder(int n)
{
    // The current order and numbers outside 1 to the count of orders are ignored, which keeps
    // SORTORDER a valid index for order().
    if (n == SORTORDER || n < 1 || n > int(desc_.orders.size()))
        return;
    const OneRead reading(*this);
    // The selected record read again gives its place in the new order; the refill looks up the
    // rows it shows, so the lookup tables are left alone here.
    const bool fetched = readSelected(false);
    // Changed only after the selected row is read, because positions are read and written in the
    // order SORTORDER names. Passing fetched on tells reset whether the buffer already holds that
    // record.
    SORTORDER = n;
    clearLocator();
    norset_ = false;
    reset(1, fetched);
}

} // namespace lib
