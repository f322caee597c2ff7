// The window "Свойства ячеек EXCEL": the properties of a spreadsheet cell as formulas write them, a
// text of 22 values separated by ";" (merge, grid, columns from and to, fill colour, font, size,
// bold, italic, underline, font colour, alignments, wrap, page break, automatic height, picture,
// row height, decimals, cell format, rows from the current row, column width), edited field by
// field. The formula editor inserts its result into the formula being edited.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// On a program thread. The window's text is taken from the clipboard, which is emptied (its
// apostrophes removed, at most 150 characters); the fields are the thread's data handle "G_",
// which keeps the last window's values after it closes. OK gives the fields' values back as a text (each
// without trailing blanks, separated by ";", trailing ";" removed); "Сброс" blanks every field; Cancel, or
// closing the window, gives text back. The result stands in apostrophes.
std::string CellPropertiesDialog(std::string_view text);

} // namespace reports
