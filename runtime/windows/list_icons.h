// Icons in the cells of a list: a cell shows, before its text, one of the
// icons the list was given, chosen by its number (from 1; 0 shows none). Rows set anew start
// without icons.
//
//   rt::setListIcon(w, list, 1, "~MARK.ICO");
//   rt::setCellIcon(w, list, row, 1, marked ? 1 : 0);
#pragma once

#include <string>
#include <vector>

namespace rt {

class Window;

// The icon of that number among the list's icons: a picture file.
void setListIcon(Window& window, int list, int number, const std::string& file);
std::vector<std::string> listIcons(const Window& window, int list); // from 1
// The icon files a tree was given (Window::setTreeIcons), from 1.
std::vector<std::string> treeIcons(const Window& window, int tree);
// Where a tree's widget keeps them.
constexpr const char* TreeIconsProperty = "yarvenTreeIcons";
// The icon a cell shows (row and column from 1); a number the list has no icon for shows none but
// is kept.
void setCellIcon(Window& window, int list, int row, int column, int icon);
int cellIcon(const Window& window, int list, int row, int column);

} // namespace rt
