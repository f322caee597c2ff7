// A window that edits no record, built from a description: its controls in order, the variables
// its entries show and take back, the actions of its buttons, and repainting while work goes on.
#include "library/forms/described_window.h"

#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lib::FieldKind;

// Shared by the numbering, entry and repaint tests, so a field added or moved here shifts the
// numbers the first of them expects. In order: the label is 1, ?NAME 2 (it has no prompt), the
// note's prompt 3 and its text 4, the box 5, ?ONE 6, ?TWO 7, ?CLOSE 8.
lib::WindowDescription description()
{
    lib::WindowDescription d;
    d.title = "Окно";
    d.fields = {
        {.prompt = "Имя:", .kind = FieldKind::Label},
        {.picture = "@S5", .name = "?NAME", .beside = true},
        {.prompt = "Примечание:", .kind = FieldKind::Text, .name = "?NOTE"},
        {.prompt = "Раз",
         .kind = FieldKind::Button,
         .name = "?ONE",
         .tip = "Первая\r\nстрока",
         .group = "?G"},
        {.prompt = "Два", .kind = FieldKind::Button, .name = "?TWO", .beside = true, .group = "?G"},
        {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE"},
    };
    // The group is listed apart from the fields, yet its box takes its number where its first
    // field, ?ONE, stands: 5, just before the button's 6.
    d.groups = {{.name = "?G", .caption = "Группа"}};
    return d;
}

TEST(DescribedWindow, NumbersItsControlsInTheDescriptionsOrder)
{
    // Filled by the program's lambda and read by the test body. Declared before the driver, it is
    // destroyed after it, so the captured reference stays valid for as long as the driver lives.
    std::vector<int> numbers;
    lib::WindowDriver driver;
    driver.start([&] {
        lib::DescribedWindow w(description());
        for (const char* name : {"?NAME", "?NOTE", "?G", "?ONE", "?TWO", "?CLOSE"})
            numbers.push_back(w.control(name));
        // An unknown name throws instead of giving 0, as RecordForm's lookups do, so a misspelt
        // name in a hook shows at once.
        EXPECT_THROW(w.control("?NONE"), std::logic_error);
        // Actions are registered before run(), which does not return until the window is closed;
        // the handler may hold w by reference because w outlives that run.
        w.on("?CLOSE", [&w] { w.close(); });
        w.run();
    });
    auto w = driver.window("Окно");
    // The text's prompt stands before it: 3, the text 4.
    EXPECT_EQ(numbers, (std::vector<int>{2, 4, 5, 6, 7, 8}));
    // The label and the prompt have no names in the description, so they are reached by number.
    EXPECT_EQ(w.text(1), "Имя:");
    EXPECT_EQ(w.text(3), "Примечание:");
    EXPECT_EQ(w.window().text(5), "Группа");
    EXPECT_EQ(w.window().tip(6), "Первая\r\nстрока");
    w.press("?CLOSE");
    EXPECT_FALSE(driver.hasWindow("Окно"));
}

TEST(DescribedWindow, EntriesShowTheirVariablesAndTakeBackWhatIsTyped)
{
    std::string name = "Иван";
    std::vector<std::string> pressed;
    lib::WindowDriver driver;
    driver.start([&] {
        lib::DescribedWindow w(description());
        // Both names used below, "Олег" and "Пётр", have four letters and so fill the bound length
        // exactly.
        w.bind("?NAME", name, 5); // a CSTRING(5): four characters
        // The handler reads the variable, not the control: "one Олег" comes out only if the typed
        // text was stored before the button's action ran.
        w.on("?ONE", [&] { pressed.push_back("one " + name); });
        w.on("?TWO", [&] {
            name = "Пётр";
            // The handler changed the variable behind the entry; display() carries the new value
            // to the control, which the test then reads as "Пётр".
            w.display();
        });
        w.on("?CLOSE", [&w] { w.close(); });
        w.run();
    });
    auto w = driver.window("Окно");
    EXPECT_EQ(w.value("?NAME"), "Иван");
    w.type("?NAME", "Олег");
    w.press("?ONE");
    EXPECT_EQ(pressed, std::vector<std::string>{"one Олег"});
    w.press("?TWO");
    EXPECT_EQ(w.value("?NAME"), "Пётр");
    w.press("?CLOSE");
    // Closing must not put the earlier typed "Олег" back over the value the handler assigned.
    EXPECT_EQ(name, "Пётр");
}

// Switches, choices and spins hold texts: a check box its on value or a blank, a choice its item's
// number or a blank for the item that stands for none, a spin that leaves 0 blank a blank for 0.
TEST(DescribedWindow, SwitchesChoicesAndSpinsHoldTheirFieldsTexts)
{
    lib::WindowDescription d;
    d.title = "Выбор";
    d.fields = {
        {.prompt = "Жирный", .kind = FieldKind::Check, .name = "?BOLD"},
        {.prompt = "Выравнивание",
         .kind = FieldKind::Choice,
         .name = "?ALIGN",
         .choices = {"Left", "Right"},
         .noChoice = "N/A"},
        {.prompt = "Вид", .kind = FieldKind::Choice, .name = "?KIND", .choices = {"Один", "Два"}},
        {.prompt = "Сетка", .picture = "@n2b", .kind = FieldKind::Spin, .name = "?GRID", .high = 12},
        {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE"},
    };
    // The starting texts cover a ticked box, a numbered item, a blank choice and a number in the
    // spin's range; the blank kind matters because ?KIND has no item standing for none.
    std::string bold = "1", align = "2", kind, grid = "7";
    lib::WindowDriver driver;
    driver.start([&] {
        lib::DescribedWindow w(d);
        w.bind("?BOLD", bold, 2);
        w.bind("?ALIGN", align, 2);
        w.bind("?KIND", kind, 2);
        // Length 3 leaves room for two characters, which "12" needs below; the other variables
        // hold one character at most.
        w.bind("?GRID", grid, 3);
        // A button holds no value, so binding a variable to it is refused, and kind stays bound to
        // ?KIND alone.
        EXPECT_THROW(w.bind("?CLOSE", kind, 2), std::logic_error);
        w.on("?CLOSE", [&w] { w.close(); });
        w.run();
    });
    auto w = driver.window("Выбор");
    EXPECT_EQ(w.value("?BOLD"), "1");
    // The item for none stands first in the list but is not counted in the stored number: "2" is
    // "Right", although that is the third of the three rows.
    EXPECT_EQ(w.text("?ALIGN"), "Right");
    EXPECT_EQ(w.rowCount("?ALIGN"), 3);
    // Without a noChoice item a blank variable selects no row, hence 0 rather than the first item.
    EXPECT_EQ(w.choice("?KIND"), 0);
    EXPECT_EQ(w.value("?GRID"), "7");
    // Each variable is checked straight after the edits, with no button pressed, so a control must
    // store its value as it is changed.
    w.check("?BOLD", false).choose("?ALIGN", "N/A").choose("?KIND", "Два").type("?GRID", "0");
    EXPECT_EQ(bold, "");
    EXPECT_EQ(align, "");
    EXPECT_EQ(kind, "2");
    EXPECT_EQ(grid, "");
    w.check("?BOLD").choose("?ALIGN", "Left").type("?GRID", "12");
    EXPECT_EQ(bold, "1");
    EXPECT_EQ(align, "1");
    EXPECT_EQ(grid, "12");
    w.press("?CLOSE");
}

// A choice with codes holds the code of its item; a box may stand inside a tab, and the tab takes
// fields again after it.
TEST(DescribedWindow, CodedChoicesAndBoxesInsideTabs)
{
    lib::WindowDescription d;
    d.title = "Коды";
    // The order is the point: ?T1 takes a field, the box inside it takes ?IN, then ?T1 takes
    // ?AFTER before the second tab begins.
    d.fields = {
        {.prompt = "Наличие",
         .kind = FieldKind::Choice,
         .name = "?STATUS",
         .group = "?T1",
         .choices = {"Есть", "Нет", "Набор"},
         .values = {" ", "1", "9"}},
        {.prompt = "Внутри", .kind = FieldKind::Button, .name = "?IN", .group = "?BOX"},
        {.prompt = "После", .kind = FieldKind::Button, .name = "?AFTER", .group = "?T1"},
        {.prompt = "Вторая", .kind = FieldKind::Button, .name = "?SECOND", .group = "?T2"},
        {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE"},
    };
    d.groups = {{.name = "?T1", .caption = "Один", .sheet = "?S"},
                {.name = "?BOX", .caption = "Рамка", .within = "?T1"},
                {.name = "?T2", .caption = "Два", .sheet = "?S"}};
    std::string status = "9";
    lib::WindowDriver driver;
    driver.start([&] {
        lib::DescribedWindow w(d);
        w.bind("?STATUS", status, 2);
        w.on("?CLOSE", [&w] { w.close(); });
        // The box and its button go with their tab.
        w.window().disable(w.window().controlNumber("?T1"));
        EXPECT_FALSE(w.window().enabled(w.window().controlNumber("?IN")));
        EXPECT_TRUE(w.window().enabled(w.window().controlNumber("?SECOND")));
        w.window().enable(w.window().controlNumber("?T1"));
        w.run();
    });
    auto w = driver.window("Коды");
    // "9" is the third code, so the third item shows; its position, 3, is never stored.
    EXPECT_EQ(w.text("?STATUS"), "Набор");
    w.choose("?STATUS", "Нет");
    EXPECT_EQ(status, "1");
    w.choose("?STATUS", "Есть");
    // The code of this item is a single blank. The check accepts an empty text as well as blanks,
    // so it does not depend on whether trailing blanks are kept.
    EXPECT_EQ(status.find_first_not_of(' '), std::string::npos);
    w.press("?CLOSE");
}

TEST(DescribedWindow, ABoxOutsideItsTabIsABrokenDescription)
{
    lib::WindowDescription d;
    d.title = "Сломано";
    // ?BOX is left for ?OTHER and then named again by ?C. Neither group stands within the other,
    // so the box cannot be resumed, and the constructor throws.
    d.fields = {{.prompt = "А", .kind = FieldKind::Button, .name = "?A", .group = "?BOX"},
                {.prompt = "Б", .kind = FieldKind::Button, .name = "?B", .group = "?OTHER"},
                {.prompt = "В", .kind = FieldKind::Button, .name = "?C", .group = "?BOX"}};
    d.groups = {{.name = "?BOX", .caption = "Рамка"}, {.name = "?OTHER"}};
    lib::WindowDriver driver;
    bool thrown = false;
    driver.start([&] {
        try {
            lib::DescribedWindow w(d);
        } catch (const std::logic_error&) {
            thrown = true;
        }
    });
    // No window ever appears to wait for, so the test waits on the flag itself, with a limit that
    // keeps a missing exception from hanging it.
    driver.runUntil([&] { return thrown; }, 2000);
    EXPECT_TRUE(thrown);
}

TEST(DescribedWindow, RepaintingTellsWhetherTheWindowWasClosedMeanwhile)
{
    std::vector<bool> answers;
    lib::WindowDriver driver;
    driver.start([&] {
        lib::DescribedWindow w(description());
        w.on("?ONE", [&] {
            answers.push_back(w.repaint());
            // The close event is only queued here; the repaint that follows takes it and answers
            // false, while the one before it answered true. A long action can use that answer to
            // stop its work.
            w.window().post(rt::event::CloseWindow);
            answers.push_back(w.repaint());
        });
        w.run();
    });
    driver.window("Окно").press("?ONE");
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(driver.hasWindow("Окно"));
}

TEST(DescribedWindow, ListsAndOptionsAnswerTheirRowAndChoice)
{
    std::vector<std::string> seen;
    lib::WindowDriver driver;
    driver.start([&] {
        lib::WindowDescription d;
        d.title = "Списки";
        d.fields = {{.kind = FieldKind::List, .name = "?LIST", .columns = {"Имя", "Описание"}},
                    {.prompt = "Вид", .kind = FieldKind::Option, .name = "?KIND", .choices = {"Один", "Два"}},
                    {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE"}};
        lib::DescribedWindow w(d);
        rt::Window& win = w.window();
        win.setRows(w.control("?LIST"), {{"A", "первая"}, {"B", "вторая"}});
        // Two separate hooks on one list: onSelection answers a change of the current row, on()
        // answers the row being opened by a double click.
        w.onSelection("?LIST",
                      [&] { seen.push_back("row " + std::to_string(win.choice(w.control("?LIST")))); });
        w.on("?LIST", [&] { seen.push_back("open " + std::to_string(win.choice(w.control("?LIST")))); });
        w.on("?KIND", [&] { seen.push_back("kind " + std::to_string(win.choice(w.control("?KIND")))); });
        w.on("?CLOSE", [&w] { w.close(); });
        w.run();
    });
    auto w = driver.window("Списки");
    EXPECT_EQ(w.text("?KIND"), "Вид");
    seen.clear(); // the list's first row became current as the window opened
    // Choosing row 2 gives "row 2"; the double click on row 1 first makes it current, "row 1", and
    // then opens it, "open 1"; the second option gives "kind 2".
    w.choose("?LIST", 2).doubleClick("?LIST", 1).choose("?KIND", 2).press("?CLOSE");
    EXPECT_EQ(seen, (std::vector<std::string>{"row 2", "row 1", "open 1", "kind 2"}));
}

TEST(DescribedWindow, AGroupInsideATabStandsOnItAndTheTabsFieldsGoOnAfterIt)
{
    lib::WindowDriver driver;
    driver.start([&] {
        lib::WindowDescription d;
        d.title = "Вложенные";
        d.groups = {{.name = "?TAB", .caption = "Вкладка", .sheet = "?SHEET"},
                    {.name = "?INNER", .caption = "Внутри", .within = "?TAB"},
                    {.name = "?OTHER", .caption = "Другая", .sheet = "?SHEET"}};
        // ?TAB is first reached through ?INNER, before any field names it directly, so the outer
        // tab has to be opened ahead of the inner box.
        d.fields = {{.prompt = "Первое:", .picture = "@s5", .name = "?FIRST", .group = "?INNER"},
                    {.prompt = "Второе:", .picture = "@s5", .name = "?SECOND", .group = "?TAB"},
                    {.prompt = "Третье:", .picture = "@s5", .name = "?THIRD", .group = "?OTHER"},
                    {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE"}};
        lib::DescribedWindow w(d);
        w.on("?CLOSE", [&w] { w.close(); });
        w.run();
    });
    auto w = driver.window("Вложенные");
    // The first field opened its tab, then its own group inside it; the tab's next field follows.
    EXPECT_TRUE(w.widget("?TAB")->isAncestorOf(w.widget("?INNER")));
    // Nesting is checked on the Qt widgets' parent chain. The negative checks matter as much: they
    // show the inner box was closed before ?SECOND and did not carry over to the other tab.
    EXPECT_TRUE(w.widget("?INNER")->isAncestorOf(w.widget("?FIRST")));
    EXPECT_TRUE(w.widget("?TAB")->isAncestorOf(w.widget("?SECOND")));
    EXPECT_FALSE(w.widget("?INNER")->isAncestorOf(w.widget("?SECOND")));
    EXPECT_FALSE(w.widget("?INNER")->isAncestorOf(w.widget("?THIRD")));
    w.press("?CLOSE");
}

TEST(DescribedWindow, AGroupStandingInsideAnUndescribedGroupIsABrokenDescription)
{
    lib::WindowDriver driver;
    bool broken = false;
    driver.start([&] {
        lib::WindowDescription d;
        d.title = "Сломанное";
        // The field's own group is described; only the group around it, ?MISSING, is not, so the
        // exception must come from following `within`.
        d.groups = {{.name = "?INNER", .caption = "Внутри", .within = "?MISSING"}};
        d.fields = {{.prompt = "Первое:", .picture = "@s5", .name = "?FIRST", .group = "?INNER"}};
        try {
            lib::DescribedWindow w(d);
        } catch (const std::logic_error&) {
            broken = true;
        }
    });
    EXPECT_TRUE(broken);
}

} // namespace
