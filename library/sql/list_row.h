// The row an SQL list of the thread is filling or working on, as the formula function FS_ reads
// it. The list names its recordset while it fills a row or runs an action and clears it after.
#pragma once

#include <string>
#include <string_view>

namespace lib::sql {

class Recordset;

// Names the thread's current list row (the recordset's current row); nullptr: none. Returns the
// one named before, for the caller to put back.
const Recordset* setListRow(const Recordset* recordset);

// A column of the current list row, by name or number from 1: between its column's quote
// characters (an apostrophe inside doubled) unless bare is non-blank; a number column never has
// them. '' for a column that does not exist or with no list row.
std::string FS_(std::string_view column, std::string_view bare);

// The same for a given recordset (the list's ColumnValue).
std::string columnValue(const Recordset& recordset, std::string_view column, bool quoted);

} // namespace lib::sql
