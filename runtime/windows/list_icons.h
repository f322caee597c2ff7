// Icons in the cells of a list, and columns hidden: a cell shows, before its text, one of the
// icons the list was given, chosen by its number (from 1; 0 shows none). Rows set anew start
// without icons.
//
//   rt::setListIcon(w, list, 1, "~MARK.ICO");
//   rt::setCellIcon(w, list, row, 1, marked ? 1 : 0);
#pragma once

#include <string>

namespace rt {

class Window;

// The icon of that number among the list's icons: a picture file.
void setListIcon(Window& window, int list, int number, const std::string& file);
// The icon a cell shows (row and column from 1); a number the list has no icon for shows none but
// is kept.
void setCellIcon(Window& window, int list, int row, int column, int icon);
int cellIcon(const Window& window, int list, int row, int column);

// A column of a list hidden (width 0) or shown again (from 1).
void setColumnHidden(Window& window, int list, int column, bool hidden);
bool columnHidden(const Window& window, int list, int column);

} // namespace rt
