// The columns of a list control: header texts and the current cell's column.
#include "library/browse/list_columns.h"

#include "runtime/windows/window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace lib {

namespace {

// Null when the control is no tree widget; each function below tests for that before touching the
// list.
QTreeWidget* treeOf(const rt::Window& window, int list)
{
    return qobject_cast<QTreeWidget*>(window.control(list));
}

} // namespace

void setColumnHeader(rt::Window& window, int list, int column, const std::string& text)
{
    QTreeWidget* tree = treeOf(window, list);
    // The upper bound matters: a text set past the last column of a header item would make Qt add
    // columns to the list.
    if (tree && column >= 1 && column <= tree->columnCount())
        tree->headerItem()->setText(column - 1, QString::fromStdString(text));
}

std::string columnHeader(const rt::Window& window, int list, int column)
{
    QTreeWidget* tree = treeOf(window, list);
    if (!tree || column < 1 || column > tree->columnCount())
        return {};
    return tree->headerItem()->text(column - 1).toStdString();
}

void setColumnUnits(rt::Window& window, int list, int column, int units)
{
    QTreeWidget* tree = treeOf(window, list);
    if (!tree || column < 1 || column > tree->columnCount())
        return;
    // Multiplied before the integer division to keep precision: 40 units at a mean width of 6
    // pixels give 240 / 4 = 60, while 6 / 4 first would leave 40.
    const int width = units * QFontMetrics(tree->font()).averageCharWidth() / 4;
    // Zero or negative units therefore end at the header's size hint.
    tree->setColumnWidth(column - 1, std::max(width, tree->header()->sectionSizeHint(column - 1)));
}

int currentColumn(const rt::Window& window, int list)
{
    QTreeWidget* tree = treeOf(window, list);
    // Qt counts columns from 0, so the added 1 leaves 0 free for "no current row";
    // setCurrentColumn ignores a 0 handed back to it.
    return tree && tree->currentItem() ? tree->currentColumn() + 1 : 0;
}

void setCurrentColumn(rt::Window& window, int list, int column)
{
    QTreeWidget* tree = treeOf(window, list);
    // Passing the current item again keeps the row and moves only the column.
    if (tree && tree->currentItem() && column >= 1 && column <= tree->columnCount())
        tree->setCurrentItem(tree->currentItem(), column - 1);
}

} // namespace lib
