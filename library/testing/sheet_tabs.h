#pragma once

// The tabs of a window's sheets as the user sees them: a tab whose title lies past the end of its
// bar, behind the bar's scroll arrows, is one the user does not see without scrolling the bar; a tab
// narrower than its whole title shows the title shortened.

#include "library/testing/window_driver.h"

#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace lib {

struct SeenTab {
    int bar = 0; // the window's shown tab bars counted from 0
    std::string title;
    bool inView = true;     // whole in view, not behind the arrows
    bool shortened = false; // narrower than its whole title needs
    int wholeWidth = 0;     // the width its whole title needs
};

// The tabs of every tab bar shown in the window, bar after bar.
inline std::vector<SeenTab> seenTabs(const DriverWindow& w)
{
    std::vector<SeenTab> seen;
    int bars = 0;
    for (const QTabBar* bar : w.window().frame()->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        ++bars;
        // The arrows, when the bar shows them, cover its end.
        int room = bar->width();
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible())
                room = std::min(room, arrow->x());
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            // A bar of this tab alone measures what its whole title needs.
            QTabBar alone;
            alone.setStyle(bar->style());
            alone.setFont(bar->font());
            alone.addTab(bar->tabIcon(i), bar->tabText(i));
            const QRect tab = bar->tabRect(i);
            SeenTab t;
            t.bar = bars - 1;
            t.title = bar->tabText(i).toStdString();
            t.inView = tab.left() >= 0 && tab.right() < room;
            t.wholeWidth = alone.sizeHint().width();
            t.shortened = tab.width() < t.wholeWidth;
            seen.push_back(t);
        }
    }
    return seen;
}

// The titles of the tabs that are not whole in view (behind the arrows).
inline std::vector<std::string> tabsBehindArrows(const DriverWindow& w)
{
    std::vector<std::string> behind;
    for (const SeenTab& t : seenTabs(w))
        if (!t.inView)
            behind.push_back(t.title);
    return behind;
}

// The titles of the tabs shown shortened or not in view.
inline std::vector<std::string> tabsNotWhole(const DriverWindow& w)
{
    std::vector<std::string> cut;
    for (const SeenTab& t : seenTabs(w))
        if (!t.inView || t.shortened)
            cut.push_back(t.title);
    return cut;
}

// Whether each bar shortens only its longest titles: every shortened tab's whole title is at least
// as wide as every title of its bar shown whole.
inline bool onlyLongestShortened(const DriverWindow& w)
{
    const std::vector<SeenTab> seen = seenTabs(w);
    for (const SeenTab& cut : seen)
        for (const SeenTab& whole : seen)
            if (cut.shortened && !whole.shortened && whole.bar == cut.bar &&
                whole.wholeWidth > cut.wholeWidth)
                return false;
    return true;
}

} // namespace lib
