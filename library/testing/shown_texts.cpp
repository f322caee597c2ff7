// The texts of a window as a user reads them at the widths they are shown at: an entry's characters
// in view, a list cell's text shortened with "…" where its column is too narrow (and the cells that
// are), a tab's title as its bar paints it.
#include "library/testing/shown_texts.h"

#include <QPlainTextEdit>

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lib {

namespace {

[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// The style options the toolkit paints a line and a tab with (its own protected members, reached
// through their declaring class).
struct LineOptions : QLineEdit {
    static void of(const QLineEdit& line, QStyleOptionFrame* option)
    {
        (line.*(&LineOptions::initStyleOption))(option);
    }
};
struct CellOptions : QStyledItemDelegate {
    static void of(const QStyledItemDelegate& cells, QStyleOptionViewItem* option, const QModelIndex& index)
    {
        (cells.*(&CellOptions::initStyleOption))(option, index);
    }
};
struct TabOptions : QTabBar {
    static void of(const QTabBar& bar, int index, QStyleOptionTab* option)
    {
        (bar.*(&TabOptions::initStyleOption))(option, index);
    }
};

// The toolkit's index of the item's cell (its own protected member, reached through its declaring
// class).
struct TreeIndex : QTreeWidget {
    static QModelIndex of(const QTreeWidget& tree, const QTreeWidgetItem* item, int column)
    {
        return (tree.*(&TreeIndex::indexFromItem))(item, column);
    }
};

// The width that the tree's cell (column from 0) leaves its text: an item view leaves a margin at
// each side of the text, and its icon's width before it.
int textRoom(const QTreeWidget& tree, const QTreeWidgetItem* item, int column)
{
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    int room = tree.visualRect(TreeIndex::of(tree, item, column)).width() - 2 * margin;
    if (!item->icon(column).isNull())
        room -= tree.iconSize().width() + margin;
    return room;
}

// The characters of the line's text from its start that stand whole in its text's room.
std::string charactersInView(const QLineEdit& line)
{
    QStyleOptionFrame option;
    LineOptions::of(line, &option);
    // The toolkit keeps two pixels of the room on each side free of text.
    constexpr int LineMargin = 2;
    const QRect room = line.style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, &line)
                           .marginsRemoved(line.textMargins())
                           .adjusted(LineMargin, 0, -LineMargin, 0);
    const QString text = line.text();
    const QFontMetrics fm = line.fontMetrics();
    int shown = int(text.size());
    while (shown > 0 && fm.horizontalAdvance(text.left(shown)) > room.width())
        --shown;
    return text.left(shown).toStdString();
}

} // namespace

std::string shownTabTitle(const QTabBar& bar, int index)
{
    QStyleOptionTab option;
    TabOptions::of(bar, index, &option);
    return option.text.toStdString();
}

std::string shownText(const DriverWindow& w, const ControlRef& control)
{
    QWidget* c = w.widget(control);
    if (const auto* line = qobject_cast<const QLineEdit*>(c))
        return charactersInView(*line);
    if (w.window().kind(w.number(control)) == rt::ControlKind::Tab) {
        for (QWidget* p = c ? c->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* sheet = qobject_cast<QTabWidget*>(p))
                return shownTabTitle(*sheet->tabBar(), sheet->indexOf(c));
    }
    fail("window \"" + w.title() + "\": " + control.describe() + " is not an entry or a tab");
}

bool readOnly(const DriverWindow& w, const ControlRef& control)
{
    QWidget* c = w.widget(control);
    const auto* e = qobject_cast<const QLineEdit*>(c);
    const auto* t = qobject_cast<const QPlainTextEdit*>(c);
    return (e && e->isReadOnly()) || (t && t->isReadOnly());
}

std::vector<std::string> DriverWindow::cutTexts(const ControlRef& control, int column) const
{
    auto* t = qobject_cast<QTreeWidget*>(widget(control));
    if (!t)
        fail("window \"" + title_ + "\": " + control.describe() + " is not a list or tree");
    std::vector<std::string> cut;
    for (QTreeWidgetItemIterator it(t, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        QTreeWidgetItem* item = *it;
        bool reached = true;
        for (QTreeWidgetItem* p = item->parent(); p && reached; p = p->parent())
            reached = p->isExpanded();
        if (!reached)
            continue;
        const QString text = item->text(column - 1);
        if (QFontMetrics(item->font(column - 1)).horizontalAdvance(text) > textRoom(*t, item, column - 1))
            cut.push_back(text.toStdString());
    }
    return cut;
}

std::string shownCell(const DriverWindow& w, const ControlRef& control, int row, int column)
{
    auto* t = qobject_cast<QTreeWidget*>(w.widget(control));
    if (!t)
        fail("window \"" + w.title() + "\": " + control.describe() + " is not a list");
    QTreeWidgetItem* item = t->topLevelItem(row - 1);
    if (!item || column < 1 || column > t->columnCount())
        fail("window \"" + w.title() + "\": " + control.describe() + " has no cell " + std::to_string(row) +
             ", " + std::to_string(column));
    const int room = textRoom(*t, item, column - 1);
    // The list's way of cutting, or the cell's own as its painter reads it.
    QStyleOptionViewItem option;
    option.textElideMode = t->textElideMode();
    if (const auto* cells = qobject_cast<const QStyledItemDelegate*>(t->itemDelegate()))
        CellOptions::of(*cells, &option, TreeIndex::of(*t, item, column - 1));
    return QFontMetrics(item->font(column - 1))
        .elidedText(item->text(column - 1), option.textElideMode, room)
        .toStdString();
}

} // namespace lib
