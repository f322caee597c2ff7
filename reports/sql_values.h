// GetSQL: values read from the SQL server through the library's recordset, into the numbered
// temporary strings, into a memory table, or as one text.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// kind "TXT" or blank (a command text), "TAB" (a table), "SP" (a stored procedure); connection as
// the recordset takes it. columns "CALC": every row's columns go to the temporary strings "1", "2",
// ... and target (an expression list) runs for the row; target "handle,prefix" naming a memory
// table: every row's columns go to the fields columns lists (blank: all, or those beginning with
// the prefix) and the row is appended; both give the row count. Otherwise the rows as one text,
// columns separated by columns (TAB when blank), rows by CR LF. '' when the recordset does not open
// or has no rows; in the editors' test modes '' (kind 3) or, once rows are read, the guard's
// message (kind 0).
std::string GetSQL(std::string_view kind, std::string_view command, std::string_view columns,
                   std::string_view connection, std::string_view target);

} // namespace reports
