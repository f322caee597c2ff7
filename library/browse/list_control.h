// What the list classes need of a list control beyond the window layer's calls: where the mouse went
// down (header or rows, which column, which button), a scroll thumb of 0..100 that the list class
// sets itself (a paged list holds only one page, so Qt's own scroll bar cannot show where the page
// lies), the wheel and scroll keys turned into scroll events, and the rows the list can show.
//
// One ListControl is attached to one list control of a window for as long as the list class lives.
#pragma once

#include "runtime/threads/events.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace lib {

// Scroll events of a list (control events; Event::control is the list).
namespace listEvent {
constexpr int ScrollUp = rt::event::ScrollUp;
constexpr int ScrollDown = rt::event::ScrollDown;
constexpr int PageUp = rt::event::PageUp;
constexpr int PageDown = rt::event::PageDown;
constexpr int ScrollTop = rt::event::ScrollTop;
constexpr int ScrollBottom = rt::event::ScrollBottom;
constexpr int ScrollTrack = rt::event::ScrollTrack;
constexpr int ScrollDrag = rt::event::ScrollDrag;
constexpr int RowAnnounced = rt::event::RowAnnounced;
} // namespace listEvent

// Where the mouse last went down on the list.
namespace mouseZone {
constexpr int Rows = 0;
constexpr int Header = 2;
} // namespace mouseZone

class ListControl {
public:
    // paged: the list shows one page of a longer result; the list's own scroll bar is replaced by
    // the thumb, and the scroll keys and the wheel become scroll events.
    ListControl(rt::Window& window, int list, bool paged);
    ~ListControl();
    ListControl(const ListControl&) = delete;
    ListControl& operator=(const ListControl&) = delete;

    int list() const { return list_; }
    rt::Window& window() const { return window_; }

    // Mouse-down zone and column (from 1) of the last press on the list; resetZone() forgets it.
    int zone() const;
    int column() const;
    void resetZone();
    // The key of the last press when it was the right button (rt::key::MouseRight), else 0;
    // clearKey() forgets it.
    int mouseKey() const;
    void clearKey();

    // Rows the list can show at its present size (at least 1), and the first row shown (from 1).
    int visibleRows() const;
    int firstShownRow() const;
    void scrollToRow(int row);

    // The thumb, 0..100 (paged lists; ignored otherwise), and where the user dragged it.
    void setThumb(int position);
    int thumb() const;
    int draggedTo() const;

    // Puts new texts into the rows the list holds, when it holds as many rows (a page refilled in
    // place costs the list no new rows); false otherwise, and nothing changed.
    bool replaceTexts(const std::vector<std::vector<std::string>>& rows);
    // The same with the rows' texts where they are, not copied.
    bool replaceTexts(const std::vector<const std::vector<std::string>*>& rows);

    // Header text of a column (from 1) and the number of columns.
    std::string header(int column) const;
    int columns() const;

    // Shows a menu of items separated by "|" ("-" a separator, a leading "~" greys an item) at the
    // mouse and waits for the choice: the position (from 1) of the chosen item among the items
    // that are not separators, 0 when the menu was closed without a choice.
    // The menu is a QMenu with the object name "rtPopupMenu" (tests trigger its actions).
    static int popup(const std::string& items);
    // The same menu opened at (x, y) in the coordinates of the calling thread's newest window (of
    // the screen when the thread has none).
    static int popup(const std::string& items, int x, int y);

    // Posting an event with its key code to a program thread, and the current thread's number, for
    // code that cannot include the thread runtime beside the expression evaluator.
    static void postEvent(int thread, int number, int control, int keyCode = 0);
    static int currentThread();

    struct State;

private:
    rt::Window& window_;
    int list_;
    std::unique_ptr<State> d;
};

} // namespace lib
