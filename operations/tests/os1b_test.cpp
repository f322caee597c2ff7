// The act OS-1b: the line form's time in service, depreciation and residual value from a device
// card, and the appendix and makers rebuilt from the first line's device.
#include "operations/tests/acts_fixture.h"
#include "operations/tests/staff_fixture.h"

#include "hospital/device_figures.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::os1b_acts {
namespace {

using testing::Values;

// Works through the list opened by BRAOC1B, the act's form and the line form opened from it. The
// line form turns a device card into time in service, accrued wear and residual value, while the
// act's form fills its appendix, makers and sender from the device found by its first line's
// inventory number. Lines are stored while the act is still open, and cancelling a new act removes
// them. The clock is fixed where the figures depend on today's date.
constexpr const char* Title = "Форма № ОС-1б (прием - передача групп ОС)";
// The act's form and the line form share this title, so the same lookup yields the line form once
// that has been opened over the act.
constexpr const char* NewRecord = "Добавление записи";

std::string day(int y, int m, int d)
{
    return std::to_string(rt::dayNumber(y, m, d));
}

// Builds a pump card whose texts are fixed and whose figures vary. The balance date is a day
// number as text, the period is in years, and prior holds years served before, blank for none. It
// sets no supplier code; a test that needs one appends it.
Values device(const char* idmt, const char* invn, const std::string& balance, const char* period,
              const char* cost = "1000", const char* prior = "")
{
    return {{"AA15:IDMT", idmt},       {"AA15:NAMEMT", "Насос"},   {"AA15:MODEL", "Н-1"},
            {"AA15:SERNUM", "Z7"},     {"AA15:INVN", invn},        {"AA15:KOL", "1"},
            {"AA15:BALS", cost},       {"AA15:DBAL", balance},     {"AA15:AMOSROK", period},
            {"AA15:GODVYP", "2019"},   {"AA15:NAMEPR", "Siemens"}, {"AA15:OKCM", "DE"},
            {"AA15:GOSREESTR", "Р-1"}, {"AA15:IZN", prior}};
}

class Os1bTest : public testing::ActsTest {
protected:
    static void open(lib::WindowDriver& driver)
    {
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAOC1B");
        });
    }
};

// Months are counted by calendar month: 15 March 2023 to 10 September 2024 makes 18, shown as
// "1,6", one year and six months. Of a 60-month period that is 30 %, so 1000 gives 300 accrued and
// 700 left. L2 reaches 116 months, "9,8", but its wear stops at the full cost. A future date
// accrues nothing.
TEST_F(Os1bTest, TheLineFormComputesTheTimeInServiceAndTheValues)
{
    // Columns 10 and 11 as the line shows them (ten characters, two decimals, blank when zero).
    const struct {
        const char* name;
        const char* device;
        const char *years, *accrued, *residual, *cost;
    } cases[] = {
        {"on the balance since March of last year", "L1", "1,6", "    300.00", "    700.00", "1000"},
        {"older than its period", "L2", "9,8", "   1000.00", "", "1000"},
        {"a balance date in the future", "L3", "", "", "   1000.00", "1000"},
        {"a cost with kopecks", "L4", "1,6", "    300.15", "    700.35", "1000.5"},
        // 2.5 years served before: 30 months more, 48 in all; the device card shows the same wear
        // (80.00 %) and residual value (200.00).
        {"two and a half years served before", "L5", "4,0", "    800.00", "    200.00", "1000"},
    };
    seed("AA15",
         {device("L1", "301", day(2023, 3, 15), "5"), device("L2", "302", day(2015, 1, 10), "5"),
          device("L3", "303", day(2025, 1, 1), "5"), device("L4", "304", day(2023, 3, 15), "5", "1000.50"),
          device("L5", "305", day(2023, 3, 15), "5", "1000", "2.5")});
    // Uses L5's figures and the date the clock is fixed to below, so the card's calculation and
    // the line form are held to the same result.
    EXPECT_EQ(hospital::figures::wear("2.5", rt::Decimal::fromInt(5), rt::dayNumber(2023, 3, 15),
                                      rt::Decimal::fromInt(1000), rt::dayNumber(2024, 9, 10)),
              (hospital::figures::Wear{"80.00", "200.00"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standInTree(c.device);
        lib::WindowDriver driver;
        driver.fixClock(rt::dayNumber(2024, 9, 10), rt::timeNumber(10, 0, 0));
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto act = driver.window(NewRecord);
        // Lines can be added before the new act is confirmed; the first one gets number 1.
        act.choose("?Sheet", 2).press("?LinesInsert");
        auto line = driver.window(NewRecord);
        EXPECT_EQ(line.value("?AOC11B:PP"), "1");
        line.press("?BDEVICE");
        EXPECT_EQ(testing::trimmed(line.value("?AOC11B:NAME")), "Насос, Н-1, Зав.№ Z7");
        EXPECT_EQ(line.text("?AOC11B:GOD"), "2019");
        line.choose("?Sheet", 2);
        EXPECT_EQ(line.text("?AOC11B:FSR"), c.years);
        EXPECT_EQ(line.text("?AOC11B:S1"), c.accrued);
        EXPECT_EQ(line.text("?AOC11B:S2"), c.residual);
        EXPECT_EQ(line.text("?AOC11B:S3"), c.cost);
        line.press("?OK");
        EXPECT_EQ(act.rowCount("?Lines"), 1);
        // Cancelling the act must also remove the line that OK has just stored, so each case
        // starts without lines.
        cancel(driver, act);
        w.press("?Close");
        EXPECT_TRUE(stored("AOC11B", "AOC11B:KID", {"AOC11B:PP"}).empty());
    }
}

TEST_F(Os1bTest, ABlankAppendixIsRebuiltFromTheFirstLinesDevice)
{
    seed("AA15", {device("L1", "301", day(2023, 3, 15), "5")});
    // The 245 characters leave too little room for "Siemens,DE", which pushes the maker to NAMEZ1.
    seed("AOC1B", {{{"AOC1B:ID", "B1"}, {"AOC1B:N", "7"}, {"AOC1B:NAMEZ", std::string(245, 'x')}}});
    // The line holds no device id; its inventory number 301 is what leads to card L1.
    seed("AOC11B", {{{"AOC11B:ID", "B1"}, {"AOC11B:PP", "1"}, {"AOC11B:INVN", "301"}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.choose("?List", 1).press("?Change");
    auto act = driver.window("Редактирование записи");
    act.choose("?Sheet", 3);
    // Only the beginning is compared: the line's number, then the device's GOSREESTR.
    EXPECT_EQ(act.value("?AOC1B:PRILOG").find("1 . Регистр.удоств.Р-1"), 0u);
    act.choose("?Sheet", 1);
    EXPECT_EQ(act.value("?AOC1B:NAMEZ1"), "Siemens,DE"); // no room left on the first makers' line
    act.choose("?Sheet", 3);
    act.type("?AOC1B:PRILOG", "Свой текст");
    // Leaving the tab and coming back gives the rebuilding another chance to run; it must not
    // touch an appendix that has text.
    act.choose("?Sheet", 1).choose("?Sheet", 3);
    EXPECT_EQ(act.value("?AOC1B:PRILOG"), "Свой текст");
    act.press("?OK");
    w.press("?Close");
    EXPECT_EQ(stored("AOC1B", "AOC1B:KID", {"AOC1B:PRILOG", "AOC1B:NAMEZ1"}),
              std::vector<std::string>{"Свой текст|Siemens,DE"});
}

// The receiver from a department, and the sender then from the supplier of the first line's
// device; the "ЛПУ" button takes a department as the sender.
TEST_F(Os1bTest, TheReceiverButtonAlsoTakesTheFirstLinesSupplier)
{
    Values supplied = device("L1", "301", day(2023, 3, 15), "5");
    // This code matches the organisation's RO1:OKPO below and connects the first line's device to
    // its supplier.
    supplied.push_back({"AA15:OKPOV", "12345678"});
    seed("AA15", {supplied});
    seed("AA_RO1", {{{"RO1:OKPO", "12345678"}, {"RO1:NAME", "ООО Поставщик"}, {"RO1:BANK", "Банк"}}});
    seed("AOC1B", {{{"AOC1B:ID", "B1"}, {"AOC1B:N", "7"}}});
    seed("AOC11B", {{{"AOC11B:ID", "B1"}, {"AOC11B:PP", "1"}, {"AOC11B:INVN", "301"}}});
    standInTree(testing::hid::Surgery);
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.choose("?List", 1).press("?Change");
    auto act = driver.window("Редактирование записи");
    // One press fills both sides: the receiver from the surgery that the tree hands back, and the
    // sender from the supplier of device 301.
    act.press("?BRECEIVER");
    EXPECT_EQ(modes, "3;");
    EXPECT_EQ(act.value("?AOC1B:NAMEP"), "Главный корпус");
    EXPECT_EQ(act.value("?AOC1B:SNAMEP"), "Хирургия");
    EXPECT_EQ(act.value("?AOC1B:NAMEC"), "ООО Поставщик");
    EXPECT_EQ(act.value("?AOC1B:BANKC"), "Банк");
    // The same department now replaces the supplier as the sender.
    act.press("?BLPU");
    EXPECT_EQ(act.value("?AOC1B:NAMEC"), "Главный корпус");
    EXPECT_EQ(act.value("?AOC1B:SNAMEC"), "Хирургия");
    EXPECT_EQ(act.value("?AOC1B:BANKC"), "Банк"); // kept: only a blank bank is filled
    cancel(driver, act);
    w.press("?Close");
}

// Lines are numbered after the act's highest number; a deleted line leaves its gap.
TEST_F(Os1bTest, ANewLineTakesTheHighestNumberPlusOne)
{
    seed("AOC1B", {{{"AOC1B:ID", "B1"}, {"AOC1B:N", "7"}, {"AOC1B:PRILOG", "Паспорт"}}});
    seed("AOC11B", {{{"AOC11B:ID", "B1"}, {"AOC11B:PP", "1"}, {"AOC11B:NAME", "Первая"}},
                    {{"AOC11B:ID", "B1"}, {"AOC11B:PP", "2"}, {"AOC11B:NAME", "Вторая"}}});
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.choose("?List", 1).press("?Change");
    auto act = driver.window("Редактирование записи");
    act.choose("?Sheet", 2);
    // Row 1 is chosen by number next, so both lines must have loaded first.
    ASSERT_TRUE(driver.runUntil([&] { return act.rowCount("?Lines") == 2; }));
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    act.choose("?Lines", 1).press("?LinesDelete");
    // Makes sure the question was really asked and answered before the next line is added.
    driver.verifyScriptDone();
    act.press("?LinesInsert");
    auto line = driver.window(NewRecord);
    EXPECT_EQ(line.value("?AOC11B:PP"), "3");
    line.type("?AOC11B:NAME", "Третья").press("?OK");
    act.press("?OK");
    w.press("?Close");
    // The remaining line keeps its number 2: nothing is renumbered when the act is saved.
    EXPECT_EQ(stored("AOC11B", "AOC11B:KID", {"AOC11B:PP", "AOC11B:NAME"}),
              (std::vector<std::string>{"2|Вторая", "3|Третья"}));
}

} // namespace
} // namespace operations::os1b_acts
