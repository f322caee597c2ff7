// EditQ: the window in which the user edits rows of a memory table or of a list built from text:
// a table of named parameters written back to formula variables, a list to choose one row from,
// or a free list whose rows come back as text.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// EditQ(modes, title, list layout, initial rows, font layout, memory table, required field).
// modes "mode,element 2,element 3,element 4": "TAB" a parameter table (row fields: 1 the variable,
// 2 the name, 3 the picture, 5 the default, 6 mandatory, 7 the value); "SELECT" choose a row (the
// field numbered by element 2, or the whole row as text, is the result, the row's fields go to the
// named strings "1", "2", ...; the required field, a number, must not be empty); "ALL" a free list
// with its row buttons; anything else a free list without them. Element 2 set: cells are edited
// on a double click. A confirmed parameter table gives "1" followed by the values of the rows
// that name no variable (a blank before the first, a tab before each further one); the rows that
// name one have their value assigned to it as a text. Without a memory table the free list's rows
// come back as text. Cancelling leaves "1" in ERR and gives ''. In the formula editor's test
// modes nothing opens and the result is ERR.
std::string EditQ(std::string_view modes, std::string_view title, std::string_view layout,
                  std::string_view initial, std::string_view font, std::string_view table,
                  std::string_view required);

} // namespace lib
