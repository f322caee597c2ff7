// Formula functions over long data, records with their integrity and the clipboard: a table's
// BLOB field, a whole file, the long-text variables BS_1 and BS_2, a field of an SQL recordset, the
// record operations of a
// table through its integrity routines, and the clipboard's text.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// value "CLEAR" (in its first 30 characters, CR LF as blanks, any case) empties, another value is
// written, an empty value reads. A change gives the new size.
std::string BBlob(std::string_view field, std::string_view value);
// data empty reads the whole file; data given replaces the file and gives the bytes written. A
// file error gives its number and message (also in ERR).
std::string BFile(std::string_view file, std::string_view data);
// name "BS_1" (or blank) or "BS_2"; any other name comes back unchanged.
std::string Bstr(std::string_view name, std::string_view value);

// A field of the thread's SQL recordset under the number recordset names (a number, or a handle
// name whose fifth character is a digit 1 to 9: 1100 plus the digit; any other name goes into ERR
// and is the result), by number from 1 or by name. An empty value reads, "CLEAR" empties, another
// value is written into the row as read; a change gives the field's size. A number without a
// recordset reads '' and writes nothing.
std::string Bado(std::string_view recordset, std::string_view field, std::string_view value);

// The table's record operation by name: 0 done, 1 error shown, 2 changed by another station, 4 an
// operation the table does not know. RIUpdate runs the program between the key snapshot and the
// write; a blank program gives "Нет новых значений!" (also in ERR).
std::string RIInsert(std::string_view table);
std::string RIUpdate(std::string_view table, std::string_view program);
std::string RIDelete(std::string_view table);

// Blank: the clipboard's text; "CLEAR": empties it and gives its former text; any other text goes
// onto it and gives ''.
std::string ClipB(std::string_view text);

// "CLEAR" as the long-data functions recognise it in a value.
bool isClearWord(std::string_view value);

} // namespace reports
