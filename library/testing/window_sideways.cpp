// What of a window a user reaches only by scrolling it sideways.
#include "library/testing/window_driver.h"

#include <QScrollArea>
#include <QScrollBar>

namespace lib {

std::vector<std::string> DriverWindow::reachedOnlySideways() const
{
    std::vector<std::string> beyond;
    const rt::Window& w = window();
    // A window scrolls inside only through the scroll area that the window layer gives it.
    auto* scroll = w.widget()->findChild<QScrollArea*>(QStringLiteral("?SCROLL"));
    if (!scroll || !scroll->widget())
        return beyond;
    QWidget* content = scroll->widget();
    const int seen = scroll->viewport()->width();
    if (content->width() <= seen)
        return beyond;
    for (int n : w.controlNumbers()) {
        QWidget* c = w.control(n);
        if (!c || !content->isAncestorOf(c) || !c->isVisibleTo(content))
            continue;
        const QPoint at = c->mapTo(content, QPoint(0, 0));
        if (at.x() + c->width() > seen)
            beyond.push_back(c->objectName().toStdString());
    }
    return beyond;
}

} // namespace lib
