/*
 * Keeps a client-side cursor over a result read whole. The values stay in data_; view_ lists the
 * rows of it to show and current_ is an index into view_, so sorting and filtering rearrange row
 * numbers, not values. rebuildView() derives view_ from data_, rowFilter_ and sortKeys_ but leaves
 * current_ alone, so its callers place the cursor themselves afterwards. The texts in sort_ and
 * filter_ are what requery() needs to apply both again to a new result.
 */
#include "library/sql/recordset.h"

#include "library/sql/worker_call.h"
#include "runtime/values/collation.h"

#include <algorithm>

namespace lib::sql {
namespace {

std::string trimmedUpper(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return rt::upperText(text);
}

} // namespace

bool Recordset::open(const std::shared_ptr<OdbcConnection>& connection, const std::string& source)
{
    // The new result is read into the buffers of the one it replaces: a reopen (a requery) of a
    // large result neither grows its buffers anew nor gives their memory back to the system in
    // between, which costs more than reading the rows.
    std::shared_ptr<ResultData> result = std::move(data_);
    // Comes after data_ was moved out, so close() drops the view, sort and filter but not the
    // buffers. It leaves connection_ and source_ alone, which lets requery() pass these very
    // members in by reference.
    close();
    connection_ = connection;
    source_ = source;
    if (!connection)
        return false;
    if (!result)
        result = std::make_shared<ResultData>();
    // The blocking call gets copies and shared pointers, so it refers neither to this recordset
    // nor to the caller's stack.
    auto succeeded = std::make_shared<bool>(false);
    runWaiting(
        [connection, source, result, succeeded] { *succeeded = connection->execute(source, result.get()); });
    if (!*succeeded)
        return false;
    assign(std::move(*result));
    return true;
}

// Sort and filter are dropped before rebuildView() runs, because their keys and conditions hold
// column indexes of the former result.
void Recordset::assign(ResultData data)
{
    data_ = std::make_shared<ResultData>(std::move(data));
    sortKeys_.clear();
    sort_.clear();
    filter_.clear();
    rowFilter_ = RowFilter();
    rebuildView();
    current_ = 0; // an open stands on the first row
}

bool Recordset::requery()
{
    // Copied first because open() clears both. The filter goes last, as setFilter() ends on the
    // first row of the view, whereas setSort() stays with the current row.
    const std::string sort = sort_, filter = filter_;
    if (!open(connection_, source_))
        return false;
    setSort(sort);
    setFilter(filter);
    return true;
}

void Recordset::close()
{
    data_.reset();
    view_.clear();
    current_ = -1;
    sort_.clear();
    filter_.clear();
    sortKeys_.clear();
    rowFilter_ = RowFilter();
}

const std::vector<Column>& Recordset::columns() const
{
    // Gives a closed recordset an empty list to refer to, so callers can loop over the columns
    // without asking isOpen().
    static const std::vector<Column> none;
    return data_ ? data_->columns : none;
}

const Column& Recordset::column(int index) const
{
    // A negative index becomes a huge unsigned one, so at() throws std::out_of_range for it just
    // as for an index past the end.
    return columns().at(std::size_t(index));
}

// When several columns share the name, the first one is returned.
int Recordset::columnIndex(std::string_view name) const
{
    const std::string wanted = trimmedUpper(name);
    const auto& cs = columns();
    for (std::size_t i = 0; i < cs.size(); ++i)
        if (cs[i].name == wanted)
            return int(i);
    return -1;
}

long Recordset::actualSize(int column) const
{
    return long(value(column).size());
}

// Edits a copy of the whole result and then swaps it in. Until then the old values stay alive, so
// text may itself be a view obtained from value(); such views end with the swap. The row keeps its
// place in view_, even if the new value would sort or filter differently.
bool Recordset::setValue(int column, std::string_view text)
{
    if (bof() || eof() || column < 0 || column >= fieldCount())
        return false;
    auto changed = std::make_shared<ResultData>(*data_);
    const std::size_t i =
        std::size_t(view_[std::size_t(current_)]) * changed->columns.size() + std::size_t(column);
    const std::size_t from = i == 0 ? 0 : changed->ends[i - 1];
    const std::size_t before = changed->ends[i] - from;
    changed->text.replace(from, before, text);
    // The ends from the changed value onwards shift by the difference in length. With ends 3, 5, 9
    // and a four-byte text for the second value, before is 2 and they become 3, 7, 11. Subtracting
    // first cannot go below zero, since each of these ends is at least before.
    for (std::size_t j = i; j < changed->ends.size(); ++j)
        changed->ends[j] = changed->ends[j] - before + text.size();
    changed->nulls[i] = 0;
    data_ = std::move(changed);
    return true;
}

long Recordset::absolutePosition() const
{
    if (!data_)
        return PositionUnknown;
    // Asked before the cursor tests: on an empty view current_ may be 0, which would read as EOF
    // below.
    if (view_.empty())
        return PositionUnknown;
    if (current_ < 0)
        return PositionBOF;
    if (current_ >= long(view_.size()))
        return PositionEOF;
    return current_ + 1;
}

// With 5 rows, position 1 gives index 0, position 9 is cut to index 5 (EOF) and position 0 gives
// -1 (BOF).
void Recordset::setAbsolutePosition(long position)
{
    current_ = std::clamp(position - 1, -1L, long(view_.size()));
}

long Recordset::bookmark() const
{
    if (bof() || eof())
        return 0;
    // Counting from 1 leaves 0 free to mean that there is no current row.
    return view_[std::size_t(current_)] + 1;
}

// Searches view_ from its start, so the cost grows with the rows shown; the cursor stays where it
// was when nothing matches.
bool Recordset::moveToBookmark(long bookmark)
{
    for (std::size_t i = 0; i < view_.size(); ++i)
        if (view_[i] + 1 == bookmark) {
            current_ = long(i);
            return true;
        }
    return false;
}

void Recordset::moveFirst()
{
    // Also set on an empty view, where bof() and eof() are both true whatever current_ holds.
    current_ = 0;
}

void Recordset::moveLast()
{
    current_ = view_.empty() ? 0 : long(view_.size()) - 1;
}

void Recordset::moveNext()
{
    move(1);
}

void Recordset::movePrevious()
{
    move(-1);
}

void Recordset::move(long rows)
{
    current_ = std::clamp(current_ + rows, -1L, long(view_.size()));
}

void Recordset::rebuildView()
{
    view_.clear();
    if (!data_)
        return;
    const int rows = int(data_->rowCount());
    view_.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row)
        if (rowFilter_.empty() || rowFilter_.matches(*data_, std::size_t(row)))
            view_.push_back(row);
    if (sortKeys_.empty())
        return;
    // Number columns are read once, not at every comparison.
    std::vector<std::vector<double>> numbers(sortKeys_.size());
    for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
        const int c = sortKeys_[k].column;
        if (!numericType(data_->columns[std::size_t(c)].type))
            continue;
        // Indexed by the row in data_, not by the place in view_, which the sort changes. A text
        // column keeps an empty vector, and the comparison tells the two kinds apart by that.
        numbers[k].resize(std::size_t(rows));
        for (int row = 0; row < rows; ++row)
            numbers[k][std::size_t(row)] = numericValue(data_->value(std::size_t(row), std::size_t(c)));
    }
    // The view was just filled in the order read, so a stable sort leaves rows with equal keys in
    // that order.
    std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
        for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
            const int c = sortKeys_[k].column;
            const bool nullA = data_->isNull(std::size_t(a), std::size_t(c)),
                       nullB = data_->isNull(std::size_t(b), std::size_t(c));
            int order = 0;
            // A null sorts before every value; DESC reverses the result and so puts nulls last.
            if (nullA || nullB)
                order = nullA == nullB ? 0 : nullA ? -1 : 1;
            else if (!numbers[k].empty()) {
                const double x = numbers[k][std::size_t(a)], y = numbers[k][std::size_t(b)];
                order = x < y ? -1 : x > y ? 1 : 0;
            } else
                order = rt::compareText(data_->value(std::size_t(a), std::size_t(c)),
                                        data_->value(std::size_t(b), std::size_t(c)), rt::Case::Insensitive);
            if (order != 0)
                return sortKeys_[k].descending ? order > 0 : order < 0;
        }
        return false;
    });
}

bool Recordset::setSort(std::string_view sort)
{
    // Collected aside, so that an unknown column leaves the present sort untouched.
    std::vector<SortKey> keys;
    std::size_t from = 0;
    const std::string text(sort);
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        std::string part = trimmedUpper(std::string_view(text).substr(from, comma - from));
        from = comma + 1;
        if (part.empty())
            continue;
        bool descending = false;
        // Requires a blank before the word, so a column named NOMDESC is not cut to NOM.
        auto endsWith = [&part](std::string_view word) {
            return part.size() > word.size() &&
                   part.compare(part.size() - word.size(), word.size(), word) == 0 &&
                   part[part.size() - word.size() - 1] == ' ';
        };
        if (endsWith("DESC")) {
            descending = true;
            // "NAME DESC" becomes "NAME " here; columnIndex() trims the blank left over.
            part.resize(part.size() - 4);
        } else if (endsWith("ASC")) {
            part.resize(part.size() - 3);
        }
        if (part.size() > 1 && part.front() == '[' && part.back() == ']')
            part = part.substr(1, part.size() - 2);
        const int column = columnIndex(part);
        if (column < 0)
            return false;
        keys.push_back({column, descending});
    }
    // Taken before the rebuild, after which the same current_ may mean another row.
    const long mark = bookmark();
    sortKeys_ = std::move(keys);
    sort_ = std::string(sort);
    rebuildView();
    // Sorting keeps the rows: a current row stays current, a cursor before or after them stays there.
    if (mark == 0 || !moveToBookmark(mark))
        current_ = current_ < 0 ? -1 : long(view_.size());
    return true;
}

bool Recordset::setFilter(std::string_view filter)
{
    // Compiled aside because compile() empties the filter it is called on, even when the text does
    // not read.
    RowFilter compiled;
    if (!compiled.compile(filter, columns()))
        return false;
    rowFilter_ = std::move(compiled);
    filter_ = std::string(filter);
    rebuildView();
    current_ = 0;
    return true;
}

bool Recordset::find(std::string_view criterion, long skip, bool forward)
{
    RowFilter compiled;
    // A closed recordset has no columns, so no comparison compiles and find() returns false before
    // data_ is used.
    if (!compiled.compile(criterion, columns()) || !compiled.singleComparison())
        return false;
    const long step = forward ? 1 : -1;
    // From index 2 a forward search with skip 1 starts at 3; skip 0 tests the current row first.
    for (long i = current_ + (forward ? skip : -skip); i >= 0 && i < long(view_.size()); i += step) {
        const int row = view_[std::size_t(i)];
        if (compiled.matches(*data_, std::size_t(row))) {
            current_ = i;
            return true;
        }
    }
    current_ = forward ? long(view_.size()) : -1;
    // True even without a match: the caller learns of that from eof() or bof().
    return true;
}

} // namespace lib::sql
