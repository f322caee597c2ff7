// The norms window on the norms fixture: ties of devices to a norm, a user, a responsible and an
// attested person added and removed, the marks and "Только помеченные", the place set by the tree,
// the devices never listed, and a deleted norm's ties.
#include "operations/tests/norms_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/windows/list_icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations {
namespace {

namespace id = testing::id;
namespace hid = testing::hid;

using testing::columnTexts;
using testing::DeviceList;
using testing::openNorms;

// Drives the norms window from outside: a test picks an item on a tab and a row of the device
// list, toggles the tie by button or double click, and compares the stored AA132 records with what
// the list shows. The records are read while the window is open, so a tie has to be stored by the
// toggle itself. Rows are chosen by number, so the tests depend on the lists' order and on the
// place chosen in the tree.
class NormsWindowTest : public testing::NormsTest {
protected:
    // Gives one string per tie, the five fields joined by "|" in the order named here, and an
    // empty vector when nothing is tied. A field without a value leaves two bars side by side.
    static std::vector<std::string> ties(lib::WindowDriver& driver)
    {
        return testing::storedNow(driver, "AA132", "AA132:KIDMAT",
                                  {"AA132:IDMT", "AA132:IDU", "AA132:IDAP", "AA132:T", "AA132:COMM"});
    }
};

// One button does both jobs: it adds the tie if the chosen pair has none and removes it if there
// is one, so the second press must undo the first completely.
TEST_F(NormsWindowTest, TheNormsTieButtonAddsAndRemovesTheTieAndTheMarkFollows)
{
    // The hospital's list runs Аппарат ИВЛ, Аспиратор, Зажим, Тонометр, Шприцы, which puts the
    // tonometer fourth.
    constexpr int TonometerRow = 4;
    lib::WindowDriver driver;
    auto w = openNorms(driver);
    ASSERT_EQ(columnTexts(w, "?Q:BR:1", 3),
              (std::vector<std::string>{"Норма ТО аппаратов ИВЛ", "Норма поверки"}));
    EXPECT_EQ(columnTexts(w, "?Q:BR:1", 5), (std::vector<std::string>{"месяц", ""}));
    w.choose("?Q:BR:1", 1).choose(DeviceList, TonometerRow);
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, TonometerRow, 2)), "Тонометр");
    w.press("?BN");
    // A norm's tie has a blank user, the norm's id in IDAP, 3 in T and the norm's name in COMM.
    EXPECT_EQ(ties(driver), (std::vector<std::string>{hid::Tonometer + "||" + id::VentilatorNorm +
                                                      "|3|Норма ТО аппаратов ИВЛ"}));
    // The row must stay chosen after the press, because the next press acts on the chosen row.
    EXPECT_EQ(w.choice(DeviceList), TonometerRow);
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, TonometerRow, 1)), "1");
    EXPECT_EQ(rt::cellIcon(w.window(), w.number(DeviceList), TonometerRow, 1), 1);
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, 1, 1)), "");
    w.press("?BN");
    EXPECT_TRUE(ties(driver).empty());
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, TonometerRow, 1)), "");
    EXPECT_EQ(rt::cellIcon(w.window(), w.number(DeviceList), TonometerRow, 1), 0);
}

TEST_F(NormsWindowTest, OnlyMarkedShowsTheDeviceListOfTheSelectedItem)
{
    lib::WindowDriver driver;
    auto w = openNorms(driver);
    w.choose("?Q:BR:1", 1).choose(DeviceList, 1).press("?BN");
    w.check("?MRK");
    EXPECT_EQ(columnTexts(w, DeviceList, 2), std::vector<std::string>{"Аппарат ИВЛ"});
    // The second norm has no ties, so the filtered list empties; going back to the first brings
    // its device again. The filter therefore follows the selection, not just the click on the box.
    w.choose("?Q:BR:1", 2);
    EXPECT_TRUE(columnTexts(w, DeviceList, 2).empty());
    w.choose("?Q:BR:1", 1);
    EXPECT_EQ(columnTexts(w, DeviceList, 2), std::vector<std::string>{"Аппарат ИВЛ"});
    w.check("?MRK", false);
    EXPECT_EQ(w.rowCount(DeviceList), 5);
}

TEST_F(NormsWindowTest, ThePlaceLimitsUsersAndDeviceList)
{
    // The devices in use and on the balance only: never the ones with a status or written off.
    const struct {
        const char* name;
        int treeRow; // after the hospital and its main building were opened
        std::vector<std::string> devices;
        std::vector<std::string> users;
    } cases[] = {
        {"the hospital",
         1,
         {"Аппарат ИВЛ", "Аспиратор", "Зажим", "Тонометр", "Шприцы"},
         {"Иванов Иван Иванович", "Кузнецов Семён Ёсифович", "Орлова Вера Павловна",
          "Петрова Анна Сергеевна"}},
        {"the intensive care", 4, {"Аспиратор"}, {"Кузнецов Семён Ёсифович"}},
        {"the surgery",
         3,
         {"Аппарат ИВЛ", "Зажим", "Тонометр", "Шприцы"},
         {"Иванов Иван Иванович", "Орлова Вера Павловна", "Петрова Анна Сергеевна"}},
        {"the main building",
         2,
         {"Аппарат ИВЛ", "Аспиратор", "Зажим", "Тонометр", "Шприцы"},
         {"Иванов Иван Иванович", "Кузнецов Семён Ёсифович", "Орлова Вера Павловна",
          "Петрова Анна Сергеевна"}},
    };
    lib::WindowDriver driver;
    auto w = openNorms(driver);
    // The order matters: row 2, the main building, appears only after row 1 is expanded. Then
    // surgery is row 3 and intensive care row 4.
    w.expand("?Q:BR", 1).expand("?Q:BR", 2);
    ASSERT_EQ(testing::trimmed(w.cell("?Q:BR", 4, 1)), "2  Реанимация");
    w.choose("?SHEET1", 2);
    // The cases share one window and go from wide to narrow and back to wide, so rows hidden by a
    // narrow place must return.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.choose("?Q:BR", c.treeRow);
        EXPECT_EQ(columnTexts(w, DeviceList, 2), c.devices);
        EXPECT_EQ(columnTexts(w, "?Q:BR:3", 1), c.users);
    }
}

TEST_F(NormsWindowTest, EachTabTiesItsOwnKindByADoubleClick)
{
    const struct {
        int tab;
        // T tells the kinds apart: 0 for a user, 1 for a responsible, 2 for an attested person.
        // Only the user's tie leaves IDAP and COMM blank.
        std::string tie;
    } cases[] = {
        {2, hid::Ventilator + "|" + id::Ivanov + "||0|"},
        {3, hid::Ventilator + "|" + id::Ivanov + "|" + id::Responsible + "|1|Ответственный за эксплуатацию"},
        {4, hid::Ventilator + "|" + id::Petrova + "|" + id::Attested + "|2|Поверка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        lib::WindowDriver driver;
        auto w = openNorms(driver);
        w.choose("?SHEET1", c.tab);
        w.doubleClick(DeviceList, 1);
        EXPECT_EQ(ties(driver), std::vector<std::string>{c.tie});
        EXPECT_EQ(testing::trimmed(w.cell(DeviceList, 1, 1)), "1");
        // The data outlives the case, so a tie left here would show up as a second record in the
        // next one.
        w.doubleClick(DeviceList, 1);
        EXPECT_TRUE(ties(driver).empty());
        w.press("?CANCELBUTTON");
    }
}

TEST_F(NormsWindowTest, DeletingANormRemovesItsTies)
{
    lib::WindowDriver driver;
    auto w = openNorms(driver);
    w.choose("?Q:BR:1", 1).choose(DeviceList, 1).press("?BN");
    // Without a tie at this point the empty result after the deletion would prove nothing.
    ASSERT_EQ(ties(driver).size(), 1u);
    // The answer is scripted before the press, since the question comes up during it.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    w.press("?BDEL:3");
    EXPECT_TRUE(ties(driver).empty());
    EXPECT_EQ(columnTexts(w, "?Q:BR:1", 3), std::vector<std::string>{"Норма поверки"});
    EXPECT_EQ(testing::trimmed(w.cell(DeviceList, 1, 1)), "");
}

} // namespace
} // namespace operations
