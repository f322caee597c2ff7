// What assistive technology is offered of a tab sheet: the tabs the window shows and their pages,
// and the press of a shown tab only.
#include "runtime/threads/program_thread.h"
#include "runtime/windows/window.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks through Qt's accessibility interfaces that hiding a tab takes both the tab and its page
// out of what is offered, and that unhiding brings them back. open() starts a program thread that
// builds the window and then waits in its event loop, while the test body reads and changes that
// window from outside. The thread fills the sheet and tab numbers, so the helpers and tests may
// use them only after open(). Each change is followed by processUntilIdle() before the interfaces
// are read again.
class TabAccessibilityTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The thread's function holds this fixture's address, so it has to end before the fixture
        // is destroyed.
        rt::closeDownAll();
        EXPECT_EQ(rt::liveThreadCount(), 0);
    }

    // A window of one sheet of three tabs, each with a button on its page.
    rt::Window& open()
    {
        rt::start([this] {
            rt::Window w("Листы");
            sheet = w.addSheet("?Sheet");
            for (const char* title : {"Первая", "Вторая", "Третья"}) {
                tabs.push_back(w.addTab(sheet, title));
                w.into(tabs.back());
                w.addButton(title);
                w.into(0);
            }
            rt::Event ev;
            // The empty loop keeps the window alive: it is a local of this function and goes when
            // next() returns false. The reference open() returns is good only until then.
            while (w.next(ev)) {
            }
        });
        rt::processUntilIdle();
        rt::Window* w = rt::findWindow("Листы");
        // A thrown error rather than an ASSERT, which works only in functions returning void.
        if (!w)
            throw std::runtime_error("the window did not open");
        return *w;
    }

    QTabWidget* sheetOf(rt::Window& w) { return static_cast<QTabWidget*>(w.control(sheet)); }

    // The tabs the bar offers: their names.
    std::vector<std::string> offered(rt::Window& w)
    {
        std::vector<std::string> names;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(sheetOf(w)->tabBar());
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* child = bar->child(i);
            // The bar has children besides its tabs, such as its scroll buttons; the role leaves
            // them out.
            if (child && child->role() == QAccessible::PageTab) {
                // Looking a child up must give back the position it was fetched from, also while
                // another tab is hidden.
                EXPECT_EQ(bar->indexOfChild(child), i);
                names.push_back(child->text(QAccessible::Name).toStdString());
            }
        }
        return names;
    }

    // The pages the sheet's page stack offers: the numbers of their tabs.
    std::vector<int> offeredPages(rt::Window& w)
    {
        QTabWidget* s = sheetOf(w);
        std::vector<int> pages;
        for (QObject* child : s->children()) {
            QAccessibleInterface* stack = QAccessible::queryAccessibleInterface(child);
            // The page stack is recognised by its role among the sheet's direct children.
            if (!stack || stack->role() != QAccessible::LayeredPane)
                continue;
            for (int i = 0; i < stack->childCount(); ++i)
                for (int tab : tabs)
                    if (stack->child(i)->object() == s->widget(s->indexOf(w.control(tab))))
                        pages.push_back(tab);
        }
        return pages;
    }

    // The named tab's interface on the bar.
    QAccessibleInterface* tabNamed(rt::Window& w, const std::string& name)
    {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(sheetOf(w)->tabBar());
        for (int i = 0; i < bar->childCount(); ++i)
            if (QAccessibleInterface* child = bar->child(i);
                child && child->text(QAccessible::Name).toStdString() == name)
                return child;
        return nullptr;
    }

    // False means the tab offers no press action, and then nothing is done.
    static bool press(QAccessibleInterface* tab)
    {
        QAccessibleActionInterface* action = tab->actionInterface();
        if (!action || !action->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        action->doAction(QAccessibleActionInterface::pressAction());
        rt::processUntilIdle();
        return true;
    }

    int sheet = 0;
    std::vector<int> tabs;
};

TEST_F(TabAccessibilityTest, AHiddenTabAndItsPageAreNotOffered)
{
    rt::Window& w = open();
    // The steps build on each other: the third hides the first tab while the second is still
    // hidden, leaving only tabs[2].
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<std::string> names;
        std::vector<int> pages;
    } cases[] = {
        {"all shown", [] {}, {"Первая", "Вторая", "Третья"}, {tabs[0], tabs[1], tabs[2]}},
        {"the second hidden", [&] { w.hide(tabs[1]); }, {"Первая", "Третья"}, {tabs[0], tabs[2]}},
        {"the first hidden too", [&] { w.hide(tabs[0]); }, {"Третья"}, {tabs[2]}},
        {"both back",
         [&] {
             w.unhide(tabs[0]);
             w.unhide(tabs[1]);
         },
         {"Первая", "Вторая", "Третья"},
         {tabs[0], tabs[1], tabs[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        c.act();
        rt::processUntilIdle();
        EXPECT_EQ(offered(w), c.names);
        EXPECT_EQ(offeredPages(w), c.pages);
    }
}

TEST_F(TabAccessibilityTest, OnlyAShownTabCanBePressed)
{
    rt::Window& w = open();
    QAccessibleInterface* second = tabNamed(w, "Вторая");
    QAccessibleInterface* third = tabNamed(w, "Третья");
    ASSERT_TRUE(second && third);
    // With the third tab current, a press that wrongly reached the hidden second one would show as
    // a change of current tab.
    ASSERT_TRUE(press(third));
    EXPECT_TRUE(w.isCurrentTab(tabs[2]));
    EXPECT_TRUE(third->state().selected);

    // Held from before it was hidden, the hidden tab is no longer pressable.
    w.hide(tabs[1]);
    rt::processUntilIdle();
    EXPECT_FALSE(press(second));
    // Goes past the check in press(): even when called directly, the action must leave the third
    // tab current.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    rt::processUntilIdle();
    EXPECT_TRUE(w.isCurrentTab(tabs[2]));
    EXPECT_FALSE(second->isValid());

    w.unhide(tabs[1]);
    rt::processUntilIdle();
    // The same interface pointer as before the hiding, not fetched again, must work once the tab
    // is back.
    ASSERT_TRUE(press(second));
    EXPECT_TRUE(w.isCurrentTab(tabs[1]));
}

} // namespace
