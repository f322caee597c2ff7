// The type-ahead locator of a list whose rows the window's code fills whole: each printable key
// typed on the list extends the typed text, BackSpace drops its last character, and the list moves
// to the first row whose locator column is not below the text (compared on the typed length,
// letters' case ignored; as numbers for a numeric column), or to the last row when none is. A row
// the user picks by hand starts the text afresh.
#pragma once

#include <string>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

class RowLocator {
public:
    // Alerts the locator keys on the list; column is the list's column from 1; shown, when not 0, is
    // a text control that shows the typed text.
    RowLocator(rt::Window& w, int list, int column, bool numeric = false, int shown = 0);
    // A locator key on the list: true when it moved the choice (which is set quietly, so the caller
    // follows the new row as it would a selection). A new selection made by the user clears the text
    // and returns false.
    bool take(const rt::Event& ev);
    void clear();
    const std::string& text() const { return text_; }

private:
    rt::Window& w_;
    int list_, column_, shown_;
    bool numeric_;
    std::string text_;
};

} // namespace lib
