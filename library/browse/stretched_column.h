// The main column of a list or tree: the column that takes whatever width the list has beside its
// other columns (never less than its own width) and that the list asks its window to show. A tree's
// main column is its first, the one with the tree's lines; a list's is its widest text column.
#pragma once

#include <string>
#include <vector>

namespace rt {
class Window;
} // namespace rt

namespace lib {

// column counts from 1; a control that is not a list or tree, or a column it does not have, is
// left as it is.
void stretchColumn(rt::Window& window, int list, int column);

// The column (from 1) of the widest text picture ("@S<n>") among the columns' pictures; 0 when none
// is a text picture.
int widestTextColumn(const std::vector<std::string>& pictures);

} // namespace lib
