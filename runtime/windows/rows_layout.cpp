#include "runtime/windows/rows_layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rt {

void RowsLayout::setGeometry(const QRect& rect)
{
    if (!shareShortHeight(rect))
        QVBoxLayout::setGeometry(rect);
}

// Lays the rows out when the height is short of what they want but above their least; false when
// the plain vertical box lays them out.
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
            row.least = row.wanted = item->heightForWidth(width);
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
    if (giving < 2)
        return false;
    const int room = inside.height() - fixed - gap * (int(rows.size()) - 1);
    if (room >= wanted || room <= least)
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
