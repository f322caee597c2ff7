// The table directory: the entry through which procedures open, close, select and bind the 191
// application tables by name. A name is a label ("AA15"), a prefix with its colon ("AA15:") or a
// table number ("66"), in any letter case, with blanks around it or not; a name none of the 191
// tables answers goes on to the library's own directory. Opens and closes nest per thread and
// table: only the first open really opens, only the last close really closes.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace data {

// operation: "HAND" selects the table (makes it the thread's current table), "BIND" selects and
// binds its fields for the evaluator, empty selects, binds when bind is not 0, then opens (open not
// 0) or closes (open 0). Letter case of the operation does not matter, a leading blank does.
// Returns the table's label, or empty for an unknown name or when the empty operation met a table
// without a physical name. The text and binary files (XASCI, TDOS1) are counted but not opened here:
// their own drivers open them.
std::string TableDirectory(std::string_view operation, std::string_view name, int open = 0, int bind = 0);

// What "BIND" of every application table in turn leaves: each table's fields and record bound in
// the current scope, the current table cleared. The names come from one set shared by every
// thread; a table's record is made and bound when a formula first uses one of its names.
void BindEveryTable();

// The number 1..191 of the application table that a name (label, prefix with its colon or number)
// names; 0 when none does.
int applicationTableOfName(std::string_view name);

// Makes table number 1..191 the thread's current table.
void SetCurrentTable(int number);
// Binds every field of the current table under its label, and the record under PREFIX:RECORD.
void BindCurrentTable();
// Opens the current table through the checked open.
void OpenCurrentTable();

// The name the file driver opens: the open file's when the thread's copy is open, else the
// content of the table's name variable.
std::string physicalTableName(int number);

// ---- Hooks filled by the layers above.

// The library's directory of its own tables: same arguments and result; the name arrives exactly as
// given (the application's callers number the library's tables "-1".."-9", the library's own
// callers "1".."9", and the library's directory serves both). Until it is installed,
// every name the application tables do not answer is unknown: the current table is cleared and the
// result is empty.
using LibraryTableDirectoryFunction = std::string (*)(std::string_view operation, std::string_view name,
                                                      int open, int bind);
void setLibraryTableDirectory(LibraryTableDirectoryFunction function);

// The checked open, which the shared library installs at its start: opens the table under its
// physical name with recovery, or ends the program. Returns 0 when the table is open. Without it a
// plain shared open is made, creating a missing table, and a failed open is not counted.
using CheckedOpenFunction = int (*)(rt::TableCopy& table, std::string_view physicalName);
void setCheckedOpen(CheckedOpenFunction function);

// Binds what a table's record does not carry (the label is passed); nothing by default.
using BindNameHookFunction = std::string (*)(std::string_view label);
void setBindNameHook(BindNameHookFunction function);

// Clears the whole current table of the thread.
void clearCurrentTable();

} // namespace data
