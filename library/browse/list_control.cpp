#include "library/browse/list_control.h"

#include "runtime/threads/program_thread.h"
#include "runtime/windows/list_text.h"
#include "runtime/windows/window.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace lib {

namespace {

// The height of a row of a list before the list has rows of its own (a list opening measures its
// first page by it): a row of text as the list's style sizes an item of its view, which is what the
// view's rows of one line of text take.
int rowHeightOf(const QTreeWidget& list)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int height = list.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &list).height();
    return height > 0 ? height : list.fontMetrics().height() + 4;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Watches the list's widget, its viewport and its header for presses, the wheel and resizes.
struct ListControl::State : QObject {
    ListControl* owner = nullptr;
    QPointer<QTreeWidget> tree;
    QPointer<QScrollBar> thumb;
    bool paged = false;
    int zone = mouseZone::Rows;
    int column = 0;
    int key = 0;
    int dragged = 0;
    bool settingThumb = false;
    // The texts replaceTexts put into the rows last: a refilled page compares its texts with them
    // instead of reading every cell back from the list. Any other change to the rows (the model
    // tells of it; replaceTexts itself keeps the model quiet) makes them unknown again.
    std::vector<std::vector<std::string>> shown;
    bool shownKnown = false;
    void forgetShown() { shownKnown = false; }

    void placeThumb()
    {
        if (!thumb || !tree)
            return;
        // Beside the rows: from just below the header, whose height is the one the view gives it
        // when it lays itself out (its current height may not be laid out yet), to the rows' bottom.
        const int w = thumb->sizeHint().width();
        const QRect r = tree->contentsRect();
        const QHeaderView* header = tree->header();
        const int top = header->isHidden()
                            ? r.top()
                            : r.top() + std::max(header->minimumHeight(), header->sizeHint().height());
        thumb->setGeometry(r.right() - w + 1, top, w, std::max(0, r.bottom() - top + 1));
        thumb->raise();
    }

    bool eventFilter(QObject* object, QEvent* e) override
    {
        if (!tree)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint at = m->position().toPoint();
            if (object == tree->header()->viewport()) {
                zone = mouseZone::Header;
                column = tree->header()->logicalIndexAt(at) + 1;
            } else if (object == tree->viewport()) {
                zone = mouseZone::Rows;
                column = tree->header()->logicalIndexAt(at.x()) + 1;
            }
            key = m->button() == Qt::RightButton ? rt::key::MouseRight : 0;
            if (key && object == tree->viewport()) {
                // The right button asks for the popup menu: the list's Accepted with that key.
                if (QTreeWidgetItem* item = tree->itemAt(at))
                    tree->setCurrentItem(item);
                owner->window().post(rt::event::Accepted, owner->list());
                return true;
            }
            break;
        }
        case QEvent::Wheel:
            if (paged && object == tree->viewport()) {
                const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
                if (dy != 0)
                    owner->window().post(dy > 0 ? listEvent::ScrollUp : listEvent::ScrollDown, owner->list());
                return true;
            }
            break;
        case QEvent::Resize:
        case QEvent::Move:
            // The rows' viewport moves when the header gets its height.
            if (object == tree.data() || object == tree->viewport())
                placeThumb();
            break;
        default:
            break;
        }
        return false;
    }
};

ListControl::ListControl(rt::Window& window, int list, bool paged)
    : window_(window), list_(list), d(std::make_unique<State>())
{
    d->owner = this;
    d->paged = paged;
    d->tree = qobject_cast<QTreeWidget*>(window.control(list));
    if (!d->tree)
        return;
    QAbstractItemModel* model = d->tree->model();
    State* s = d.get();
    QObject::connect(model, &QAbstractItemModel::dataChanged, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::columnsInserted, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::modelReset, s, &State::forgetShown);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, s, &State::forgetShown);
    d->tree->installEventFilter(d.get());
    d->tree->viewport()->installEventFilter(d.get());
    d->tree->header()->viewport()->installEventFilter(d.get());
    QObject::connect(d->tree->header(), &QHeaderView::sectionPressed, d.get(), [s = d.get()](int section) {
        s->zone = mouseZone::Header;
        s->column = section + 1;
        s->key = 0;
        // A press on the header is an alert of the list; the zone tells it from a key.
        s->owner->window().post(rt::event::AlertKey, s->owner->list());
    });
    d->tree->header()->setSectionsClickable(true);
    // Rows of one height: the view lays out a refilled page without measuring every row.
    d->tree->setUniformRowHeights(true);
    if (paged) {
        d->tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        d->thumb = new QScrollBar(Qt::Vertical, d->tree);
        d->thumb->setObjectName("rtListThumb");
        d->thumb->setRange(0, 100);
        d->thumb->setPageStep(10);
        d->thumb->setFocusPolicy(Qt::NoFocus);
        QObject::connect(d->thumb, &QScrollBar::actionTriggered, d.get(), [s = d.get()](int action) {
            if (s->settingThumb)
                return;
            int ev = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                ev = listEvent::ScrollDown;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                ev = listEvent::ScrollUp;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                ev = listEvent::PageDown;
                break;
            case QAbstractSlider::SliderPageStepSub:
                ev = listEvent::PageUp;
                break;
            case QAbstractSlider::SliderToMinimum:
                ev = listEvent::ScrollTop;
                break;
            case QAbstractSlider::SliderToMaximum:
                ev = listEvent::ScrollBottom;
                break;
            default:
                break;
            }
            if (ev)
                s->owner->window().post(ev, s->owner->list());
        });
        QObject::connect(d->thumb, &QScrollBar::sliderReleased, d.get(), [s = d.get()] {
            s->dragged = s->thumb->value();
            s->owner->window().post(listEvent::ScrollDrag, s->owner->list());
        });
        d->placeThumb();
        d->thumb->show();
    }
}

ListControl::~ListControl()
{
    if (d->thumb)
        delete d->thumb.data();
}

int ListControl::zone() const
{
    return d->zone;
}
int ListControl::column() const
{
    return d->column;
}
void ListControl::resetZone()
{
    d->zone = mouseZone::Rows;
}
int ListControl::mouseKey() const
{
    return d->key;
}
void ListControl::clearKey()
{
    d->key = 0;
}

int ListControl::visibleRows() const
{
    if (!d->tree)
        return 1;
    // A list shown again (its tab chosen, say) gets its height at the layout that its showing asked
    // for: the page is measured after that.
    if (d->tree->isVisible())
        rt::layOutNow();
    int rowHeight = 0;
    if (d->tree->topLevelItemCount() > 0)
        rowHeight = d->tree->visualItemRect(d->tree->topLevelItem(0)).height();
    if (rowHeight <= 0)
        rowHeight = rowHeightOf(*d->tree);
    return std::max(1, d->tree->viewport()->height() / rowHeight);
}

int ListControl::firstShownRow() const
{
    if (!d->tree)
        return 1;
    QTreeWidgetItem* item = d->tree->itemAt(QPoint(1, 1));
    return item ? d->tree->indexOfTopLevelItem(item) + 1 : 1;
}

void ListControl::scrollToRow(int row)
{
    if (d->tree && row >= 1 && row <= d->tree->topLevelItemCount())
        d->tree->scrollToItem(d->tree->topLevelItem(row - 1), QAbstractItemView::PositionAtTop);
}

void ListControl::setThumb(int position)
{
    if (!d->thumb)
        return;
    d->settingThumb = true;
    d->thumb->setValue(std::clamp(position, 0, 100));
    d->settingThumb = false;
}

int ListControl::thumb() const
{
    return d->thumb ? d->thumb->value() : 0;
}
int ListControl::draggedTo() const
{
    return d->dragged;
}

std::string ListControl::header(int column) const
{
    if (!d->tree || column < 1 || column > d->tree->columnCount())
        return {};
    return d->tree->headerItem()->text(column - 1).toStdString();
}

namespace {

// Puts the texts of rows (rowCount of them, textsOf(i) the texts of row i) into the tree's items;
// shown holds the texts put last when known.
template <class TextsOf>
bool replaceTreeTexts(QTreeWidget* tree, int rowCount, TextsOf textsOf,
                      std::vector<std::vector<std::string>>& shown, bool& known)
{
    if (!tree || tree->topLevelItemCount() != rowCount)
        return false;
    const int columns = tree->columnCount();
    if (!known || int(shown.size()) != rowCount) {
        shown.assign(std::size_t(rowCount), {});
        known = false;
    }
    // The model's change notices stay blocked: the view would measure every row of the page again
    // for its height cache, which rows of one height never need; a repaint of the rows shows the new
    // texts. Assistive technology is still told of the change.
    const bool blocked = tree->model()->blockSignals(true);
    bool changed = false;
    static const std::string none;
    for (int i = 0; i < rowCount; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const std::vector<std::string>& texts = textsOf(i);
        std::vector<std::string>& was = shown[std::size_t(i)];
        was.resize(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const std::string& now = c < int(texts.size()) ? texts[std::size_t(c)] : none;
            std::string& before = was[std::size_t(c)];
            if (known && before == now)
                continue;
            if (rt::setListCellText(item, c, now))
                changed = true;
            before = now;
        }
    }
    tree->model()->blockSignals(blocked);
    if (changed) {
        if (QAccessible::isActive() || !tree->uniformRowHeights())
            emit tree->model()->dataChanged(tree->model()->index(0, 0),
                                            tree->model()->index(rowCount - 1, std::max(0, columns - 1)));
        else
            tree->viewport()->update();
    }
    known = true; // after the notice above, which would make them unknown
    return true;
}

} // namespace

bool ListControl::replaceTexts(const std::vector<std::vector<std::string>>& rows)
{
    return replaceTreeTexts(
        d->tree, int(rows.size()),
        [&](int i) -> const std::vector<std::string>& { return rows[std::size_t(i)]; }, d->shown,
        d->shownKnown);
}

bool ListControl::replaceTexts(const std::vector<const std::vector<std::string>*>& rows)
{
    return replaceTreeTexts(
        d->tree, int(rows.size()),
        [&](int i) -> const std::vector<std::string>& { return *rows[std::size_t(i)]; }, d->shown,
        d->shownKnown);
}

int ListControl::columns() const
{
    return d->tree ? d->tree->columnCount() : 0;
}

namespace {

int popupMenu(const std::string& items, const QPoint& at)
{
    struct Answer {
        int chosen = 0;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    auto* menu = new QMenu;
    menu->setObjectName("rtPopupMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    rt::ProgramThread* thread = rt::currentThread();
    int n = 0;
    for (const QString& item : qs(items).split('|')) {
        if (item == "-") {
            menu->addSeparator();
            continue;
        }
        ++n;
        const bool grey = item.startsWith('~');
        QAction* a = menu->addAction(grey ? item.mid(1) : item);
        a->setEnabled(!grey);
        QObject::connect(a, &QAction::triggered, menu, [answer, n, thread] {
            answer->chosen = n;
            answer->done = true;
            if (thread)
                rt::wake(thread);
        });
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [answer, thread] {
        answer->done = true;
        if (thread)
            rt::wake(thread);
    });
    QPointer<QMenu> guard(menu);
    // The menu goes away with the wait, also when the thread is cancelled while it waits.
    struct CloseMenu {
        QPointer<QMenu>& menu;
        ~CloseMenu()
        {
            if (menu)
                menu->close();
        }
    } closeMenu{guard};
    menu->popup(at);
    if (!thread)
        return 0;
    rt::waitUntil([&] { return answer->done || !guard; });
    // A click hides the menu before it reports the action: give the report its turn.
    if (answer->chosen == 0)
        rt::sleep(0);
    return answer->chosen;
}

} // namespace

int ListControl::popup(const std::string& items)
{
    return popupMenu(items, QCursor::pos());
}

int ListControl::popup(const std::string& items, int x, int y)
{
    const std::vector<rt::Window*> windows = rt::threadWindows(rt::threadNumber());
    const QPoint at(x, y);
    return popupMenu(items, windows.empty() ? at : windows.back()->widget()->mapToGlobal(at));
}

void ListControl::postEvent(int thread, int number, int control, int keyCode)
{
    rt::post(rt::Event{number, control, keyCode, 0}, thread);
}

int ListControl::currentThread()
{
    return rt::threadNumber();
}

} // namespace lib
