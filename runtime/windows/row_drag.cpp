// Dragging rows out of lists and trees. Qt's drag runs its own event loop, which a program thread
// must not start, and the text dragged is the procedure's to work out: the press and the move on the
// list only queue Drag, and drag() then starts the platform's drag from the GUI's own loop while
// the button is still down.
#include "runtime/windows/control_kinds.h"
#include "runtime/windows/window_state.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

namespace rt {
namespace {

std::function<void(const std::string&)>& dragHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Watches a list's rows for the start of a drag: a press with the left button on a row, then a
// move of at least the platform's drag distance.
class RowDragFilter final : public QObject {
public:
    RowDragFilter(Window::State& state, int control, QTreeWidget* tree)
        : QObject(tree->viewport()), state_(state), control_(control), tree_(tree)
    {
        setObjectName("rtRowDrag");
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            pressedOn_ = e->button() == Qt::LeftButton ? tree_->itemAt(e->position().toPoint()) : nullptr;
            pressedAt_ = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && pressedOn_) {
            auto* e = static_cast<QMouseEvent*>(event);
            if ((e->buttons() & Qt::LeftButton) && (e->position().toPoint() - pressedAt_).manhattanLength() >=
                                                       QApplication::startDragDistance()) {
                const int row = rowOf(pressedOn_);
                pressedOn_ = nullptr;
                if (row > 0) {
                    tree_->setCurrentItem(state_.data(control_).rows[std::size_t(row - 1)]);
                    state_.queueEvent({event::Drag, control_, 0, row});
                }
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressedOn_ = nullptr;
        }
        return false;
    }

private:
    Window::State& state_;
    int control_;
    QTreeWidget* tree_;
    QTreeWidgetItem* pressedOn_ = nullptr;
    QPoint pressedAt_;
};

QTreeWidget* treeOf(const Window& window, int control)
{
    return qobject_cast<QTreeWidget*>(window.control(control));
}

} // namespace

void setDragHandler(std::function<void(const std::string& text)> handler)
{
    dragHandler() = std::move(handler);
}

void Window::setDraggable(int control, bool on)
{
    QTreeWidget* tree = treeOf(*this, control);
    if (!tree || on == draggable(control))
        return;
    if (on) {
        tree->viewport()->installEventFilter(new RowDragFilter(*d, control, tree));
    } else {
        delete tree->viewport()->findChild<RowDragFilter*>("rtRowDrag", Qt::FindDirectChildrenOnly);
    }
}

bool Window::draggable(int control) const
{
    QTreeWidget* tree = treeOf(*this, control);
    return tree && tree->viewport()->findChild<RowDragFilter*>("rtRowDrag", Qt::FindDirectChildrenOnly);
}

void Window::drag(int control, const std::string& text)
{
    QTreeWidget* tree = treeOf(*this, control);
    if (!tree)
        return;
    QMetaObject::invokeMethod(
        tree,
        [source = QPointer<QWidget>(tree->viewport()), text] {
            if (const auto& handler = dragHandler()) {
                handler(text);
                return;
            }
            if (!source)
                return;
            auto* mime = new QMimeData;
            mime->setText(QString::fromStdString(text));
            auto* drag = new QDrag(source);
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
        },
        Qt::QueuedConnection);
}

} // namespace rt
