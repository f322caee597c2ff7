#include "runtime/windows/rows_layout.h"

#include "runtime/windows/sheet_widget.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rt {

namespace {

// The least height of a row at the width. One whose height does not depend on its width: its least.
// One that wraps: a line or a label no less than it wants at the width; a sheet or a group that can
// grow as little as its own rows at the width (its lists giving way), not what it wants.
int rowLeast(QLayoutItem* item, int width)
{
    if (!item->hasHeightForWidth())
        return item->minimumSize().height();
    const int given = std::max(item->minimumSize().width(), std::min(width, item->maximumSize().width()));
    const int wanted = item->heightForWidth(given);
    if (!(item->expandingDirections() & Qt::Vertical))
        return wanted;
    const int least =
        item->widget() ? leastHeightForWidth(item->widget(), given) : item->minimumHeightForWidth(given);
    return std::min(wanted, std::max(least, item->minimumSize().height()));
}

} // namespace

int leastHeightForWidth(QWidget* widget, int width)
{
    if (auto* sheet = dynamic_cast<SheetWidget*>(widget))
        return sheet->leastHeightForWidth(width);
    QLayout* layout = widget->layout();
    if (!layout || !layout->hasHeightForWidth())
        return widget->minimumSizeHint().expandedTo(widget->minimumSize()).height();
    auto* rows = dynamic_cast<RowsLayout*>(layout);
    if (!rows)
        return layout->totalMinimumHeightForWidth(width);
    const QMargins m = widget->contentsMargins();
    return rows->leastHeightForWidth(width - m.left() - m.right()) + m.top() + m.bottom();
}

int RowsLayout::leastHeightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    int least = m.top() + m.bottom(), shown = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty()) {
            least += rowLeast(item, width - m.left() - m.right());
            ++shown;
        }
    return least + std::max(0, spacing()) * std::max(0, shown - 1);
}

void RowsLayout::setGeometry(const QRect& rect)
{
    if (!shareShortHeight(rect) && !keepRowsAtTop(rect))
        QVBoxLayout::setGeometry(rect);
}

// Lays the rows out at the heights they want, from the top, when the height is more than they want
// and none of them can use more (no list, tree, multi-line text or sheet among them): the vertical box
// would share the rest among its labels, lines and groups, which then stand apart with empty bands
// between them. False when the vertical box lays them out.
bool RowsLayout::keepRowsAtTop(const QRect& rect)
{
    if (expandingDirections() & Qt::Vertical)
        return false;
    const int wanted = hasHeightForWidth() ? heightForWidth(rect.width()) : sizeHint().height();
    if (rect.height() <= wanted)
        return false;
    QVBoxLayout::setGeometry(QRect(rect.topLeft(), QSize(rect.width(), wanted)));
    return true;
}

// Lays the rows out when the height is short of what they want but no less than their least; false
// when the plain vertical box lays them out. The vertical box counts a row that wraps (a sheet, a
// group of wrapped labels) as needing what it wants at the width: short of that it would take the
// height from the tallest rows alike, a list's least rows and a label's second line among them.
bool RowsLayout::shareShortHeight(const QRect& rect)
{
    const int gap = spacing();
    if (gap < 0 || direction() != TopToBottom)
        return false;
    struct Row {
        QLayoutItem* item;
        int least, wanted, height;
    };
    const QRect inside = rect.marginsRemoved(contentsMargins());
    std::vector<Row> rows;
    int fixed = 0, least = 0, wanted = 0, giving = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (item->isEmpty())
            continue;
        if (stretch(i) > 0)
            return false;
        Row row{item, item->minimumSize().height(), item->sizeHint().height(), 0};
        if (item->hasHeightForWidth()) {
            const int width =
                std::max(item->minimumSize().width(), std::min(inside.width(), item->maximumSize().width()));
            row.wanted = item->heightForWidth(width);
            row.least = rowLeast(item, inside.width());
        }
        row.wanted = std::max(row.wanted, row.least);
        if (row.wanted > row.least) {
            least += row.least;
            wanted += row.wanted;
            ++giving;
        } else {
            fixed += row.wanted;
        }
        rows.push_back(row);
    }
    if (giving == 0)
        return false;
    const int room = inside.height() - fixed - gap * (int(rows.size()) - 1);
    if (room >= wanted || room < least)
        return false;
    // Each row that gives way keeps its least and takes its part of the rest by what it wants beyond.
    const std::int64_t rest = room - least, beyond = wanted - least;
    std::int64_t given = 0, before = 0;
    for (Row& row : rows) {
        if (row.wanted == row.least) {
            row.height = row.wanted;
            continue;
        }
        // Counted along the rows, so that the parts add up to the rest whatever the rounding.
        before += row.wanted - row.least;
        const std::int64_t upTo = rest * before / beyond;
        row.height = row.least + int(upTo - given);
        given = upTo;
    }
    QLayout::setGeometry(rect);
    int y = inside.top();
    for (const Row& row : rows) {
        row.item->setGeometry(QRect(inside.left(), y, inside.width(), row.height));
        y += row.height + gap;
    }
    return true;
}

} // namespace rt
