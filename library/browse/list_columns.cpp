// The columns of a list control: header texts and the current cell's column.
#include "library/browse/list_columns.h"

#include "runtime/windows/window.h"

#include <QTreeWidget>

namespace lib {

namespace {

QTreeWidget* treeOf(const rt::Window& window, int list)
{
    return qobject_cast<QTreeWidget*>(window.control(list));
}

} // namespace

void setColumnHeader(rt::Window& window, int list, int column, const std::string& text)
{
    QTreeWidget* tree = treeOf(window, list);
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

int currentColumn(const rt::Window& window, int list)
{
    QTreeWidget* tree = treeOf(window, list);
    return tree && tree->currentItem() ? tree->currentColumn() + 1 : 0;
}

void setCurrentColumn(rt::Window& window, int list, int column)
{
    QTreeWidget* tree = treeOf(window, list);
    if (tree && tree->currentItem() && column >= 1 && column <= tree->columnCount())
        tree->setCurrentItem(tree->currentItem(), column - 1);
}

} // namespace lib
