// The formula functions of SQL access that stand on the pooled connection: a statement run in a
// transaction, and the quote character of a column type.
#pragma once

#include <string>
#include <string_view>

namespace lib::sql {

// UpdSQL(kind, statement, description): kind "1"/"TAB" a table, "2"/"SP" a stored procedure, else
// SQL text, run as written in a transaction on the thread's pooled connection: committed when the
// driver reported no error, else rolled back. Returns '' or the error descriptions, each followed
// by CR LF; "-1" without a connection; in the formula editor's test modes the guard's message,
// running nothing.
std::string UpdSQL(std::string_view kind, std::string_view statement, std::string_view description);

// "'" for the date, text, GUID and character column types (7, 8, 9, 72, 129, 130, 133, 134, 135,
// 200, 201, 202, 203), '' for all others.
std::string SqlQuoteFor(int type);

// A text as an SQL literal: between apostrophes, an apostrophe inside doubled.
std::string sqlLiteral(std::string_view text);

} // namespace lib::sql
