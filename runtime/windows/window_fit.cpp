// How large a window opens: the size its controls want, held to its room (the frame's window area,
// or the screen for a window outside the frame). A window larger than its room first wraps its
// labels and its lines of controls, then lets its lists and texts give way down to their least; only
// a window that is still larger scrolls inside, and then the rows of buttons that end it stay below
// the scrolling part, in view. What a procedure puts into the window while it opens (the rows of its
// lists, controls it shows or hides) counts as well: before its thread first waits for the user, the
// window takes the size of that.
#include "runtime/windows/line_layout.h"
#include "runtime/windows/list_widget.h"
#include "runtime/windows/opening_size.h"
#include "runtime/windows/push_button.h"
#include "runtime/windows/rows_layout.h"
#include "runtime/windows/sheet_widget.h"
#include "runtime/windows/window.h"
#include "runtime/windows/window_state.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace rt {

namespace {

// Room for the title bar's icon and its minimise, maximise and close buttons beside the title.
constexpr int TitleBarExtra = 110;

// A line of the window that holds buttons and nothing else (spaces between them aside).
bool buttonsOnly(QLayoutItem* item)
{
    if (QWidget* w = item->widget())
        return isPushButton(w);
    QLayout* line = item->layout();
    if (!line)
        return false;
    bool any = false;
    for (int i = 0; i < line->count(); ++i) {
        QLayoutItem* part = line->itemAt(i);
        if (part->spacerItem())
            continue;
        if (!part->widget() || !isPushButton(part->widget()))
            return false;
        any = true;
    }
    return any;
}

// The controls of a window that scrolls inside. Given a width, they ask for their rows' least height
// at it (the lines that wrap as high as they wrap), not the height they want: the scroll area gives
// them the height of its view where that holds them, their lists taking what the view leaves, and
// scrolls only as far as their least needs.
class ScrolledRows final : public QWidget {
public:
    int heightForWidth(int width) const override
    {
        return std::max(leastHeightForWidth(const_cast<ScrolledRows*>(this), width),
                        minimumSizeHint().height());
    }
};

} // namespace

QRect Window::State::room() const
{
    if (sub && sub->mdiArea())
        return sub->mdiArea()->viewport()->rect();
    if (const QScreen* screen = frame()->screen())
        return screen->availableGeometry();
    return {};
}

void Window::State::place()
{
    QWidget* f = frame();
    // The window opens with room for every tab of its sheets, those its procedure shows later too,
    // and for every column of its lists.
    const opening::Whole whole(f);
    if (scroll) {
        // The size that shows the scrolling part whole, as far as the room allows, measured as the
        // window is laid out at its present size (a window restored from maximised has not been yet):
        // with its scroll bars where its rows need them, its lists measuring with theirs.
        layOutNow();
        for (ListWidget* list : scroll->widget()->findChildren<ListWidget*>())
            measureAgain(list, f);
        const QSize wanted = f->size() + (scroll->widget()->sizeHint() - scroll->viewport()->size());
        f->resize(wanted.boundedTo(room().size()));
    } else {
        f->adjustSize();
        // A window is at least as wide as its title with the title bar's icon and buttons beside it,
        // so that a small window still shows what it is.
        const int titleWidth = f->fontMetrics().horizontalAdvance(f->windowTitle()) + TitleBarExtra;
        if (f->width() < titleWidth)
            f->resize(titleWidth, f->height());
        giveWayInto(room());
        fitInto(room());
    }
    if (f->isVisible())
        keepInRoom();
    placed = f->size();
    placeWhenBack = false;
}

void Window::State::keepInRoom()
{
    QWidget* f = frame();
    const QRect r = room();
    if (r.isEmpty())
        return;
    const QRect at = sub ? f->geometry() : f->frameGeometry();
    const QPoint inside(std::clamp(at.x(), r.left(), std::max(r.left(), r.right() + 1 - at.width())),
                        std::clamp(at.y(), r.top(), std::max(r.top(), r.bottom() + 1 - at.height())));
    if (inside != at.topLeft())
        f->move(f->pos() + (inside - at.topLeft()));
}

// Tab bars and lists whose whole titles and columns are wider than the room give way (titles
// shortened, columns scrolled sideways) rather than wrap the window's labels: the window then takes
// what it needs with them giving way, widened to the room for them.
void Window::State::giveWayInto(const QRect& r)
{
    QWidget* f = frame();
    if (r.isEmpty() || f->width() <= r.width())
        return;
    {
        const opening::GivingWay givingWay(f);
        f->adjustSize();
    }
    if (f->width() < r.width())
        f->resize(r.width(), f->height());
}

// A window never opens larger than its room: its labels and lines wrap first, its lists and texts
// give way next, and what is still too large scrolls inside the window.
void Window::State::fitInto(const QRect& r)
{
    QWidget* f = frame();
    if (r.isEmpty())
        return;
    if (f->width() > r.width()) {
        // The frame's border and title bar around the body take their part of the room.
        const int border = f->sizeHint().width() - body->sizeHint().width();
        wrapLabelsAndLines(body, f);
        body->setMaximumWidth(std::max(0, r.width() - border));
        f->adjustSize();
        body->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (f->width() <= r.width() && f->height() <= r.height()) {
        growToLeast(r);
        return;
    }
    const QSize least = f->minimumSizeHint().expandedTo(f->minimumSize());
    if (least.width() <= r.width()) {
        // Narrower, its wrapped lines and labels take the height they need at the width it gets.
        QSize to = f->size().boundedTo(r.size());
        QLayout* whole = f->layout();
        const bool wraps = whole && whole->hasHeightForWidth();
        if (std::max(least.height(), wraps ? whole->totalMinimumHeightForWidth(to.width()) : 0) <=
            r.height()) {
            if (wraps && to.width() < f->width())
                to.setHeight(std::clamp(whole->totalHeightForWidth(to.width()), to.height(), r.height()));
            f->resize(to);
            return;
        }
    }
    scrollWithin(f->size(), r);
}

// A window inside its room at a size of its own (its procedure's) lower than its rows need at its
// width, its lists' useful rows and its labels' lines among them, grows to that as far as the room
// allows, and scrolls inside where the room does not hold it.
void Window::State::growToLeast(const QRect& r)
{
    QWidget* f = frame();
    QLayout* whole = f->layout();
    if (scroll || !whole)
        return;
    int least = f->minimumSizeHint().expandedTo(f->minimumSize()).height();
    if (whole->hasHeightForWidth())
        least = std::max(least, whole->totalMinimumHeightForWidth(f->width()));
    if (least <= f->height())
        return;
    if (least <= r.height())
        f->resize(f->width(), least);
    else
        scrollWithin(f->size(), r);
}

// Scrolls the window's controls inside it, the window taking the size they want with room for the
// scroll bars, as far as its room allows.
void Window::State::scrollWithin(const QSize& wanted, const QRect& r)
{
    QWidget* f = frame();
    const int bar = f->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Beside the scroll bar the lines may have less width than they want: they wrap rather than
    // scroll sideways.
    if (wanted.width() + bar > r.width())
        wrapLabelsAndLines(body, f);
    scrollBody();
    f->resize(std::min(wanted.width() + bar, r.width()), std::min(wanted.height() + bar, r.height()));
}

// Puts the window's controls into a scroll area that fills the window, but for the rows of buttons
// that end it: they stand below the scroll area.
void Window::State::scrollBody()
{
    if (scroll)
        return;
    // Moving the controls takes the focus from the one the procedure gave it; it gets it back.
    const QPointer<QWidget> focused = body->focusWidget();
    QVBoxLayout* rows = containers[0].rows;
    std::vector<QLayoutItem*> foot;
    while (rows->count() > 1 && buttonsOnly(rows->itemAt(rows->count() - 1)))
        foot.insert(foot.begin(), rows->takeAt(rows->count() - 1));
    auto* content = new ScrolledRows;
    content->setLayout(rows); // takes the controls along with their lines
    containers[0].widget = content;
    scroll = new QScrollArea(body);
    scroll->setObjectName(QLatin1String(ScrollingPartName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* whole = new QVBoxLayout(body);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(scroll);
    // In the scrolling part the sheets measure otherwise (opening_size.h).
    for (SheetWidget* sheet : content->findChildren<SheetWidget*>())
        measureAgain(sheet, content);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    if (foot.empty())
        return;
    auto* buttons = new QVBoxLayout;
    const QMargins m = rows->contentsMargins();
    buttons->setContentsMargins(m.left(), rows->spacing(), m.right(), m.bottom());
    for (QLayoutItem* item : foot) {
        if (QLayout* line = item->layout())
            buttons->addLayout(line); // a line is its own layout item
        else
            buttons->addItem(item);
    }
    whole->addLayout(buttons);
    // The buttons below come after the scrolling part in the focus chain, as they stood after the
    // window's other controls before.
    QWidget* previous = content;
    while (content->isAncestorOf(previous->nextInFocusChain()))
        previous = previous->nextInFocusChain();
    for (int i = 0; i < buttons->count(); ++i) {
        QLayoutItem* item = buttons->itemAt(i);
        QLayout* line = item->layout();
        for (int j = 0; j < (line ? line->count() : 1); ++j)
            if (QWidget* w = line ? line->itemAt(j)->widget() : item->widget()) {
                QWidget::setTabOrder(previous, w);
                previous = w;
            }
    }
}

bool Window::State::takesTheRoom() const
{
    if (!self->maximizeBox())
        return false;
    for (const auto& [number, c] : controls)
        if (c.kind == ControlKind::List || c.kind == ControlKind::Tree)
            return true;
    return false;
}

// A maximised window fills its room whatever its controls want: what the room cannot hold wraps
// its labels and lines first and then scrolls inside, with the rows of buttons that end it in view.
void Window::State::fitMaximized()
{
    QWidget* f = frame();
    const QRect r = room();
    if (r.isEmpty())
        return;
    auto least = [f] { return f->minimumSizeHint().expandedTo(f->minimumSize()); };
    if (least().width() > r.width())
        wrapLabelsAndLines(body, f);
    if (!scroll && (least().width() > r.width() || least().height() > r.height()))
        scrollBody();
    if (sub && f->geometry() != r)
        f->setGeometry(r);
}

// Controls shown after the window opened (the buttons a chosen job offers, a line that says the
// password was wrong, a sheet of a chosen row's lists) get their room from the window, not from the
// other controls: the window grows by the height they need beyond the room it has to spare, as far as
// its room allows. Where that leaves a list of the window fewer than its useful rows, the window
// scrolls inside instead, each of its rows at the height it wants, as it does where it opens too
// large for its room. before: the height the window wanted while they were hidden.
void Window::State::growForShown(int before)
{
    QWidget* f = frame();
    if (opening || scroll || !f || !f->isVisible() || f->isMaximized() || f->isMinimized())
        return;
    const int needed = f->sizeHint().height() - before;
    const int spare = std::max(0, f->height() - before);
    const int wanted = f->height() + needed - spare;
    const QRect r = room();
    if (wanted <= f->height() || r.isEmpty())
        return;
    f->resize(f->width(), std::min(wanted, r.height()));
    if (wanted > r.height() && listsSqueezed())
        scrollWithin({f->width(), wanted}, r);
    keepInRoom();
    placed = f->size();
}

// Laid out at its present size, a list or tree of the window shows fewer than its useful rows.
bool Window::State::listsSqueezed() const
{
    layOutNow();
    for (const auto& [number, c] : controls)
        if ((c.kind == ControlKind::List || c.kind == ControlKind::Tree) && c.widget->isVisible() &&
            !static_cast<const ListWidget*>(c.widget)->showsUsefulRows())
            return true;
    return false;
}

// A text given to a control after the window opened (a count beside a check box, say) widens the
// window as far as its room allows rather than cutting what stands on that line.
void Window::State::widenForContents()
{
    if (mayWiden())
        widenTo(frame()->minimumSizeHint().width());
}

// Rows opened in a tree after the window opened stand further in: the window widens for its tree's
// main column, as far as its room allows, before the tree scrolls sideways.
void Window::State::widenForRows(QWidget* tree)
{
    if (!mayWiden())
        return;
    measureAgain(tree, frame());
    widenTo(frame()->sizeHint().width());
}

// An open window that its procedure or user left at a size of its own, not maximised or scrolling.
bool Window::State::mayWiden() const
{
    QWidget* f = frame();
    return shown && !opening && !scroll && f && f->isVisible() && !f->isMaximized() && !f->isMinimized();
}

void Window::State::widenTo(int width)
{
    QWidget* f = frame();
    const QRect r = room();
    if (width <= f->width() || r.isEmpty())
        return;
    f->resize(std::min(width, r.width()), f->height());
    keepInRoom();
    placed = f->size();
}

void Window::State::settle()
{
    opening = false;
    QWidget* f = frame();
    if (!f || !f->isVisible())
        return;
    for (auto& [number, c] : controls)
        if (c.kind == ControlKind::List || c.kind == ControlKind::Tree)
            static_cast<ListWidget*>(c.widget)->fitColumnsToRows();
    if (f->isMaximized()) {
        fitMaximized();
        placeWhenBack = true;
        return;
    }
    if (f->size() != placed) {
        // The procedure gave the window a size of its own meanwhile: that size stays, held to the room.
        fitInto(room());
        keepInRoom();
        placed = f->size();
        return;
    }
    place();
}

bool isPushButton(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
           !qobject_cast<const QRadioButton*>(w);
}

} // namespace rt
