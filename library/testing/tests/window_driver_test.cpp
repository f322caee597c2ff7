/*
 * Drives windows through lib::WindowDriver and checks both sides: which events the window's
 * procedure received, and what the window shows afterwards. Most tests run everyControl(), which
 * builds one window, logs its events and puts the answers of dialogs into the label ?ANSWER, where
 * the test reads them. The table controlCases feeds the parameterised test one action at a time;
 * the DriverTest cases cover lookup, colours, scripted dialogs and the clock, and browseWithForm()
 * covers windows on two threads. The procedure writes to the log through a pointer or reference,
 * so a log is declared before its driver and outlives it.
 */
#include "library/testing/window_driver.h"

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {

using lib::DriverWindow;
using lib::WindowDriver;
namespace event = rt::event;

// Window tests run under the users' locale, which Qt puts in force from the environment.
TEST(WindowTestLocale, TheUsersLocaleWithItsDecimalCommaIsInForce)
{
    // The decimal point is read from the C library, not from Qt. In the failure message,
    // setlocale() with a null pointer only asks for the current locale and changes nothing.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",")
        << "the tests run under the locale " << std::setlocale(LC_ALL, nullptr);
}

// A window with one control of every kind. Its loop writes each event as "number:name[:param]" and
// answers a few buttons.
void everyControl(std::vector<std::string>* log)
{
    // Controls are numbered from 1 in the order they are added: ?PROMPT is 1 and ?SUM is 2. A test
    // below checks these numbers, so a new control belongs after them.
    rt::Window w("Все элементы");
    int prompt = w.addLabel("Сумма:", "?PROMPT");
    w.addEntry("@N10.2", "?SUM");
    w.addText("?NOTE");
    int list = w.addList({"Код", "Имя"}, "?LIST");
    w.addCheck("Активен", "?ACTIVE");
    w.addOption("Вид", {"Первый", "Второй"}, "?KIND");
    w.addDropList({"Один", "Два", "Три"}, "?DROP");
    // The picture @S10 limits typed text to ten characters, not bytes: "Светло-зелёный" is kept as
    // "Светло-зел", which is 10 characters but 19 bytes in UTF-8.
    w.addCombo({"Красный", "Зелёный", "Синий"}, "@S10", "?COMBO");
    w.addSpin("@N3", 0, 100, 1, "?COUNT");
    int sheet = w.addSheet("?SHEET");
    w.addTab(sheet, "Общее", "?TAB1");
    int other = w.addTab(sheet, "Прочее", "?TAB2");
    // What is added from here goes on the second tab, until into(0) leads back to the window
    // itself. The TabSheet case therefore chooses that tab before it presses ?INNER.
    w.into(other);
    w.addButton("Внутри", "?INNER");
    w.into(0);
    int image = w.addImage("", "?IMAGE");
    int tree = w.addTree({"Узел"}, "?TREE");
    int progress = w.addProgress(0, 10, "?PROGRESS");
    int ask = w.addButton("Спросить", "?ASK");
    int file = w.addButton("Файл", "?FILE");
    int folder = w.addButton("Папка", "?FOLDER");
    int colour = w.addButton("Цвет", "?COLOUR");
    int hidden = w.addButton("Скрытая", "?HIDDEN");
    int off = w.addButton("Недоступная", "?OFF");
    int ok = w.addButton("OK", "?OK");
    int answer = w.addLabel("", "?ANSWER");

    w.setRows(list, {{"1", "Альфа"}, {"2", "Бета"}, {"3", "Гамма"}});
    // The first number of a row is its level. Row 3 has a negative one, and it is the row that the
    // tree case expands to get the event "11:?TREE:3".
    w.setTreeRows(tree, {{1, {"Регион"}}, {2, {"Больница"}}, {-2, {"Поликлиника"}}, {1, {"Центр"}}});
    w.setValue(progress, "7");
    w.setIcon(image, "missing.png");
    w.setColours(prompt, rt::colourNumber(255, 0, 0), rt::colourNumber(255, 255, 0));
    w.setRowColours(list, 2, rt::colourNumber(0, 0, 255));
    w.setFont(prompt, {"", 12, rt::fontStyle::Bold + rt::fontStyle::Italic, rt::DefaultColour});
    // Makes the Insert key on the list reach the loop as an AlertKey event; the ListAlertKey case
    // depends on it.
    w.alert(rt::key::Insert, list);
    w.hide(hidden);
    w.disable(off);
    // The day is read once, while the window is being built, and stays in ?ANSWER until a dialog's
    // answer replaces it.
    w.setText(answer, std::to_string(rt::today()));

    rt::Event ev;
    while (w.next(ev)) {
        // Left out so that the log is still empty when a test starts to act, and so that the
        // expected lists need not follow every move of the focus.
        if (ev.number == event::Selected || ev.number == event::GainFocus || ev.number == event::OpenWindow)
            continue;
        std::string line = std::to_string(ev.number);
        if (ev.control)
            line += ":" + w.control(ev.control)->objectName().toStdString();
        if (ev.keyCode)
            line += ":" + std::to_string(ev.keyCode);
        // An alert key is logged by its key code alone, as in "260:?LIST:45"; a param of that
        // event would add a fourth part.
        if (ev.param && ev.number != event::AlertKey)
            line += ":" + std::to_string(ev.param);
        // Logged before it is answered, so the press that closes the window is in the log too, as
        // "1:?OK".
        log->push_back(line);
        if (ev.number != event::Accepted)
            continue;
        // The dialogs run inside this loop: the call returns only when the dialog has been
        // answered, and the result is then written to ?ANSWER as text.
        if (ev.control == ok)
            w.close();
        else if (ev.control == ask)
            w.setText(answer, std::to_string(rt::message("Сохранить?", "Вопрос", rt::MessageIcon::Question,
                                                         rt::button::Yes | rt::button::No)));
        else if (ev.control == file)
            w.setText(answer, rt::fileDialog("Выберите файл", "Все (*)", rt::FileDialogMode::Open));
        else if (ev.control == folder)
            w.setText(answer, rt::folderDialog("Выберите папку"));
        else if (ev.control == colour)
            w.setText(answer, std::to_string(rt::colourDialog(0, "Цвет")));
    }
}

// One action on a new everyControl() window. The events must match the log exactly, in number and
// order; check may be null where the events say enough.
struct ControlCase {
    const char* name;
    std::function<void(DriverWindow&)> act;
    std::vector<std::string> events; // what the procedure saw
    std::function<void(DriverWindow&)> check;
};

const ControlCase controlCases[] = {
    {"EntryWithPicture",
     [](DriverWindow& w) { w.type("?SUM", "1234.5"); },
     {"1:?SUM"},
     [](DriverWindow& w) {
         // The value is the plain number as typed, while the text is the same number formatted by
         // the entry's picture.
         EXPECT_EQ(w.value("?SUM"), "1234.5");
         EXPECT_EQ(w.text("?SUM"), rt::formatValue("1234.5", "@N10.2"));
     }},
    {"MultiLineText",
     [](DriverWindow& w) { w.type("?NOTE", "две\nстроки"); },
     {"1:?NOTE"},
     [](DriverWindow& w) { EXPECT_EQ(w.value("?NOTE"), "две\nстроки"); }},
    {"ListRow",
     [](DriverWindow& w) { w.choose("?LIST", "2"); },
     {"2:?LIST"},
     [](DriverWindow& w) {
         // Rows and columns count from 1, so cell 2, 2 is the name in the second row.
         EXPECT_EQ(w.choice("?LIST"), 2);
         EXPECT_EQ(w.cell("?LIST", 2, 2), "Бета");
         EXPECT_EQ(w.rows("?LIST").size(), 3u);
     }},
    {"ListDoubleClick",
     [](DriverWindow& w) { w.doubleClick("?LIST", 3); },
     {"2:?LIST", "1:?LIST"},
     [](DriverWindow& w) { EXPECT_EQ(w.choice("?LIST"), 3); }},
    {"ListAlertKey", [](DriverWindow& w) { w.key("?LIST", rt::key::Insert); }, {"260:?LIST:45"}, nullptr},
    {"CheckBox",
     [](DriverWindow& w) { w.check("?ACTIVE"); },
     {"1:?ACTIVE"},
     [](DriverWindow& w) { EXPECT_EQ(w.value("?ACTIVE"), "1"); }},
    {"OptionGroup",
     [](DriverWindow& w) { w.choose("?KIND", "Второй"); },
     {"1:?KIND"},
     [](DriverWindow& w) { EXPECT_EQ(w.choice("?KIND"), 2); }},
    {"DropList",
     [](DriverWindow& w) { w.choose("?DROP", 3); },
     {"2:?DROP", "1:?DROP"},
     [](DriverWindow& w) { EXPECT_EQ(w.text("?DROP"), "Три"); }},
    {"ComboPicked",
     [](DriverWindow& w) { w.choose("?COMBO", "Зелёный"); },
     {"2:?COMBO", "1:?COMBO"},
     [](DriverWindow& w) {
         EXPECT_EQ(w.value("?COMBO"), "Зелёный");
         EXPECT_EQ(w.choice("?COMBO"), 2);
     }},
    {"ComboTypedText",
     [](DriverWindow& w) { w.type("?COMBO", "Бордовый"); },
     {"1:?COMBO"},
     [](DriverWindow& w) {
         EXPECT_EQ(w.value("?COMBO"), "Бордовый");
         EXPECT_EQ(w.text("?COMBO"), "Бордовый");
         // A choice of 0 means that the text is none of the items. Typing an item's own text, as
         // the next case does, selects that item and brings event 2 before event 1.
         EXPECT_EQ(w.choice("?COMBO"), 0);
         EXPECT_EQ(w.rowCount("?COMBO"), 3); // typing adds no item
     }},
    {"ComboTypedItem",
     [](DriverWindow& w) { w.type("?COMBO", "Синий"); },
     {"2:?COMBO", "1:?COMBO"},
     [](DriverWindow& w) { EXPECT_EQ(w.choice("?COMBO"), 3); }},
    {"ComboTypedPastItsWidth",
     [](DriverWindow& w) { w.type("?COMBO", "Светло-зелёный"); },
     {"1:?COMBO"},
     [](DriverWindow& w) { EXPECT_EQ(w.value("?COMBO"), "Светло-зел"); }},
    {"Spin",
     [](DriverWindow& w) { w.type("?COUNT", "42"); },
     {"1:?COUNT"},
     [](DriverWindow& w) { EXPECT_EQ(w.value("?COUNT"), "42"); }},
    {"TabSheet",
     [](DriverWindow& w) { w.choose("?SHEET", "Прочее").press("?INNER"); },
     {"2:?SHEET", "1:?INNER"},
     [](DriverWindow& w) {
         EXPECT_EQ(w.choice("?SHEET"), 2);
         EXPECT_EQ(w.text("?TAB2"), "Прочее");
     }},
    {"TreeExpandAndChoose",
     [](DriverWindow& w) { w.expand("?TREE", 3).contract("?TREE", 1).choose("?TREE", "Центр"); },
     {"11:?TREE:3", "12:?TREE:1", "2:?TREE"},
     [](DriverWindow& w) {
         EXPECT_EQ(w.choice("?TREE"), 4);
         // Row 1 is contracted by now, yet the rows under it still count: "Центр" is row 4 of 4.
         EXPECT_EQ(w.rowCount("?TREE"), 4);
     }},
    {"ImageAndProgress",
     [](DriverWindow&) {},
     {},
     [](DriverWindow& w) {
         // The name is read back as it was given; no picture has to be loaded for that.
         EXPECT_EQ(w.window().icon(w.number("?IMAGE")), "missing.png");
         EXPECT_EQ(w.value("?PROGRESS"), "7");
     }},
    {"ImageClicked",
     [](DriverWindow& w) {
         // The folder and its file are deleted when this action returns, so the picture is set and
         // clicked before then.
         QTemporaryDir dir;
         const QString file = dir.filePath("p.png");
         QImage picture(16, 16, QImage::Format_RGB32);
         // A new QImage has undefined pixels until it is filled.
         picture.fill(Qt::blue);
         picture.save(file);
         w.window().setIcon(w.number("?IMAGE"), file.toStdString());
         QCoreApplication::processEvents(); // the window makes room for the picture
         w.clickPicture("?IMAGE");
     },
     {"1:?IMAGE"},
     nullptr},
    {"Button",
     [](DriverWindow& w) { w.press("?OK"); },
     {"1:?OK"},
     [](DriverWindow& w) { EXPECT_FALSE(w.isOpen()); }},
};

// GoogleTest finds this by the argument's namespace, so it must stay beside ControlCase. Without
// it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryControlKind : public ::testing::TestWithParam<ControlCase> {};

TEST_P(EveryControlKind, IsDrivenThroughTheDriver)
{
    std::vector<std::string> log;
    WindowDriver driver;
    driver.start([&log] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    // The action comes first and the log is compared before check runs, so the comparison covers
    // the action's events alone.
    GetParam().act(w);
    EXPECT_EQ(log, GetParam().events);
    if (GetParam().check)
        GetParam().check(w);
}

// The names become part of the test names, so they must be unique and hold only ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryControlKind, ::testing::ValuesIn(controlCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DriverTest : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the driver that a test body makes.
    std::vector<std::string> log;
};

TEST_F(DriverTest, ControlsAreFoundByNameAndNumberAndCarryTheirNames)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    EXPECT_EQ(w.number("?SUM"), 2);
    EXPECT_EQ(w.text(1), "Сумма:");
    EXPECT_EQ(w.widget("?OK")->objectName().toStdString(), "?OK");
    EXPECT_EQ(w.widget("?OK")->accessibleDescription().toStdString(), "?OK");
    EXPECT_EQ(w.spokenName("?OK"), "OK");              // what a screen reader speaks: the caption
    // A control can be named by its caption as well as by its "?" name; both lead to the same
    // number.
    EXPECT_EQ(w.number("Спросить"), w.number("?ASK")); // by caption
    EXPECT_THROW(w.number("?NONE"), std::runtime_error);
    EXPECT_THROW(driver.window("Нет такого"), std::runtime_error);
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Все элементы"});
}

TEST_F(DriverTest, ReadsTextsColoursAndFonts)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    // Red is the lowest byte of a colour number and blue the third: (255, 0, 0) is 0x0000FF, and
    // the blue of row 2 is 0xFF0000.
    EXPECT_EQ(w.textColour("?PROMPT"), 0x0000FF);
    EXPECT_EQ(w.backgroundColour("?PROMPT"), 0x00FFFF);
    EXPECT_EQ(w.textColour("?SUM"), rt::DefaultColour);
    EXPECT_EQ(w.rowTextColour("?LIST", 2), 0xFF0000);
    EXPECT_EQ(w.rowTextColour("?LIST", 1), rt::DefaultColour);
    rt::Font f = w.font("?PROMPT");
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.style, rt::fontStyle::Bold + rt::fontStyle::Italic);
}

TEST_F(DriverTest, AHiddenOrDisabledControlCannotBeUsed)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    EXPECT_TRUE(w.hidden("?HIDDEN"));
    EXPECT_FALSE(w.enabled("?OFF"));
    EXPECT_THROW(w.press("?HIDDEN"), std::runtime_error);
    EXPECT_THROW(w.press("?OFF"), std::runtime_error);
    // The refused presses must throw before the procedure hears of them.
    EXPECT_TRUE(log.empty());
}

// Only a left click that is let go on the picture is a click: not the right button, not a press
// dragged off it.
TEST_F(DriverTest, APictureTakesOnlyALeftClickOnIt)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    QWidget* picture = w.widget("?IMAGE");
    // At 40 by 40 the point (20, 20) lies on the picture and (60, 60) lies off it, whatever size
    // the layout gave it.
    picture->resize(40, 40);
    QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(60, 60));
    // QTest sends its events past the driver, so the procedure needs this turn to handle them.
    // Without it the log could be empty merely because nothing had been processed yet.
    driver.run();
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(w.clickPicture("?OK"), std::runtime_error); // not a picture
    EXPECT_TRUE(log.empty());
}

// What the procedure sets in a combo shows and is read back, and comes back to it as no event.
TEST_F(DriverTest, AComboSetByItsProcedure)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    // From here the calls go to the rt::Window itself, as a procedure's would, and not through the
    // driver's user actions.
    rt::Window& window = w.window();
    const int combo = w.number("?COMBO");
    window.setValue(combo, "Синий");
    EXPECT_EQ(window.choice(combo), 3);
    window.setChoice(combo, 1);
    EXPECT_EQ(w.value("?COMBO"), "Красный");
    window.setValue(combo, "Другой");
    EXPECT_EQ(window.choice(combo), 0);
    // "Другой" was no item of the old list and gave choice 0; in the new list it is the second, so
    // setting the same text now gives 2.
    window.setChoices(combo, {"Белый", "Другой"});
    window.setValue(combo, "Другой");
    EXPECT_EQ(window.choice(combo), 2);
    // Lets events that are still waiting arrive; otherwise the empty log would prove nothing.
    driver.run();
    EXPECT_TRUE(log.empty());
}

TEST_F(DriverTest, AnswersAScriptedMessageBox)
{
    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    // The answer is arranged before the press, because the box opens while the press is being
    // handled.
    driver.expectMessage("Сохранить?", "Нет", "Вопрос");
    driver.window("Все элементы").press("?ASK");
    EXPECT_EQ(driver.window("Все элементы").text("?ANSWER"), std::to_string(rt::button::No));
    EXPECT_EQ(driver.messagesShown(), std::vector<std::string>{"Сохранить?"});
}

TEST_F(DriverTest, AnUnexpectedMessageBoxFailsWithItsText)
{
    // The macro wants exactly one failure, with this text in it. The driver lives inside the block
    // so that a failure reported at its end is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            std::vector<std::string> events;
            WindowDriver driver;
            driver.start([&events] { everyControl(&events); });
            driver.window("Все элементы").press("?ASK");
        },
        "unexpected message box: \"Сохранить?\"");
}

TEST_F(DriverTest, AnExpectedMessageThatNeverCameFails)
{
    // No procedure is started and no box opens, so the failure can only come from the driver's
    // end, which finds the expected message unused.
    EXPECT_NONFATAL_FAILURE(
        {
            WindowDriver driver;
            driver.expectMessage("Удалить?", "Да");
        },
        "expected message box not shown: \"Удалить?\"");
}

TEST_F(DriverTest, AWrongMessageTextFails)
{
    // A box with another text must count as one failure. If the driver reported the wrong text and
    // then also the unused expectation, the macro would see two and fail.
    EXPECT_NONFATAL_FAILURE(
        {
            std::vector<std::string> events;
            WindowDriver driver;
            driver.start([&events] { everyControl(&events); });
            driver.expectMessage("Удалить?", "Да");
            driver.window("Все элементы").press("?ASK");
        },
        "Сохранить?");
}

TEST_F(DriverTest, AnswersFileFolderAndColourDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("опись.txt");
    QFile f(file);
    // The file is created empty, so that the dialog, which is in Open mode, is given a file that
    // exists.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    WindowDriver driver;
    driver.start([this] { everyControl(&log); });
    DriverWindow w = driver.window("Все элементы");
    driver.expectFileDialog(file.toStdString(), "Выберите файл");
    w.press("?FILE");
    EXPECT_EQ(w.text("?ANSWER"), file.toStdString());
    // The folder dialog is scripted by the same call as the file dialog; leaving out the title
    // leaves it unchecked.
    driver.expectFileDialog(dir.path().toStdString());
    w.press("?FOLDER");
    EXPECT_EQ(w.text("?ANSWER"), dir.path().toStdString());
    driver.expectFileDialog("");
    w.press("?FILE");
    EXPECT_EQ(w.text("?ANSWER"), "");
    driver.expectColourDialog(rt::colourNumber(10, 20, 30), "Цвет");
    w.press("?COLOUR");
    // With red lowest, this number is 10 + 20 * 256 + 30 * 65536 = 1971210.
    EXPECT_EQ(w.text("?ANSWER"), std::to_string(rt::colourNumber(10, 20, 30)));
    driver.expectColourDialog(-1);
    w.press("?COLOUR");
    EXPECT_EQ(w.text("?ANSWER"), "-1");
}

TEST_F(DriverTest, TheClockIsFixed)
{
    const std::int32_t day = rt::dayNumber(2024, 3, 5);
    WindowDriver driver;
    // Fixed before the start, since everyControl() reads today() while it builds its window.
    driver.fixClock(day, rt::timeNumber(10, 0, 0));
    driver.start([this] { everyControl(&log); });
    EXPECT_EQ(driver.window("Все элементы").text("?ANSWER"), std::to_string(day));
}

// A browse that calls a form synchronously, as most windows of the system do.
void browseWithForm(const std::string& name)
{
    rt::Window w("Список " + name);
    int insert = w.addButton("Добавить", "?INSERT");
    // Both loops share this one event. The form's loop overwrites it, so after the form nothing
    // here may rely on the values that opened it.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == event::Accepted && ev.control == insert) {
            // The list's own next() is not called again until the form's loop ends, and the form
            // is destroyed at the end of this block.
            rt::Window f("Форма " + name);
            int ok = f.addButton("OK", "?OK");
            while (f.next(ev))
                if (ev.number == event::Accepted && ev.control == ok)
                    f.close();
        }
    }
}

TEST_F(DriverTest, AThreadsLowerWindowWaitsForItsFormWhileOtherThreadsGoOn)
{
    WindowDriver driver;
    driver.start([] { browseWithForm("А"); });
    driver.start([] { browseWithForm("Б"); });
    DriverWindow a = driver.window("Список А");
    DriverWindow b = driver.window("Список Б");
    a.press("?INSERT");
    EXPECT_FALSE(a.usable());
    EXPECT_TRUE(b.usable());
    // The list is refused only because its own thread has a form open; the same press on the other
    // thread's list works.
    EXPECT_THROW(a.press("?INSERT"), std::runtime_error);
    b.press("?INSERT");
    // А's form was opened before Б's and is still usable, so a form holds back the windows of its
    // own thread only.
    EXPECT_TRUE(driver.window("Форма А").usable());
    driver.window("Форма А").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Форма А"));
    EXPECT_TRUE(a.usable());
    // Closing А's form frees А's list and nothing else: Б's form is still open, also when the
    // driver ends.
    EXPECT_FALSE(b.usable());
    a.close();
    EXPECT_FALSE(a.isOpen());
}

} // namespace
