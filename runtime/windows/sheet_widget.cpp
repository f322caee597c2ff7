#include "runtime/windows/sheet_widget.h"

#include <QLayout>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace rt {

int SheetWidget::whole_ = 0;

namespace {

QSize leastOf(const QWidget* page)
{
    return page->minimumSizeHint().expandedTo(page->minimumSize());
}

// The sheet and every widget and layout between it and the window measure again.
void measureAgain(QWidget* sheet, const QWidget* window)
{
    for (QWidget* w = sheet; w; w = w->parentWidget()) {
        w->updateGeometry();
        if (QLayout* l = w->layout())
            l->invalidate();
        if (w == window)
            break;
    }
}

} // namespace

void SheetWidget::showTab(QWidget* page, bool shown)
{
    setTabVisible(indexOf(page), shown);
    bool any = false;
    for (int i = 0; i < count() && !any; ++i)
        any = isTabVisible(i);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(any ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    setSizePolicy(policy);
}

QSize SheetWidget::sizeHint() const
{
    return whole_ > 0 ? wholeSizeHint() : QTabWidget::sizeHint();
}

// The toolkit's least size counts the pages of hidden tabs as well: only the shown ones count here.
QSize SheetWidget::minimumSizeHint() const
{
    const QSize own = QTabWidget::minimumSizeHint();
    if (whole_ > 0)
        return own;
    int all = 0, shown = 0;
    for (int i = 0; i < count(); ++i) {
        const int least = leastOf(widget(i)).height();
        all = std::max(all, least);
        if (isTabVisible(i))
            shown = std::max(shown, least);
    }
    return {own.width(), own.height() - all + shown};
}

// What the sheet wants with every tab shown: its widest and tallest page under a bar of all its tabs.
QSize SheetWidget::wholeSizeHint() const
{
    // A bar of hidden tabs measures nothing: a bar of the same tabs, all shown, measures them.
    QTabBar tabs;
    tabs.setStyle(tabBar()->style());
    tabs.setFont(tabBar()->font());
    QSize pages(0, 0);
    for (int i = 0; i < count(); ++i) {
        pages = pages.expandedTo(widget(i)->sizeHint().expandedTo(leastOf(widget(i))));
        tabs.addTab(tabIcon(i), tabText(i));
    }
    QSize bar = tabs.sizeHint();
    if (usesScrollButtons())
        bar = bar.boundedTo({200, 200});
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.state = QStyle::State_None;
    const QSize inside(std::max(pages.width(), bar.width()), pages.height() + bar.height());
    return style()
        ->sizeFromContents(QStyle::CT_TabWidget, &option, inside, this)
        .expandedTo(QTabWidget::sizeHint());
}

SheetWidget::WholeSheets::WholeSheets(QWidget* window) : window_(window)
{
    ++whole_;
    for (SheetWidget* s : window_->findChildren<SheetWidget*>())
        measureAgain(s, window_);
}

SheetWidget::WholeSheets::~WholeSheets()
{
    --whole_;
    for (SheetWidget* s : window_->findChildren<SheetWidget*>())
        measureAgain(s, window_);
}

} // namespace rt
