// Reading in an order by value (keyset reads): the position is the values of the order's terms of
// the last row read (its rowid being the last term), so that a change to or the deletion of that
// row does not move the position. Every order term may be ascending or descending, so the rows
// after a position are read level by level: the rows equal in all terms but the last and beyond it
// in the last, then those equal in all terms but the last two and beyond in the one before, and so
// on; each level is a range of the index that serves the order. Rows are read ahead a few at a
// time; the read-ahead is dropped whenever a session of this process writes to the file read (or
// ends a transaction that wrote it). A change made by another process shows once the rows read
// ahead are used up.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/sqlite_handle.h"

namespace rt {

struct SqlValue {
    enum Type : std::uint8_t { Null, Integer, Real, Text };
    Type type = Null;
    std::int64_t i = 0;
    double r = 0;
    std::string s;
    bool blob = false; // read from a BLOB: s holds its bytes, and it fits no field
};
using SqlRow = std::vector<SqlValue>;

// to = from, the text copied only when one of them holds one: a row's numbers are copied for every
// row read, and an empty text assigned to an empty one costs a call for nothing.
inline void copyValue(SqlValue& to, const SqlValue& from)
{
    to.type = from.type;
    to.i = from.i;
    to.r = from.r;
    to.blob = from.blob;
    if (!to.s.empty() || !from.s.empty())
        to.s = from.s;
}

void bindValue(sql::Statement& st, int index, const SqlValue& v);
// Values as an opaque position text ("i12;t3:abc;r0.5;n;") and back; false when it is malformed.
std::string encodeValues(const SqlRow& values);
void appendValue(std::string& out, const SqlValue& v); // one value of encodeValues' text
bool decodeValues(std::string_view text, SqlRow& values);
void readRow(const sql::Statement& st, int columns, SqlRow& row);
// The statement's columns into the row's places at (ascending), every other place of the row NULL.
void readRow(const sql::Statement& st, const std::vector<int>& at, SqlRow& row);

struct OrderTerm {
    std::string expr; // SQL expression with its collation, e.g. "\"NAME\" COLLATE RU_NOCASE"
    bool descending = false;
    int column = 0; // where the row read carries the term's value
};

// Where a reader stands: at the start, at the end, or at term values (after a read: just past the
// row read), as place() takes it and setPlace() puts it back.
struct ReaderPlace {
    int mode = 0; // 0 start, 1 end, 2 at position
    SqlRow position;
    bool inclusive = false;
    bool rowidOpen = false;
    int within = 0; // reads stay among the rows equal to the position in this many first terms
};

class KeysetReader {
public:
    // select: "SELECT <columns> FROM <source>"; where: a condition every row must meet, or empty.
    // A row read has `columns` places; at, when given, is the place of each selected column
    // (ascending), the others staying NULL; otherwise the columns fill the row in order.
    void configure(sqlite3* db, std::string select, std::string where, std::vector<OrderTerm> terms,
                   int columns, std::vector<int> at = {});
    void finalize(); // drops the prepared statements (before the file is detached)
    bool configured() const { return db_ != nullptr; }

    void setStart();
    void setEnd();
    // At the given term values: the next read forward returns the first row at or beyond them, the
    // next read backward the last row at or before them. When the values lack the last term (the
    // rowid), the rowid is open on both sides. within > 0: reads in either direction stay among the
    // rows equal to the values in their first `within` terms (SQLITE_DONE past them), until the
    // next positioning.
    void setAt(SqlRow values, bool inclusive, int within = 0);
    // After hold(): as setAt(values, true) when values are those of row, the row this reader returned
    // last before the positionings since, read forward: the rows it had read ahead after row serve
    // again (dropped as ever when the session's state moved). False, and nothing changed, otherwise.
    bool resumeAt(const SqlRow& values, const SqlRow& row);
    ReaderPlace place() const;
    void setPlace(const ReaderPlace& place);
    // The rows read ahead survive the next positionings, until a read, for resumeAt.
    void hold() { hold_ = true; }

    // Reads the next row in the direction into row: SQLite result code (SQLITE_ROW, SQLITE_DONE, or
    // an error). stamp identifies the session's state; the read-ahead is dropped when it moved.
    int read(bool backward, std::uint64_t stamp, int busyTimeoutMs, SqlRow& row);

    // The term values of the position (empty before the first read after setStart/setEnd).
    const SqlRow& positionValues() const { return position_; }
    const std::vector<OrderTerm>& terms() const { return terms_; }

    // Rows read by the first read after a positioning (0: the default); later reads double it.
    void setFirstBatch(int rows) { firstBatch_ = rows; }

private:
    enum class Mode { Start, End, At };
    int fill(bool backward, int busyTimeoutMs);
    void stash();     // keeps the rows read ahead of the position reached, for resumeAt
    void dropAhead(); // the rows read ahead go to the spares, whose storage the next refill fills
    sql::Statement* statement(bool backward, int level, bool inclusive, int& rc);

    sqlite3* db_ = nullptr;
    std::string select_, where_;
    std::vector<OrderTerm> terms_;
    int columns_ = 0;
    std::vector<int> at_;
    std::vector<sql::Statement> statements_;
    std::vector<bool> limited_; // whether each statement takes a LIMIT (one that sorts its rows)

    Mode mode_ = Mode::Start;
    SqlRow position_;
    bool inclusive_ = false;
    bool rowidOpen_ = false;
    int within_ = 0;

    std::deque<SqlRow> ahead_;
    std::vector<SqlRow> spare_; // rows used up, kept for their storage
    bool hold_ = false;
    bool stashed_ = false;
    SqlRow stashPosition_;
    std::deque<SqlRow> stashAhead_;
    std::uint64_t stashStamp_ = 0;
    bool aheadBackward_ = false;
    std::uint64_t aheadStamp_ = 0;
    int batch_ = 64;
    int firstBatch_ = 0;
    bool repositioned_ = true;
};

} // namespace rt
