#pragma once

// A tree's main column under test: maximising its window gives the column the width its other shown
// columns leave.

#include "library/testing/window_driver.h"

#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace lib {

// Maximises the window and expects the tree's first column to have grown to the viewport's width
// less its other shown columns.
inline void expectMainColumnTakesTheMaximisedWidth(WindowDriver& driver, DriverWindow& w,
                                                   const ControlRef& control)
{
    auto* tree = static_cast<QTreeWidget*>(w.widget(control));
    const int before = tree->columnWidth(0);
    static_cast<QMdiSubWindow*>(w.window().frame())->showMaximized();
    driver.run();
    int others = 0;
    for (int c = 1; c < tree->columnCount(); ++c)
        others += tree->isColumnHidden(c) ? 0 : tree->columnWidth(c);
    EXPECT_GT(tree->columnWidth(0), before);
    EXPECT_EQ(tree->columnWidth(0), tree->viewport()->width() - others);
}

} // namespace lib
