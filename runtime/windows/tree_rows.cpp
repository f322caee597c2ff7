// The rows of a tree control. A tree's procedure reloads the whole tree after every expand, contract
// or change, and the reload mostly repeats the rows shown before: the rows that open the new set as
// they opened the old one, and those that close both, keep their items, and only the stretch between
// them is built anew. Rows are built detached and put into the tree a run at a time, so that the
// view hears of a few inserts instead of one per row.
#include "runtime/windows/icon_files.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/list_text.h"
#include "runtime/windows/list_widget.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace rt {

namespace {

int depth(const TreeRow& r)
{
    return std::max(1, std::abs(r.level));
}

// Rows that show alike: the level's sign (open or closed) may differ.
bool alike(const TreeRow& a, const TreeRow& b)
{
    return depth(a) == depth(b) && a.cells == b.cells && a.icon == b.icon && a.text == b.text &&
           a.background == b.background && a.selectedText == b.selectedText &&
           a.selectedBackground == b.selectedBackground && a.cutInMiddle == b.cutInMiddle;
}

bool isNode(const std::vector<TreeRow>& rows, std::size_t i)
{
    return rows[i].level < 0 || (i + 1 < rows.size() && depth(rows[i + 1]) > depth(rows[i]));
}

QIcon rowIconOf(const ControlData& c, const std::vector<TreeRow>& rows, std::size_t i)
{
    const int n = rows[i].icon;
    if (n < 1 || n > int(c.iconFiles.size()))
        return {};
    const bool node = isNode(rows, i);
    if (c.iconPictures.size() != 2 * c.iconFiles.size())
        c.iconPictures.assign(2 * c.iconFiles.size(), QIcon());
    QIcon& picture = c.iconPictures[2 * std::size_t(n - 1) + (node ? 1 : 0)];
    if (picture.isNull()) {
        picture = iconOfFile(c.iconFiles[std::size_t(n - 1)]);
        if (picture.isNull())
            picture = QApplication::style()->standardIcon(node ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    return picture;
}

QTreeWidgetItem* makeItem(const ControlData& c, const std::vector<TreeRow>& rows, std::size_t i)
{
    auto* item = new QTreeWidgetItem();
    const TreeRow& r = rows[i];
    for (std::size_t col = 0; col < r.cells.size(); ++col) {
        const QString text = QString::fromStdString(r.cells[col]);
        item->setText(int(col), text);
        if (r.cutInMiddle) {
            item->setData(int(col), CutRole, int(Qt::ElideMiddle));
            item->setToolTip(int(col), text);
        }
    }
    item->setData(0, Qt::UserRole, int(i + 1));
    if (r.icon)
        item->setIcon(0, rowIconOf(c, rows, i));
    if (r.level < 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// The rows at the end of both sets that keep their parent: a kept row's parent must be a kept row,
// or lie before the stretch that changes in both sets.
std::size_t keptAtEnd(const std::vector<TreeRow>& before, const std::vector<TreeRow>& after, std::size_t head,
                      std::size_t tail)
{
    for (;;) {
        int lowest = INT_MAX; // the shallowest row of either changed stretch
        for (std::size_t i = head; i + tail < before.size(); ++i)
            lowest = std::min(lowest, depth(before[i]));
        for (std::size_t i = head; i + tail < after.size(); ++i)
            lowest = std::min(lowest, depth(after[i]));
        int keptLowest = INT_MAX;
        std::size_t bad = 0;
        bool found = false;
        for (std::size_t k = 0; k < tail; ++k) {
            const int level = depth(after[after.size() - tail + k]);
            if (!(keptLowest < level || level <= lowest)) {
                bad = k;
                found = true;
                break;
            }
            keptLowest = std::min(keptLowest, level);
        }
        if (!found)
            return tail;
        tail -= bad + 1;
    }
}

} // namespace

bool updateTreeRows(Window& window, ControlData& c, const std::vector<TreeRow>& rows)
{
    auto* t = static_cast<QTreeWidget*>(c.widget);
    const std::vector<TreeRow>& before = c.treeRows;
    const std::size_t n = before.size(), m = rows.size();
    std::size_t head = 0;
    while (head < n && head < m && alike(before[head], rows[head]))
        ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && alike(before[n - 1 - tail], rows[m - 1 - tail]))
        ++tail;
    tail = keptAtEnd(before, rows, head, tail);
    std::vector<QTreeWidgetItem*> kept(c.rows.end() - std::ptrdiff_t(tail), c.rows.end());
    if (head == 0 && tail == 0) {
        t->clear();
    } else {
        // The old stretch goes last row first, so that no row outlives its parent.
        for (std::size_t i = n - tail; i-- > head;)
            delete c.rows[i];
    }

    // The parents in force after the rows kept at the start: parents[k], the last row of level k + 1.
    std::vector<QTreeWidgetItem*> parents;
    std::vector<std::size_t> parentRows;
    for (std::size_t i = 0; i < head; ++i) {
        const std::size_t level = std::size_t(depth(rows[i]));
        parents.resize(level);
        parentRows.resize(level);
        parents[level - 1] = c.rows[i];
        parentRows[level - 1] = i;
    }
    struct Run {
        QTreeWidgetItem* parent = nullptr; // nullptr: the top level
        std::size_t parentRow = 0;
        int index = 0;
        QList<QTreeWidgetItem*> items;
    };
    std::vector<Run> runs;
    std::vector<QTreeWidgetItem*> built;
    built.reserve(m - head - tail);
    int columns = t->columnCount();
    for (std::size_t i = head; i + tail < m; ++i) {
        QTreeWidgetItem* item = makeItem(c, rows, i);
        built.push_back(item);
        columns = std::max(columns, int(rows[i].cells.size()));
        const std::size_t level = std::size_t(depth(rows[i]));
        QTreeWidgetItem* parent = nullptr;
        std::size_t parentRow = 0;
        if (level > 1 && parents.size() >= level - 1 && parents[level - 2]) {
            parent = parents[level - 2];
            parentRow = parentRows[level - 2];
        }
        if (parent && parentRow >= head) {
            parent->addChild(item); // a parent built in this stretch is still detached
        } else if (!runs.empty() && runs.back().parent == parent) {
            runs.back().items.push_back(item);
        } else {
            // The run goes after the last row its parent had among the rows kept.
            QTreeWidgetItem* previous = parents.size() >= level ? parents[level - 1] : nullptr;
            int index = 0;
            if (previous && previous->parent() == parent)
                index = (parent ? parent->indexOfChild(previous) : t->indexOfTopLevelItem(previous)) + 1;
            runs.push_back({parent, parentRow, index, {item}});
        }
        parents.resize(level);
        parentRows.resize(level);
        parents[level - 1] = item;
        parentRows[level - 1] = i;
    }
    for (Run& run : runs) {
        if (run.parent)
            run.parent->insertChildren(run.index, run.items);
        else
            t->insertTopLevelItems(run.index, run.items);
    }
    if (columns > t->columnCount())
        t->setColumnCount(columns);

    c.rows.resize(head);
    c.rows.insert(c.rows.end(), built.begin(), built.end());
    c.rows.insert(c.rows.end(), kept.begin(), kept.end());
    if (n != m && !kept.empty()) {
        // The row numbers the kept rows carry move with the stretch; the view shows none of them.
        const QSignalBlocker quiet(t->model());
        for (std::size_t i = m - tail; i < m; ++i)
            c.rows[i]->setData(0, Qt::UserRole, int(i + 1));
    }
    c.treeRows = rows;

    // Open or close what changed: the new rows, the kept rows whose sign turned, and the parents
    // of the new stretch.
    auto settle = [&](std::size_t i) {
        QTreeWidgetItem* item = c.rows[i];
        item->setChildIndicatorPolicy(rows[i].level < 0 ? QTreeWidgetItem::ShowIndicator
                                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        const bool open = rows[i].level > 0 && item->childCount() > 0;
        if (item->isExpanded() != open)
            item->setExpanded(open);
    };
    for (std::size_t i = 0; i < m; ++i) {
        const bool changed =
            (i >= head && i + tail < m) ||
            (i < head ? before[i].level != rows[i].level : before[n - (m - i)].level != rows[i].level);
        if (changed) {
            settle(i);
            if (rows[i].icon && (i < head || i + tail >= m))
                c.rows[i]->setIcon(0, rowIconOf(c, rows, i));
        }
    }
    for (const Run& run : runs)
        if (run.parent)
            settle(run.parentRow);
    if (head > 0)
        settle(head - 1);
    for (std::size_t i = head; i + tail < m; ++i) {
        const TreeRow& r = rows[i];
        const Window::CellStyle style{r.text, r.background, r.selectedText, r.selectedBackground, 0};
        if (!(style == Window::CellStyle{}))
            window.setCellStyle(c.number, int(i) + 1, 1, style);
    }
    // Rows opened below others stand further in: the main column grows to what they need (and the
    // window for it, as far as its room allows), and the tree scrolls sideways where the window is
    // narrower, rather than cut their texts.
    return !built.empty() && static_cast<ListWidget*>(t)->widenMainColumnToRows();
}

void Window::setTreeIcons(int control, const std::vector<std::string>& files)
{
    ControlData& c = d->data(control);
    if (c.kind != ControlKind::Tree)
        throw std::logic_error("control " + std::to_string(control) + " is not a tree");
    c.iconFiles = files;
    c.iconPictures.clear();
    QStringList names; // for treeIcons() (list_icons.h)
    for (const std::string& file : files)
        names.append(QString::fromStdString(file));
    c.widget->setProperty(TreeIconsProperty, names);
    static_cast<ListWidget*>(c.widget)->setRowIcons(!files.empty());
}

int Window::rowIcon(int control, int row) const
{
    const ControlData& c = d->data(control);
    if (row < 1 || row > int(c.treeRows.size()))
        return 0;
    return c.treeRows[std::size_t(row - 1)].icon;
}

void Window::setColumnHidden(int control, int column, bool hidden)
{
    ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        throw std::logic_error("control " + std::to_string(control) + " is not a list");
    auto* t = static_cast<QTreeWidget*>(c.widget);
    if (column < 1)
        return;
    if (column > t->columnCount())
        t->setColumnCount(column);
    t->setColumnHidden(column - 1, hidden);
}

bool Window::columnHidden(int control, int column) const
{
    const ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        return false;
    return static_cast<const QTreeWidget*>(c.widget)->isColumnHidden(column - 1);
}

void Window::setMainColumn(int control, int column)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::List || c.kind == ControlKind::Tree)
        static_cast<ListWidget*>(c.widget)->setMainColumn(column - 1);
}

void Window::setFlagColumn(int control, int column)
{
    ControlData& c = d->data(control);
    if (c.kind == ControlKind::List || c.kind == ControlKind::Tree)
        static_cast<ListWidget*>(c.widget)->setFlagColumn(column - 1);
}

int Window::mainColumn(int control) const
{
    const ControlData& c = d->data(control);
    if (c.kind != ControlKind::List && c.kind != ControlKind::Tree)
        return 0;
    return static_cast<const ListWidget*>(c.widget)->mainColumn() + 1;
}

} // namespace rt
