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
inline constexpr const char* Insert = "1";
inline constexpr const char* Change = "2";
inline constexpr const char* Delete = "3";
inline constexpr const char* Select = "4";
inline constexpr const char* ExpandAll = "5";
inline constexpr const char* CollapseAll = "6";
inline constexpr const char* None = "-";
} // namespace action

// The alert keys a list needs for its action codes: Insert, Delete, Ctrl+Enter, the double click.
void alertActionKeys(rt::Window& window, int list);
// The alert keys of a list's type-ahead locator: the printable characters (Latin capitals, digits,
// signs, Cyrillic letters), the blank and BackSpace; with paged, also the scroll keys.
void alertLocatorKeys(rt::Window& window, int list, bool paged);
// What a list does to its buttons as its window opens: with noUpdate 1 insert, change and delete
// are hidden; with 2 insert and delete are hidden and change reads "Смотреть"; a select button
// becomes the default button (0 = no such button).
void prepareListButtons(rt::Window& window, int noUpdate, int insert, int change, int erase, int select);
// Whether the alerted key is one of the scroll keys (arrows, page keys, Home, End, Ctrl+Home/End).
bool isScrollKey(int keyCode);
// Whether the key is one that alertLocatorKeys alerts for typing (not a scroll key).
bool isLocatorKey(int keyCode);
// Whether a row whose locator column holds value stands at or after the typed text: as numbers for
// a numeric column, else the value's first characters (as many as typed) compared without case.
bool locatorNotBelow(const std::string& value, const std::string& typed, bool numeric);
// The typed locator text after an alerted key: BackSpace drops the last character, a printable one
// is appended while the text holds fewer than limit characters. False for any other key.
bool editTypedText(std::string& text, const rt::Event& event, std::size_t limit);

// The action code of the event on the list: "1".."6", "-" for no action, empty when a popup menu
// was closed without a choice (or is switched off). A right-button Accepted opens the popup menu.
// Without insertDelete the menu shows its insert and delete items inactive.
std::string BrowseActionCode(const rt::Event& event, ListControl& list, long rows, bool popup, bool updates,
                             int selectButton, bool expand = false, bool insertDelete = true);
// The popup menu part alone: the menu's items for these inputs, and the chosen code.
std::string BrowsePopupItems(long rows, bool popup, bool updates, int selectButton, bool expand,
                             std::string* codes, bool insertDelete = true);
std::string BrowsePopupMenu(long rows, bool popup, bool updates, int selectButton, bool expand = false,
                            bool insertDelete = true);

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

// A column of a header description as the list took it: its list column (from 1), its field name
// or formula as written, blanks cut (empty when the element names none), the header the list shows
// (empty for a hidden column) and its picture ("@S255" when none was given).
struct LayoutColumn {
    int column = 0;
    std::string field;
    std::string head;
    std::string picture;
};

// Applies a header description ("HEAD", "HEADBR" or "HEAD1") as ApplyListLayout does and gives
// every list column that an element of it described, in order (with "HEADBR" from column 2 on).
std::vector<LayoutColumn> ApplyListColumns(rt::Window& window, int list, const std::string& description,
                                           const std::string& keyword);

// Inserts text into the value of a text control at its caret (replacing a selection), cut to
// capacity characters; the caret goes after the inserted text.
void InsertAtCaret(rt::Window& window, int control, int capacity, const std::string& text);

} // namespace lib
