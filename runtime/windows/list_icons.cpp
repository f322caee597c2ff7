// The icon numbers ride on a role of their own beside the decoration Qt paints; the list keeps its
// icon files in a property of its widget.
#include "runtime/windows/list_icons.h"

#include "runtime/windows/icon_files.h"
#include "runtime/windows/list_widget.h"
#include "runtime/windows/window.h"

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <stdexcept>

namespace rt {

namespace {

constexpr int IconRole = Qt::UserRole + 0x104;
constexpr const char* IconsProperty = "yarvenListIcons";

// Both a missing control and one of another type end in the throw, because qobject_cast gives null
// for either, so callers use the result unchecked.
QTreeWidget* listOf(const Window& window, int list)
{
    auto* tree = qobject_cast<QTreeWidget*>(window.control(list));
    if (tree == nullptr)
        throw std::logic_error("control " + std::to_string(list) + " is not a list");
    return tree;
}

// Turns the 1-based row into Qt's 0-based index. Out of range gives null, which setCellIcon
// ignores and cellIcon reports as 0; a control that is no list still throws.
QTreeWidgetItem* cellItem(const Window& window, int list, int row, int column)
{
    QTreeWidget* tree = listOf(window, list);
    if (row < 1 || row > tree->topLevelItemCount() || column < 1 || column > tree->columnCount())
        return nullptr;
    return tree->topLevelItem(row - 1);
}

std::vector<std::string> filesOf(const QWidget* widget, const char* property)
{
    std::vector<std::string> files;
    for (const QString& file : widget->property(property).toStringList())
        files.push_back(file.toStdString());
    return files;
}

} // namespace

void setListIcon(Window& window, int list, int number, const std::string& file)
{
    QTreeWidget* tree = listOf(window, list);
    if (number < 1)
        throw std::logic_error("list icons are numbered from 1");
    QStringList icons = tree->property(IconsProperty).toStringList();
    // Pads with empty names so that the index below exists: number 3 on a list without icons
    // leaves two empty entries before the file.
    while (icons.size() < number)
        icons.append(QString());
    icons[number - 1] = QString::fromStdString(file);
    // The string list above is a copy, so the change counts only once it is written back.
    tree->setProperty(IconsProperty, icons);
    // ListWidget declares no Q_OBJECT, so qobject_cast could not single it out. Its row height
    // hint then allows for an icon.
    if (auto* measured = dynamic_cast<ListWidget*>(tree))
        measured->setRowIcons(true);
}

std::vector<std::string> listIcons(const Window& window, int list)
{
    return filesOf(listOf(window, list), IconsProperty);
}

// Does not require a list: a control without the property yields an empty vector.
std::vector<std::string> treeIcons(const Window& window, int tree)
{
    return filesOf(window.control(tree), TreeIconsProperty);
}

void setCellIcon(Window& window, int list, int row, int column, int icon)
{
    QTreeWidgetItem* item = cellItem(window, list, row, column);
    if (item == nullptr || item->data(column - 1, IconRole).toInt() == std::max(icon, 0))
        return;
    const QStringList icons = listOf(window, list)->property(IconsProperty).toStringList();
    item->setData(column - 1, IconRole, icon > 0 ? QVariant(icon) : QVariant());
    // With two files, icon 2 paints the entry at index 1, while icon 3 clears the decoration.
    item->setData(column - 1, Qt::DecorationRole,
                  icon > 0 && icon <= icons.size() ? QVariant(iconOfFile(icons[icon - 1].toStdString()))
                                                   : QVariant());
}

int cellIcon(const Window& window, int list, int row, int column)
{
    const QTreeWidgetItem* item = cellItem(window, list, row, column);
    return item ? item->data(column - 1, IconRole).toInt() : 0;
}

} // namespace rt
