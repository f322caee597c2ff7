// The SQL list of the formulas: BrSQL opens a list of a server's rows over the SQL browse, lets the
// user choose one row or mark several, and returns the choice as text a job's SQL can use.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lib {
class MemoryTable;
}

namespace lib::sql {

// The memory table a data handle names, as the formula engine's handle kinds resolve it: nullptr,
// with the text BrSQL then returns in error, when the handle names none. Supplied at program start
// (library/ does not include the formula engine); until then every handle names none.
using HandleTables = std::function<MemoryTable*(std::string_view handle, std::string& error)>;
void setHandleTables(HandleTables resolve);
// The memory table the handle names through the resolver supplied; nullptr when none.
MemoryTable* handleTable(std::string_view handle, std::string& error);

// BrSQL(options, title, connection, kind, select, columns, keys, search fields, font, update
// procedure, tree and highlight):
// options "mode,style,load-all,sort,handle,condition": mode "SELECT" (the button "Выбрать"; the
//   condition must be non-zero for a choice), "MARK", "MARKINV" (with "Invert"), else view only;
//   style non-blank gives the window its icon and maximise box, "2" opens it maximised; a handle
//   names a memory table that receives the marked rows (each field n of a row its field n);
// keys "RESULT=|KEY=initial": the result column put before a marking result, the key column (name
//   or number, "1" when blank) and the value to position on;
// the update procedure runs through ExeProc with "INS", "CHA", "DEL" (no word for a view) after the
//   key and every field of the row were stored in the named strings;
// the highlight formula, non-zero for a row, makes the row one that cannot be chosen or marked.
// Returns the key of the chosen row, or " in (...)" / " not in (...)" after a marking (after a
// blank and the result column when one is named), '' when cancelled or when a handle received the
// rows (B_1 is then "1"); in the formula editor's test modes it opens nothing and returns ERR, and
// with a handle that names no memory table the handle's error text.
std::string BrSQL(std::string_view options, std::string_view title, std::string_view connection,
                  std::string_view kind, std::string_view select, std::string_view columns, std::string_view keys,
                  std::string_view searchFields, std::string_view font, std::string_view procedure,
                  std::string_view treeAndHighlight);

} // namespace lib::sql
