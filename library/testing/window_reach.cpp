// Whether a window lies where a user reaches it: inside the frame's window area (or the screen, for
// a window outside the frame) with its last buttons in view, and on the screen itself.
#include "library/testing/window_driver.h"
#include "library/testing/window_screen.h"

#include "runtime/values/number_text.h"
#include "runtime/windows/push_button.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace lib {

namespace {

// The lines of the window's own controls in their order, a scrolling part's lines in its place: a
// line is a widget alone or a row of them.
void collectLines(QLayout* layout, std::vector<QLayoutItem*>& lines)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        auto* scroll = qobject_cast<QScrollArea*>(item->widget());
        if (scroll && scroll->widget() && scroll->widget()->layout())
            collectLines(scroll->widget()->layout(), lines);
        else if (qobject_cast<QVBoxLayout*>(item->layout()))
            collectLines(item->layout(), lines);
        else
            lines.push_back(item);
    }
}

// The shown push buttons of the last line of the window's own that holds any.
std::vector<QAbstractButton*> lastButtons(QWidget* body)
{
    std::vector<QLayoutItem*> lines;
    if (body->layout())
        collectLines(body->layout(), lines);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::vector<QAbstractButton*> buttons;
        auto take = [&](QWidget* w) {
            if (w && rt::isPushButton(w) && w->isVisibleTo(body))
                buttons.push_back(static_cast<QAbstractButton*>(w));
        };
        if (QLayout* row = (*line)->layout())
            for (int i = 0; i < row->count(); ++i)
                take(row->itemAt(i)->widget());
        else
            take((*line)->widget());
        if (!buttons.empty())
            return buttons;
    }
    return {};
}

// Inside the window and inside every scrolling part around it, as it stands.
bool inView(const QWidget* widget, const QWidget* frame)
{
    if (!frame->rect().contains(QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size())))
        return false;
    for (const QWidget* p = widget->parentWidget(); p && p != frame; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p &&
            !p->rect().contains(QRect(widget->mapTo(p, QPoint(0, 0)), widget->size())))
            return false;
    }
    return true;
}

QRect onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

std::string sizeText(const QRect& r)
{
    return rt::numberText(std::int64_t(r.width())) + "×" + rt::numberText(std::int64_t(r.height()));
}

// "642×310 at 12,40"
std::string describe(const QRect& r)
{
    return sizeText(r) + " at " + rt::numberText(std::int64_t(r.x())) + "," +
           rt::numberText(std::int64_t(r.y()));
}

} // namespace

bool DriverWindow::fits() const
{
    QWidget* f = window().frame();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f); sub && sub->mdiArea()) {
        if (!sub->mdiArea()->viewport()->rect().contains(sub->geometry()))
            return false;
    } else {
        const QScreen* screen = f->screen();
        if (!screen || !screen->availableGeometry().contains(f->frameGeometry()))
            return false;
    }
    for (QAbstractButton* b : lastButtons(window().widget()))
        if (!inView(b, f))
            return false;
    return true;
}

std::string DriverWindow::placement() const
{
    QWidget* f = window().frame();
    QRect room;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f); sub && sub->mdiArea())
        room = sub->mdiArea()->viewport()->rect();
    else if (const QScreen* screen = f->screen())
        room = screen->availableGeometry();
    return describe(f->frameGeometry()) + " in " + sizeText(room);
}

std::vector<std::string> offScreen(const DriverWindow& window)
{
    QWidget* f = window.window().frame();
    const QScreen* screen = f->screen();
    if (!screen)
        return {"the window has no screen"};
    const QRect work = screen->availableGeometry();
    std::vector<std::string> off;
    const auto check = [&](const QRect& at, const std::string& what) {
        if (!work.contains(at))
            off.push_back(what + " " + describe(at) + " on a screen of " + describe(work));
    };
    auto* sub = qobject_cast<QMdiSubWindow*>(f);
    check(sub ? onScreen(f) : f->frameGeometry(), "the window");
    for (QAbstractButton* b : lastButtons(window.window().widget()))
        check(onScreen(b), "the button \"" + b->text().toStdString() + "\"");
    // A maximised window of the area has no title bar of its own: its window buttons stand at the
    // right end of the frame's menu bar.
    if (sub && sub->mdiArea() && sub->isMaximized())
        for (const QMenuBar* bar : sub->mdiArea()->window()->findChildren<QMenuBar*>())
            if (const QWidget* buttons = bar->cornerWidget(Qt::TopRightCorner);
                buttons && buttons->isVisible())
                check(onScreen(buttons), "the maximised window's buttons");
    return off;
}

} // namespace lib
