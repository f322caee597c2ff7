/*
 * Moves and sizes by hand the controls that no layout holds, once the window's size has changed. A
 * resizer's Init notes the opening size, and Resize computes places from the opening geometry
 * instead of the last one, so rounding errors do not add up over many resizes. TakeEvent passes on
 * the resize event alone, and Resize compares the present size with the last one seen before doing
 * work. Init must run first, since Resize gives false while no window is set. The list zoom shares
 * no state with the resizers.
 */
#include "library/browse/window_resizer.h"

#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QLayout>
#include <QRect>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lib {

namespace {

WindowGeometry geometryOf(const QWidget* w)
{
    const QRect r = w->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// Controls whose parent has a layout follow the window through it (the window layer lays out every
// row of a window or a tab that way); only the others are placed by hand.
bool inLayouts(const QWidget* w)
{
    return w->parentWidget() && w->parentWidget()->layout() != nullptr;
}

// Gives 0 for a control that is not a tree list, so the result can be summed over controls of
// different kinds.
int visibleRows(QWidget* w)
{
    auto* t = qobject_cast<QTreeWidget*>(w);
    if (!t)
        return 0;
    // An empty list has no row to measure, so the height is then estimated from the font. Whole
    // rows are counted: a viewport of 205 with rows of 20 gives 10, and a list too low for one row
    // still counts 1.
    int h = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : 0;
    if (h <= 0)
        h = t->fontMetrics().height() + 4;
    return std::max(1, t->viewport()->height() / h);
}

} // namespace

void WindowResizer::Init(rt::Window& window, int kind, bool setMinimum, int minWidth, int minHeight,
                         bool setMaximum, int maxWidth, int maxHeight)
{
    window_ = &window;
    QWidget* frame = window.frame();
    // The size it opened with is the window's own, not the room it fills when it opened maximised.
    const QSize own = window.normalFrameSize();
    if (setMinimum)
        frame->setMinimumSize(minWidth ? minWidth : own.width(), minHeight ? minHeight : own.height());
    if (setMaximum)
        frame->setMaximumSize(maxWidth ? maxWidth : own.width(), maxHeight ? maxHeight : own.height());
    // Proportions are measured on the window's body, while the limits above go to the frame. Equal
    // values here make Resize give false until the size really changes.
    ORIGWIN = PREVIOUSWIN = geometryOf(window.widget());
    CONQUEUE.clear();
    for (int n : window.controlNumbers()) {
        QWidget* w = window.control(n);
        if (!w)
            continue;
        Control c;
        c.ID = n;
        c.TYPE = int(window.kind(n));
        if (kind == 2) {
            switch (window.kind(n)) {
            case rt::ControlKind::Entry:
            case rt::ControlKind::DropList:
            case rt::ControlKind::Combo:
            case rt::ControlKind::Spin:
                c.RESSTRATEGY = 2;
                break;
            case rt::ControlKind::Button:
            case rt::ControlKind::Check:
            case rt::ControlKind::Option:
                c.RESSTRATEGY = 3;
                break;
            default:
                break;
            }
        }
        c.POS = geometryOf(w);
        CONQUEUE.push_back(c);
    }
    std::sort(CONQUEUE.begin(), CONQUEUE.end(),
              [](const Control& a, const Control& b) { return a.ID < b.ID; });
}

bool WindowResizer::TakeEvent(int eventNumber)
{
    return eventNumber == rt::event::Resize && Resize();
}

bool WindowResizer::Resize()
{
    if (!window_)
        return false;
    QWidget* body = window_->widget();
    const WindowGeometry now = geometryOf(body);
    if (now.WIDTH == PREVIOUSWIN.WIDTH && now.HEIGHT == PREVIOUSWIN.HEIGHT)
        return false;
    PREVIOUSWIN = now;
    // Opened 400 wide and now 600, rx is 1.5: a control at x 10 with width 101 goes to 15 with
    // width 152. An original size of 0 would divide by zero, so the ratio is then 1.
    const double rx = ORIGWIN.WIDTH ? double(now.WIDTH) / double(ORIGWIN.WIDTH) : 1.0;
    const double ry = ORIGWIN.HEIGHT ? double(now.HEIGHT) / double(ORIGWIN.HEIGHT) : 1.0;
    std::vector<std::pair<QWidget*, QRect>> moves;
    for (const Control& c : CONQUEUE) {
        QWidget* w = window_->control(c.ID);
        if (!w || inLayouts(w))
            continue;
        const int width = (c.RESSTRATEGY & 1) ? int(c.POS.WIDTH) : int(std::lround(double(c.POS.WIDTH) * rx));
        const int height =
            (c.RESSTRATEGY & 2) ? int(c.POS.HEIGHT) : int(std::lround(double(c.POS.HEIGHT) * ry));
        const QRect place(int(std::lround(double(c.POS.XPOS) * rx)), int(std::lround(double(c.POS.YPOS) * ry)),
                          width, height);
        if (w->geometry() != place)
            moves.emplace_back(w, place);
    }
    if (moves.empty())
        return true;
    // All moves of one resize are painted together. Turning the updates off and on again walks every
    // widget of the window, so it is done only when something moves.
    body->setUpdatesEnabled(false);
    for (const auto& [w, place] : moves)
        w->setGeometry(place);
    body->setUpdatesEnabled(true);
    return true;
}

void WindowResizer::Kill()
{
    // The window stays set, so a later Resize still follows the size but has no controls to move.
    CONQUEUE.clear();
}

void ProportionalResizer::Init(rt::Window& window, bool resizeWidth, bool resizeHeight,
                               bool originalIsMinimum, bool borderBeyondMinimum)
{
    window_ = &window;
    QWidget* body = window.widget();
    ORIGWINW = LASTWINW = body->width();
    ORIGWINH = LASTWINH = body->height();
    RESIZEW = resizeWidth;
    RESIZEH = resizeHeight;
    ORIGISMIN = originalIsMinimum;
    BORDERBEYONDMIN = borderBeyondMinimum;
    QWidget* frame = window.frame();
    // Limits the frame can hold itself: a fixed width or height, and the opening size as the minimum;
    // the size it opened with is the window's own, not the room it fills when it opened maximised.
    const QSize own = window.normalFrameSize();
    if (!RESIZEW)
        frame->setFixedWidth(own.width());
    if (!RESIZEH)
        frame->setFixedHeight(own.height());
    // With BORDERBEYONDMIN the frame may shrink further, and Resize then keeps the controls laid
    // out for the opening size.
    if (ORIGISMIN && !BORDERBEYONDMIN)
        frame->setMinimumSize(own.width(), own.height());
    CONTROL.clear();
    NCONTROLS = 0;
    LASTBROWSEROWS = 0;
}

void ProportionalResizer::AddControl(int control, double rx, double ry, double rw, double rh)
{
    if (!window_)
        return;
    QWidget* w = window_->control(control);
    if (!w)
        return;
    // The place at this moment is the base for later moves, while growth counts from the size at
    // Init; the two agree if the window has not been resized in between.
    const QRect r = w->geometry();
    CONTROL.push_back({control, r.x(), r.y(), r.width(), r.height(), rx, ry, rw, rh});
    ++NCONTROLS;
    LASTBROWSEROWS += visibleRows(w);
}

bool ProportionalResizer::TakeEvent(int eventNumber)
{
    return eventNumber == rt::event::Resize && Resize();
}

bool ProportionalResizer::Resize()
{
    if (!window_)
        return false;
    QWidget* body = window_->widget();
    int width = body->width(), height = body->height();
    // Below the minimum the controls stay laid out for the minimum.
    if (!RESIZEW || (ORIGISMIN && width < ORIGWINW))
        width = ORIGWINW;
    if (!RESIZEH || (ORIGISMIN && height < ORIGWINH))
        height = ORIGWINH;
    // Each factor is the share of the window's growth that a control takes: opened at 400 and now
    // 500, RX 0.5 moves X from 10 to 60. Controls go in the order of registration when the window
    // shrinks and in reverse when it grows.
    auto place = [&](bool horizontal, int growth, bool forward) {
        const int n = int(CONTROL.size());
        for (int k = 0; k < n; ++k) {
            const Control& c = CONTROL[std::size_t(forward ? k : n - 1 - k)];
            QWidget* w = window_->control(c.N);
            if (!w || inLayouts(w))
                continue;
            // Starting from the present geometry leaves a side whose factor is 0 as it is.
            // moveLeft keeps the width and setWidth keeps the left edge, so the two do not disturb
            // each other.
            QRect r = w->geometry();
            if (horizontal) {
                if (c.RX != 0)
                    r.moveLeft(c.X + int(std::lround(growth * c.RX)));
                if (c.RW != 0)
                    r.setWidth(c.W + int(std::lround(growth * c.RW)));
            } else {
                if (c.RY != 0)
                    r.moveTop(c.Y + int(std::lround(growth * c.RY)));
                if (c.RH != 0)
                    r.setHeight(c.H + int(std::lround(growth * c.RH)));
            }
            w->setGeometry(r);
        }
    };
    // The comparison uses the limited width, so dragging further below the minimum repeats no
    // moves.
    if (width != LASTWINW)
        place(true, width - ORIGWINW, width < LASTWINW);
    bool changed = false;
    if (height != LASTWINH) {
        place(false, height - ORIGWINH, height < LASTWINH);
        int rows = 0;
        for (const Control& c : CONTROL)
            if (c.RH != 0)
                if (QWidget* w = window_->control(c.N))
                    rows += visibleRows(w);
        changed = rows != LASTBROWSEROWS;
        LASTBROWSEROWS = rows;
    }
    LASTWINW = width;
    LASTWINH = height;
    return changed;
}

void ProportionalResizer::Kill()
{
    CONTROL.clear();
    NCONTROLS = 0;
}

void ZOOMLIST(rt::Window& window, int control, const std::string& operation)
{
    QWidget* w = window.control(control);
    if (!w)
        return;
    rt::Font f = window.font(control);
    // A size of 0 or less in the window's font falls back to the widget's own point size.
    int size = f.size > 0 ? f.size : w->font().pointSize();
    if (operation == "+")
        size += 2;
    else if (operation == "-")
        size = 8;
    else
        return;
    rt::Font g;
    g.size = size;
    window.setFont(control, g);
}

} // namespace lib
