#include "library/browse/stretched_column.h"

#include "runtime/windows/window.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace lib {

void stretchColumn(rt::Window& window, int list, int column)
{
    auto* tree = qobject_cast<QTreeWidget*>(window.control(list));
    if (!tree || column < 1 || column > tree->columnCount())
        return;
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(column - 1, QHeaderView::Stretch);
}

} // namespace lib
