// The act OS-3: a new act copied from the selected one, the customer and contractor buttons, and the
// lines numbered "1", the heading "Установлено:", "1.1", "1.2", filled from the device card.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace operations::os3_acts {
namespace {

using testing::Values;
namespace hid = testing::hid;

constexpr const char* Title = "Печать Формы ОС-3  (передача в ремонт)";
// The title of both a new act and a new line. With both windows open, the tests use it to reach
// the line form, so the act's own window has to be kept from before.
constexpr const char* NewRecord = "Добавление записи";
constexpr const char* ChangeRecord = "Редактирование записи";
// The text that the form gives to the second line of an act. The tests compare it with the form's
// value and also seed it.
constexpr const char* Heading = "Установлено:";
constexpr const char* DeleteQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";

// The day the clock is fixed to. The time in service is counted back from it, so a real clock
// would change the expected texts.
const long Today = rt::dayNumber(2024, 3, 5);

class Os3Test : public testing::ActsTest {
protected:
    static void open(lib::WindowDriver& driver)
    {
        // This comes before the start because the new act's date and the devices' time in service
        // both depend on the clock.
        driver.fixClock(Today, rt::timeNumber(10, 0, 0));
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAOC3");
        });
    }

    // A new act from the list (the first, or a copy of the selected one).
    static lib::DriverWindow newAct(lib::WindowDriver& driver, lib::DriverWindow& list)
    {
        // The caller chooses the row to copy beforehand. With an empty list there is nothing to
        // follow, and the act gets number 1.
        list.press("?Insert");
        return driver.window(NewRecord);
    }

    // The rows of the act's line list as shown: number and name.
    static std::vector<std::string> lines(lib::DriverWindow& act)
    {
        // Column 1 is the number as shown, such as "1.1", and column 3 the name. Column 2 is left
        // out because the list keeps it hidden.
        std::vector<std::string> out;
        for (int row = 1; row <= act.rowCount("?Lines"); ++row)
            out.push_back(act.cell("?Lines", row, 1) + "|" + act.cell("?Lines", row, 3));
        return out;
    }

    // A line added through the line form with its name typed (the heading line keeps its own).
    static void addLine(lib::WindowDriver& driver, lib::DriverWindow& act, const std::string& name)
    {
        act.press("?LinesInsert");
        auto line = driver.window(NewRecord);
        // The heading line hides this group, which tells it from an ordinary line. Its name is
        // then left as the form set it, and the name argument has no effect.
        if (!line.hidden("?Values"))
            line.type("?AOC31:NAME", name);
        line.press("?OK");
    }
};

TEST_F(Os3Test, ANewActFollowsTheSelectedOneWithoutItsLines)
{
    // The dates lie at different distances from today, so a date copied into the wrong field would
    // not match.
    seed("AOC3", {{{"AOC3:ID", "A3"},
                   {"AOC3:N", "3"},
                   {"AOC3:DN", std::to_string(Today - 10)},
                   {"AOC3:OKPOP", "111"},
                   {"AOC3:NAMEP", "ГКБ"},
                   {"AOC3:SNAMEP", "Хирургия"},
                   {"AOC3:FIOP", "Главный"},
                   {"AOC3:OKPOC", "222"},
                   {"AOC3:NAMEC", "Сервис"},
                   {"AOC3:DOGN", "Д-1"},
                   {"AOC3:DD", std::to_string(Today - 20)},
                   {"AOC3:DKN", std::to_string(Today - 15)},
                   {"AOC3:DFK", std::to_string(Today - 5)},
                   {"AOC3:FIO1", "Председатель"},
                   {"AOC3:FIO6", "Член"},
                   {"AOC3:FIOS", "Сдавший"},
                   {"AOC3:FIP", "Принявший"},
                   {"AOC3:FIOGBP", "Бухгалтер"}}});
    // A line of the source act. It must stay with A3 alone, which the last check of the test
    // confirms.
    seed("AOC31", {{{"AOC31:ID", "A3"}, {"AOC31:PP", "1"}, {"AOC31:NAME", "Монитор"}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    EXPECT_EQ(w.cell("?List", 1, 2), "3");
    w.choose("?List", 1);
    auto act = newAct(driver, w);
    // Number and date are the two checked fields that are not copied: 3 becomes 4, and the date
    // ten days back becomes today's.
    EXPECT_EQ(act.value("?AOC3:N"), "4");
    EXPECT_EQ(act.value("?AOC3:DN"), std::to_string(Today));
    const std::vector<std::pair<const char*, std::string>> copied = {
        {"?AOC3:OKPOP", "111"},
        {"?AOC3:NAMEP", "ГКБ"},
        {"?AOC3:SNAMEP", "Хирургия"},
        {"?AOC3:FIOP", "Главный"},
        {"?AOC3:OKPOC", "222"},
        {"?AOC3:NAMEC", "Сервис"},
        {"?AOC3:DOGN", "Д-1"},
        {"?AOC3:DD", std::to_string(Today - 20)},
        {"?AOC3:DKN", std::to_string(Today - 15)},
        {"?AOC3:DFK", std::to_string(Today - 5)},
        {"?AOC3:FIO1", "Председатель"},
        {"?AOC3:FIO6", "Член"},
        {"?AOC3:FIOS", "Сдавший"},
        {"?AOC3:FIP", "Принявший"},
        {"?AOC3:FIOGBP", "Бухгалтер"}};
    // The control's name is added to a failure's message, since the values alone would not tell
    // which field was not copied.
    for (const auto& [control, value] : copied)
        EXPECT_EQ(act.value(control), value) << control;
    EXPECT_EQ(act.rowCount("?Lines"), 0);
    act.press("?OK");
    // Act "3" selected again while an act "4" of today exists: the new act of today takes "5".
    w.choose("?List", 2);
    EXPECT_EQ(w.cell("?List", 2, 2), "3");
    w.press("?Insert");
    ASSERT_TRUE(driver.hasWindow(NewRecord));
    auto next = driver.window(NewRecord);
    // Counting on from "3" gives 4, but an act of today already has that number, so the next one
    // is taken.
    EXPECT_EQ(next.value("?AOC3:N"), "5");
    next.press("?OK");
    EXPECT_FALSE(driver.hasWindow(NewRecord));
    w.press("?Close");
    // The act dated ten days back comes last in this key, after both acts of today. The copied
    // contractor shows that the two new acts were saved with their data.
    EXPECT_EQ(stored("AOC3", "AOC3:KDN", {"AOC3:N", "AOC3:NAMEC"}),
              (std::vector<std::string>{"4|Сервис", "5|Сервис", "3|Сервис"}));
    // Neither copy has added a line: the table holds the seeded one, still under A3.
    EXPECT_EQ(stored("AOC31", "AOC31:KID", {"AOC31:ID", "AOC31:NAME"}),
              std::vector<std::string>{"A3|Монитор"});
}

TEST_F(Os3Test, TheSecondLineIsTheHeadingAndTheLaterOnesAreNumberedUnderIt)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    auto act = newAct(driver, w);
    EXPECT_EQ(act.value("?AOC3:N"), "1");
    // The first line has to be in place before the heading is looked for, because it is the second
    // line of an act that becomes the heading.
    addLine(driver, act, "Аппарат ИВЛ");
    act.press("?LinesInsert");
    auto heading = driver.window(NewRecord);
    // The heading line shows its name only.
    EXPECT_TRUE(heading.hidden("?Values"));
    EXPECT_TRUE(heading.hidden("?BDEVICE"));
    EXPECT_FALSE(heading.widget("?AOC31:PP")->isVisible());
    EXPECT_FALSE(heading.widget("?AOC31:CENA")->isVisible());
    EXPECT_TRUE(heading.widget("?AOC31:NAME")->isVisible());
    // The name is already filled in when the form opens, so pressing OK is enough to add the
    // heading.
    EXPECT_EQ(heading.value("?AOC31:NAME"), Heading);
    heading.press("?OK");
    addLine(driver, act, "Клапан");
    addLine(driver, act, "Датчик");
    // The shown number is derived from the stored one: 1 stays "1", 2 is shown blank, and from 3
    // on the lines count under the first, so 3 is "1.1" and 4 is "1.2". The stored numbers are
    // checked at the end of the test.
    EXPECT_EQ(lines(act),
              (std::vector<std::string>{"1|Аппарат ИВЛ", "|Установлено:", "1.1|Клапан", "1.2|Датчик"}));
    // The line number stands in the list without width.
    const auto* list = dynamic_cast<QTreeWidget*>(act.widget("?Lines"));
    ASSERT_NE(list, nullptr);
    // Qt counts columns from 0, so index 1 is the column that cell() calls 2.
    EXPECT_TRUE(list->isColumnHidden(1));

    // The heading's text typed over is the heading's again when its form opens once more.
    act.choose("?Lines", 2).press("?LinesChange");
    auto edited = driver.window(ChangeRecord);
    // The form does not prevent the change: the typed text is saved and the list shows it until
    // the line is opened again.
    edited.type("?AOC31:NAME", "Заменено").press("?OK");
    EXPECT_EQ(lines(act)[1], "|Заменено");
    act.choose("?Lines", 2).press("?LinesChange");
    auto again = driver.window(ChangeRecord);
    // Opening the form puts the heading's text back in the field, and OK then writes it over
    // "Заменено". A change to the heading therefore lasts only until the next edit that ends with
    // OK.
    EXPECT_EQ(again.value("?AOC31:NAME"), Heading);
    again.press("?OK");
    EXPECT_EQ(lines(act)[1], "|Установлено:");
    // A line form left without OK adds nothing.
    act.press("?LinesInsert");
    auto left = driver.window(NewRecord);
    cancel(driver, left);
    EXPECT_EQ(act.rowCount("?Lines"), 4);
    act.press("?OK");
    w.press("?Close");
    // The stored numbers run from 1 to 4 without a gap, and the heading takes 2. The cancelled
    // line has used up no number.
    EXPECT_EQ(stored("AOC31", "AOC31:KID", {"AOC31:PP", "AOC31:NAME"}),
              (std::vector<std::string>{"1|Аппарат ИВЛ", "2|Установлено:", "3|Клапан", "4|Датчик"}));
}

TEST_F(Os3Test, ANewActLeftWithoutOkAndADeletedActTakeTheirLines)
{
    // An act with two lines of its own, so that the test can tell the lines of the cancelled act
    // from those that must stay.
    seed("AOC3", {{{"AOC3:ID", "A1"}, {"AOC3:N", "1"}, {"AOC3:DN", std::to_string(Today - 1)}}});
    seed("AOC31", {{{"AOC31:ID", "A1"}, {"AOC31:PP", "1"}, {"AOC31:NAME", "Монитор"}},
                   {{"AOC31:ID", "A1"}, {"AOC31:PP", "2"}, {"AOC31:NAME", Heading}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.choose("?List", 1);
    auto act = newAct(driver, w);
    // The line is confirmed in its own form while its act is still unsaved, so cancelling the act
    // has something to take away.
    addLine(driver, act, "Аппарат ИВЛ");
    EXPECT_EQ(lines(act), std::vector<std::string>{"1|Аппарат ИВЛ"});
    cancel(driver, act);
    // After the cancel the lines of A1 are still there, and the line added to the unsaved act is
    // gone.
    EXPECT_EQ(storedNow(driver, "AOC31", "AOC31:KID", {"AOC31:ID", "AOC31:NAME"}),
              (std::vector<std::string>{"A1|Монитор", "A1|Установлено:"}));
    // The answer to the question has to be set before the press that raises it. verifyScriptDone
    // then confirms that the question was really asked.
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    w.choose("?List", 1).press("?Delete");
    driver.verifyScriptDone();
    w.press("?Close");
    // Deleting the act leaves no act and no line, so both seeded lines went with it.
    EXPECT_TRUE(stored("AOC3", "AOC3:KDN", {"AOC3:N"}).empty());
    EXPECT_TRUE(stored("AOC31", "AOC31:KID", {"AOC31:ID"}).empty());
}

TEST_F(Os3Test, TheDeviceButtonFillsTheLineWithItsTimeInService)
{
    // The texts fit whole months of 30 days plus one, split into years of twelve: 75 days give 2 +
    // 1 = 3 months, 330 give 11 + 1 = 12, which is one year, and 365 give 12 + 1 = 13, a year and
    // a month. Zero years are written out, but zero months are not.
    const struct {
        const char* name;
        long inService; // days since putting into operation; -1: no date
        const char* text;
    } cases[] = {
        {"75 days", 75, "0 лет 3 мес."},
        {"330 days", 330, "1 лет"},
        {"365 days", 365, "1 лет 1 мес."},
        {"no date", -1, ""},
    };
    int device = 0;
    for (const auto& c : cases) {
        // The cards get the codes M1 to M4 in the order of the cases. The second loop counts again
        // from the start to find them.
        Values card = {{"AA15:IDMT", "M" + std::to_string(++device)},
                       {"AA15:IDO", hid::Surgery},
                       {"AA15:NAMEMT", "Дефибриллятор"},
                       {"AA15:MODEL", "ДКИ-Н-10"},
                       {"AA15:INVN", "501"},
                       {"AA15:SERNUM", "123456789012345678901234"},
                       {"AA15:BALS", "15000.5"}};
        // For the case without a date the field is left out of the card altogether, and the line's
        // time in service is then expected to be empty.
        if (c.inService >= 0)
            card.push_back({"AA15:OBNAME", std::to_string(Today - c.inService)});
        seed("AA15", {card});
    }
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    auto act = newAct(driver, w);
    device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standInTree("M" + std::to_string(++device));
        act.press("?LinesInsert");
        auto line = driver.window(NewRecord);
        // A value is typed into NPASS first to show that the device button clears it; the card
        // seeded here has none to put in its place.
        line.type("?AOC31:NPASS", "П-1").press("?BDEVICE");
        EXPECT_EQ(line.value("?AOC31:SROC"), c.text);
        // The name is joined from NAMEMT and MODEL with a space between them.
        EXPECT_EQ(line.value("?AOC31:NAME"), "Дефибриллятор ДКИ-Н-10");
        EXPECT_EQ(line.value("?AOC31:INVN"), "501");
        // The card's serial number has 24 digits, and the line keeps the first 20.
        EXPECT_EQ(line.value("?AOC31:SERNUM"), "12345678901234567890");
        EXPECT_EQ(line.value("?AOC31:NPASS"), "");
        // These two fields do not come from the card. They are filled after the device button and
        // must reach the stored line.
        line.type("?AOC31:RDCENA", "2500.5").choose("?AOC31:VID", "модернизация");
        line.press("?OK");
        // The mode set for the device tree must not remain once the line is saved, or a later tree
        // could open in it.
        EXPECT_EQ(glo::process().MODE, "");
        // The heading line after the first.
        if (device == 1)
            addLine(driver, act, "");
    }
    // One opening in mode 4 for each of the four devices; the heading opens no tree.
    EXPECT_EQ(modes, "4;4;4;4;");
    act.press("?OK");
    w.press("?Close");
    // The heading, number 2, has no price, time or kind of work. The devices stand at 1, 3, 4 and
    // 5, and the last one has an empty time because its card has no date.
    EXPECT_EQ(
        stored("AOC31", "AOC31:KID", {"AOC31:PP", "AOC31:CENA", "AOC31:SROC", "AOC31:RDCENA", "AOC31:VID"}),
        (std::vector<std::string>{
            "1|15000.5|0 лет 3 мес.|2500.5|модернизация", "2||||", "3|15000.5|1 лет|2500.5|модернизация",
            "4|15000.5|1 лет 1 мес.|2500.5|модернизация", "5|15000.5||2500.5|модернизация"}));
}

TEST_F(Os3Test, TheCustomerComesFromADepartmentAndItsResponsiblePerson)
{
    // The departments O9 and O10 point to this row through F9. O11 points to F404, which has no
    // row, so no organisation can be found for it.
    seed("AA10", {{{"AA10:ID", hid::CityHospital},
                   {"AA10:IDF", "F9"},
                   {"AA10:NAME", "Корпус В"},
                   {"AA10:FOKPO", "55555"},
                   {"AA10:FIOR", "Сидоров С.С."}}});
    seed("AA11", {{{"AA11:IDF", "F9"},
                   {"AA11:IDO", "O9"},
                   {"AA11:ID", hid::CityHospital},
                   {"AA11:NAME", "Кардиология"},
                   {"AA11:FIOMO", "Заведующий Петров Петр Петрович"}},
                  {{"AA11:IDF", "F9"},
                   {"AA11:IDO", "O10"},
                   {"AA11:ID", hid::CityHospital},
                   {"AA11:NAME", "Неврология"},
                   {"AA11:FIOMO", "Заведующая"}},
                  {{"AA11:IDF", "F404"},
                   {"AA11:IDO", "O11"},
                   {"AA11:ID", hid::CityHospital},
                   {"AA11:NAME", "Без корпуса"},
                   {"AA11:FIOMO", "Врач Иванов"}}});
    // FIOMO is split at its first space: the first word becomes the position and the rest the
    // person. "Заведующая" has no space, so the person is empty.
    const struct {
        const char* name;
        const char* department;
        const char *okpo, *organisation, *head, *subdivision, *position, *person;
    } cases[] = {
        {"a position and a name", "O9", "55555", "Корпус В", "Сидоров С.С.", "Кардиология", "Заведующий",
         "Петров Петр Петрович"},
        {"one word only", "O10", "55555", "Корпус В", "Сидоров С.С.", "Неврология", "Заведующая", ""},
        // Without its subordinate hospital the customer's organisation stays as it was.
        {"no subordinate hospital", "O11", "1", "Было", "Был", "Без корпуса", "Врач", "Иванов"},
    };
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    auto act = newAct(driver, w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The organisation's fields are reset to known values before each press. Without this the
        // third case could not tell values that were kept from those left by the case before.
        act.type("?AOC3:OKPOP", "1").type("?AOC3:NAMEP", "Было").type("?AOC3:FIOP", "Был");
        standInTree(c.department);
        act.press("?BCUSTOMER");
        EXPECT_EQ(act.value("?AOC3:OKPOP"), c.okpo);
        EXPECT_EQ(act.value("?AOC3:NAMEP"), c.organisation);
        EXPECT_EQ(act.value("?AOC3:FIOP"), c.head);
        EXPECT_EQ(act.value("?AOC3:SNAMEP"), c.subdivision);
        EXPECT_EQ(act.value("?AOC3:DOP"), c.position);
        // In the second case this also proves that the person is cleared, since the field still
        // held the name from the first case.
        EXPECT_EQ(act.value("?AOC3:FIP"), c.person);
    }
    // A tree closed without a choice changes nothing.
    standInTree("");
    // Nothing was typed since the third case, so its subdivision must still be there.
    act.press("?BCUSTOMER");
    EXPECT_EQ(act.value("?AOC3:SNAMEP"), "Без корпуса");
    // Three cases and the tree closed without a choice: that opening is counted too.
    EXPECT_EQ(modes, "3;3;3;3;");
    // The mode stays set while the act is open and is emptied when the act is left, even by
    // cancelling.
    EXPECT_EQ(glo::process().MODE, "3");
    cancel(driver, act);
    EXPECT_EQ(glo::process().MODE, "");
    w.press("?Close");
    EXPECT_TRUE(stored("AOC3", "AOC3:KDN", {"AOC3:N"}).empty());
}

TEST_F(Os3Test, TheContractorTreeOpensOnTheOrganisationOfTheAct)
{
    seed("AA_RO1", {{{"RO1:OKPO", "12345678"}, {"RO1:NAME", "ООО Ремонт"}},
                    {{"RO1:OKPO", "87654321"}, {"RO1:NAME", "ООО Сервис"}}});
    // The act has a contractor's name but no OKPO code, so the tree can find its starting place
    // only by the name.
    seed("AOC3", {{{"AOC3:ID", "A1"},
                   {"AOC3:N", "1"},
                   {"AOC3:DN", std::to_string(Today - 1)},
                   {"AOC3:NAMEC", "ООО Сервис"}}});
    standInOrganisations("12345678");
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.choose("?List", 1);
    auto act = newAct(driver, w);
    act.press("?BCONTRACTOR");
    EXPECT_EQ(openedOn, "ООО Сервис");
    EXPECT_EQ(act.value("?AOC3:OKPOC"), "12345678");
    EXPECT_EQ(act.value("?AOC3:NAMEC"), "ООО Ремонт");
    // The second press starts from the name that the first one put into the act, not from the
    // copied one.
    act.press("?BCONTRACTOR");
    EXPECT_EQ(openedOn, "ООО Ремонт");
    // An organisation of the act that the region does not know: the tree opens on none.
    act.type("?AOC3:NAMEC", "ООО Нет такой");
    // With an empty answer the tree is closed without a choice, and the typed name must stay.
    standInOrganisations("");
    act.press("?BCONTRACTOR");
    EXPECT_EQ(openedOn, "");
    EXPECT_EQ(act.value("?AOC3:NAMEC"), "ООО Нет такой");
    EXPECT_EQ(modes, "2;2;2;");
    act.press("?OK");
    w.press("?Close");
    // The new act keeps the code from the earlier choice beside the name typed later: typing a
    // name does not clear the code. The source act is unchanged.
    EXPECT_EQ(stored("AOC3", "AOC3:KDN", {"AOC3:N", "AOC3:OKPOC", "AOC3:NAMEC"}),
              (std::vector<std::string>{"2|12345678|ООО Нет такой", "1||ООО Сервис"}));
}

TEST_F(Os3Test, InSelectModeTheListGivesTheChosenAct)
{
    seed("AOC3", {{{"AOC3:ID", "A1"}, {"AOC3:N", "1"}, {"AOC3:DN", std::to_string(Today - 1)}},
                  {{"AOC3:ID", "A2"}, {"AOC3:N", "2"}, {"AOC3:DN", std::to_string(Today)}}});
    // The result is shared with the started function, which holds its own reference to it, so the
    // string exists for as long as either side needs it.
    auto out = std::make_shared<std::string>();
    lib::WindowDriver driver;
    driver.fixClock(Today, rt::timeNumber(10, 0, 0));
    driver.start([out] {
        // Set here instead of through open(), which starts the list with request 0.
        glo::thread().REQUEST = glo::request::Select;
        lib::callProcedure("BRAOC3");
        *out = std::to_string(glo::thread().RESPONSE) + "|" + lib::bufferText("AOC3", "AOC3:ID");
    });
    auto w = driver.window(Title);
    EXPECT_EQ(w.window().controlNumber("?Find"), 0); // no search
    // Today's act A2 is listed first, so row 2 is A1, the act of the day before.
    w.choose("?List", 2).press("?Select");
    // The result is written after the list's procedure has returned, so the driver must run to the
    // end before it is read.
    driver.run();
    // The response is 1, and the chosen act is still in the table's buffer for the caller to use.
    EXPECT_EQ(*out, "1|A1");
}

TEST_F(Os3Test, TheSignatoryAndDateButtonsFillTheirFields)
{
    // One signatory is enough for all three buttons, since each test step chooses row 1.
    seed("AOD", {{{"AOD:PP", "1"}, {"AOD:FIO", "Иванов И.И."}, {"AOD:DOL", "Главный инженер"}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    auto act = newAct(driver, w);
    EXPECT_EQ(QApplication::focusWidget(), act.widget("?AOC3:N"));
    act.press("?SFIOP");
    driver.window("Фамилии и должности").choose("?List", 1).press("?Select");
    EXPECT_EQ(act.value("?AOC3:DOLP"), "Главный инженер");
    EXPECT_EQ(act.value("?AOC3:FIOP"), "Иванов И.И.");
    // The field is empty, so the calendar opens on the fixed day, and OK alone returns it.
    act.press("?BDFN");
    driver.window("Календарь").press("?OK");
    EXPECT_EQ(act.value("?AOC3:DFN"), std::to_string(Today));
    // The second sheet is brought up first, before the button for the receiving side is pressed.
    act.choose("?Sheet", 2).press("?SFIP");
    driver.window("Фамилии и должности").choose("?List", 1).press("?Select");
    EXPECT_EQ(act.value("?AOC3:DOP"), "Главный инженер");
    EXPECT_EQ(act.value("?AOC3:FIP"), "Иванов И.И.");
    // For this signatory the name is checked alone; the two buttons before it fill a position as
    // well.
    act.press("?SFIOGBP");
    driver.window("Фамилии и должности").choose("?List", 1).press("?Select");
    EXPECT_EQ(act.value("?AOC3:FIOGBP"), "Иванов И.И.");
    act.press("?OK");
    w.press("?Close");
    EXPECT_EQ(
        stored("AOC3", "AOC3:KDN", {"AOC3:FIOP", "AOC3:DFN", "AOC3:DOP", "AOC3:FIOGBP"}),
        std::vector<std::string>{"Иванов И.И.|" + std::to_string(Today) + "|Главный инженер|Иванов И.И."});
}

} // namespace
} // namespace operations::os3_acts
