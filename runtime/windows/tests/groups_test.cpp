// Group boxes, grids, tool tips and the spin box's picture.
#include "runtime/threads/program_thread.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

#include <QAbstractSpinBox>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace event = rt::event;

// One window built by `build` on a program thread of its own, waiting for events until closed.
class WindowParts : public ::testing::Test {
protected:
    void TearDown() override
    {
        rt::closeDownAll();
        EXPECT_EQ(rt::liveThreadCount(), 0);
        EXPECT_TRUE(rt::openWindows().empty());
    }

    rt::Window& open(std::function<void(rt::Window&)> build)
    {
        rt::start([build, this] {
            rt::Window w("Части");
            build(w);
            rt::Event ev;
            while (w.next(ev))
                if (ev.number == event::Accepted)
                    accepted.push_back(ev.control);
        });
        rt::processUntilIdle();
        rt::Window* w = rt::findWindow("Части");
        if (!w)
            throw std::runtime_error("the window did not open");
        return *w;
    }

    // What the user sees: shown within the window (whatever its containers do).
    static bool visible(rt::Window& w, int control) { return w.control(control)->isVisibleTo(w.widget()); }

    std::vector<int> accepted;
};

// A group holding an entry and a button, OK outside it; another group inside a tab.
struct Layout {
    int group = 0, entry = 0, inner = 0, ok = 0, sheet = 0, tab = 0, tabGroup = 0, tabCheck = 0;
};

Layout build(rt::Window& w)
{
    Layout l;
    l.group = w.addGroup("Уровень", "?Group");
    w.into(l.group);
    l.entry = w.addEntry("@S10", "?Entry");
    l.inner = w.addButton(".", "?Dot");
    w.into(0);
    l.ok = w.addButton("OK", "?OK");
    l.sheet = w.addSheet("?Sheet");
    l.tab = w.addTab(l.sheet, "Общие", "?Tab");
    w.into(l.tab);
    l.tabGroup = w.addGroup("", "?TabGroup");
    w.into(l.tabGroup);
    l.tabCheck = w.addCheck("Удален", "?Deleted");
    w.into(0);
    return l;
}

TEST_F(WindowParts, AGroupHoldsItsControlsAndHidesThemAsOne)
{
    Layout l;
    rt::Window& w = open([&l](rt::Window& win) { l = build(win); });
    EXPECT_EQ(w.kind(l.group), rt::ControlKind::Group);
    EXPECT_EQ(w.text(l.group), "Уровень");
    EXPECT_TRUE(w.control(l.group)->isAncestorOf(w.control(l.entry)));
    EXPECT_TRUE(w.control(l.group)->isAncestorOf(w.control(l.inner)));
    EXPECT_FALSE(w.control(l.group)->isAncestorOf(w.control(l.ok)));
    EXPECT_TRUE(w.control(l.tab)->isAncestorOf(w.control(l.tabCheck)));
    EXPECT_TRUE(w.control(l.tabGroup)->isAncestorOf(w.control(l.tabCheck)));

    // The member hidden by itself stays hidden when the group comes back; the other shows again.
    w.hide(l.inner);
    w.hide(l.group);
    EXPECT_TRUE(w.hidden(l.group));
    EXPECT_FALSE(w.hidden(l.entry)); // its own flag
    EXPECT_FALSE(visible(w, l.entry));
    EXPECT_TRUE(visible(w, l.ok));
    w.unhide(l.group);
    EXPECT_TRUE(visible(w, l.entry));
    EXPECT_FALSE(visible(w, l.inner));
    EXPECT_TRUE(w.hidden(l.inner));

    // A group inside a tab goes with the tab, and with itself.
    w.hide(l.tabGroup);
    EXPECT_FALSE(visible(w, l.tabCheck));
    w.unhide(l.tabGroup);
    EXPECT_TRUE(visible(w, l.tabCheck));
}

TEST_F(WindowParts, DisablingAGroupDisablesItsControlsWhichKeepTheirOwnState)
{
    Layout l;
    rt::Window& w = open([&l](rt::Window& win) { l = build(win); });
    w.disable(l.inner);
    w.disable(l.group);
    EXPECT_FALSE(w.enabled(l.group));
    EXPECT_FALSE(w.enabled(l.entry));
    EXPECT_TRUE(w.enabled(l.ok));
    // A click on a member of the disabled group reaches nothing.
    QTest::mouseClick(w.control(l.inner), Qt::LeftButton);
    rt::processUntilIdle();
    EXPECT_TRUE(accepted.empty());
    w.enable(l.group);
    EXPECT_TRUE(w.enabled(l.entry));
    EXPECT_FALSE(w.enabled(l.inner));
    w.enable(l.inner);
    QTest::mouseClick(w.control(l.inner), Qt::LeftButton);
    rt::processUntilIdle();
    EXPECT_EQ(accepted, std::vector<int>{l.inner});
}

TEST_F(WindowParts, IntoAnythingButATabOrGroupMeansTheWindow)
{
    int entry = 0, after = 0;
    rt::Window& w = open([&](rt::Window& win) {
        entry = win.addEntry("@S5");
        win.into(entry);
        after = win.addButton("OK");
    });
    EXPECT_EQ(w.control(after)->parentWidget(), w.widget());
}

// The layout line a control stands on: the innermost layout of its container that holds it.
QLayout* lineOf(QWidget* control)
{
    std::function<QLayout*(QLayout*)> find = [&](QLayout* layout) -> QLayout* {
        if (layout->indexOf(control) >= 0)
            return layout;
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout* inner = layout->itemAt(i)->layout())
                if (QLayout* found = find(inner))
                    return found;
        return nullptr;
    };
    return find(control->parentWidget()->layout());
}

TEST_F(WindowParts, SameLinePutsTheNextControlBesideTheOneBefore)
{
    int alone = 0, beside = 0, next = 0, label = 0, field = 0, check = 0, inGroup = 0, afterGroup = 0;
    rt::Window& w = open([&](rt::Window& win) {
        alone = win.addSpin("@n4b", 0, 9999);
        win.sameLine();
        beside = win.addEntry("@S20");
        next = win.addEntry("@S20");
        label = win.addLabel("Уровень:");
        field = win.addSpin("@n1b", 0, 9);
        win.sameLine();
        check = win.addCheck("не выбирать");
        const int group = win.addGroup("");
        win.sameLine(); // into() starts afresh: nothing joins a line of another container
        win.into(group);
        inGroup = win.addEntry("@S5");
        win.into(0);
        afterGroup = win.addEntry("@S5");
    });
    QLayout* top = w.widget()->layout();
    EXPECT_EQ(lineOf(w.control(alone)), lineOf(w.control(beside)));
    EXPECT_NE(lineOf(w.control(alone)), top);
    EXPECT_EQ(lineOf(w.control(next)), top);
    EXPECT_EQ(lineOf(w.control(label)), lineOf(w.control(field)));
    EXPECT_EQ(lineOf(w.control(field)), lineOf(w.control(check)));
    EXPECT_NE(lineOf(w.control(field)), lineOf(w.control(alone)));
    EXPECT_EQ(lineOf(w.control(inGroup)), w.control(inGroup)->parentWidget()->layout());
    EXPECT_EQ(lineOf(w.control(afterGroup)), top);
    // The line keeps the place of the control that started it.
    EXPECT_LT(w.control(alone)->y(), w.control(next)->y());
}

// A grid of three columns: its labels and buttons fill it row by row, each column's cells one under
// another and its label centred over them; sameLine() changes nothing in it, and hiding the grid
// hides what it holds.
TEST_F(WindowParts, AGridLaysItsControlsInColumnsRowByRow)
{
    int grid = 0, after = 0;
    std::vector<int> cells;
    rt::Window& w = open([&](rt::Window& win) {
        grid = win.addGrid(3, "?Grid");
        win.into(grid);
        for (const char* head : {"А", "Бб", "Ввв"})
            cells.push_back(win.addLabel(head));
        for (int i = 1; i <= 5; ++i) {
            cells.push_back(win.addButton(rt::numberText(std::int64_t(i))));
            win.sameLine();
        }
        win.into(0);
        after = win.addButton("OK");
    });
    EXPECT_EQ(w.kind(grid), rt::ControlKind::Group);
    EXPECT_EQ(w.text(grid), "");
    auto centre = [&](int control) { return w.control(control)->geometry().center().x(); };
    for (std::size_t i = 0; i + 3 < cells.size(); ++i) {
        EXPECT_NEAR(centre(cells[i + 3]), centre(cells[i]), 1) << i; // a label centred to the pixel
        EXPECT_GT(w.control(cells[i + 3])->y(), w.control(cells[i])->y()) << i;
    }
    EXPECT_LT(centre(cells[0]), centre(cells[1]));
    EXPECT_LT(centre(cells[1]), centre(cells[2]));
    // A day's button is as narrow as its caption and its height allow, not a row's button.
    EXPECT_LT(w.control(cells[3])->sizeHint().width(), w.control(after)->sizeHint().width());
    EXPECT_TRUE(w.control(grid)->isAncestorOf(w.control(cells.back())));
    EXPECT_FALSE(w.control(grid)->isAncestorOf(w.control(after)));
    w.hide(grid);
    EXPECT_FALSE(visible(w, cells[4]));
    w.unhide(grid);
    EXPECT_TRUE(visible(w, cells[4]));
}

// A tab page shorter than the tallest page of its sheet: its rows keep the heights they want, one
// under the other from the top, and the rest of the page stays below the last row; a heading label
// and a group of one line are no taller than their texts. On a page with a list the list takes the
// rest, and the row after it stands at the page's foot.
TEST_F(WindowParts, AShortPageKeepsItsRowsTogetherAtTheTop)
{
    int shortTab = 0, heading = 0, position = 0, group = 0, value = 0, listTab = 0, list = 0, after = 0;
    rt::Window& w = open([&](rt::Window& win) {
        const int sheet = win.addSheet("?Sheet");
        win.into(win.addTab(sheet, "Страница 3", "?Page3"));
        for (int i = 1; i <= 14; ++i) {
            win.addLabel("Член комиссии " + rt::numberText(std::int64_t(i)) + ":");
            win.addEntry("@s30");
        }
        win.into(shortTab = win.addTab(sheet, "Страница 1", "?Page1"));
        heading = win.addLabel("Материально ответственное лицо:");
        win.addLabel("Должность:");
        position = win.addEntry("@s40");
        win.into(group = win.addGroup(""));
        win.addLabel("Балансовая стоимость:");
        win.sameLine();
        value = win.addEntry("@n-14.2");
        win.sameLine();
        win.addLabel("руб.");
        win.into(listTab = win.addTab(sheet, "Список", "?List"));
        list = win.addList({"Наименование"});
        win.addLabel("Примечание:");
        after = win.addEntry("@s40");
        win.into(0);
        win.addButton("OK");
    });
    w.select(shortTab);
    rt::processUntilIdle();
    QWidget* page = w.control(shortTab);
    const int gap = page->layout()->spacing();
    auto bottom = [&](int control) {
        return w.control(control)->mapTo(page, QPoint(0, 0)).y() + w.control(control)->height();
    };
    EXPECT_EQ(w.control(heading)->height(), w.control(heading)->sizeHint().height());
    EXPECT_EQ(w.control(group)->height(), w.control(group)->sizeHint().height());
    EXPECT_EQ(w.control(group)->y(), bottom(position) + gap) << "no band between the rows";
    EXPECT_EQ(w.control(value)->mapTo(w.control(group), QPoint(0, 0)).y(),
              w.control(group)->contentsRect().top() + w.control(group)->layout()->contentsMargins().top())
        << "the field stands at the top of its group";
    EXPECT_LT(bottom(group) + page->height() / 3, page->height())
        << "the page's rest stays below its last row";

    w.select(listTab);
    rt::processUntilIdle();
    page = w.control(listTab);
    EXPECT_GT(w.control(list)->height(), w.control(list)->sizeHint().height());
    EXPECT_EQ(bottom(after), page->height() - page->layout()->contentsMargins().bottom());
}

struct TipCase {
    const char* given;
    const char* shown; // the Qt tool tip
};

class Tips : public WindowParts, public ::testing::WithParamInterface<TipCase> {};

TEST_P(Tips, ATipIsTheControlsToolTip)
{
    int entry = 0, described = 0, tab = 0;
    rt::Window& w = open([&](rt::Window& win) {
        entry = win.addEntry("@S5", "?E");
        rt::ControlSpec button;
        button.kind = rt::ControlKind::Button;
        button.text = "OK";
        button.tip = GetParam().given;
        described = win.add(button);
        tab = win.addTab(win.addSheet(), "Лист");
    });
    EXPECT_EQ(w.tip(entry), "");
    EXPECT_EQ(w.tip(described), GetParam().given);
    EXPECT_EQ(w.control(described)->toolTip().toStdString(), GetParam().shown);
    w.setTip(entry, GetParam().given);
    EXPECT_EQ(w.tip(entry), GetParam().given);
    EXPECT_EQ(w.control(entry)->toolTip().toStdString(), GetParam().shown);
    w.setTip(tab, GetParam().given);
    EXPECT_EQ(w.tip(tab), GetParam().given);
    w.setTip(entry, "");
    EXPECT_TRUE(w.control(entry)->toolTip().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, Tips,
                         ::testing::Values(TipCase{"Раздел ПМУ", "Раздел ПМУ"},
                                           TipCase{"Строка 1\r\nСтрока 2", "Строка 1\nСтрока 2"}));

struct SpinCase {
    const char* picture;
    int low, high;
    const char* value; // setValue
    const char* text;  // shown
    const char* typed; // then the user types (nullptr: nothing)
    const char* after; // value() after typing
};

class Spins : public WindowParts, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spins, ASpinShowsItsNumberThroughItsPicture)
{
    const SpinCase& c = GetParam();
    int spin = 0;
    rt::Window& w = open([&](rt::Window& win) { spin = win.addSpin(c.picture, c.low, c.high, 1, "?S"); });
    w.setValue(spin, c.value);
    EXPECT_EQ(w.text(spin), c.text);
    if (c.typed) {
        auto* box = static_cast<QAbstractSpinBox*>(w.control(spin));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        rt::processUntilIdle();
    }
    EXPECT_EQ(w.value(spin), c.after);
}

INSTANTIATE_TEST_SUITE_P(Windows, Spins,
                         ::testing::Values(SpinCase{"@n4b", 0, 9999, "0", "", nullptr, "0"},
                                           SpinCase{"@n4b", 0, 9999, "12", "12", "7", "7"},
                                           SpinCase{"@n4b", 0, 9999, "12", "12", "", "0"},
                                           SpinCase{"@n4", 0, 9999, "0", "0", nullptr, "0"},
                                           SpinCase{"@n02", 0, 99, "5", "05", "7", "7"},
                                           SpinCase{"@n1b", 0, 9, "3", "3", "8", "8"},
                                           SpinCase{"N_5.2b", 0, 99999, "6", "6.00", "12.5", "12.5"},
                                           SpinCase{"N_5.2b", 0, 99999, "12.5", "12.50", nullptr, "12.5"},
                                           SpinCase{"@n4b", 0, 9999, "1234", "1234", "2345", "2345"},
                                           SpinCase{"@n-14", 0, 99999, "1234", "1,234", "12345", "12345"},
                                           SpinCase{"", 1, 4, "0", "1", "4", "4"}));

} // namespace
