// The write-off certificates: a certificate filled from the device card, and the card's write-off
// date kept in step with the certificates, also when another station or connection gets in between.
#include "operations/tests/acts_fixture.h"

#include "data/directory/table_directory.h"
#include "data/links/integrity.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace operations::write_off {
namespace {

using testing::Values;
namespace hid = testing::hid;

// Windows are found by their titles, so these texts have to match the program's letter for letter.
constexpr const char* Title = "Техническое заключение и справка о списании";
constexpr const char* NewRecord = "Добавление записи";
// Compared with the text of the message shown, line breaks included.
constexpr const char* DeleteQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";

// Drives the certificate list and its form, and checks the result in two tables: AKTS for the
// certificates and AA15 for the date on the device card. The rule under test is that the two agree
// after each save, change, deletion or refusal.
class WriteOffTest : public testing::ActsTest {
protected:
    // The request is cleared first, so the list doesn't start with one left over in the thread's
    // globals.
    static void open(lib::WindowDriver& driver)
    {
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAKTS");
        });
    }

    // The write-off date of the device's card ("" for none).
    static std::string markOf(lib::WindowDriver& driver, const std::string& device)
    {
        // The bar belongs to the prefix compared: without it "M1" would also match the row of
        // "M10".
        for (const std::string& row : storedNow(driver, "AA15", "AA15:KIDMT", {"AA15:IDMT", "AA15:DSBAL"}))
            if (row.rfind(device + "|", 0) == 0) {
                // Rows read as "M1|65000", so the date starts one character after the identifier.
                // A card never written off may hold 0, which is reported like an empty date.
                const std::string date = row.substr(device.size() + 1);
                return date == "0" ? "" : date;
            }
        // No such card: unlike "", so a missing device can't pass for one without a mark.
        return "?";
    }

    // In the order of the key AKTS:KDN. The tests call it once the list is closed, while markOf
    // reads through the driver and also serves with windows open.
    static std::vector<std::string> certificates()
    {
        return stored("AKTS", "AKTS:KDN", {"AKTS:IDMT", "AKTS:N", "AKTS:DAKT"});
    }

    // A certificate for the device stored through the window with the number typed.
    static void writeOff(lib::WindowDriver& driver, lib::DriverWindow& list, const std::string& number)
    {
        // The device is the one last given to standInTree, so that call has to come first. Whether
        // the save succeeded is left for the caller to check.
        list.press("?Insert");
        auto form = driver.window(NewRecord);
        form.press("?BDEVICE").type("?AKTS:N", number).press("?OK");
    }
};

// Tests that compare dates with this day also fix the clock to it; the others leave the clock
// alone and compare no current date.
const long Today = rt::dayNumber(2024, 3, 5);

// Follows one card through the whole path: each certificate field is derived from the card when
// the device is chosen, and OK then stores the certificate and dates the card.
TEST_F(WriteOffTest, ChoosingADeviceFillsTheCertificateAndSavingWritesItOff)
{
    // The values are picked to need conversion: a serial number of 24 digits, a year of make given
    // as a full date, and a maker and country kept in separate fields.
    seed("AA15", {{{"AA15:IDMT", "M1"},
                   {"AA15:IDO", hid::Surgery},
                   {"AA15:NAMEMT", "Осциллограф"},
                   {"AA15:MODEL", "С1-65"},
                   {"AA15:INVN", "77"},
                   {"AA15:SERNUM", "123456789012345678901234"},
                   {"AA15:NAMEPR", "Фирма"},
                   {"AA15:OKCM", "DE"},
                   {"AA15:GODVYP", "15.06.2019"}, // a day, as the card's calendar writes it
                   {"AA15:OBNAME", std::to_string(rt::dayNumber(2020, 1, 1))},
                   {"AA15:AU", "1.5"},
                   {"AA15:AG", "3.25"}}});
    standInTree("M1");
    lib::WindowDriver driver;
    driver.fixClock(Today, rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewRecord);
    // The date is set as the form opens, before a device is chosen; the name below is still empty.
    EXPECT_EQ(form.value("?AKTS:DAKT"), std::to_string(Today));
    EXPECT_EQ(form.value("?AKTS:NAME"), "");
    form.press("?BDEVICE");
    EXPECT_EQ(modes, "4;");
    EXPECT_EQ(form.value("?AKTS:NAME"), "Осциллограф");
    EXPECT_EQ(form.value("?AKTS:MOD"), "С1-65");
    EXPECT_EQ(form.value("?AKTS:INVN"), "77");
    // The card's 24 digits are cut to the first 20.
    EXPECT_EQ(form.value("?AKTS:SERNUM"), "12345678901234567890");
    // Maker and country are joined with a comma; the next test shows that either one alone stands
    // without it.
    EXPECT_EQ(form.value("?AKTS:NAMEPR"), "Фирма, DE");
    EXPECT_EQ(form.value("?AKTS:NAMEOT"), "Хирургия");
    // Just the year is taken from "15.06.2019".
    EXPECT_EQ(form.value("?AKTS:GOD"), "2019");
    EXPECT_EQ(form.text("?AKTS:GOD"), "2019");
    EXPECT_EQ(form.value("?AKTS:DV"), std::to_string(rt::dayNumber(2020, 1, 1)));
    // From 1 January 2020 to 5 March 2024 are 1525 days: four full spans of 365 make 1460, and the
    // 65 days left count as a fifth year.
    EXPECT_EQ(form.value("?AKTS:SROC"), "5");
    EXPECT_EQ(form.value("?AKTS:SOD"), "Золото 1.5, Серебро 3.25");
    form.type("?AKTS:N", "5").press("?OK");
    EXPECT_FALSE(driver.hasWindow(NewRecord));
    w.press("?Close");
    EXPECT_EQ(certificates(), std::vector<std::string>{"M1|5|" + std::to_string(Today)});
    // The mark is the certificate's own date, here the default one.
    EXPECT_EQ(markOf(driver, "M1"), std::to_string(Today));
}

// Each case adds a few fields to a bare card and reads four derived fields of the form. A
// certificate isn't saved in any of them.
TEST_F(WriteOffTest, TheMetalsTheMakerAndTheTimeInServiceComeFromTheCard)
{
    // These days lie around the step of the count: 364 days are still the first year, 365 begin
    // the second, and 800, past 730, fall into the third.
    const std::string day364 = std::to_string(Today - 364), day365 = std::to_string(Today - 365),
                      day800 = std::to_string(Today - 800);
    // metals is the expected AKTS:SOD with gold and silver, secondLine the AKTS:SOD1 with platinum
    // and palladium. Silver alone keeps two leading blanks, and AA15:PRDM set to 1 replaces both
    // lines by one phrase, although gold 2 and platinum 4 are on the card. Without AA15:OBNAME the
    // time in service stays empty.
    const struct {
        const char* name;
        Values device;
        const char *metals, *secondLine, *maker, *inService;
    } cases[] = {
        {"gold and silver, 364 days",
         {{"AA15:AU", "1.5"}, {"AA15:AG", "3.25"}, {"AA15:NAMEPR", "Фирма"}, {"AA15:OBNAME", day364}},
         "Золото 1.5, Серебро 3.25",
         "",
         "Фирма",
         "1"},
        {"silver alone, 365 days",
         {{"AA15:AG", "3.25"}, {"AA15:OKCM", "DE"}, {"AA15:OBNAME", day365}},
         "  Серебро 3.25",
         "",
         "DE",
         "2"},
        {"platinum and palladium, 800 days",
         {{"AA15:PT", "0.1"}, {"AA15:PD", "0.25"}, {"AA15:OBNAME", day800}},
         "",
         "Платина 0.1, Палладий 0.25",
         "",
         "3"},
        {"the flag, no date",
         {{"AA15:PRDM", "1"}, {"AA15:AU", "2"}, {"AA15:PT", "4"}},
         "Предположительно содержится",
         "",
         "",
         ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new identifier for each case, M1 to M4, so the tree's device always means the card
        // just seeded.
        const std::string device = "M" + std::to_string(++n);
        Values values{{"AA15:IDMT", device}, {"AA15:IDO", hid::Surgery}, {"AA15:NAMEMT", "Прибор"}};
        // The case's fields are added to the common ones; fields a case doesn't name are absent
        // from the row.
        values.insert(values.end(), c.device.begin(), c.device.end());
        seed("AA15", {values});
        standInTree(device);
        lib::WindowDriver driver;
        driver.fixClock(Today, rt::timeNumber(10, 0, 0));
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto form = driver.window(NewRecord);
        form.press("?BDEVICE");
        EXPECT_EQ(form.value("?AKTS:SOD"), c.metals);
        EXPECT_EQ(form.value("?AKTS:SOD1"), c.secondLine);
        EXPECT_EQ(form.value("?AKTS:NAMEPR"), c.maker);
        EXPECT_EQ(form.value("?AKTS:SROC"), c.inService);
        // Cancelled, so that the case leaves neither a certificate nor a mark behind.
        cancel(driver, form);
        w.press("?Close");
    }
}

// One list stays open throughout, and each step builds on the one before: cancel, save without a
// device, save with it, refuse it, delete, write off again.
TEST_F(WriteOffTest, OnlyASavedCertificateMarksItsDeviceAndADeletedOneClearsTheMark)
{
    standInTree(hid::Defibrillator);
    lib::WindowDriver driver;
    driver.fixClock(Today, rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(Title);
    // Cancelled: no certificate and no mark.
    w.press("?Insert");
    auto cancelled = driver.window(NewRecord);
    cancelled.press("?BDEVICE");
    // The card is filled into the form but must not be dated yet: choosing a device is not enough,
    // saving is.
    cancel(driver, cancelled);
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
    // Saved without a device: stored, no card changed.
    w.press("?Insert");
    // "?BDEVICE" is not pressed, so the certificate keeps an empty device; it is the row "|1|" at
    // the end of the test.
    driver.window(NewRecord).type("?AKTS:N", "1").press("?OK");
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
    writeOff(driver, w, "2");
    EXPECT_EQ(markOf(driver, hid::Defibrillator), std::to_string(Today));
    // A written-off device is refused.
    w.press("?Insert");
    auto refused = driver.window(NewRecord);
    // Announced before the press that brings the message up; verifyScriptDone then fails the test
    // if it never appeared.
    driver.expectMessage("Уже списан!", "OK");
    refused.press("?BDEVICE");
    driver.verifyScriptDone();
    // A refused device leaves the certificate as empty as it was.
    EXPECT_EQ(refused.value("?AKTS:NAME"), "");
    cancel(driver, refused);
    // Deleting its certificate (the first row: number "2" after "1" on the same day) clears the mark.
    ASSERT_EQ(w.cell("?List", 1, 2), "1");
    driver.expectMessage(DeleteQuestion, "OK", "Подтвердите удаление");
    // Row 1 holds number "1", the certificate without a device, so row 2 is the one to delete.
    w.choose("?List", 2).press("?Delete");
    driver.verifyScriptDone();
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
    // With the mark cleared the device is accepted again: no refusal is scripted here, and the new
    // mark below proves the save.
    writeOff(driver, w, "3");
    EXPECT_EQ(markOf(driver, hid::Defibrillator), std::to_string(Today));
    w.press("?Close");
    // Number "2" is gone for good; the certificate without a device was not touched by the
    // deletion.
    EXPECT_EQ(certificates(), (std::vector<std::string>{"|1|" + std::to_string(Today),
                                                        hid::Defibrillator + "|3|" + std::to_string(Today)}));
}

// The number 7 is used twice on the same default date. The second save must fail as a whole, with
// its device card left undated.
TEST_F(WriteOffTest, ASecondCertificateWithTheSameDateAndNumberIsRefused)
{
    standInTree(hid::Defibrillator);
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    // Saved without a device, so a mark found later could come from the refused certificate alone.
    driver.window(NewRecord).type("?AKTS:N", "7").press("?OK");
    w.press("?Insert");
    auto form = driver.window(NewRecord);
    form.press("?BDEVICE").type("?AKTS:N", "7").press("?OK");
    driver.window("Ошибка при добавлении записи").press("Ok");
    // The form stays open after the error, so the entry isn't lost.
    EXPECT_TRUE(form.isOpen());
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
    cancel(driver, form);
    w.press("?Close");
    EXPECT_EQ(certificates().size(), 1u);
}

// The device is checked twice, when it is chosen and again on OK. Here it is still free at the
// first check and taken by the second.
TEST_F(WriteOffTest, ADeviceWrittenOffMeanwhileIsRefusedOnOk)
{
    standInTree(hid::Defibrillator);
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewRecord);
    // Chosen while the card has no date, so the refusal at this point doesn't come into play.
    form.press("?BDEVICE").type("?AKTS:N", "1");
    // Another form writes the same device off first.
    driver.start([] {
        data::TableDirectory("", "AA15", 1, 0);
        // The key field is set in the buffer first; readByKey then looks the card up by it, and
        // put rewrites the record read.
        lib::setBuffer("AA15", "AA15:IDMT", hid::Defibrillator);
        if (lib::readByKey("AA15", "AA15:KIDMT")) {
            // A day that differs from the current one, so the end of the test can tell whose mark
            // is on the card.
            lib::setBuffer("AA15", "AA15:DSBAL", "90000");
            lib::tableOf("AA15").put();
        }
        data::TableDirectory("", "AA15", 0, 0);
    });
    driver.expectMessage("Уже списан!", "OK");
    form.press("?OK");
    driver.verifyScriptDone();
    EXPECT_TRUE(form.isOpen());
    cancel(driver, form);
    w.press("?Close");
    EXPECT_TRUE(certificates().empty());
    // Neither the refused OK nor the cancel may overwrite or clear the mark that the other form
    // wrote.
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "90000");
}

// The certificate and the card are saved together or not at all: when the card can't be written,
// the certificate must not remain without its mark.
TEST_F(WriteOffTest, ASaveThatCannotWriteTheCardWritesNeitherTheCertificateNorTheMark)
{
    const auto file = hospital::testing::devicesFile();
    standInTree(hid::Defibrillator);
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewRecord);
    form.press("?BDEVICE").type("?AKTS:N", "1");
    {
        // The devices are held for the length of this block, so OK meets a card it can't write.
        hospital::testing::DevicesHeld held(file);
        ASSERT_TRUE(held.holding());
        form.press("?OK");
        // The error is waited for instead of expected at once, since the save may go on for a
        // while before it gives up.
        EXPECT_TRUE(driver.runUntil([&driver] { return driver.hasWindow("Ошибка при добавлении записи"); }));
        driver.window("Ошибка при добавлении записи").press("Ok");
        EXPECT_TRUE(form.isOpen());
    }
    // Outside the block, where the devices are released, so the cancel and the readings below
    // aren't hindered.
    cancel(driver, form);
    w.press("?Close");
    EXPECT_TRUE(certificates().empty());
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
}

// A change has to undo the old state as well as write the new one: the former device loses its
// date, and the present one carries the date the certificate has now.
TEST_F(WriteOffTest, ChangingTheDeviceOrTheDateMovesTheMark)
{
    standInTree(hid::Defibrillator);
    lib::WindowDriver driver;
    driver.fixClock(Today, rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(Title);
    writeOff(driver, w, "1");
    // From here on the tree gives the other device; the certificate already stored keeps the first
    // until it is changed.
    standInTree(hid::Monitor);
    w.choose("?List", 1).press("?Change");
    auto form = driver.window("Редактирование записи");
    form.press("?BDEVICE").press("?OK");
    // Checked first because a change that merely dated the new device would leave this card
    // written off with no certificate for it.
    EXPECT_EQ(markOf(driver, hid::Defibrillator), "");
    EXPECT_EQ(markOf(driver, hid::Monitor), std::to_string(Today));
    w.choose("?List", 1).press("?Change");
    // The device stays the same this time. The day before is typed as a date in the field's own
    // format, not as a day number.
    driver.window("Редактирование записи")
        .type("?AKTS:DAKT", rt::formatValue(std::to_string(Today - 1), "@D6.b"))
        .press("?OK");
    // The mark follows the certificate's date, not the clock, which still stands at Today. The
    // device's own existing mark must not make OK refuse it as already written off.
    EXPECT_EQ(markOf(driver, hid::Monitor), std::to_string(Today - 1));
    w.press("?Close");
}

} // namespace
} // namespace operations::write_off
