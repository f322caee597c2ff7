#pragma once

// The tabs of a window's sheets as the user sees them: a tab whose title lies past the end of its
// bar, behind the bar's scroll arrows, is one the user does not see without scrolling the bar.

#include "library/testing/window_driver.h"

#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace lib {

// The titles of the tabs, of every tab bar shown in the window, that are not whole in view.
inline std::vector<std::string> tabsBehindArrows(const DriverWindow& w)
{
    std::vector<std::string> behind;
    for (const QTabBar* bar : w.window().frame()->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        // The arrows, when the bar shows them, cover its end.
        int room = bar->width();
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible())
                room = std::min(room, arrow->x());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            if (bar->isTabVisible(i) && (tab.left() < 0 || tab.right() >= room))
                behind.push_back(bar->tabText(i).toStdString());
        }
    }
    return behind;
}

} // namespace lib
