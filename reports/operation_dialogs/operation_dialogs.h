// The dialogs that write the text of an operation line of a job: the operation dialog (window
// "Операция") over the parts of PROG, and the SQL dialog (window "Ввод выражения") over an SQL text
// with its connection and cursor options. Both run on the calling program thread until their window
// closes and return the new text; cancel and close-down return the text they were given.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// PROG of a "SELECT", "LOOKUP", "GET", "BROWSE" or "SQL" line; title is the line's description.
std::string OperationDialog(std::string_view prog, std::string_view title);

// The SQL text "statement‡connect‡‡options‡location‡begin‡ ‡filter" of an operation on the handle;
// caption, when not blank, is the window's title.
std::string SqlDialog(std::string_view operation, std::string_view handle, std::string_view text,
                      std::string_view caption);

} // namespace reports
