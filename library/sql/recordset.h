// A result read whole and the client-side cursor over it, as the library's SQL lists use it: row
// count, columns, position from 1, bookmarks, moves, find, sort, filter and requery. Sort and filter
// work on the rows read; requery runs the source statement again on the connection it was read
// from.
//
// Positions follow the cursor the library was written for: 1 .. recordCount() on a row, else one of
// the negative codes below. A bookmark is the row's number in the result as read, so it survives a
// sort, a filter and a move.
#pragma once

#include "library/sql/odbc_connection.h"
#include "library/sql/row_filter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

constexpr long PositionUnknown = -1, PositionBOF = -2, PositionEOF = -3;

class Recordset {
public:
    // Runs source on the connection (through runWaiting) and reads the result whole; false with the
    // connection's errors on a failure, the recordset then closed.
    bool open(const std::shared_ptr<OdbcConnection>& connection, const std::string& source);
    // Takes a result read elsewhere (tests, a requery).
    void assign(ResultData data);
    bool requery();
    void close();
    bool isOpen() const { return data_ != nullptr; }
    const std::string& source() const { return source_; }
    const std::shared_ptr<OdbcConnection>& connection() const { return connection_; }

    long recordCount() const { return long(view_.size()); }
    int fieldCount() const { return data_ ? int(data_->columns.size()) : 0; }
    const Column& column(int index) const;
    const std::vector<Column>& columns() const;
    // The column's index, -1 when none has the name (compared in capitals, blanks cut).
    int columnIndex(std::string_view name) const;
    // The current row's value ('' with no current row or for a null), null flag and actual size.
    // Read for every cell of a page: kept here so that a caller's loop reads the cells in place.
    std::string_view value(int column) const
    {
        if (!onRow() || column < 0 || column >= fieldCount())
            return {};
        return data_->value(std::size_t(view_[std::size_t(current_)]), std::size_t(column));
    }
    bool isNull(int column) const
    {
        if (!onRow() || column < 0 || column >= fieldCount())
            return true;
        return data_->isNull(std::size_t(view_[std::size_t(current_)]), std::size_t(column));
    }
    long actualSize(int column) const;
    // Changes the current row's value in the result as read (the source is not written); false
    // with no current row.
    bool setValue(int column, std::string_view text);

    long absolutePosition() const;
    void setAbsolutePosition(long position);
    bool bof() const { return current_ < 0 || view_.empty(); }
    bool eof() const { return current_ >= long(view_.size()) || view_.empty(); }
    long bookmark() const; // 0 with no current row
    // Makes the row with the bookmark current; false when the view does not hold it.
    bool moveToBookmark(long bookmark);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves by rows from the current one, stopping at BOF or EOF.
    void move(long rows);

    // Columns with " ASC" or " DESC", separated by commas; blank: the order as read. The current row
    // stays current. False (sort unchanged) when a column is unknown.
    bool setSort(std::string_view sort);
    const std::string& sort() const { return sort_; }
    // Keeps the rows the filter passes; the first of them becomes current. False (filter unchanged)
    // when the text does not read.
    bool setFilter(std::string_view filter);
    const std::string& filter() const { return filter_; }
    // One comparison ("NAME >= 'к'"): from skip rows after (or before) the current row onwards (or
    // backwards), the first row that passes becomes current; else EOF (or BOF). False when the
    // text is not one comparison.
    bool find(std::string_view criterion, long skip = 0, bool forward = true);

private:
    bool onRow() const { return current_ >= 0 && current_ < long(view_.size()); }
    void rebuildView();

    std::shared_ptr<OdbcConnection> connection_;
    std::string source_;
    std::shared_ptr<ResultData> data_; // this recordset's alone: it cannot be copied
    std::vector<int> view_;            // rows of data_ in the order shown
    long current_ = -1;                // index into view_; -1 BOF, view_.size() EOF
    std::string sort_, filter_;
    struct SortKey {
        int column;
        bool descending;
    };
    std::vector<SortKey> sortKeys_;
    RowFilter rowFilter_;
};

} // namespace lib::sql
