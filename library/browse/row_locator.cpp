/*
 * Moves a list's choice to the row that matches the typed text: take edits the text from a key
 * event, shows it and scans the rows from the first, while a new selection goes to clear instead.
 */
#include "library/browse/row_locator.h"

#include "library/browse/list_actions.h"

#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace lib {

RowLocator::RowLocator(rt::Window& w, int list, int column, bool numeric, int shown)
    : w_(w), list_(list), column_(column), shown_(shown), numeric_(numeric)
{
    alertLocatorKeys(w_, list_, false);
}

void RowLocator::clear()
{
    text_.clear();
    if (shown_)
        w_.setText(shown_, text_);
}

bool RowLocator::take(const rt::Event& ev)
{
    if (ev.control != list_ || list_ == 0)
        return false;
    if (ev.number == rt::event::NewSelection) {
        clear();
        return false;
    }
    if (ev.number != rt::event::AlertKey || !isLocatorKey(ev.keyCode) || !editTypedText(text_, ev, 50))
        return false;
    if (shown_)
        w_.setText(shown_, text_);
    const int rows = w_.rowCount(list_);
    if (rows == 0)
        return true;
    // The last row stands until an earlier one qualifies: over A, C, E the text "B" chooses row 2
    // and "F" row 3.
    int found = rows;
    for (int row = 1; row <= rows; ++row)
        if (locatorNotBelow(w_.cell(list_, row, column_), text_, numeric_)) {
            found = row;
            break;
        }
    w_.setChoice(list_, found);
    return true;
}

} // namespace lib
