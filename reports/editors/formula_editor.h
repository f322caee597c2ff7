// The formula editor "Редактор формул": an expression with the names it may use (files and
// variables, their fields and keys, library, HTML and SQL functions), buttons that insert operators
// and literals at the caret, and tests that evaluate it with the formula language.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace reports::editors {

// mode: "FORMULA" (one expression, no assignment), "EQU" (items "name := expression ;") or "PROP"
// (free text, no tests), optionally followed by a comma and the caller's word ("EQU,FEDITOR").
// name: the entry of the list of files and variables shown first; caption: the window's title
// when not blank. Returns the edited text (leading blanks removed, at most 8,000 characters): in
// "FORMULA" only up to the first ";" outside apostrophes; Cancel and close-down give the text back
// as it came. On a program thread only.
std::string FormulaEditor(std::string_view mode, std::string_view name, std::string_view text,
                          std::string_view caption);

// The formula function: the editor on text with names as its title, in "PROP" when mode is not
// blank, else in "EQU"; refused in the tests that may not open windows (ERR comes back).
std::string Feditor(std::string_view text, std::string_view names, std::string_view mode);

// The Excel cell-format dialog that "xls format" opens (text in, the format text to insert out, ''
// when cancelled). Until one is supplied the button is disabled.
using CellFormatDialog = std::function<std::string(const std::string&)>;
void setCellFormatDialog(CellFormatDialog dialog);

} // namespace reports::editors
