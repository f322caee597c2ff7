// Whether a window of a test lies on the screen itself, not only inside the frame's window area.
#pragma once

#include "library/testing/window_driver.h"

#include <string>
#include <vector>

namespace lib {

// What of the window lies off the work area of its screen, in the screen's coordinates: the window
// as the user sees it, the last line of its buttons, and a maximised window's buttons (restore,
// close) in the frame's menu bar. Empty when it is all on the screen.
std::vector<std::string> offScreen(const DriverWindow& window);

} // namespace lib
