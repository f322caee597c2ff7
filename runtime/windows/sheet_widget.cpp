#include "runtime/windows/sheet_widget.h"
#include "runtime/windows/opening_size.h"
#include "runtime/windows/rows_layout.h"
#include "runtime/windows/tab_accessibility.h"

#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace rt {

namespace {

QSize leastOf(const QWidget* page)
{
    return page->minimumSizeHint().expandedTo(page->minimumSize());
}

// The bar of a sheet. It asks for the room of its tabs' whole titles; given less, it shortens its
// longest titles, each to the same width, and leaves the others whole, so that every tab stays in
// view; only a bar too narrow even for that hides tabs behind its arrows. A shortened title keeps
// as many of its characters as its tab holds, and shows itself whole in its tip.
class SheetBar final : public QTabBar {
public:
    explicit SheetBar(QWidget* parent) : QTabBar(parent) { setElideMode(Qt::ElideRight); }

    QSize sizeHint() const override
    {
        int whole = 0;
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i))
                whole += QTabBar::tabSizeHint(i).width();
        const QSize laid = QTabBar::sizeHint();
        return {std::max(laid.width(), whole), laid.height()};
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        const QSize whole = QTabBar::tabSizeHint(index);
        if (measuringLeast_)
            return whole;
        keepMeasures();
        std::vector<int> widths;
        int sum = 0;
        for (int i = 0; i < count(); ++i) {
            if (isTabVisible(i)) {
                widths.push_back(i == index ? whole.width() : measured(i));
                sum += widths.back();
            }
        }
        if (sum <= width())
            return whole;
        // The widest width that the long titles can have side by side with the short ones whole.
        std::sort(widths.begin(), widths.end());
        int room = width(), left = int(widths.size()), longest = room;
        for (int w : widths) {
            if (w * left > room) {
                longest = room / left;
                break;
            }
            room -= w;
            --left;
        }
        // The toolkit measures a tab's least width through this very hint, with its title cut short.
        measuringLeast_ = true;
        const int least = QTabBar::minimumTabSizeHint(index).width();
        measuringLeast_ = false;
        if (longest < least)
            return whole; // no room even for shortened titles: the arrows
        return {std::min(whole.width(), longest), whole.height()};
    }

protected:
    // A shortened title without a tip of its own shows itself whole in its tip.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(e);
            const int index = tabAt(help->pos());
            if (index >= 0 && tabToolTip(index).isEmpty() &&
                tabRect(index).width() < QTabBar::tabSizeHint(index).width()) {
                QToolTip::showText(help->globalPos(), tabText(index), this, tabRect(index));
                return true;
            }
        }
        return QTabBar::event(e);
    }

private:
    // The toolkit asks each tab's hint as it lays out the bar, after every tab added too, and each
    // hint weighs every other tab's whole title: the titles' widths are kept, each measured again
    // only where its title or icon changed, all of them where what every tab is measured by changed
    // (the font, the style, the current tab, the tabs shown).
    void keepMeasures() const
    {
        std::vector<bool> shown(static_cast<std::size_t>(count()));
        for (int i = 0; i < count(); ++i)
            shown[std::size_t(i)] = isTabVisible(i);
        if (measuredBy_.font != font() || measuredBy_.style != style() ||
            measuredBy_.current != currentIndex() || measuredBy_.iconSize != iconSize() ||
            measuredBy_.shown != shown) {
            measuredBy_ = {font(), style(), currentIndex(), iconSize(), std::move(shown)};
            measured_.clear();
        }
        measured_.resize(std::size_t(count()));
    }
    // The width of a tab's whole title as the toolkit measures it (keepMeasures first).
    int measured(int index) const
    {
        Measured& m = measured_[std::size_t(index)];
        const QString text = tabText(index);
        const qint64 icon = tabIcon(index).cacheKey();
        if (m.width < 0 || m.text != text || m.icon != icon)
            m = {text, icon, QTabBar::tabSizeHint(index).width()};
        return m.width;
    }

    struct Measured {
        QString text;
        qint64 icon = 0;
        int width = -1;
    };
    struct MeasuredBy {
        QFont font;
        const QStyle* style = nullptr;
        int current = -1;
        QSize iconSize;
        std::vector<bool> shown;
    };
    mutable std::vector<Measured> measured_; // by tab
    mutable MeasuredBy measuredBy_;
    mutable bool measuringLeast_ = false;
};

} // namespace

SheetWidget::SheetWidget(QWidget* parent) : QTabWidget(parent)
{
    offerShownTabsOnly();
    setTabBar(new SheetBar(this));
    // Measuring the page it shows, the sheet and what holds it measure again for another page.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (inScrollingPart(this))
            measureAgain(this, window());
    });
}

void SheetWidget::showTab(QWidget* page, bool shown)
{
    setTabVisible(indexOf(page), shown);
    tabsShownChanged(this);
    bool any = false;
    for (int i = 0; i < count() && !any; ++i)
        any = isTabVisible(i);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(any ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    setSizePolicy(policy);
}

QWidget* SheetWidget::pageAlone() const
{
    if (opening::whole() || currentIndex() < 0 || !isTabVisible(currentIndex()) || !inScrollingPart(this))
        return nullptr;
    return currentWidget();
}

int SheetWidget::pageWidth(int width) const
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.state = QStyle::State_None;
    return width - style()->sizeFromContents(QStyle::CT_TabWidget, &option, {0, 0}, this).width();
}

// The bar and the frame around the page as the style lays them out (the toolkit's own hints count
// the pane's overlap with the bar twice).
int SheetWidget::heightAround(int page) const
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, std::max(width(), 1), 1000);
    return page + option.rect.height() -
           style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).height();
}

QSize SheetWidget::sizeHint() const
{
    if (opening::whole())
        return wholeSizeHint();
    const QSize own = QTabWidget::sizeHint();
    if (const QWidget* page = pageAlone())
        return {own.width(), heightAround(page->sizeHint().expandedTo(leastOf(page)).height())};
    return own;
}

// The toolkit's least size counts the pages of hidden tabs as well: only the shown ones count here.
QSize SheetWidget::minimumSizeHint() const
{
    const QSize own = QTabWidget::minimumSizeHint();
    if (opening::whole())
        return own;
    if (const QWidget* page = pageAlone())
        return {own.width(), heightAround(leastOf(page).height())};
    int all = 0, shown = 0;
    for (int i = 0; i < count(); ++i) {
        const int least = leastOf(widget(i)).height();
        all = std::max(all, least);
        if (isTabVisible(i))
            shown = std::max(shown, least);
    }
    return {own.width(), own.height() - all + shown};
}

// The toolkit's height for the width is its tallest page's at the width.
int SheetWidget::heightForWidth(int width) const
{
    QWidget* page = pageAlone();
    if (!page)
        return QTabWidget::heightForWidth(width);
    const int wanted =
        page->hasHeightForWidth() ? page->heightForWidth(pageWidth(width)) : page->sizeHint().height();
    return heightAround(std::max(wanted, leastOf(page).height()));
}

int SheetWidget::leastHeightForWidth(int width) const
{
    if (QWidget* page = pageAlone())
        return heightAround(
            std::max(leastOf(page).height(), rt::leastHeightForWidth(page, pageWidth(width))));
    int usual = 0, atWidth = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) {
            const int least = leastOf(widget(i)).height();
            usual = std::max(usual, least);
            atWidth = std::max({atWidth, least, rt::leastHeightForWidth(widget(i), pageWidth(width))});
        }
    return minimumSizeHint().height() - usual + atWidth;
}

// What the sheet wants with every tab shown: its widest and tallest page under a bar of all its tabs.
QSize SheetWidget::wholeSizeHint() const
{
    QSize pages(0, 0);
    for (int i = 0; i < count(); ++i)
        pages = pages.expandedTo(widget(i)->sizeHint().expandedTo(leastOf(widget(i))));
    // The whole bar, not the toolkit's part of it for a bar with scroll arrows: the window opens wide
    // enough for every tab's title where its room allows.
    QSize bar = wholeBar();
    if (opening::givingWay() && usesScrollButtons())
        bar = bar.boundedTo({200, 200});
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.state = QStyle::State_None;
    const QSize inside(std::max(pages.width(), bar.width()), pages.height() + bar.height());
    return style()
        ->sizeFromContents(QStyle::CT_TabWidget, &option, inside, this)
        .expandedTo(QTabWidget::sizeHint());
}

void SheetWidget::changeEvent(QEvent* event)
{
    // A style sheet set since may measure the bar otherwise under the same style.
    if (event->type() == QEvent::StyleChange)
        wholeBar_ = {};
    QTabWidget::changeEvent(event);
}

// A bar of hidden tabs measures nothing: a bar of the same tabs, all shown, measures them. The
// window measures its opening size several times as it opens, each time asking this: the bar is
// measured again only where a tab's title or icon, or the bar's font or style, changed since.
QSize SheetWidget::wholeBar() const
{
    const QTabBar* own = tabBar();
    std::vector<std::pair<QString, qint64>> tabs;
    tabs.reserve(std::size_t(count()));
    for (int i = 0; i < count(); ++i)
        tabs.emplace_back(tabText(i), tabIcon(i).cacheKey());
    if (!wholeBar_.size.isValid() || wholeBar_.style != own->style() || wholeBar_.font != own->font() ||
        wholeBar_.tabs != tabs) {
        QTabBar bar;
        bar.setStyle(own->style());
        bar.setFont(own->font());
        for (int i = 0; i < count(); ++i)
            bar.addTab(tabIcon(i), tabText(i));
        wholeBar_ = {own->style(), own->font(), std::move(tabs), bar.sizeHint()};
    }
    return wholeBar_.size;
}

} // namespace rt
