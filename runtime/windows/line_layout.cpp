#include "runtime/windows/line_layout.h"

#include "runtime/windows/opening_size.h"

#include <QLabel>

#include <algorithm>
#include <cstdint>

namespace rt {

void LineLayout::setWraps(bool wraps)
{
    if (wraps == wraps_)
        return;
    wraps_ = wraps;
    invalidate();
}

bool LineLayout::wrapsAt(int width) const
{
    return wraps_ && width < QHBoxLayout::minimumSize().width();
}

// Wrapping, the line is as narrow as its widest control.
QSize LineLayout::minimumSize() const
{
    const QSize side = QHBoxLayout::minimumSize();
    if (!wraps_)
        return side;
    const QMargins m = contentsMargins();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty() && !item->spacerItem())
            widest = std::max(widest, item->minimumSize().width());
    return {std::min(side.width(), widest + m.left() + m.right()), side.height()};
}

bool LineLayout::hasHeightForWidth() const
{
    return wraps_ || QHBoxLayout::hasHeightForWidth();
}

int LineLayout::heightForWidth(int width) const
{
    if (wrapsAt(width))
        return wrappedHeight(width, false);
    return QHBoxLayout::hasHeightForWidth() ? QHBoxLayout::heightForWidth(width)
                                            : QHBoxLayout::sizeHint().height();
}

int LineLayout::minimumHeightForWidth(int width) const
{
    if (wrapsAt(width))
        return wrappedHeight(width, true);
    return QHBoxLayout::hasHeightForWidth() ? QHBoxLayout::minimumHeightForWidth(width)
                                            : QHBoxLayout::minimumSize().height();
}

// The controls in their order, each on the line it takes at the width: a line takes controls while
// their least widths fit, a label only with the control after it; each then grows towards the width
// it wants, and those that stretch take what is left.
std::vector<LineLayout::Placed> LineLayout::wrapped(int width) const
{
    const QMargins m = contentsMargins();
    const int inside = width - m.left() - m.right();
    const int gap = std::max(0, spacing());
    std::vector<QLayoutItem*> shown;
    std::vector<int> stretches;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty() && !item->spacerItem()) {
            shown.push_back(item);
            stretches.push_back(stretch(i));
        }
    std::vector<Placed> placed;
    int line = 0, used = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QLayoutItem* item = shown[i];
        const int least = item->minimumSize().width();
        // A label stays on the line of the control it names, the one after it.
        int needed = least;
        if (qobject_cast<QLabel*>(item->widget()) && i + 1 < shown.size())
            needed += gap + shown[i + 1]->minimumSize().width();
        bool first = placed.empty();
        if (!first && used + gap + needed > inside) {
            ++line;
            used = 0;
            first = true;
        }
        used += (first ? 0 : gap) + least;
        placed.push_back({item, line, least, stretches[i]});
    }
    for (auto from = placed.begin(); from != placed.end();) {
        const auto to =
            std::find_if(from, placed.end(), [&](const Placed& p) { return p.line != from->line; });
        widen(from, to, inside - usedWidth(from, to, gap));
        from = to;
    }
    return placed;
}

int LineLayout::usedWidth(std::vector<Placed>::iterator from, std::vector<Placed>::iterator to, int gap)
{
    int used = 0;
    for (auto p = from; p != to; ++p)
        used += p->width + (p != from ? gap : 0);
    return used;
}

// The controls of one line share its spare width: first towards the widths they want, then those
// that stretch take what is left, up to their most.
void LineLayout::widen(std::vector<Placed>::iterator from, std::vector<Placed>::iterator to, int spare)
{
    auto beyond = [](const Placed& p) { return std::max(0, p.item->sizeHint().width() - p.width); };
    int wanted = 0, stretching = 0;
    for (auto p = from; p != to; ++p) {
        wanted += beyond(*p);
        stretching += p->stretch > 0;
    }
    if (spare > 0 && wanted > 0) {
        const int given = std::min(spare, wanted);
        // Counted along the line, so that the parts add up whatever the rounding.
        std::int64_t before = 0, counted = 0;
        for (auto p = from; p != to; ++p) {
            before += beyond(*p);
            const std::int64_t upTo = given * before / wanted;
            p->width += int(upTo - counted);
            counted = upTo;
        }
        spare -= given;
    }
    if (spare <= 0 || stretching == 0)
        return;
    for (auto p = from; p != to; ++p)
        if (p->stretch > 0)
            p->width += std::clamp(p->item->maximumSize().width() - p->width, 0, spare / stretching);
}

// The height of each line of the controls placed: its tallest control's at the width it was given.
std::vector<int> LineLayout::lineHeights(const std::vector<Placed>& placed, bool least)
{
    std::vector<int> heights;
    for (const Placed& p : placed) {
        if (p.line >= int(heights.size()))
            heights.push_back(0);
        const QLayoutItem* item = p.item;
        int h = least ? item->minimumSize().height() : item->sizeHint().height();
        if (item->hasHeightForWidth())
            h = least ? item->minimumHeightForWidth(p.width) : item->heightForWidth(p.width);
        heights.back() = std::max(heights.back(), h);
    }
    return heights;
}

int LineLayout::wrappedHeight(int width, bool least) const
{
    const QMargins m = contentsMargins();
    const std::vector<int> heights = lineHeights(wrapped(width), least);
    int height = m.top() + m.bottom() + std::max(0, spacing()) * std::max(0, int(heights.size()) - 1);
    for (int h : heights)
        height += h;
    return height;
}

void LineLayout::setGeometry(const QRect& rect)
{
    if (!wrapsAt(rect.width())) {
        QHBoxLayout::setGeometry(rect);
        return;
    }
    QLayout::setGeometry(rect);
    const QRect inside = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    const std::vector<Placed> placed = wrapped(rect.width());
    const std::vector<int> heights = lineHeights(placed, false);
    int x = inside.left(), y = inside.top();
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (k > 0 && placed[k].line != placed[k - 1].line) {
            y += heights[placed[k - 1].line] + gap;
            x = inside.left();
        }
        placed[k].item->setGeometry(QRect(x, y, placed[k].width, heights[placed[k].line]));
        x += placed[k].width + gap;
    }
}

void wrapLabelsAndLines(QWidget* body, QWidget* frame)
{
    for (QLabel* label : body->findChildren<QLabel*>())
        label->setWordWrap(true);
    for (QLayout* layout : body->findChildren<QLayout*>()) {
        auto* line = dynamic_cast<LineLayout*>(layout);
        if (!line || line->wraps())
            continue;
        line->setWraps(true);
        // The layouts around it and the widgets up to the window measure again.
        for (QObject* p = line->parent(); auto* around = qobject_cast<QLayout*>(p); p = p->parent())
            around->invalidate();
        if (line->parentWidget())
            measureAgain(line->parentWidget(), frame);
    }
}

} // namespace rt
