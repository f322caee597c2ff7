/*
 * Replaces the accessible interfaces of tab bars and of the page stacks inside tab widgets with
 * ones that leave out hidden tabs. A factory given to the toolkit picks the bar or stack interface
 * by class name, and the bar interface makes one small interface per shown tab when a client asks
 * for it. Which tabs are shown is read from the widgets at the time of the question, so hiding a
 * tab needs no update here beyond the reorder events that tell clients to ask again. The factory
 * must be installed before a widget's interface is first asked for, since one already made stays
 * in use.
 */
#include "runtime/windows/tab_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <map>
#include <vector>

namespace rt {

namespace {

// A title without its mnemonic marks ("&&" is a "&" of the title).
QString withoutMarks(const QString& title)
{
    // "&Save && exit" becomes "Save & exit": a single mark is skipped, while at a pair the index
    // moves to the second "&", which is then appended. A lone "&" at the end is dropped.
    QString plain;
    plain.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == QLatin1Char('&')) {
            if (i + 1 < title.size() && title[i + 1] == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        plain += title[i];
    }
    return plain;
}

// One tab of a bar (its index in the bar), offered while the bar shows it.
class ShownTab final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ShownTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // The order matters: the bar pointer is tested before use, and the index against the count
    // before the bar is asked about it. Hiding the tab makes the interface invalid and showing it
    // again makes it valid, without a new object.
    bool isValid() const override { return bar_ && index_ < bar_->count() && bar_->isTabVisible(index_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        const QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            // A name set for accessibility wins over the title and is given as it is; only the
            // title has its mnemonic marks removed.
            const QString name = bar_->accessibleTabName(index_);
            return name.isEmpty() ? withoutMarks(bar_->tabText(index_)) : name;
        }
        if (t == QAccessible::Description)
            return bar_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = bar_->tabRect(index_);
        // The bar gives the rectangle in its own coordinates, whereas accessible rectangles are in
        // screen coordinates.
        return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Starting from the bar's state carries over what applies to the tab too, such as a
        // disabled bar; this must come before the tab's own flags, which the assignment would
        // overwrite.
        if (const QAccessibleInterface* p = parent())
            s = p->state();
        s.selectable = true;
        s.selected = s.focused = index_ == bar_->currentIndex();
        s.disabled = s.disabled || !bar_->isTabEnabled(index_);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        // Checked again at the press, because the tab may have been hidden or disabled since the
        // client read the action names.
        if (action == pressAction() && pressable())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QTabBar* bar() const { return bar_; }
    int index() const { return index_; }

private:
    // As the mouse can: a tab the bar shows, enabled.
    bool pressable() const { return isValid() && bar_->isTabEnabled(index_); }

    // Becomes null when the bar is destroyed, so a client still holding this interface finds it
    // invalid instead of reaching a dead widget.
    QPointer<QTabBar> bar_;
    int index_;
};

// A tab bar whose children are its shown tabs, in order, and then its own widgets (the scroll arrows).
class ShownTabsBar final : public QAccessibleWidget {
public:
    explicit ShownTabsBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~ShownTabsBar() override
    {
        // The tab interfaces have no QObject whose destruction would remove them from the
        // toolkit's registry, so the bar's interface, which registered them, deletes them by id.
        for (const auto& [index, id] : tabs_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(shown().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int position) const override
    {
        const std::vector<int> tabs = shown();
        if (position < 0)
            return nullptr;
        // Positions count shown tabs first. With four tabs of which index 1 is hidden, positions
        // 0, 1 and 2 give tabs 0, 2 and 3, and position 3 gives the bar's own child 0.
        if (position >= int(tabs.size()))
            return QAccessibleWidget::child(position - int(tabs.size()));
        return tab(tabs[std::size_t(position)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<int> tabs = shown();
        if (const auto* t = dynamic_cast<const ShownTab*>(child)) {
            // A tab of another bar may have the same index, so the bar is compared before the
            // index is looked up.
            if (t->bar() != bar())
                return -1;
            for (std::size_t i = 0; i < tabs.size(); ++i)
                if (tabs[i] == t->index())
                    return int(i);
            return -1;
        }
        const int own = QAccessibleWidget::indexOfChild(child);
        // The inverse of child(): own widgets are shifted past the shown tabs, and "not found"
        // must stay -1 rather than be shifted into a valid position.
        return own < 0 ? -1 : int(tabs.size()) + own;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int current = bar()->currentIndex();
        if (current >= 0 && bar()->isTabVisible(current))
            return tab(current);
        return QAccessibleWidget::focusChild();
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    std::vector<int> shown() const
    {
        std::vector<int> tabs;
        for (int i = 0; i < bar()->count(); ++i)
            if (bar()->isTabVisible(i))
                tabs.push_back(i);
        return tabs;
    }

    QAccessibleInterface* tab(int index) const
    {
        // One interface is made per tab index on first request and kept by id, so repeated
        // questions get the same object. The entry stays while the tab is hidden and serves again
        // once it is shown.
        auto found = tabs_.find(index);
        if (found == tabs_.end())
            found = tabs_.emplace(index, QAccessible::registerAccessibleInterface(new ShownTab(bar(), index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }

    mutable std::map<int, QAccessible::Id> tabs_;
};

// The page stack of a tab widget, whose children are the pages of the tabs the widget shows.
class ShownPages final : public QAccessibleWidget {
public:
    explicit ShownPages(QStackedWidget* stack) : QAccessibleWidget(stack, QAccessible::LayeredPane) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int position) const override
    {
        const std::vector<QWidget*> pages = shown();
        if (position < 0 || position >= int(pages.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(pages[std::size_t(position)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> pages = shown();
        // Matched by widget rather than by interface pointer, which also lets a page of a hidden
        // tab come out as -1.
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (child && child->object() == pages[i])
                return int(i);
        return -1;
    }

private:
    std::vector<QWidget*> shown() const
    {
        const auto* stack = static_cast<QStackedWidget*>(widget());
        const auto* sheet = qobject_cast<const QTabWidget*>(stack->parentWidget());
        std::vector<QWidget*> pages;
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            // The tab is looked up by page rather than taking the stack's index for the tab's.
            // Without a tab widget as parent the result is -1, which also keeps the null sheet
            // from being used below.
            const int tab = sheet ? sheet->indexOf(page) : -1;
            if (tab >= 0 && sheet->isTabVisible(tab))
                pages.push_back(page);
        }
        return pages;
    }
};

QAccessibleInterface* sheetParts(const QString& key, QObject* object)
{
    // The toolkit asks with the object's class name and then those of its base classes, so
    // subclasses of QTabBar are caught here too. Returning nullptr passes the question on to the
    // other factories, as for a stack outside a tab widget.
    if (key == QLatin1String("QTabBar")) {
        if (auto* bar = qobject_cast<QTabBar*>(object))
            return new ShownTabsBar(bar);
    } else if (key == QLatin1String("QStackedWidget")) {
        auto* stack = qobject_cast<QStackedWidget*>(object);
        if (stack && qobject_cast<QTabWidget*>(stack->parentWidget()))
            return new ShownPages(stack);
    }
    return nullptr;
}

} // namespace

void offerShownTabsOnly()
{
    // The factory installed last is asked first: after the toolkit's own, which the application
    // object installs.
    static const bool installed = [] {
        QAccessible::installFactory(sheetParts);
        return true;
    }();
    (void)installed;
}

void tabsShownChanged(QTabWidget* sheet)
{
    if (!QAccessible::isActive())
        return;
    // A change of shown tabs alters the children of two interfaces, the bar and the page stack, so
    // both report a reorder. The stack is found among the sheet's direct children, as QTabWidget
    // has no public accessor for it.
    QAccessibleEvent bar(sheet->tabBar(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&bar);
    for (QObject* child : sheet->children())
        if (auto* stack = qobject_cast<QStackedWidget*>(child)) {
            QAccessibleEvent pages(stack, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&pages);
        }
}

} // namespace rt
