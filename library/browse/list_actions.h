// Routines that every list of the library shares: the action code of a list event and its popup
// menu, scrolling of a list that holds its whole content, the stored layout descriptions of lists,
// and inserting a text at the caret of a text control.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace lib {

class ListControl;

// One-character action codes of a list event.
namespace action {
inline const std::string Insert = "1";
inline const std::string Change = "2";
inline const std::string Delete = "3";
inline const std::string Select = "4";
inline const std::string ExpandAll = "5";
inline const std::string CollapseAll = "6";
inline const std::string None = "-";
} // namespace action

// The alert keys a list needs for its action codes: Insert, Delete, Ctrl+Enter, the double click.
void alertActionKeys(rt::Window& window, int list);

// The action code of the event on the list: "1".."6", "-" for no action, empty when a popup menu
// was closed without a choice (or is switched off). A right-button Accepted opens the popup menu.
std::string BrowseActionCode(const rt::Event& event, ListControl& list, long rows, bool popup, bool updates,
                             int selectButton, bool expand = false);
// The popup menu part alone: the menu's items for these inputs, and the chosen code.
std::string BrowsePopupItems(long rows, bool popup, bool updates, int selectButton, bool expand,
                             std::string* codes);
std::string BrowsePopupMenu(long rows, bool popup, bool updates, int selectButton, bool expand = false);

// Scrolls a list whose whole content is in the list (rows of them) by the scroll event; current is
// the current row (from 1). True when it handled the event (the caller then redisplays).
bool ListScroll(const rt::Event& event, ListControl& list, long rows, long& current);

// Applies a stored layout description to a list control: keyword "FONT", "WIN", "WIN1", "HEAD",
// "HEADBR" or "HEAD1". Returns "1" after a window part was applied, the number of columns set after
// a header description, else an empty text. With "HEADBR" and fields given, each further column that
// names a field adds (column number, field name in capitals) to fields.
std::string ApplyListLayout(rt::Window& window, int list, const std::string& description,
                            const std::string& keyword,
                            std::vector<std::pair<int, std::string>>* fields = nullptr);

// Inserts text into the value of a text control at its caret (replacing a selection), cut to
// capacity characters; the caret goes after the inserted text.
void InsertAtCaret(rt::Window& window, int control, int capacity, const std::string& text);

} // namespace lib
