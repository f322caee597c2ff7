// The columns of a list control beyond the window layer's calls: a header's text put anew (a list
// whose column headers follow the data, such as years from a start year), a width in the dialog
// units that window descriptions give, and the current cell's column, which a click on a cell or the
// arrow keys choose.
//
//   lib::setColumnHeader(w, list, 3, "2014");
//   if (lib::currentColumn(w, list) == 3) ...
#pragma once

#include <string>

namespace rt {
class Window;
}

namespace lib {

// Puts the text into the header of the column (from 1); nothing for a column the list lacks.
void setColumnHeader(rt::Window& window, int list, int column, const std::string& text);
std::string columnHeader(const rt::Window& window, int list, int column);
// Gives the column (from 1) the width of that many dialog units of the list's font (4 across to a
// character's mean width), never narrower than its title. The list's main column takes it as its
// own width.
void setColumnUnits(rt::Window& window, int list, int column, int units);
// The column (from 1) of the current cell; 0 when the list has no current row.
int currentColumn(const rt::Window& window, int list);
// Makes the column (from 1) of the current row the current cell.
void setCurrentColumn(rt::Window& window, int list, int column);

} // namespace lib
