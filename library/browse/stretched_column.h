// A list's or tree's column that takes every change of the list's width while the other columns
// keep theirs: the column keeps the difference between its width and the list's that it had when
// the window was laid out (a tree's text column beside its columns of figures).
#pragma once

namespace rt {
class Window;
} // namespace rt

namespace lib {

// column counts from 1; a control that is not a list or tree, or a column it does not have, is
// left as it is.
void stretchColumn(rt::Window& window, int list, int column);

} // namespace lib
