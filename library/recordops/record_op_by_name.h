// Record operations by table name, for code that knows a table only by its name (the formula
// functions that insert, change and delete records). Changes and deletions go through the table's
// own integrity routines, so that no caller can bypass cascading and restricting. It lives in the
// library because a failed addition is reported with a standard warning.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// The operation is read from the first three characters of the text after leading blanks,
// upper-cased: "1"/"ADD"/"INS" add, "2"/"PUT"/"CHA" change, "3"/"DEL" delete.
// Result: 0 done; 1 failed and already reported; 3 no such table; 4 unknown operation.
int RecordOpByName(std::string_view operation, std::string_view table);

// "1" when the name is a BLOB field, "2" a large text field, blank otherwise. No application table
// has such fields: the library's own tables answer.
std::string BlobFieldByName(std::string_view name);

} // namespace lib
