// What a marking in an SQL list gives the formula: the marked keys as text ready for a job's SQL,
// " in ('a','b')" or " not in (...)" after the result column. Every key is a literal of its
// column's type: texts between apostrophes with an apostrophe inside doubled, dates and timestamps
// as ODBC's date and timestamp literals ({d 'yyyy-mm-dd'}, {ts 'yyyy-mm-dd hh:mm:ss'}), which every
// ODBC driver translates for its server, numbers bare (a key of a number column that is no number
// is quoted like a text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib::sql {

// One key as an SQL literal of the column type.
std::string keyLiteral(std::string_view value, int type);

// "in (" (or "not in (" when negated) + the literals joined by "," + ")".
std::string inList(const std::vector<std::string>& literals, bool negated);

// " in (" (or " not in (" when inverted) + the keys as literals joined by "," + ")"; '' without
// keys. A result column named puts a blank and the column in front.
std::string markingResult(std::string_view resultColumn, const std::vector<std::string>& keys, int keyType,
                          bool inverted);

} // namespace lib::sql
