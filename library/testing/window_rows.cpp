// Where a window shows an empty band among its rows.
#include "library/testing/window_rows.h"

#include "runtime/values/number_text.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <set>

namespace lib {

namespace {

// The rows a list or tree shows at least, wherever it stands.
constexpr int UsefulRows = 5;

std::string number(int n)
{
    return rt::numberText(std::int64_t(n));
}

// The whole rows of one line that the view shows under its header, measured by its first row, or by a
// line of its font where it has none.
int rowsShown(const QTreeView* view)
{
    if (!view->model())
        return 0;
    int row = 0;
    if (view->model()->rowCount() > 0) {
        row = view->visualRect(view->model()->index(0, 0)).height();
    } else {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        option.font = view->font();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Ag");
        row = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
    }
    return row > 0 ? view->viewport()->height() / row : 0;
}

// The controls of one line: none of them is ever lower than its text needs.
const std::set<rt::ControlKind> OneLine = {
    rt::ControlKind::Entry, rt::ControlKind::Button, rt::ControlKind::Check,   rt::ControlKind::DropList,
    rt::ControlKind::Spin,  rt::ControlKind::Combo,  rt::ControlKind::Progress};

// The layout that holds the widget as an item of its own, and that item.
struct Holder {
    QLayout* layout = nullptr;
    QLayoutItem* item = nullptr;
};

Holder holderIn(QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return {layout, item};
        if (QLayout* inner = item->layout())
            if (const Holder h = holderIn(inner, widget); h.layout)
                return h;
    }
    return {};
}

// The height an item wants at a width.
int wanted(QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

bool growsDown(const QLayoutItem* item)
{
    return item->expandingDirections() & Qt::Vertical;
}

// The height the line of the control wants: a line of controls side by side (a label and its field)
// or a grid's row what its highest control wants, a control alone what it wants itself; -1 where the
// control or its line can use any height (a list or a multi-line text in it or beside it).
int lineWants(QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    const Holder h = parent && parent->layout() ? holderIn(parent->layout(), control) : Holder{};
    if (!h.item || growsDown(h.item))
        return -1;
    if (auto* grid = qobject_cast<QGridLayout*>(h.layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(h.item), &row, &column, &rows, &columns);
        int most = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem* cell = grid->itemAtPosition(row, c);
            if (!cell || cell->isEmpty())
                continue;
            if (growsDown(cell))
                return -1;
            most = std::max(most, wanted(cell, cell->geometry().width()));
        }
        return most;
    }
    auto* line = qobject_cast<QBoxLayout*>(h.layout);
    if (!line || line->direction() == QBoxLayout::TopToBottom || line->direction() == QBoxLayout::BottomToTop)
        return wanted(h.item, control->width());
    return growsDown(line) ? -1 : wanted(line, line->geometry().width());
}

// The part of the widget in view as the window stands, in its own coordinates: inside the window and
// inside every scrolling part around it.
QRect partInView(const QWidget* widget, const QWidget* frame)
{
    QRect seen = widget->rect();
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if ((area && area->viewport() == p) || p == frame)
            seen &= QRect(widget->mapFrom(p, QPoint(0, 0)), p->size());
        if (p == frame)
            break;
    }
    return seen;
}

class Look {
public:
    explicit Look(rt::Window& w) : w_(w) {}

    // What the window shows as it stands now.
    void now()
    {
        for (int n : w_.controlNumbers()) {
            const rt::ControlKind kind = w_.kind(n);
            QWidget* c = w_.control(n);
            if (!c || !c->isVisible())
                continue;
            if (kind == rt::ControlKind::Tab)
                lastRowInView(c);
            const auto* label = qobject_cast<QLabel*>(c);
            const auto* group = qobject_cast<QGroupBox*>(c);
            if (kind == rt::ControlKind::Label && label && label->pixmap().isNull())
                noTallerThanItsLine(c, "label", label->text());
            else if ((kind == rt::ControlKind::Group || kind == rt::ControlKind::Option) && group)
                noTallerThanItsLine(c, "group", group->title());
            if (kind == rt::ControlKind::List || kind == rt::ControlKind::Tree)
                usefulRows(c);
            else if (label ? label->pixmap().isNull() : OneLine.count(kind) > 0)
                noLowerThanItsText(c);
        }
    }

    std::vector<std::string> faults;

private:
    // The tab page the widget stands on, or the window.
    std::string pageOf(const QWidget* widget) const
    {
        for (const QWidget* p = widget->parentWidget(); p && p != w_.widget(); p = p->parentWidget())
            if (const int n = p->property("rtControl").toInt(); n && w_.kind(n) == rt::ControlKind::Tab)
                return p->objectName().toStdString();
        return "the window";
    }

    void add(const std::string& fault)
    {
        if (std::find(faults.begin(), faults.end(), fault) == faults.end())
            faults.push_back(fault);
    }

    void noTallerThanItsLine(QWidget* c, const char* what, const QString& text)
    {
        const int wants = lineWants(c);
        if (wants >= 0 && c->height() > wants)
            add(pageOf(c) + ": " + what + " \"" + text.toStdString() + "\" " + number(c->width()) + "×" +
                number(c->height()) + ", its line wants " + number(wants));
    }

    // A list or tree shows its useful rows under its header, above its sideways scroll bar.
    void usefulRows(QWidget* c)
    {
        const auto* view = qobject_cast<const QTreeView*>(c);
        if (const int rows = view ? rowsShown(view) : UsefulRows; rows < UsefulRows)
            add(pageOf(c) + ": list " + c->objectName().toStdString() + " shows " + number(rows) + " rows, " +
                number(c->width()) + "×" + number(c->height()));
    }

    // A label or a one-line control is as high as its text needs at its width.
    void noLowerThanItsText(QWidget* c)
    {
        const int needs = c->hasHeightForWidth() ? c->heightForWidth(c->width())
                                                 : c->minimumSizeHint().expandedTo(c->minimumSize()).height();
        if (c->height() < needs)
            add(pageOf(c) + ": " + c->objectName().toStdString() + " " + number(c->width()) + "×" +
                number(c->height()) + ", its text needs " + number(needs));
    }

    // A page whose rows its view holds whole shows its last row without scrolling.
    void lastRowInView(QWidget* page)
    {
        if (!page->layout() || growsDown(page->layout()))
            return;
        const QRect seen = partInView(page, w_.frame());
        const int wants =
            page->hasHeightForWidth() ? page->heightForWidth(page->width()) : page->sizeHint().height();
        if (seen.isEmpty() || seen.top() > 0 || wants > seen.bottom() + 1)
            return;
        int lowest = 0;
        std::string last;
        for (int n : w_.controlNumbers()) {
            QWidget* c = w_.control(n);
            if (w_.kind(n) == rt::ControlKind::Tab || !c || !page->isAncestorOf(c) || !c->isVisibleTo(page))
                continue;
            if (const int bottom = c->mapTo(page, QPoint(0, c->height())).y(); bottom > lowest) {
                lowest = bottom;
                last = c->objectName().toStdString();
            }
        }
        if (lowest > seen.bottom() + 1)
            add(page->objectName().toStdString() + ": its last row " + last + " lies out of view");
    }

    rt::Window& w_;
};

// The sheets within the scope that stand on no other sheet within it.
std::vector<int> sheetsWithin(rt::Window& w, const QWidget* scope)
{
    std::vector<int> sheets;
    for (int n : w.controlNumbers())
        if (w.kind(n) == rt::ControlKind::Sheet && scope->isAncestorOf(w.control(n)))
            sheets.push_back(n);
    std::vector<int> direct;
    for (int s : sheets)
        if (std::none_of(sheets.begin(), sheets.end(), [&](int other) {
                return other != s && w.control(other)->isAncestorOf(w.control(s));
            }))
            direct.push_back(s);
    return direct;
}

// Chooses every shown tab of the sheets within the scope in turn, looking at the window on each, and
// the tab each sheet showed again at the end.
void visit(DriverWindow& w, const QWidget* scope, Look& look)
{
    for (int s : sheetsWithin(w.window(), scope)) {
        auto* tabs = static_cast<QTabWidget*>(w.window().control(s));
        if (!tabs->isVisible() || !tabs->isEnabled())
            continue;
        const int own = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            if (tabs->currentIndex() != i) {
                w.choose(s, i + 1);
                look.now();
            }
            visit(w, tabs->widget(i), look);
        }
        if (tabs->currentIndex() != own)
            w.choose(s, own + 1);
    }
}

} // namespace

std::vector<std::string> emptyBands(DriverWindow& w)
{
    Look look(w.window());
    look.now();
    if (w.window().frame()->isEnabled())
        visit(w, w.window().widget(), look);
    return look.faults;
}

bool wholeInView(const DriverWindow& w, const ControlRef& control)
{
    const QWidget* c = w.widget(control);
    return c->isVisible() && partInView(c, w.window().frame()) == c->rect();
}

int scrollsDown(const DriverWindow& w)
{
    // A window scrolls inside only through the scroll area that the window layer gives it.
    const auto* scroll = w.window().widget()->findChild<QScrollArea*>(QStringLiteral("?SCROLL"));
    return scroll && scroll->isVisible() ? scroll->verticalScrollBar()->maximum() : 0;
}

int rowsInView(const DriverWindow& w, const ControlRef& list)
{
    const auto* view = qobject_cast<const QTreeView*>(w.widget(list));
    return view ? rowsShown(view) : 0;
}

} // namespace lib
