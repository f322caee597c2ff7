#include "runtime/windows/opening_size.h"

#include "runtime/windows/list_widget.h"
#include "runtime/windows/sheet_widget.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace rt {

namespace opening {

namespace {

int whole_ = 0;
int givingWay_ = 0;

void measureAll(QWidget* window)
{
    // A line of controls keeps the size it measured until the window is laid out again: the controls
    // its procedure hid, showed or filled since (buttons, a count's label, a list's rows) would count
    // as they stood then. Every line measures afresh.
    for (QLayout* l : window->findChildren<QLayout*>())
        l->invalidate();
    for (SheetWidget* s : window->findChildren<SheetWidget*>())
        measureAgain(s, window);
    for (ListWidget* l : window->findChildren<ListWidget*>())
        measureAgain(l, window);
}

} // namespace

Measuring::Measuring(QWidget* window, int& inForce) : window_(window), inForce_(inForce)
{
    ++inForce_;
    measureAll(window_);
}

Measuring::~Measuring()
{
    --inForce_;
    measureAll(window_);
}

Whole::Whole(QWidget* window) : Measuring(window, whole_) {}

GivingWay::GivingWay(QWidget* window) : Measuring(window, givingWay_) {}

bool whole()
{
    return whole_ > 0;
}

bool givingWay()
{
    return givingWay_ > 0;
}

} // namespace opening

void measureAgain(QWidget* widget, const QWidget* window)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        w->updateGeometry();
        if (QLayout* l = w->layout())
            l->invalidate();
        if (w == window)
            break;
    }
}

bool inScrollingPart(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w) && w->objectName() == QLatin1String(ScrollingPartName))
            return true;
    return false;
}

} // namespace rt
