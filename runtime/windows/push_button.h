// Which of a window's widgets are push buttons, as the window's layout and its tests tell them apart.
#pragma once

class QWidget;

namespace rt {

// A button that is neither a check box nor a radio button.
bool isPushButton(const QWidget* w);

} // namespace rt
