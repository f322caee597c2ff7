// The act OS-1: a new act's priming (the first, and a copy of the selected act), the object button
// filling the act and its lines from a device card, the receiver button, and OK without an
// inventory number.
#include "operations/tests/acts_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/window_driver.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace operations::os1_acts {
namespace {

using testing::Values;
namespace hid = testing::hid;

constexpr const char* Title = "Форма № ОС-1  (прием-передача ОС)";
constexpr const char* NewAct = "Добавление записи";

// The probe and the cable are parts of the ultrasound device, tied to it by AA15:IDMTC; the store
// device stands alone in another department.
const std::string Ultrasound = "D9", Probe = "C9", Cable = "C10", StoreDevice = "D11";

// Turns a calendar date into its day number written as decimal text, the form in which dates are
// both seeded and read back from the form's fields.
std::string day(int y, int m, int d)
{
    return std::to_string(rt::dayNumber(y, m, d));
}

// Adds to the acts fixture a supplier, a store department, and a device with two unlike parts.
class Os1Test : public testing::ActsTest {
protected:
    void SetUp() override
    {
        // The base comes first: the surgery and its main building, which the receiver test expects
        // by name, are not seeded below.
        ActsTest::SetUp();
        // The code 12345678 is also the device's AA15:OKPOV, and that match leads the object
        // button to this supplier. INDEX, ADDR and FX are joined with ", " into the sender's
        // address field.
        seed("AA_RO1", {{{"RO1:OKPO", "12345678"},
                         {"RO1:NAME", "ООО Поставщик"},
                         {"RO1:INDEX", "101000"},
                         {"RO1:ADDR", "Москва, ул. Садовая, 2"},
                         {"RO1:FX", "222-22-22"},
                         {"RO1:BANK", "Банк поставщика"}}});
        // This department belongs to the city hospital with no subordinate hospital between,
        // unlike the surgery, so it gives the receiver button a department name but no new
        // receiver.
        seed("AA11", {{{"AA11:IDF", "F9"},
                       {"AA11:IDO", "O9"},
                       {"AA11:ID", hid::CityHospital},
                       {"AA11:NAME", "Склад"}}});
        // The parts differ where the act's lines do. The probe has a balance cost and an inventory
        // number, so its line text ends with a price. The cable has neither, so its text stops
        // after the serial number, its AU reads 0, and its PRDM of 1 is carried over.
        seed("AA15", {{{"AA15:IDLPU", hid::CityHospital},
                       {"AA15:IDO", hid::Surgery},
                       {"AA15:IDMT", Ultrasound},
                       {"AA15:NAMEMT", "Аппарат УЗИ"},
                       {"AA15:MODEL", "Logiq"},
                       {"AA15:SERNUM", "U-1"},
                       {"AA15:INVN", "201"},
                       {"AA15:OKPOV", "12345678"},
                       {"AA15:NAMEPR", "GE"},
                       {"AA15:OKCM", "US"},
                       {"AA15:GODVYP", "2019 г."},
                       {"AA15:DBAL", day(2020, 1, 15)},
                       {"AA15:BALS", "250000"},
                       {"AA15:GOSREESTR", "ФСЗ 2010/1"},
                       {"AA15:DKR", day(2030, 5, 1)},
                       {"AA15:NUMSORT", "С-5"}},
                      {{"AA15:IDO", hid::Surgery},
                       {"AA15:IDMT", Probe},
                       {"AA15:IDMTC", Ultrasound},
                       {"AA15:NAMEMT", "Датчик"},
                       {"AA15:MODEL", "L1"},
                       {"AA15:SERNUM", "P-1"},
                       {"AA15:INVN", "201-1"},
                       {"AA15:KOL", "1"},
                       {"AA15:BALS", "1500.5"},
                       {"AA15:AU", "0.5"}},
                      {{"AA15:IDO", hid::Surgery},
                       {"AA15:IDMT", Cable},
                       {"AA15:IDMTC", Ultrasound},
                       {"AA15:NAMEMT", "Кабель"},
                       {"AA15:MODEL", "K2"},
                       {"AA15:SERNUM", "P-2"},
                       {"AA15:KOL", "2"},
                       {"AA15:PRDM", "1"}},
                      {{"AA15:IDO", "O9"}, {"AA15:IDMT", StoreDevice}, {"AA15:NAMEMT", "Стерилизатор"}}});
    }

    // REQUEST is reached through glo::thread(), so it is cleared inside the started function, on
    // the thread that then runs the procedure.
    static void open(lib::WindowDriver& driver)
    {
        driver.start([] {
            glo::thread().REQUEST = 0;
            lib::callProcedure("BRAOC1");
        });
    }

    // Reads the lines once the windows are closed. The name is the first field, so a caller can
    // cut it off at the first "|".
    static std::vector<std::string> lines()
    {
        return stored(
            "AOC11", "AOC11:KID",
            {"AOC11:NAME", "AOC11:KOL", "AOC11:ED1", "AOC11:ED4", "AOC11:AU", "AOC11:PRDM", "AOC11:INVN"});
    }
};

// The new number is one above the existing act's, 15 giving 16, or 1 in an empty list. From the
// selected act only the sender, the signatory and the place are carried over among the fields
// compared; what describes the object starts blank.
TEST_F(Os1Test, ANewActTakesTheNextNumberAndTheSelectedActsHeader)
{
    const struct {
        const char* name;
        bool withAct;
        const char* number;
    } cases[] = {{"an empty list", false, "1"}, {"act 15 selected", true, "16"}};
    // The cases share the stored data, so the empty list must come first: act 15 stays once it is
    // seeded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withAct) {
            seed("AOC1", {{{"AOC1:ID", "A15"},
                           {"AOC1:N", "15"},
                           {"AOC1:DN", day(2024, 2, 1)},
                           {"AOC1:NAMEC", "ООО Поставщик"},
                           {"AOC1:FIOP", "Главный врач"},
                           {"AOC1:MESTO", "Склад"},
                           {"AOC1:INVN", "555"},
                           {"AOC1:SERNUM", "SN-15"},
                           {"AOC1:FOKPO", "111"},
                           {"AOC1:OKPOZ", "222"},
                           {"AOC1:PRILOG", "Паспорт"},
                           {"AOC1:K2", day(2024, 1, 10)}}});
            seed("AOC11", {{{"AOC11:ID", "A15"}, {"AOC11:NAME", "Строка"}}});
        }
        lib::WindowDriver driver;
        // The act's date comes from the clock, so the clock is fixed before the window opens.
        driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto form = driver.window(NewAct);
        EXPECT_EQ(form.value("?AOC1:N"), c.number);
        EXPECT_EQ(form.value("?AOC1:DN"), day(2024, 3, 5));
        // The form is still open here, yet the new act is already among the stored records: one in
        // the first case, two in the second.
        const std::vector<std::string> acts =
            storedNow(driver, "AOC1", "AOC1:KN",
                      {"AOC1:N", "AOC1:DN", "AOC1:NAMEC", "AOC1:FIOP", "AOC1:MESTO", "AOC1:INVN",
                       "AOC1:SERNUM", "AOC1:FOKPO", "AOC1:OKPOZ", "AOC1:PRILOG", "AOC1:K2", "AOC1:ID"});
        ASSERT_EQ(acts.size(), c.withAct ? 2u : 1u);
        // Relies on the AOC1:KN order putting 16 after 15, so the last record is the new one.
        const std::string added = acts.back();
        // After the place come five blanks for INVN, SERNUM, FOKPO, OKPOZ and PRILOG, then K2,
        // which reads 0 and not blank because it is a number. The text ends with a bar, so
        // whatever follows it in the record is the id.
        const std::string expected =
            c.withAct ? "16|" + day(2024, 3, 5) + "|ООО Поставщик|Главный врач|Склад||||||0|"
                      : "1|" + day(2024, 3, 5) + "|||||||||0|";
        EXPECT_EQ(added.substr(0, expected.size()), expected);
        // The id is generated and cannot be predicted, so only its shape is checked: 32 upper-case
        // hexadecimal digits.
        const std::string id = added.substr(expected.size());
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Only the header is copied: act 15's single line stays the only one.
        EXPECT_EQ(storedNow(driver, "AOC11", "AOC11:KID", {"AOC11:ID"}).size(), c.withAct ? 1u : 0u);
        // Cancelling must delete the act stored at insertion, which leaves the count as it was
        // before.
        cancel(driver, form);
        w.press("?Close");
        EXPECT_EQ(stored("AOC1", "AOC1:KN", {"AOC1:N"}).size(), c.withAct ? 1u : 0u);
    }
}

TEST_F(Os1Test, TheObjectButtonFillsTheActAndItsLinesFromTheDevice)
{
    standInTree(Ultrasound);
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewAct);
    form.press("?BOBJECT");
    // Each opening of the tree leaves its mode followed by ";", so this also shows that it was
    // opened just once.
    EXPECT_EQ(modes, "4;");
    EXPECT_EQ(form.value("?AOC1:INVN"), "201");
    EXPECT_EQ(form.value("?AOC1:SERNUM"), "U-1");
    EXPECT_EQ(form.value("?AOC1:OOC1"), "Аппарат УЗИ");
    EXPECT_EQ(form.value("?AOC1:OOC2"), "Logiq");
    EXPECT_EQ(form.value("?AOC1:NAMEZ"), "GE, US");
    EXPECT_EQ(form.value("?AOC1:NAMEC"), "ООО Поставщик");
    EXPECT_EQ(form.value("?AOC1:OKPOC"), "12345678");
    EXPECT_EQ(form.value("?AOC1:ATFC"), "101000, Москва, ул. Садовая, 2, 222-22-22");
    EXPECT_EQ(form.value("?AOC1:BANKC"), "Банк поставщика");
    form.choose("?Sheet", 2);
    // The card holds "2019 г."; only the year's digits reach the act.
    EXPECT_EQ(form.value("?AOC1:K1"), "2019");
    EXPECT_EQ(form.value("?AOC1:K2"), day(2020, 1, 15));
    EXPECT_EQ(form.value("?AOC1:K8"), "250000");
    // The list may fill after its tab is shown, so the test waits for both parts instead of
    // counting at once.
    EXPECT_TRUE(driver.runUntil([&] { return form.rowCount("?Lines") == 2; }));
    form.choose("?Sheet", 3);
    EXPECT_EQ(form.value("?AOC1:SNS"), "");
    // The appendix is put together from the card's GOSREESTR, DKR and NUMSORT. In the line below,
    // "1500.50" takes 7 of 13 places, hence the six blanks before it.
    EXPECT_EQ(form.value("?AOC1:PRILOG"), "Регистр.удоств.ФСЗ 2010/1 срок действия до " +
                                              rt::formatValue(day(2030, 5, 1), "@D6.b") + " сертификат С-5");
    // The price as the 13 places of "n_13.2" show it, clipped of trailing blanks only.
    EXPECT_EQ(storedNow(driver, "AOC11", "AOC11:KID",
                        {"AOC11:NAME", "AOC11:KOL", "AOC11:ED1", "AOC11:ED4", "AOC11:AU", "AOC11:PRDM",
                         "AOC11:INVN"}),
              (std::vector<std::string>{"Датчик, L1 (Зав.№ P-1)  (Цена " + std::string(6, ' ') +
                                            "1500.50 руб.)|1|г|г|0.5||201-1",
                                        "Кабель, K2 (Зав.№ P-2)|2|г|г|0|1|"}));

    // An edited appendix is kept; another device replaces the lines.
    form.type("?AOC1:PRILOG", "Паспорт изделия");
    standInTree(hid::SurgicalSet);
    form.press("?BOBJECT");
    EXPECT_EQ(form.value("?AOC1:PRILOG"), "Паспорт изделия");
    EXPECT_EQ(form.value("?AOC1:NAMEC"), "ООО Поставщик"); // the set has no supplier: the sender stays
    // OK does not accept an act without an inventory number, so one is typed before it.
    form.choose("?Sheet", 1).type("?AOC1:INVN", "900").press("?OK");
    EXPECT_FALSE(driver.hasWindow(NewAct));
    w.press("?Close");
    // The test never fills these three fields; their texts are defaults that come with the act.
    EXPECT_EQ(stored("AOC1", "AOC1:KN", {"AOC1:PN", "AOC1:SN", "AOC1:DR"}),
              std::vector<std::string>{"не проводилось|соответствует|не требуется"});
    const std::vector<std::string> replaced = lines();
    // Two lines and not four: the second device's parts took the place of the first one's. A part
    // without a serial number keeps the empty brackets.
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0].substr(0, replaced[0].find('|')), "Зажим, З-1 (Зав.№ )");
    EXPECT_EQ(replaced[1].substr(0, replaced[1].find('|')), "Скальпель, С-2 (Зав.№ )");
}

// The refusal is silent: no message appears, the form stays open, and the focus moves to the
// button that can supply the number. A number typed by hand is accepted as well.
TEST_F(Os1Test, OkWithoutAnInventoryNumberStaysOnTheObjectButton)
{
    lib::WindowDriver driver;
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewAct);
    form.press("?OK");
    ASSERT_TRUE(form.isOpen());
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_TRUE(form.widget("?BOBJECT")->hasFocus());
    form.type("?AOC1:INVN", "300").press("?OK");
    EXPECT_FALSE(driver.hasWindow(NewAct));
    w.press("?Close");
    EXPECT_EQ(stored("AOC1", "AOC1:KN", {"AOC1:INVN"}), std::vector<std::string>{"300"});
}

// A department inside a subordinate hospital gives that hospital's name and address. Without one,
// the name already typed stays and the address stays blank, but the department's name is still
// filled in.
TEST_F(Os1Test, TheReceiverComesFromTheDevicesDepartment)
{
    const struct {
        const char* name;
        std::string device;
        const char *receiver, *address, *subdivision;
    } cases[] = {
        {"a subordinate hospital", Ultrasound, "Главный корпус", "ул. Ленина, 1", "Хирургия"},
        {"no subordinate hospital", StoreDevice, "Прежний", "", "Склад"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standInTree(c.device);
        lib::WindowDriver driver;
        open(driver);
        auto w = driver.window(Title);
        w.press("?Insert");
        auto form = driver.window(NewAct);
        // A name is typed first so that "replaced" and "left alone" give different results.
        form.type("?AOC1:NAMEP", "Прежний").press("?BRECEIVER");
        EXPECT_EQ(form.value("?AOC1:NAMEP"), c.receiver);
        EXPECT_EQ(form.value("?AOC1:ATFP"), c.address);
        EXPECT_EQ(form.value("?AOC1:SNAMEP"), c.subdivision);
        cancel(driver, form);
        w.press("?Close");
    }
    EXPECT_EQ(stored("AOC1", "AOC1:KN", {"AOC1:N"}).size(), 0u);
}

TEST_F(Os1Test, SignatoryYearAndSenderButtonsFillTheirFields)
{
    seed("AOD", {{{"AOD:PP", "1"}, {"AOD:FIO", "Иванов И.И."}, {"AOD:DOL", "Главный врач"}}});
    standInOrganisations("12345678");
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    open(driver);
    auto w = driver.window(Title);
    w.press("?Insert");
    auto form = driver.window(NewAct);
    form.press("?SFIOP");
    driver.window("Фамилии и должности").choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?AOC1:DOLP"), "Главный врач");
    EXPECT_EQ(form.value("?AOC1:FIOP"), "Иванов И.И.");
    // Closing the list without a choice must leave the typed name as it is.
    form.type("?AOC1:FIOP", "Петров П.П.").press("?SFIOP");
    driver.window("Фамилии и должности").press("?Close");
    EXPECT_EQ(form.value("?AOC1:FIOP"), "Петров П.П.");
    form.choose("?Sheet", 4).press("?SFIOGBS");
    driver.window("Фамилии и должности").choose("?List", 1).press("?Select");
    EXPECT_EQ(form.value("?AOC1:FIOGBS"), "Иванов И.И.");

    // The button opens the organisations on the name already typed, which openedOn records, and
    // fills the code and address from the one handed back.
    form.choose("?Sheet", 1).type("?AOC1:NAMEC", "ООО Поставщик").press("?BSENDER");
    EXPECT_EQ(modes, "3;");
    EXPECT_EQ(openedOn, "ООО Поставщик");
    EXPECT_EQ(form.value("?AOC1:OKPOC"), "12345678");
    EXPECT_EQ(form.value("?AOC1:ATFC"), "101000, Москва, ул. Садовая, 2, 222-22-22");

    // The calendar is accepted on the fixed clock's date, 5 March 2024, and only the year goes
    // into the field.
    form.choose("?Sheet", 2).press("?BK1");
    driver.window("Календарь").press("?OK");
    EXPECT_EQ(form.value("?AOC1:K1"), "2024");
    cancel(driver, form);
    w.press("?Close");
}

} // namespace
} // namespace operations::os1_acts
