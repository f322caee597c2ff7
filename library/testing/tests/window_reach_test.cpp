// What a user and a screen reader reach of a window: a window never larger than the frame's area,
// labels that wrap, controls spoken by their visible texts, and message texts whose line breaks
// are breaks.
#include "library/testing/window_driver.h"
#include "runtime/windows/dialogs.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lib::DriverWindow;
using lib::WindowDriver;

// The program's frame: 1024 × 700 with its windows' area in the middle.
class InFrame : public ::testing::Test {
protected:
    InFrame()
    {
        area = new QMdiArea;
        frame.setCentralWidget(area);
        frame.resize(1024, 700);
        frame.show();
        rt::setWindowArea(area);
    }
    ~InFrame() override { rt::setWindowArea(nullptr); }

    QMainWindow frame;
    QMdiArea* area = nullptr;
    WindowDriver driver; // after the frame: its end closes the windows before the frame goes
};

// A window with `rows` labelled entries, a label of `words` words and an OK at the end.
void tallWindow(int rows, int words, bool* pressed)
{
    rt::Window w("Длинное окно");
    std::string text = "Начало";
    for (int i = 0; i < words; ++i)
        text += " слово";
    w.addLabel(text, "?LONG");
    for (int i = 1; i <= rows; ++i) {
        w.addLabel("Поле " + std::to_string(i) + ":");
        w.addEntry("@S20", "?E" + std::to_string(i));
    }
    const int ok = w.addButton("OK", "?OK");
    w.select(w.controlNumber("?E2")); // where the user starts, as a form's first field
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::Accepted && ev.control == ok) {
            *pressed = true;
            w.close();
        }
    }
}

TEST_F(InFrame, ATallWindowFitsTheAreaAndScrollsWithItsLastButtonsInView)
{
    bool pressed = false;
    driver.start([&] { tallWindow(60, 2, &pressed); });
    auto w = driver.window("Длинное окно");
    EXPECT_TRUE(w.fits());
    auto* scroll = w.window().frame()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height()); // it does scroll
    // The button that ends the window stands below the scrolling part, in view at once.
    QWidget* ok = w.widget("?OK");
    EXPECT_FALSE(scroll->isAncestorOf(ok));
    EXPECT_EQ(ok->visibleRegion().boundingRect(), ok->rect());
    // Moving the controls into the scrolling part left the focus where the procedure put it.
    EXPECT_EQ(w.window().frame()->focusWidget(), w.widget("?E2"));
    QTest::mouseClick(ok, Qt::LeftButton);
    driver.run();
    EXPECT_TRUE(pressed);
}

TEST_F(InFrame, AWideLabelWrapsInsideTheArea)
{
    bool pressed = false;
    driver.start([&] { tallWindow(2, 400, &pressed); });
    auto w = driver.window("Длинное окно");
    EXPECT_TRUE(w.fits());
    auto* label = qobject_cast<QLabel*>(w.widget("?LONG"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_GT(label->height(), 2 * label->fontMetrics().height()); // on several lines
    w.press("?OK");
    EXPECT_TRUE(pressed);
}

TEST_F(InFrame, ASmallWindowKeepsItsOwnSizeAndDoesNotScroll)
{
    bool pressed = false;
    driver.start([&] { tallWindow(3, 2, &pressed); });
    auto w = driver.window("Длинное окно");
    EXPECT_TRUE(w.fits());
    EXPECT_EQ(w.window().frame()->findChild<QScrollArea*>(), nullptr);
    w.press("?OK");
}

// Runs the window: `opening` once as it opens, until its OK closes it.
void runUntilOk(rt::Window& w, int ok, const std::function<void()>& opening)
{
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow)
            opening();
        if (ev.number == rt::event::Accepted && ev.control == ok)
            w.close();
    }
}

// "Растущее окно": 60 hidden entries that show when the window opens, with a list below them or not.
void growingWindow(bool withList)
{
    rt::Window w("Растущее окно");
    std::vector<int> entries;
    for (int i = 1; i <= 60; ++i) {
        w.addLabel("Поле " + std::to_string(i) + ":");
        entries.push_back(w.addEntry("@S20"));
        w.hide(entries.back());
    }
    if (withList)
        w.addList({"Наименование"}, "?LIST");
    const int ok = w.addButton("OK", "?OK");
    runUntilOk(w, ok, [&] {
        for (int e : entries)
            w.unhide(e);
    });
}

// A window of `lists` lists, each of two columns with the first as its main column and the rows
// given while the window opens, and an OK at the end.
void windowOfLists(int lists, const std::string& rowText)
{
    rt::Window w("Списки");
    std::vector<int> numbers;
    for (int i = 1; i <= lists; ++i) {
        numbers.push_back(w.addList({"Наименование", "Код"}, "?LIST" + std::to_string(i)));
        w.setMainColumn(numbers.back(), 1);
    }
    const int ok = w.addButton("OK", "?OK");
    runUntilOk(w, ok, [&] {
        for (int list : numbers)
            w.setRows(list, {{rowText, "1"}, {"Второй", "2"}});
    });
}

int rowsShown(QTreeWidget* list)
{
    return list->viewport()->height() / list->visualItemRect(list->topLevelItem(0)).height();
}

TEST_F(InFrame, ListsGiveWayBeforeAWindowScrolls)
{
    driver.start([] { windowOfLists(4, "Первый"); });
    auto w = driver.window("Списки");
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_EQ(w.window().frame()->findChild<QScrollArea*>(), nullptr);
    for (const char* list : {"?LIST1", "?LIST2", "?LIST3", "?LIST4"})
        EXPECT_GE(rowsShown(static_cast<QTreeWidget*>(w.widget(list))), 5) << list;
    w.press("?OK");
}

TEST_F(InFrame, AListOpensWideEnoughForTheRowsItsMainColumnShowsAtTheOpening)
{
    const std::string name = "Государственное бюджетное учреждение здравоохранения областная больница";
    driver.start([&] { windowOfLists(1, name); });
    auto w = driver.window("Списки");
    auto* list = static_cast<QTreeWidget*>(w.widget("?LIST1"));
    EXPECT_GT(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QString::fromStdString(name)));
    EXPECT_TRUE(w.fits()) << w.placement();
    w.press("?OK");
}

TEST_F(InFrame, TheMainColumnTakesTheWidthTheWindowGains)
{
    driver.start([] { windowOfLists(1, "Первый"); });
    auto w = driver.window("Списки");
    auto* list = static_cast<QTreeWidget*>(w.widget("?LIST1"));
    const int main = list->columnWidth(0), code = list->columnWidth(1);
    QWidget* frame = w.window().frame();
    frame->resize(frame->width() + 200, frame->height());
    driver.run();
    EXPECT_EQ(list->columnWidth(0), main + 200);
    EXPECT_EQ(list->columnWidth(1), code);
    w.press("?OK");
}

// Controls that the procedure shows while the window opens count in its size.
TEST_F(InFrame, AWindowThatGrowsWhileItOpensIsHeldToTheArea)
{
    driver.start([] { growingWindow(false); });
    auto w = driver.window("Растущее окно");
    EXPECT_TRUE(w.fits()) << w.placement();
    w.press("?OK");
}

// Windows opened while another window of the area is maximised: a window with a list opens
// maximised with it and its rows shown; a tall window without one keeps a size of its own inside
// the area and scrolls with its buttons in view, the window under it staying maximised; a
// maximised one that grows while it opens scrolls inside the area.
class OverAMaximisedWindow : public InFrame {
protected:
    void SetUp() override
    {
        driver.start([] { windowOfLists(1, "Первый"); });
        under = &driver.window("Списки").window();
        under->maximize();
        driver.run();
        ASSERT_TRUE(under->maximized());
    }
    rt::Window* under = nullptr;
};

TEST_F(OverAMaximisedWindow, AListWindowOpensMaximisedWithItsRows)
{
    driver.start([] { windowOfLists(2, "Второе окно"); });
    auto w = driver.window("Списки");
    EXPECT_NE(&w.window(), under);
    EXPECT_TRUE(w.window().maximized());
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_EQ(w.rowCount("?LIST2"), 2);
    w.press("?OK");
}

TEST_F(OverAMaximisedWindow, ATallWindowKeepsItsOwnSizeAndScrollsWithItsButtonsInView)
{
    bool pressed = false;
    driver.start([&] { tallWindow(60, 2, &pressed); });
    auto w = driver.window("Длинное окно");
    EXPECT_FALSE(w.window().maximized());
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_NE(w.window().frame()->findChild<QScrollArea*>(), nullptr);
    EXPECT_TRUE(under->maximized());
    w.press("?OK");
    EXPECT_TRUE(pressed);
}

TEST_F(OverAMaximisedWindow, AMaximisedWindowThatGrowsWhileItOpensScrollsWithItsButtonsInView)
{
    driver.start([] { growingWindow(true); });
    auto w = driver.window("Растущее окно");
    EXPECT_TRUE(w.window().maximized());
    EXPECT_TRUE(w.fits()) << w.placement();
    EXPECT_NE(w.window().frame()->findChild<QScrollArea*>(), nullptr);
    w.press("?OK");
}

// A window that its user maximised is restored by the area while a window that takes the room opens
// maximised over it, and is maximised again when that one closes; one that its user restored stays
// restored.
TEST_F(OverAMaximisedWindow, TheWindowBelowKeepsTheStateItsUserGaveItWhenAListOverItCloses)
{
    auto* below = qobject_cast<QMdiSubWindow*>(under->frame());
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored by its user" : "maximised by its user");
        if (restored) {
            below->showNormal();
            driver.run();
        }
        driver.start([] { windowOfLists(2, "Второе окно"); });
        auto w = driver.window("Списки");
        ASSERT_NE(&w.window(), under);
        EXPECT_EQ(w.window().maximized(), !restored);
        EXPECT_FALSE(under->maximized());
        w.press("?OK");
        driver.run();
        EXPECT_EQ(under->maximized(), !restored);
        EXPECT_EQ(area->activeSubWindow(), below);
    }
}

// Opened maximised over a maximised window, then restored: the window comes back inside the area at
// a size of its own; so it does when the window below is activated and it is activated again, and
// when it is maximised and restored once more.
TEST_F(OverAMaximisedWindow, ARestoredWindowComesBackInsideTheAreaAtItsOwnSize)
{
    // A window with a list, wider than the room beside the window under it, where the area puts it.
    driver.start([] {
        rt::Window w("Широкое окно");
        w.addLabel("Государственное бюджетное учреждение здравоохранения областная клиническая больница № 1");
        w.addList({"Наименование", "Код"}, "?LIST");
        const int ok = w.addButton("OK", "?OK");
        rt::Event ev;
        while (w.next(ev))
            if (ev.number == rt::event::Accepted && ev.control == ok)
                w.close();
    });
    auto w = driver.window("Широкое окно");
    auto* sub = qobject_cast<QMdiSubWindow*>(w.window().frame());
    ASSERT_TRUE(w.window().maximized());
    for (const char* step : {"restored", "activated again", "maximised and restored"}) {
        if (std::string(step) == "activated again") {
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(under->frame()));
            driver.run();
            area->setActiveSubWindow(sub);
        } else {
            sub->showMaximized();
            driver.run();
            sub->showNormal();
        }
        driver.run();
        EXPECT_TRUE(w.fits()) << step << " " << w.placement();
        if (!w.window().maximized()) {
            EXPECT_LT(sub->width(), area->viewport()->width()) << step << " " << w.placement();
        }
    }
    w.press("?OK");
}

// "Длинные строки": a list whose rows, given while the window opens, are wider than its columns.
void windowOfLongRows()
{
    rt::Window w("Длинные строки");
    const int list = w.addList({"Наименование", "Код"}, "?LIST");
    w.setMainColumn(list, 1);
    const int ok = w.addButton("OK", "?OK");
    runUntilOk(w, ok, [&] {
        w.setRows(list, {{"Государственное бюджетное учреждение здравоохранения областная больница", "1"}});
    });
}

// "Кнопки списка": a list with its main column above a line of buttons. With `editing`, the line starts with
// the editing buttons, which the procedure hides while the window opens, as a list opened only for viewing
// does.
void windowOfListButtons(bool editing)
{
    rt::Window w("Кнопки списка");
    w.setMainColumn(w.addList({"Наименование", "Код"}, "?LIST"), 1);
    std::vector<int> hidden;
    if (editing)
        for (const char* text : {"Добавить", "Удалить", "Переместить вверх", "Переместить вниз"})
            hidden.push_back(w.addButton(text));
    w.addButton("Изменить", "?CHANGE");
    const int ok = w.addButton("OK", "?OK");
    runUntilOk(w, ok, [&] {
        for (int button : hidden)
            w.hide(button);
    });
}

QSize openingSize(WindowDriver& driver, void (*procedure)(), const std::string& title)
{
    driver.start(procedure);
    auto w = driver.window(title);
    EXPECT_FALSE(w.window().maximized()) << title;
    const QSize size = w.window().frame()->size();
    w.press("?OK");
    return size;
}

// Buttons that the procedure hides while the window opens take no room in the size it opens with.
TEST_F(InFrame, ButtonsHiddenWhileAWindowOpensTakeNoRoom)
{
    const QSize without = openingSize(
        driver, [] { windowOfListButtons(false); }, "Кнопки списка");
    const QSize hidden = openingSize(
        driver, [] { windowOfListButtons(true); }, "Кнопки списка");
    EXPECT_EQ(hidden.width(), without.width());
    EXPECT_EQ(hidden.height(), without.height());
}

// A window that opens maximised over a maximised one, and has never been shown otherwise, comes back
// when restored at the size it opens with alone: with what its procedure put in or hid while it
// opened.
TEST_F(OverAMaximisedWindow, ARestoredWindowComesBackAtTheSizeItOpensWithAlone)
{
    struct Case {
        const char* title;
        void (*procedure)();
    };
    const Case cases[] = {{"Длинные строки", windowOfLongRows},
                          {"Кнопки списка", [] { windowOfListButtons(true); }}};
    auto* below = qobject_cast<QMdiSubWindow*>(under->frame());
    for (const Case& c : cases) {
        below->showNormal();
        driver.run();
        const QSize alone = openingSize(driver, c.procedure, c.title);
        below->showMaximized();
        driver.run();
        driver.start(c.procedure);
        auto w = driver.window(c.title);
        auto* sub = qobject_cast<QMdiSubWindow*>(w.window().frame());
        ASSERT_TRUE(w.window().maximized()) << c.title;
        sub->showNormal();
        driver.run();
        EXPECT_EQ(sub->width(), alone.width()) << c.title << " " << w.placement();
        EXPECT_EQ(sub->height(), alone.height()) << c.title << " " << w.placement();
        w.press("?OK");
    }
}

TEST(SpokenNames, AControlIsSpokenByItsVisibleTextAndKeepsItsNameAsDescription)
{
    WindowDriver driver;
    driver.start([] {
        rt::Window w("Имена");
        w.addLabel("Пароль:", "?PROMPT");
        w.addEntry("@S20", "?PASSWORD");
        w.addButton("", "?BSAV");
        w.sameLine();
        w.addLabel("Сохранить БАЗУ", "?STRING22");
        w.addLabel("Строка без имени");
        w.addButton("OK", "?OK");
        w.addCheck("", "?LINKED");
        w.sameLine();
        w.addLabel("Изготовитель:", "?MAKERPROMPT");
        w.sameLine();
        w.addEntry("@S20", "?MAKER");
        w.sameLine();
        w.addButton("...", "?BMAKER");
        w.addLabel("Источник:", "?SOURCEPROMPT");
        w.sameLine();
        w.addButton("...", "?BSOURCE");
        w.sameLine();
        w.addLabel("Программа:", "?PROGRAMMEPROMPT");
        w.addButton("...", "?BTIPPED");
        w.setTip(w.controlNumber("?BTIPPED"), "Программа закупки");
        rt::Event ev;
        while (w.next(ev)) {
        }
    });
    auto w = driver.window("Имена");
    const struct {
        lib::ControlRef control;
        const char* spoken;
        const char* description;
    } cases[] = {
        {"?PROMPT", "Пароль:", "?PROMPT"},
        {"?PASSWORD", "Пароль:", "?PASSWORD"}, // the label before it
        {"?BSAV", "Сохранить БАЗУ", "?BSAV"},  // a blank button: the label after it
        {"?STRING22", "Сохранить БАЗУ", "?STRING22"},
        {5, "Строка без имени", "5"},                  // a control without a name: its number
        {"?LINKED", "Изготовитель:", "?LINKED"},       // a blank check box: the label after it
        {"?MAKER", "Изготовитель:", "?MAKER"},         // the label before it
        {"?BMAKER", "Изготовитель:", "?BMAKER"},       // dots after a field: the field's label
        {"?BSOURCE", "Источник:", "?BSOURCE"},         // dots: the label before, not the one after
        {"?BTIPPED", "Программа закупки", "?BTIPPED"}, // dots alone: its tip
        {"?OK", "OK", "?OK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w.spokenName(c.control), c.spoken) << c.control.describe();
        EXPECT_EQ(w.widget(c.control)->accessibleDescription().toStdString(), c.description)
            << c.control.describe();
    }
    w.close();
}

TEST(Messages, ALineBreakOfTheSystemsTextsBreaksTheMessagesLine)
{
    WindowDriver driver;
    driver.expectMessage("Версия - LPU_MT.TPS = 1.80\nНужна - 1.91", "OK");
    driver.start([] { rt::message("Версия - LPU_MT.TPS = 1.80\r\nНужна - 1.91"); });
    driver.verifyScriptDone();
}

} // namespace
