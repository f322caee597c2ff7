/*
 * Keeps a sliding page of rows and a set of marks, and builds filter and mark-result texts from
 * what is typed or marked. Rows come in through a callback that the page calls until it has enough
 * or the source ends. Marks are held apart from the rows, by position text, so they outlast a
 * row's leaving the page. Values are quoted as they are added to a mark result and joined only
 * when its text is asked for.
 */
#include "library/lists/list_core.h"

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"
#include "library/sql/marking_result.h"
#include "runtime/values/collation.h"
#include "runtime/values/decimal.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

namespace lib {

std::vector<LayoutColumn> addDescribedList(rt::Window& window, std::string_view description)
{
    const int list = window.addList(std::vector<std::string>(MaxListColumns + 1), "?Q");
    rt::setListIcon(window, list, 1, "~MARK.ICO");
    return ApplyListColumns(window, list, ",,~" + std::string(description), "HEADBR");
}

void showMark(rt::Window& window, int list, int row, const ListRow& shown)
{
    rt::setCellIcon(window, list, row, 1, shown.ICO == 1 ? 1 : 0);
}

bool ListPage::read(std::size_t count, bool backwards, const std::function<std::optional<ListRow>()>& next)
{
    bool ended = false;
    for (std::size_t n = 0; n < count; ++n) {
        std::optional<ListRow> row = next();
        if (!row) {
            ended = true;
            break;
        }
        // The cursor stays on its row while the page slides: with a page of 3 holding a, b, c and
        // current 1 (b), reading d forward gives b, c, d and current 0.
        if (backwards) {
            rows.push_front(std::move(*row));
            ++current;
            if (rows.size() > pageSize)
                rows.pop_back();
        } else {
            rows.push_back(std::move(*row));
            if (rows.size() > pageSize) {
                rows.pop_front();
                --current;
            }
        }
    }
    // The cursor's own row may have been trimmed, leaving current at -1 or past the end; it then
    // lands on the nearest edge row.
    clampCurrent();
    return ended;
}

void ListPage::clampCurrent()
{
    // On an empty page this gives -1, which the second test turns into 0, so the order matters.
    if (current >= int(rows.size()))
        current = int(rows.size()) - 1;
    if (current < 0)
        current = 0;
}

const ListRow* ListPage::currentRow() const
{
    // The pointer goes into rows, so it must not be kept past a read that may trim that row.
    return current >= 0 && std::size_t(current) < rows.size() ? &rows[std::size_t(current)] : nullptr;
}

ThumbMove thumbMove(int position)
{
    if (position == 50)
        return ThumbMove::None;
    if (position <= 0)
        return ThumbMove::Top;
    if (position >= 100)
        return ThumbMove::Bottom;
    return position < 50 ? ThumbMove::PageUp : ThumbMove::PageDown;
}

bool MarkSet::toggle(const std::string& position)
{
    // Both containers must change together: contains looks in set_, while count and positions use
    // order_.
    if (set_.erase(position)) {
        std::erase(order_, position);
    } else {
        set_.insert(position);
        order_.push_back(position);
    }
    return shownMarked(position);
}

void MarkSet::reset()
{
    order_.clear();
    set_.clear();
    exclusion_ = false;
}

std::string MarkSet::counterText() const
{
    return (exclusion_ ? "Исключено: " : "Отмечено: ") + std::to_string(count());
}

bool locatorReached(std::string_view value, std::string_view locator, bool descending)
{
    int c = 0;
    // The locator alone picks the comparison: for "10" the value "9" is below it, though as text
    // it would be above.
    if (rt::readsAsNumber(locator)) {
        const rt::Decimal v = rt::textToNumber(value), l = rt::textToNumber(locator);
        c = v < l ? -1 : l < v ? 1 : 0;
    } else {
        // Cutting the value to the locator's length makes "Иванов" equal to "Ива", so it is
        // reached in descending order too.
        c = rt::compareText(rt::firstChars(value, rt::charCount(locator)), locator, rt::Case::Insensitive);
    }
    return descending ? c <= 0 : c >= 0;
}

std::string nextSortDirection(std::string_view direction)
{
    return direction == "+" ? "-" : "+";
}

const char* const OwnFilterOperation = "Я хочу сделать фильтр сам(а)";
const char* const SearchOperations[11] = {
    "", "Like", "LiKe", "LikeSql", "=", ">", "<", ">=", "<=", "<>", "Я хочу сделать фильтр сам(а)"};

std::string typedLiteral(std::string_view typed)
{
    const std::string_view t = rt::clip(typed);
    return t == "''" ? std::string("''") : textLiteral(t);
}

std::string searchFilter(std::string_view operation, std::string_view typed, std::string_view formula,
                         std::string_view ownExpression)
{
    const std::string f(rt::clip(formula));
    const std::string op(rt::clip(operation));
    if (op == OwnFilterOperation)
        return std::string(ownExpression);
    // "Like" and "LiKe" differ only in the capital K, so the operation must keep its case.
    if (op == "Like")
        return "Find(" + typedLiteral(typed) + "," + f + ")";
    if (op == "LiKe")
        return "Find(" + typedLiteral(typed) + "," + f + ",1)";
    if (op == "LikeSql")
        return "Find1(" + typedLiteral(typed) + "," + f + ")";
    for (const char* comparison : {"=", ">", "<", ">=", "<=", "<>"})
        if (op == comparison)
            return f + " " + op + " " + typedLiteral(typed);
    return {};
}

bool quotedPicture(std::string_view picture)
{
    return picture.size() >= 2 && (picture[1] == 'S' || picture[1] == 's');
}

void MarkResult::add(std::string_view value)
{
    const std::string v(rt::clip(value));
    // Quoting needs both flags; the tab form keeps the clipped text as it is.
    values_.push_back(sqlList_ && quoted_ ? textLiteral(v) : v);
}

std::string MarkResult::text(bool exclusionWithMarks) const
{
    if (!sqlList_) {
        std::string out = "\t";
        // Neighbours share one tab: a and b give tab, a, tab, b, tab, and no values give a single
        // tab.
        for (const std::string& v : values_)
            out += v + "\t";
        return out;
    }
    if (exclusionWithMarks)
        return values_.empty() ? std::string() : sql::inList(values_, true);
    return values_.empty() ? std::string("in (NULL)") : sql::inList(values_, false);
}

} // namespace lib
