#pragma once

// The tabs of a window's sheets as the user sees them: a tab whose title lies past the end of its
// bar, behind the bar's scroll arrows, is one the user does not see without scrolling the bar; a tab
// narrower than its whole title shows the title shortened.

#include "library/testing/shown_texts.h"
#include "library/testing/window_driver.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>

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
    std::string shown;      // its title as the bar paints it
    // It shows the most characters of its title's start that its tab holds ("…" after them where they
    // are not all of it).
    bool holdsWhatFits = true;
    std::string tip; // the tip shown while the pointer rests on it (empty: none)
};

// The tip the bar shows while the pointer rests on its tab (from 0).
inline std::string tabTip(QTabBar& bar, int index)
{
    const QPoint at = bar.tabRect(index).center();
    QHelpEvent rest(QEvent::ToolTip, at, bar.mapToGlobal(at));
    QApplication::sendEvent(&bar, &rest);
    const std::string tip = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    QToolTip::hideText();
    return tip;
}

// Whether the shown title is the longest start of the title that fits the room with "…" after it
// (or the whole title, fitting).
inline bool mostThatFits(const QString& title, const QString& shown, int room, const QFontMetrics& fm)
{
    const QString ellipsis(QChar(0x2026));
    if (shown == title)
        return fm.horizontalAdvance(title) <= room;
    if (!shown.endsWith(ellipsis))
        return false;
    const QString start = shown.chopped(1);
    return title.startsWith(start) && fm.horizontalAdvance(shown) <= room &&
           (start.size() >= title.size() ||
            fm.horizontalAdvance(title.left(start.size() + 1) + ellipsis) > room);
}

// The tabs of every tab bar shown in the window, bar after bar.
inline std::vector<SeenTab> seenTabs(const DriverWindow& w)
{
    std::vector<SeenTab> seen;
    int bars = 0;
    for (QTabBar* bar : w.window().frame()->findChildren<QTabBar*>()) {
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
            t.shown = shownTabTitle(*bar, i);
            // The room of its title: the tab less the padding beside a whole title.
            const QFontMetrics fm = bar->fontMetrics();
            const int titleRoom = tab.width() - (t.wholeWidth - fm.horizontalAdvance(bar->tabText(i)));
            t.tip = tabTip(*bar, i);
            t.holdsWhatFits =
                !t.shortened || mostThatFits(bar->tabText(i), QString::fromStdString(t.shown), titleRoom, fm);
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

// The shortened tabs that show less of their title than their tab holds, as "title → shown".
inline std::vector<std::string> tabsShowingLessThanFits(const DriverWindow& w)
{
    std::vector<std::string> less;
    for (const SeenTab& t : seenTabs(w))
        if (!t.holdsWhatFits)
            less.push_back(t.title + " → " + t.shown);
    return less;
}

// The shortened tabs whose tip does not show their whole title.
inline std::vector<std::string> tabsWithoutWholeTip(const DriverWindow& w)
{
    std::vector<std::string> without;
    for (const SeenTab& t : seenTabs(w))
        if (t.shortened && t.tip.find(t.title) == std::string::npos)
            without.push_back(t.title);
    return without;
}

} // namespace lib
