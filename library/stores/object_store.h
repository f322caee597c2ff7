// The object stores: files kept byte for byte in the table ZOBJ of the system and global stores
// (the report engine's macro workbooks, for one).
#pragma once

#include <string>
#include <string_view>

namespace lib {

// operation: the store "GLO" or "SYS" and the verb "SET" (load the file under the name, replacing
// an object of that name; returns the file name; a file that is missing or cannot be read changes
// nothing and returns '', its error number and text left in the thread's message text), "OUT"
// (write the object into the file; returns the file name, '' when there is no such object), "DUP"
// (copy the object under the name given in `file`; returns that name, '' when there is no such
// object), "DEL" (returns '') or "LIST" (the objects' names, descriptions and kinds as text: field
// separator and record separator from `file` read as "field,record", TAB and CR LF by default).
// Letter case, leading blanks and line breaks of the operation do not matter; an unknown store or
// verb gives "OBJECT! Нет функции! " followed by the operation, also left in the thread's message
// text.
std::string Obj(std::string_view operation, std::string_view name = {}, std::string_view file = {},
                std::string_view description = {});

// Whole files as bytes, as the formula functions read and write them: '' for a missing or blank
// file name; writing replaces the file and returns false when it could not be written. The second
// form tells a file that could not be read from an empty one: 0, 2 (missing or a blank name) or 5.
std::string readWholeFile(std::string_view file);
int readWholeFile(std::string_view file, std::string& bytes);
bool writeWholeFile(std::string_view file, std::string_view bytes);

} // namespace lib
