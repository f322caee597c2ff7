#include "runtime/windows/list_widget.h"
#include "runtime/windows/opening_size.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace rt {

int ListWidget::measuring_ = 0;

ListWidget::ListWidget(QWidget* parent) : QTreeWidget(parent) {}

int ListWidget::sizeHintForColumn(int column) const
{
    ++measuring_;
    const int width = QTreeWidget::sizeHintForColumn(column);
    --measuring_;
    return width;
}

void ListWidget::setMainColumn(int column)
{
    QObject::disconnect(watch_);
    QHeaderView* h = header();
    main_ = column >= 0 && column < columnCount() ? column : -1;
    if (main_ < 0) {
        h->setStretchLastSection(true);
        updateGeometry();
        return;
    }
    // The main column takes what is left; no other column stretches.
    h->setStretchLastSection(false);
    h->setSectionResizeMode(main_, QHeaderView::Interactive);
    own_ = std::max(h->sectionSize(main_), MainChars * fontMetrics().averageCharWidth());
    watch_ = connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (fitting_)
            return;
        // A width given to the main column is its own from now on (a hidden column's 0 is not).
        if (logical == main_ && size > 0)
            own_ = size;
        fitMainColumn();
    });
    fitMainColumn();
    updateGeometry();
}

void ListWidget::setFlagColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    // The column asks for a mark's width: its title is in its tip.
    const int width = FlagChars * fontMetrics().averageCharWidth();
    QTreeWidgetItem* head = headerItem();
    head->setSizeHint(column, QSize(width, header()->sizeHint().height()));
    head->setToolTip(column, head->text(column));
    header()->resizeSection(column, width);
    updateGeometry();
}

void ListWidget::fitMainColumn()
{
    QHeaderView* h = header();
    if (main_ < 0 || main_ >= h->count() || h->isSectionHidden(main_))
        return;
    int others = 0;
    for (int i = 0; i < h->count(); ++i)
        if (i != main_ && !h->isSectionHidden(i))
            others += h->sectionSize(i);
    const int width = std::max(own_, viewport()->width() - others);
    if (h->sectionSize(main_) == width)
        return;
    fitting_ = true;
    h->resizeSection(main_, width);
    fitting_ = false;
}

bool ListWidget::widenMainColumnToRows()
{
    if (main_ < 0 || topLevelItemCount() == 0 || isColumnHidden(main_))
        return false;
    return widenMainColumnTo(sizeHintForColumn(main_));
}

bool ListWidget::widenMainColumnTo(int needed)
{
    const int wanted = std::min(needed, WidestChars * fontMetrics().averageCharWidth());
    if (wanted <= own_)
        return false;
    own_ = wanted;
    fitMainColumn();
    updateGeometry();
    return true;
}

bool ListWidget::fitColumnsToRows()
{
    const int count = columnCount();
    const int rows = std::min(topLevelItemCount(), MeasuredRows);
    if (rows == 0)
        return false;
    std::vector<char> holdsText(std::size_t(count), 0);
    for (int r = 0; r < rows; ++r) {
        const QTreeWidgetItem* item = topLevelItem(r);
        for (int c = 0; c < count; ++c)
            if (!holdsText[std::size_t(c)] && !item->text(c).trimmed().isEmpty())
                holdsText[std::size_t(c)] = 1;
    }
    QHeaderView* h = header();
    std::vector<int> needs(std::size_t(count), 0);
    for (int c = 0; c < count; ++c)
        if (holdsText[std::size_t(c)] && !isColumnHidden(c))
            needs[std::size_t(c)] = sizeHintForColumn(c);
    bool grew = false;
    // A main column without text leaves its part to the text column that needs the most room.
    if (main_ >= 0 && !isColumnHidden(main_) && !holdsText[std::size_t(main_)]) {
        const auto most = std::max_element(needs.begin(), needs.end());
        if (*most > 0) {
            const int empty = main_;
            setMainColumn(int(most - needs.begin()));
            fitting_ = true;
            h->resizeSection(empty, h->sectionSizeHint(empty));
            fitting_ = false;
            grew = true;
        }
    }
    const int character = fontMetrics().averageCharWidth();
    for (int c = 0; c < count; ++c) {
        const int wanted = std::min(needs[std::size_t(c)], MainChars * character);
        if (c != main_ && wanted > h->sectionSize(c)) {
            h->resizeSection(c, wanted);
            grew = true;
        }
    }
    // The main column's rows were measured above where its cells hold text.
    if (main_ >= 0 && !isColumnHidden(main_) &&
        (holdsText[std::size_t(main_)] ? widenMainColumnTo(needs[std::size_t(main_)])
                                       : widenMainColumnToRows()))
        grew = true;
    fitMainColumn();
    updateGeometry();
    return grew;
}

void ListWidget::changeEvent(QEvent* event)
{
    // A style sheet set since may measure rows otherwise under the same style.
    if (event->type() == QEvent::StyleChange)
        rowHeights_ = {};
    QTreeWidget::changeEvent(event);
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitMainColumn();
}

int ListWidget::columnsWidth() const
{
    const QHeaderView* h = header();
    int width = 0;
    for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i))
            width += i == main_ ? own_ : h->sectionSize(i);
    return width;
}

void ListWidget::setRowIcons(bool shown)
{
    if (rowIcons_ == shown)
        return;
    rowIcons_ = shown;
    updateGeometry();
}

// A row of one line of text, with an icon or without, as the cell delegate measures it. Every hint
// of the list asks it: it is measured again only where the font, the style or the icons' size changed.
int ListWidget::rowHeight(bool withIcon) const
{
    RowHeights& kept = rowHeights_;
    if (kept.style != style() || kept.font != font() || kept.iconSize != iconSize())
        kept = {style(), font(), iconSize(), {-1, -1}};
    int& height = kept.height[withIcon ? 1 : 0];
    if (height < 0)
        height = measureRowHeight(withIcon);
    return height;
}

int ListWidget::measureRowHeight(bool withIcon) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    if (withIcon) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        option.decorationSize = iconSize().isValid() ? iconSize() : QSize(small, small);
    }
    return std::max(style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height(),
                    iconSize().height());
}

int ListWidget::chromeHeight() const
{
    return 2 * frameWidth() + (isHeaderHidden() ? 0 : header()->sizeHint().height());
}

QSize ListWidget::sizeHint() const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int widest = WidestChars * fontMetrics().averageCharWidth();
    const int columns = columnsWidth();
    // Measured whole, the list asks for all its columns; else it scrolls them sideways beyond its
    // widest.
    const int shown = opening::whole() && !opening::givingWay() ? columns : std::min(columns, widest);
    const int width = std::max(QTreeWidget::sizeHint().width(), shown + 2 * frameWidth() + bar);
    return {width, chromeHeight() + PreferredRows * rowHeight(rowIcons_) + (columns > shown ? bar : 0)};
}

QSize ListWidget::minimumSizeHint() const
{
    const QSize plain = QTreeWidget::minimumSizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Wherever it stands, its window scrolls rather than take its useful rows from it.
    return {plain.width(),
            std::max(plain.height(), chromeHeight() + UsefulRows * rowHeight(rowIcons_) + bar)};
}

bool ListWidget::showsUsefulRows() const
{
    return viewport()->height() >= UsefulRows * rowHeight(rowIcons_);
}

} // namespace rt
