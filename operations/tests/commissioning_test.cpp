// The commissioning act: a new act's dates, a written-off device refused, the precious metals taken
// from the device card, and the numbering of accessories and consumables.
#include "operations/tests/acts_fixture.h"

#include "data/directory/table_directory.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace operations::commissioning_acts {
namespace {

using testing::Values;
namespace hid = testing::hid;

constexpr const char* Title = "Акты ввода в эксплуатацию";
// The act form and the forms of its accessories and consumables share this title. A lookup made
// while two of them are open is expected to give the newest, so each handle is taken right after
// its window opens.
constexpr const char* NewRecord = "Добавление записи";

class CommissioningTest : public testing::ActsTest {
protected:
    static void open(lib::WindowDriver& driver)
    {
        driver.start([] {
            // With a request of 0 the list opens for browsing; inserting is asked for later by its
            // own button.
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAKT");
        });
    }
};

TEST_F(CommissioningTest, ANewActHasTodaysDatesAndAWrittenOffDeviceIsRefused)
{
    standInTree(hid::OldDefibrillator);
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto act = driver.window(NewRecord);
    const std::string today = std::to_string(rt::dayNumber(2024, 3, 5));
    EXPECT_EQ(act.value("?AKT:DAKT1"), today);
    EXPECT_EQ(act.value("?AKT:NAME"), "");
    // The refusal is scripted before the press; `verifyScriptDone` then proves that the message
    // really came, which the empty fields alone would not.
    driver.expectMessage("Уже списан!", "OK");
    act.press("?BDEVICE");
    driver.verifyScriptDone();
    // A refused device leaves nothing behind: neither its name nor its inventory number gets into
    // the act.
    EXPECT_EQ(act.value("?AKT:NAME"), "");
    EXPECT_EQ(act.value("?AKT:INVN"), "");
    // `AKT:DAKT` is on the second tab, so the tab is chosen before the field is read.
    act.choose("?Sheet", 2);
    EXPECT_EQ(act.value("?AKT:DAKT"), today);
    act.press("?OK");
    w.press("?Close");
    // An act without a name can be saved: the stored row starts with the separator, followed by
    // the day.
    EXPECT_EQ(stored("AKT", "AKT:KID", {"AKT:NAME", "AKT:DAKT1"}),
              std::vector<std::string>{"|" + std::to_string(rt::dayNumber(2024, 3, 5))});
}

TEST_F(CommissioningTest, TwoActsBegunOnOneDayAreBothAdded)
{
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    const std::string today = std::to_string(rt::dayNumber(2024, 3, 5));
    open(driver);
    auto firstList = driver.window(Title);
    firstList.press("?Insert");
    auto first = driver.window(NewRecord);
    // A second window begins its act while the first act is still blank.
    open(driver);
    auto secondList = driver.window(Title);
    secondList.press("?Insert");
    const std::vector<std::string> titles = driver.windowTitles();
    // Both forms must be open at once here, otherwise the handle taken next could be the first
    // act's and the test would prove nothing.
    ASSERT_EQ(std::count(titles.begin(), titles.end(), NewRecord), 2);
    auto second = driver.window(NewRecord);
    second.choose("?Sheet", 2);
    EXPECT_EQ(second.value("?AKT:DAKT"), today);
    // The second act is saved while the first is still blank, and each gets a name before its OK.
    // Two acts of one day with the same name and inventory number would meet in the key.
    second.choose("?Sheet", 1).type("?AKT:NAME", "Монитор").press("?OK");
    EXPECT_FALSE(second.isOpen());
    first.type("?AKT:NAME", "Дефибриллятор").press("?OK");
    EXPECT_FALSE(first.isOpen());
    secondList.press("?Close");
    firstList.press("?Close");
    // The key sorts by date and then by name, so "Дефибриллятор" comes first although it was saved
    // last.
    EXPECT_EQ(
        stored("AKT", "AKT:KDNI", {"AKT:NAME", "AKT:DAKT", "AKT:DAKT1"}),
        (std::vector<std::string>{"Дефибриллятор|" + today + "|" + today, "Монитор|" + today + "|" + today}));
}

// Two blank acts of one day meet in the key over the date, the name and the inventory number: the
// second OK says so in words and the form stays open for the user to tell them apart.
TEST_F(CommissioningTest, ASecondBlankActOfTheDaySaysWhatItMeets)
{
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    const std::string today = std::to_string(rt::dayNumber(2024, 3, 5));
    open(driver);
    auto list = driver.window(Title);
    list.press("?Insert");
    driver.window(NewRecord).press("?OK");
    // A single blank act is accepted; only the second one has something to meet.
    ASSERT_FALSE(driver.hasWindow(NewRecord));
    list.press("?Insert");
    auto second = driver.window(NewRecord);
    driver.expectMessage("Акт ввода в эксплуатацию от 5.03.2024 с тем же наименованием и инвентарным "
                         "номером уже есть. Измените наименование, инвентарный номер или дату акта.",
                         "OK", "Акт ввода в эксплуатацию");
    second.press("?OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(second.isOpen());
    // A name is enough to make the key differ, with the date and the inventory number left as they
    // were.
    second.type("?AKT:NAME", "Монитор").press("?OK");
    EXPECT_FALSE(second.isOpen());
    list.press("?Close");
    EXPECT_EQ(stored("AKT", "AKT:KDNI", {"AKT:NAME", "AKT:DAKT"}),
              (std::vector<std::string>{"|" + today, "Монитор|" + today}));
}

TEST_F(CommissioningTest, TheMetalsComeFromTheDevice)
{
    // Gold of 1.5 is typed before the device is picked. In the first case the card's flag gives
    // the heading, and its amounts 3 and 4 are not taken: gold stays 1.5 and silver is 0. In the
    // second case the card has no gold, so the typed 1.5 stays, while its silver 2.5 is copied.
    const struct {
        const char* name;
        Values device;
        const char *heading, *gold, *silver;
    } cases[] = {
        {"the precious-metals flag",
         {{"AA15:PRDM", "1"}, {"AA15:AU", "3"}, {"AA15:AG", "4"}},
         "Предположительно содержится",
         "1.5",
         "0"},
        {"gold 0 and silver 2.5", {{"AA15:AG", "2.5"}}, "", "1.5", "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values device{{"AA15:IDMT", "M1"},
                      {"AA15:IDO", hid::Surgery},
                      {"AA15:NAMEMT", "Осциллограф"},
                      {"AA15:INVN", "77"},
                      {"AA15:GODVYP", "15.06.2019"}}; // a day, as the card's calendar writes it
        // The case's metal fields are added to the common ones, so the cases differ in nothing
        // else.
        device.insert(device.end(), c.device.begin(), c.device.end());
        seed("AA15", {device});
        standInTree("M1");
        lib::WindowDriver driver;
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto act = driver.window(NewRecord);
        // The amount is typed first, to show whether picking a device overwrites it.
        act.choose("?Sheet", 4).type("?AKT:AU", "1.5");
        act.choose("?Sheet", 1).press("?BDEVICE");
        EXPECT_EQ(act.value("?AKT:NAME"), "Осциллограф");
        EXPECT_EQ(act.value("?AKT:NAMEOT"), "Хирургия");
        // The card holds a whole date, but the act shows only its year: "15.06.2019" becomes
        // "2019".
        EXPECT_EQ(act.text("?AKT:GOD"), "2019");
        act.choose("?Sheet", 4);
        EXPECT_EQ(act.value("?AKT:PS"), c.heading);
        EXPECT_EQ(act.value("?AKT:AU"), c.gold);
        EXPECT_EQ(act.value("?AKT:AG"), c.silver);
        // The act is cancelled, so none is left over for the next case.
        cancel(driver, act);
        w.press("?Close");
        // Both cases seed a device with the identifier M1, so the record is removed after each. It
        // is read by its key first because `erase` works on the record just read.
        onThread([] {
            data::TableDirectory("", "AA15", 1, 0);
            lib::setBuffer("AA15", "AA15:IDMT", "M1");
            if (lib::readByKey("AA15", "AA15:KIDMT"))
                lib::tableOf("AA15").erase();
            data::TableDirectory("", "AA15", 0, 0);
        });
    }
}

TEST_F(CommissioningTest, AccessoriesAndConsumablesAreNumberedApart)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto act = driver.window(NewRecord);
    act.choose("?Sheet", 3).press("?KitInsert");
    auto kit = driver.window(NewRecord);
    // Accessories and consumables each count from 1 within the act: the consumable added below
    // also gets 1, although an accessory is already there.
    EXPECT_EQ(kit.value("?AKT1:PP"), "1");
    kit.type("?AKT1:NAME", "Кабель").press("?OK");
    act.press("?ConsumablesInsert");
    auto consumable = driver.window(NewRecord);
    EXPECT_EQ(consumable.value("?AKT2:PP"), "1");
    consumable.type("?AKT2:NAME", "Лампа").press("?OK");
    EXPECT_EQ(act.rowCount("?Kit"), 1);
    EXPECT_EQ(act.rowCount("?Consumables"), 1);
    // Both lines were saved with their own OK, yet cancelling the new act must take them away too,
    // so that no line is left without its act.
    cancel(driver, act);
    w.press("?Close");
    EXPECT_TRUE(stored("AKT1", "AKT1:KID", {"AKT1:PP"}).empty());
    EXPECT_TRUE(stored("AKT2", "AKT2:KID", {"AKT2:PP"}).empty());
}

} // namespace
} // namespace operations::commissioning_acts
