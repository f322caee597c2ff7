// What the two selection lists of the formulas share, apart from the rest of their windows: the
// list and its described columns, the page of rows shown, the marks kept by a row's position with
// their inversion, the locator's match, the search line's filters and the mark result as text.
// Nothing here reads data: the lists hand rows in and take texts out.
#pragma once

#include "library/browse/list_actions.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rt {
class Window;
}

namespace lib {

// A row of a list: the mark column (MRK "1" shown as marked, ICO 1 the mark icon), the cells of
// _P1 .. _P20, and the positions that find the row's record again.
struct ListRow {
    std::string MRK = "0";
    long ICO = 0;
    std::vector<std::string> cells;
    std::string FPOS;
    std::string VPOS;
    long BOOKM = 0;
    long ABPOS = 0; // the row's position in an SQL result
};

// The list of a selection list: the mark column and up to MaxListColumns columns, added to the
// window as "?Q" with the column description applied as a "HEADBR" layout (",,~" before it, so
// that the mark column keeps its place), and the mark icon as the list's icon 1. Gives the
// described columns.
constexpr std::size_t MaxListColumns = 20;
std::vector<LayoutColumn> addDescribedList(rt::Window& window, std::string_view description);

// The texts of the rows shown: the mark column, whose icon shows the mark (showMarks), then the cells.
// Put into `shown` in place, so that a list showing page after page keeps the texts' storage.
template <class Rows> void shownTexts(const Rows& rows, std::vector<std::vector<std::string>>& shown)
{
    shown.resize(rows.size());
    std::size_t n = 0;
    for (const ListRow& row : rows) {
        std::vector<std::string>& cells = shown[n++];
        cells.resize(row.cells.size() + 1);
        cells[0].clear();
        std::copy(row.cells.begin(), row.cells.end(), cells.begin() + 1);
    }
}
template <class Rows> std::vector<std::vector<std::string>> shownTexts(const Rows& rows)
{
    std::vector<std::vector<std::string>> shown;
    shownTexts(rows, shown);
    return shown;
}

// The mark icon in the mark column of the rows shown, from the first row of the list.
void showMark(rt::Window& window, int list, int row, const ListRow& shown);
template <class Rows> void showMarks(rt::Window& window, int list, const Rows& rows)
{
    int n = 0;
    for (const ListRow& row : rows)
        showMark(window, list, ++n, row);
}

// The one page a list holds: rows read forward go to the bottom and push the top out, rows read
// backward go to the top and push the bottom out.
class ListPage {
public:
    std::size_t pageSize = 1;
    std::deque<ListRow> rows;
    int current = 0; // 0-based; meaningless on an empty page

    bool empty() const { return rows.empty(); }
    // Reads up to count rows through next (nullopt: the source ended) in the direction: forward
    // rows are added at the bottom and the top trimmed to the page size, backward rows at the top
    // and the bottom trimmed. True when the source ended.
    bool read(std::size_t count, bool backwards, const std::function<std::optional<ListRow>()>& next);
    // Keeps current inside the page.
    void clampCurrent();
    const ListRow* currentRow() const;
};

// What a drop of the scroll thumb (kept at 50) asks for.
enum class ThumbMove { None, Top, Bottom, PageUp, PageDown };
ThumbMove thumbMove(int position);

// Marks by a row's position (a file position, a queue row number or a bookmark as text). With the
// exclusion flag on, the marks name the rows left out and every other row counts as marked.
class MarkSet {
public:
    // Adds the position, or removes it when it is there; whether the row is now shown as marked.
    bool toggle(const std::string& position);
    bool contains(const std::string& position) const { return set_.count(position) != 0; }
    // Shown as marked: in the marks differs from the exclusion flag.
    bool shownMarked(const std::string& position) const { return contains(position) != exclusion_; }
    void invert() { exclusion_ = !exclusion_; }
    // "Сброс": no marks, no exclusion.
    void reset();
    bool exclusion() const { return exclusion_; }
    std::size_t count() const { return order_.size(); }
    // The marked positions in the order they were marked.
    const std::vector<std::string>& positions() const { return order_; }
    // "Отмечено: n" or "Исключено: n".
    std::string counterText() const;

private:
    std::vector<std::string> order_;
    std::unordered_set<std::string> set_;
    bool exclusion_ = false;
};

// Whether a row's value in the sort column reaches the locator: a number locator compares as a
// number, a text one with the value's first characters without regard to case; at least the
// locator ascending, at most descending.
bool locatorReached(std::string_view value, std::string_view locator, bool descending);

// "+" after blank or "-", "-" after "+".
std::string nextSortDirection(std::string_view direction);

// The search line's operations in the order the drop list shows them.
extern const char* const SearchOperations[11];
extern const char* const OwnFilterOperation; // "Я хочу сделать фильтр сам(а)"

// The filter the search line builds for the operation over the column's formula. What the user
// typed is data: it goes in as a quoted literal with its apostrophes doubled, and exactly two
// apostrophes stand for the empty text. The own expression is taken as it stands. '' for an
// unknown operation.
std::string searchFilter(std::string_view operation, std::string_view typed, std::string_view formula,
                         std::string_view ownExpression);
// The typed text as a formula literal ('' typed as two apostrophes is the empty text).
std::string typedLiteral(std::string_view typed);

// Whether values of a column with the picture are quoted in a mark result ("S" second).
bool quotedPicture(std::string_view picture);

// The mark result built value by value: a tab before and after every value, or for an SQL
// list the values joined by "," inside "in (" ... ")" ("not in (" with exclusion and marks),
// texts between apostrophes with their apostrophes doubled. An empty "in" list is "in (NULL)"
// (matching nothing, valid on every server); an empty "not in" list excludes nothing: ''.
class MarkResult {
public:
    MarkResult(bool sqlList, bool quoted) : sqlList_(sqlList), quoted_(quoted) {}
    void add(std::string_view value);
    std::string text(bool exclusionWithMarks) const;

private:
    bool sqlList_;
    bool quoted_;
    std::vector<std::string> values_;
};

} // namespace lib
