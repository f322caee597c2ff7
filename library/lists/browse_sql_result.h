// BrSQL1: one window over the rows of an SQL result read through a recordset of its own, to choose
// one row, mark several, or just look, with a locator, sorting and a search line.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// BrSQL1(mode, title, columns, command, connection, kind, font):
// mode "mode,handle or result column,format or NOALL,sql list": "SELTAB" (with the value and the
// column to locate) and "SELECT" choose (the column values go to the named strings "1", "2", ...
// and the result is "1"), "MARK"/"MARKINV" mark (the result column's values as a tab list, or as
// "in (...)"/"not in (...)" with the SQL-list flag, also kept as "RES"); a handle naming a memory
// table receives the chosen or marked rows; title "title,style"; columns in the "HEADBR" form
// (a column of the result by number from 1 or name, or a formula); the command, the connection
// description and the command kind as the recordset's parameters. '' when cancelled; in the
// formula editor's test modes nothing opens and the result is ERR.
std::string BrSQL1(std::string_view mode, std::string_view title, std::string_view columns,
                   std::string_view command, std::string_view connection, std::string_view kind,
                   std::string_view font);

} // namespace lib
