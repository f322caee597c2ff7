#pragma once

// The tabs of a window's sheet as assistive technology (a screen reader) is offered them, and a tab
// pressed there as a screen reader's user presses it: by its title among the tabs offered.

#include "library/testing/window_driver.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lib {

// The tab bar of the sheet that holds the tab (a tab control of the window), and the tab's index.
inline QTabBar* barOfTab(const DriverWindow& w, const ControlRef& tab, int& index)
{
    QWidget* page = w.widget(tab);
    for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sheet = qobject_cast<QTabWidget*>(p)) {
            index = sheet->indexOf(page);
            return sheet->tabBar();
        }
    ADD_FAILURE() << "window \"" << w.title() << "\": " << tab.describe() << " is not a tab";
    return nullptr;
}

// The titles of the tabs offered on the sheet that holds the tab, in order.
inline std::vector<std::string> offeredTabs(const DriverWindow& w, const ControlRef& tab)
{
    std::vector<std::string> titles;
    int index = 0;
    if (QTabBar* bar = barOfTab(w, tab, index)) {
        QAccessibleInterface* offered = QAccessible::queryAccessibleInterface(bar);
        for (int i = 0; i < offered->childCount(); ++i)
            if (QAccessibleInterface* child = offered->child(i);
                child && child->role() == QAccessible::PageTab)
                titles.push_back(child->text(QAccessible::Name).toStdString());
    }
    return titles;
}

// Presses the tab where its title is offered; false when no tab of its title is offered to press.
inline bool pressOfferedTab(const DriverWindow& w, const ControlRef& tab)
{
    int index = 0;
    QTabBar* bar = barOfTab(w, tab, index);
    if (!bar)
        return false;
    QAccessibleInterface* offered = QAccessible::queryAccessibleInterface(bar);
    const QString press = QAccessibleActionInterface::pressAction();
    for (int i = 0; i < offered->childCount(); ++i) {
        QAccessibleInterface* child = offered->child(i);
        if (!child || child->role() != QAccessible::PageTab ||
            child->text(QAccessible::Name) != bar->tabText(index))
            continue;
        QAccessibleActionInterface* action = child->actionInterface();
        if (!action || !action->actionNames().contains(press))
            continue;
        action->doAction(press);
        rt::processUntilIdle();
        return true;
    }
    return false;
}

} // namespace lib
