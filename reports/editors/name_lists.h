// The name lists of the formula editor and of the job editors: which names an expression may use
// (files and variables, fields and keys of a table, library, HTML and SQL functions, operations),
// built from the system table SYSTAB, the function descriptions ZFF, the settings stores and the
// thread's temporary strings.
//
// The lists are per-thread: the editors one thread opens (the format editor, its dialogs, the
// formula editor over them) share them. The field list is the settings stores' list of formula
// names (lib::formulaNameList()), which Prop "...LIST" fills too.
#pragma once

#include "library/stores/settings_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace reports::editors {

// One entry: name, description, type and picture.
using NameEntry = lib::FormulaName;
using Names = std::vector<NameEntry>;

// The calling thread's lists.
struct ThreadNameLists {
    Names files;        // files and variables
    Names functions;    // library functions
    Names html;         // HTML functions
    Names sqlOperators; // SQL operators
    Names sqlFunctions; // SQL functions
    Names operations;   // operations of job lines
    Names& fields();    // fields of the chosen file or variable group
};
ThreadNameLists& nameLists();

// Fills list with the list of that kind (upper-cased, leading blanks ignored); name is the table,
// handle or SYSTAB list where the kind needs one:
//   "FIELD"   fields of the table from ZFF; for a handle beginning "_S", "_B", "_M", "_E" or "R_"
//             the SYSTAB list of that name
//   "KEY"     keys of the table from ZFF
//   "BIND"    no list: binds the table for formulas
//   "LIST"    the SYSTAB list named (for "FILEAPP" the application's tables from ZFF)
//   "OPER", "OPERSQL", "RUNTIME", "EXTENSION", "FUNCVNT", "FUNCVNTWORK", "FUNCHTML", "FUNCSQL"
//             the SYSTAB list of the same name
//   "TEMP"    the thread's temporary strings
//   "FILENEW" SYSTAB "LIST" (entries without a name left out), the application's tables,
//             "LISTSQL" (while an SQL connection is configured), "LISTEXCEL"
//   "ALLNEW"  SYSTAB "LISTGLO", "LIST", the application's tables, "LISTSQL" (likewise), "LISTEXCEL"
//   "SELECT", "SQL", "SQLSTART"  SYSTAB "FUNCSELECT" then "FUNCUPDATE"
//   "SQLFUN"  SYSTAB "FUNCUPDATE" then "FUNCSELECT"
// Returns '' when the kind is known (the list replaced), else "Err: GetList(FUNC) " and the kind
// (the list as it was; the text also goes to ERR). Hidden rows and, from ZFF, rows whose picture is
// excluded are left out.
std::string NameList(Names& list, std::string_view kind, std::string_view name = {});

// Fills the field list for the entry chosen in the list of files and variables: "RUNTIME" and
// "EXTENSION" their SYSTAB lists; "GLOBAL", "LOCAL", "SYSTEM" the parameters of that settings
// store; "T_" or "TEMP" the temporary strings; any other name (a table or handle) its fields and
// then its keys, or its keys first when keysFirst is set.
void ParamList(std::string_view mode, bool keysFirst = false);

// Process-wide pictures (upper case) whose ZFF rows the lists leave out; empty by default.
std::vector<std::string>& excludedPictures();

} // namespace reports::editors
