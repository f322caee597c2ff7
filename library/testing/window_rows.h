// Whether the rows of a window's pages stand together as a user sees them, for window tests:
//
//   EXPECT_EQ(lib::emptyBands(form), std::vector<std::string>{});
//   EXPECT_TRUE(lib::wholeInView(form, "?A8A:FIOM1"));
//   EXPECT_EQ(lib::scrollsDown(form), 0);
#pragma once

#include "library/testing/window_driver.h"

#include <string>
#include <vector>

namespace lib {

// Where the window shows an empty band among its rows, on each tab of its sheets in turn (every shown
// tab chosen as a user chooses it; each sheet's own tab chosen again at the end), each once:
// - a label, or a group without a list or a multi-line text in it, taller than its line wants
//   ("?Page1: label \"Материально ответственное лицо:\" 432×584, its line wants 16");
// - a tab page whose rows the page's view would hold whole while its last row lies out of view
//   ("?Page1: its last row ?A8A:FIOM1 lies out of view");
// and where a row is cut short:
// - a list or tree that shows fewer than five whole rows under its header, above its sideways
//   scroll bar ("?TabCertificates: list ?Certificates shows 3 rows, 734×83");
// - a label or a one-line control lower than its text needs at its width ("?TAB5: ?AA15:OKCM:PROMPT
//   105×21, its text needs 28").
// Empty when the rows of every page stand together, whole.
std::vector<std::string> emptyBands(DriverWindow& w);

// Whether the control stands whole in view as the window stands, inside the window and inside every
// scrolling part around it, without the user scrolling.
bool wholeInView(const DriverWindow& w, const ControlRef& control);

// How far a user can scroll the window's rows down as it stands: 0 where the window does not scroll
// inside, or its rows stand whole in its view.
int scrollsDown(const DriverWindow& w);

// How many whole rows of one line a list or tree shows under its header as it stands, measured by its
// first row, or by a line of its font where it has none.
int rowsInView(const DriverWindow& w, const ControlRef& list);

} // namespace lib
