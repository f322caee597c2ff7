// The texts of a window as a user reads them at the widths they are shown at, for window tests:
//
//   EXPECT_EQ(lib::shownText(form, "?B5:NAME"), name);    // the whole name in view
//   EXPECT_EQ(lib::shownCell(w, "?List", 1, 1), "*");     // not "* Аппа…"
#pragma once

#include "library/testing/window_driver.h"

#include <string>

class QTabBar;

namespace lib {

// An entry's characters from its start that stand whole in view; a tab's title as its bar paints
// it, shortened with "…" where the tab is narrower than its title.
std::string shownText(const DriverWindow& w, const ControlRef& control);
// A list's cell (row and column from 1) as it is painted at its column's width: its text, or, where
// the column is too narrow, its text shortened with "…" at its end (in its middle where the cell is
// cut so).
std::string shownCell(const DriverWindow& w, const ControlRef& control, int row, int column);
// The title of the bar's tab (from 0) as the bar paints it.
std::string shownTabTitle(const QTabBar& bar, int index);
// An entry or text whose text the user reads and selects but cannot type into.
bool readOnly(const DriverWindow& w, const ControlRef& control);

} // namespace lib
