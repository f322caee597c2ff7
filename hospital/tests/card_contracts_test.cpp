// The hospital card's tab "Договоры" on the hospital fixture: the listed contracts, the devices
// added to a contract and their sum, the copy of a contract, and the REG levels.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/driven_form_test.h"

#include "data/directory/table_directory.h"
#include "library/globals/globals.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hospital::card_contracts {

using hospital::testing::id::CityHospital;
using hospital::testing::id::Defibrillator;
using hospital::testing::id::Ventilator;

// The title of the hospital card and also of the contract item form, so a lookup by it depends on
// which window is open at that moment.
inline constexpr const char* Card = "Редактирование записи";

// The hospital card at its tabs, on the fixture's city hospital.
class CardTabsTest : public hospital::testing::DrivenFormTest {
protected:
    // A day of March 2026 as the text of its day number, the form in which the tables are seeded
    // and read back.
    static std::string day(int dd) { return std::to_string(rt::dayNumber(2026, 3, dd)); }

    // Builds the rows for one contract, starting on 1 March. The end is passed as stored text, not
    // as a day, so that a test can give "0" for a contract without validity.
    static std::vector<hospital::testing::Values> contract(const std::string& idd, const std::string& number,
                                                           const std::string& end,
                                                           const std::string& hospital = CityHospital)
    {
        return {{{"AA17:ID", hospital},
                 {"AA17:ND", number},
                 {"AA17:DN", day(1)},
                 {"AA17:DK", end},
                 {"AA17:IDD", idd}}};
    }

    // Seeds for the city hospital only. A contract of another hospital is built with contract()
    // directly and its fourth argument.
    static void seedContract(const std::string& idd, const std::string& number, const std::string& end)
    {
        seed("AA17", contract(idd, number, end));
    }

    // Starts the hospital card for a change and turns it to the given tab: 3 holds the contracts,
    // 4 the licences. The lambda loads the hospital's AA1 record before UPAA1 runs, because the
    // form works on the record it finds in the buffer.
    lib::DriverWindow open(int tab = 3, const std::string& hospital = CityHospital)
    {
        call(
            {"AA1"},
            [hospital] {
                rt::TableCopy& aa1 = table("AA1");
                // Clearing first leaves nothing from an earlier record beside the key value that
                // the read uses.
                aa1.record().clear();
                aa1.record().setText("AA1:ID", hospital);
                // A result of 0 means the hospital was found. A failed ASSERT leaves just this
                // lambda, not the test that called open().
                ASSERT_EQ(aa1.get(aa1.description().keyIndex("AA1:KID")), 0);
            },
            UPAA1, glo::request::Change);
        return d->window(Card).choose("?Tabs", tab);
    }

    // The displayed texts of one column from top to bottom. Rows and columns count from 1, and an
    // empty list gives an empty vector.
    static std::vector<std::string> column(lib::DriverWindow& w, const char* list, int col)
    {
        std::vector<std::string> out;
        for (int row = 1; row <= w.rowCount(list); ++row)
            out.push_back(w.cell(list, row, col));
        return out;
    }
};

// An own fixture name keeps these tests in a suite of their own, while the licence tests derive
// from the same CardTabsTest.
class CardContractsTest : public CardTabsTest {};

namespace {

TEST_F(CardContractsTest, NoContractsNothingToAddTo)
{
    seedContract("C0", "без срока", "0"); // no validity: not listed
    auto card = open();
    EXPECT_EQ(card.rowCount("?Contracts"), 0);
    // With no contract selected there is nothing to attach a device to, so the button must leave
    // AA18 without rows.
    card.press("?BAD");
    EXPECT_TRUE(now("AA18", "AA18:KIDD", {"AA18:IDMT"}).empty());
    card.press("?Cancel");
}

// The hospital's devices come by inventory number at opening; "По наим." and "По инв." switch.
TEST_F(CardContractsTest, TheDevicesSwitchBetweenInventoryAndNameOrder)
{
    seedContract("C1", "12", day(31));
    auto card = open();
    // The vector is taken by value, so sorting works on a copy and the order read from the list
    // stays intact for the comparison.
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto byInventory = column(card, "?Devices", 1);
    // A list of one row is sorted in every order, so the test needs at least two devices to prove
    // anything.
    ASSERT_GT(byInventory.size(), 1u);
    EXPECT_EQ(byInventory, sorted(byInventory));
    card.press("?BNAME");
    const auto names = column(card, "?Devices", 3);
    EXPECT_EQ(names, sorted(names));
    // Guards the test itself: if the fixture's devices had the same order by name as by inventory
    // number, the switch would not be visible. Changes to the fixture must keep the two orders
    // different.
    EXPECT_NE(column(card, "?Devices", 1), byInventory);
    // The button hands the focus back to the list, so that typing goes on there.
    EXPECT_TRUE(card.widget("?Devices")->hasFocus());
    card.press("?BINV");
    EXPECT_EQ(column(card, "?Devices", 1), byInventory);
    card.press("?Cancel");
}

TEST_F(CardContractsTest, AddedDeviceMovesAcrossAndKeepsCostZeroOnCancel)
{
    seedContract("C1", "12", day(31));
    auto card = open();
    ASSERT_EQ(card.rowCount("?Contracts"), 1);
    // Only individually accounted devices are offered.
    const auto offered = column(card, "?Devices", 4);
    // The ventilator is offered exactly once and the syringes not at all. The row computed below
    // relies on the ventilator being there; otherwise it would point one past the last device.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), Ventilator), 1);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), hospital::testing::id::Syringes), 0);
    const int before = card.rowCount("?Devices");
    const auto row = int(std::find(offered.begin(), offered.end(), Ventilator) - offered.begin()) + 1;
    card.choose("?Devices", row).press("?BAD");
    // The item form has the card's title, so it is looked up anew here, while the variable card
    // stays bound to the hospital card beneath.
    d->window(Card).press("?Cancel"); // the item form, opened on the new row
    // The row is written before the item form opens, therefore cancelling the form leaves it in
    // AA18 with a cost of 0. now() joins the fields of a row with "|".
    EXPECT_EQ(now("AA18", "AA18:KIDD", {"AA18:IDD", "AA18:IDMT", "AA18:CENA"}),
              std::vector<std::string>{"C1|" + Ventilator + "|0"});
    EXPECT_EQ(card.rowCount("?Devices"), before - 1);
    // Column 10 of the items carries the device id, as column 4 of the devices does.
    EXPECT_EQ(column(card, "?Items", 10), std::vector<std::string>{Ventilator});
    // Removed without a question: back among the devices.
    card.choose("?Items", 1).press("?BDL");
    EXPECT_EQ(card.rowCount("?Items"), 0);
    EXPECT_EQ(card.rowCount("?Devices"), before);
    card.press("?Cancel");
}

TEST_F(CardContractsTest, SumCountsAZeroCoefficientAsOne)
{
    seedContract("C1", "12", day(31));
    // The sum is cost times coefficient, with 0 counted as 1: 100 * 1 + 50 * 2 = 200.00. Taken
    // literally, the zero would drop the first item and give 100.00.
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", Ventilator}, {"AA18:CENA", "100"}, {"AA18:KF", "0"}},
                  {{"AA18:IDD", "C1"}, {"AA18:IDMT", Defibrillator}, {"AA18:CENA", "50"}, {"AA18:KF", "2"}}});
    auto card = open();
    EXPECT_EQ(card.text("?Sum"), "200.00");
    EXPECT_EQ(column(card, "?Items", 8), (std::vector<std::string>{"Аппарат ИВЛ", "Дефибриллятор"}));
    card.press("?Cancel");
}

// Typing on a list moves it to the first row at or after the typed text; the contract's items follow.
TEST_F(CardContractsTest, TypedNumberLocatesTheContract)
{
    seedContract("C1", "12", day(31));
    seedContract("C2", "34", day(31));
    seedContract("C3", "56", day(31));
    // Items belong to C2 alone, so the item list shows whether it follows the selection: empty on
    // C1, two rows on C2.
    seed("AA18", {{{"AA18:IDD", "C2"}, {"AA18:IDMT", Ventilator}},
                  {{"AA18:IDD", "C2"}, {"AA18:IDMT", Defibrillator}}});
    auto card = open();
    ASSERT_EQ(column(card, "?Contracts", 1), (std::vector<std::string>{"12", "34", "56"}));
    EXPECT_EQ(card.rowCount("?Items"), 0);
    // The first number at or after "3" is "34", in row 2.
    card.key("?Contracts", '3');
    EXPECT_EQ(card.choice("?Contracts"), 2);
    EXPECT_EQ(column(card, "?Items", 10), (std::vector<std::string>{Ventilator, Defibrillator}));
    // The typed text adds up: "39" lies after "34", so "56" in row 3 is the first match. Backspace
    // shortens it to "3" and the selection returns to row 2.
    card.key("?Contracts", '9');
    EXPECT_EQ(card.choice("?Contracts"), 3);
    card.key("?Contracts", rt::key::Backspace);
    EXPECT_EQ(card.choice("?Contracts"), 2);
    card.key("?Contracts", '9').key("?Contracts", '9'); // "399": past every number, the last row
    EXPECT_EQ(card.choice("?Contracts"), 3);
    // The items locate on the device's name.
    card.choose("?Contracts", 2).key("?Items", 0x414); // "Д"
    EXPECT_EQ(card.choice("?Items"), 2);
    card.press("?Cancel");
}

// A hospital without contracts and devices: its contracts tab reads them again when shown, so that
// a contract added meanwhile appears.
TEST_F(CardContractsTest, ShownWithBothListsEmptyTheTabReloads)
{
    // Opened on tab 1, so that the contracts tab is first chosen after the new contract has been
    // written.
    auto card = open(1, hospital::testing::id::RegionalHospital);
    // The row is written while the card is already open, through a procedure that the driver
    // starts. What the card read at its opening cannot contain it.
    d->start(
        [] { seedHere("AA17", contract("C9", "77", day(31), hospital::testing::id::RegionalHospital)); });
    card.choose("?Tabs", 3);
    EXPECT_EQ(column(card, "?Contracts", 1), std::vector<std::string>{"77"});
    card.press("?Cancel");
}

TEST_F(CardContractsTest, CopyStartsAndEndsADayLaterWithKindsAndItems)
{
    // The contract runs from 1 to 10 March, so its copy runs from 2 to 11 March: both dates move
    // by one day, and the copy does not begin where the original ends.
    seedContract("C1", "12", day(10));
    seed("AA17VD", {{{"AA17V:IDD", "C1"}, {"AA17V:KOD", "4"}}});
    seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", Ventilator}, {"AA18:CENA", "100"}}});
    auto card = open();
    card.press("?BCOP");
    ASSERT_EQ(card.rowCount("?Contracts"), 2);
    // The copy's id is generated, so it is read from the selected row, where column 8 holds
    // AA17:IDD. This relies on the copy being selected after the button.
    const std::string copy = card.cell("?Contracts", card.choice("?Contracts"), 8);
    EXPECT_NE(copy, "C1");
    // The copy does not keep the number "12"; it gets "xx-" followed by its own id.
    EXPECT_EQ(card.cell("?Contracts", card.choice("?Contracts"), 1), "xx-" + copy);
    EXPECT_EQ(
        now("AA17", "AA17:KOKPOPP", {"AA17:IDD", "AA17:DN", "AA17:DK"}),
        (std::vector<std::string>{"C1|" + day(1) + "|" + day(10), copy + "|" + day(2) + "|" + day(11)}));
    // Whether the new id sorts before or after "C1" is not fixed, so both sides are sorted before
    // they are compared.
    auto kinds = now("AA17VD", "AA17V:KIDDKOD", {"AA17V:IDD", "AA17V:KOD"});
    std::vector<std::string> expected{"C1|4", copy + "|4"};
    std::sort(kinds.begin(), kinds.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds, expected);
    // The copy is the selected contract, so this one row is its own copied item.
    EXPECT_EQ(card.rowCount("?Items"), 1);
    card.press("?Cancel");
}

TEST_F(CardContractsTest, RegLevelsHideWhatWrites)
{
    seedContract("C1", "12", day(31));
    // The level is set before the card opens, so the whole opening runs under it.
    glo::process().LEVEL = "REGION";
    auto card = open();
    for (const char* control : {"?BINS", "?BDEL", "?BCOP", "?BAD", "?BDL"})
        EXPECT_TRUE(card.hidden(control)) << control;
    // The controls left visible open a form without adding or removing anything themselves.
    for (const char* control : {"?BCH", "?BCHI", "?BCARD"})
        EXPECT_FALSE(card.hidden(control)) << control;
    card.press("?Cancel");
}

} // namespace
} // namespace hospital::card_contracts

namespace hospital::card_licences {
namespace {

using hospital::testing::id::CityHospital;

// Takes over open(), day() and column() from the contract tests' base, so both suites drive the
// same card.
class CardLicencesTest : public hospital::card_contracts::CardTabsTest {};

TEST_F(CardLicencesTest, UnmarkingAKindTakesItFromEveryLicence)
{
    // The names sort opposite to the numbers: "Терапия" is 12 and "Хирургия" is 5. A list ordered
    // by number would show itself in the first check.
    seed("BB9", {{{"B9:NUM", "5"}, {"B9:NAME", "Хирургия"}}, {{"B9:NUM", "12"}, {"B9:NAME", "Терапия"}}});
    seed("AA1LV", {{{"AA1LV:ID", CityHospital}, {"AA1LV:KOD", "5"}}});
    seed("AA1L", {{{"AL1L:ID", CityHospital}, {"AL1L:IDL", "L1"}, {"AL1L:DATENDLIC", day(31)}},
                  {{"AL1L:ID", CityHospital}, {"AL1L:IDL", "L2"}, {"AL1L:DATENDLIC", day(31)}}});
    // Both licences carry kind 5, so that unmarking can be seen to reach beyond the selected
    // licence.
    seed("AA1V", {{{"AA1V:ID", CityHospital}, {"AA1V:IDL", "L1"}, {"AA1V:KOD", "5"}},
                  {{"AA1V:ID", CityHospital}, {"AA1V:IDL", "L2"}, {"AA1V:KOD", "5"}}});
    auto card = open(4);
    EXPECT_EQ(column(card, "?WorkKinds", 2), (std::vector<std::string>{"Терапия", "Хирургия"}));
    EXPECT_EQ(card.rowCount("?Licences"), 2);
    EXPECT_EQ(column(card, "?LicenceKinds", 1), std::vector<std::string>{"Хирургия"});
    card.check("?OnlyMarked");
    EXPECT_EQ(column(card, "?WorkKinds", 2), std::vector<std::string>{"Хирургия"});
    // Under the filter row 1 is "Хирургия". Unmarking removes its AA1V rows for L1 and L2 together
    // with the hospital's own mark in AA1LV.
    card.choose("?WorkKinds", 1).press("?BMK");
    EXPECT_TRUE(now("AA1V", "AA1V:KID", {"AA1V:IDL"}).empty());
    EXPECT_TRUE(now("AA1LV", "AA1LV:KID", {"AA1LV:KOD"}).empty());
    EXPECT_EQ(card.rowCount("?LicenceKinds"), 0);
    // A double click marks it again, for the hospital only.
    card.check("?OnlyMarked", false).doubleClick("?WorkKinds", 2);
    // Without the filter both kinds are back and "Хирургия" is row 2 again, hence code 5.
    EXPECT_EQ(now("AA1LV", "AA1LV:KID", {"AA1LV:KOD"}), std::vector<std::string>{"5"});
    card.press("?Cancel");
}

TEST_F(CardLicencesTest, AnnulledAndExpiredLicencesOnlyWithShowAll)
{
    // Each hidden licence fails for one reason only: L2 is annulled although it runs to 31 March,
    // and L3 is not annulled but ended on 9 March.
    seed(
        "AA1L",
        {{{"AL1L:ID", CityHospital}, {"AL1L:IDL", "L1"}, {"AL1L:DATENDLIC", day(31)}},
         {{"AL1L:ID", CityHospital}, {"AL1L:IDL", "L2"}, {"AL1L:DATENDLIC", day(31)}, {"AL1L:DATAN", day(5)}},
         {{"AL1L:ID", CityHospital}, {"AL1L:IDL", "L3"}, {"AL1L:DATENDLIC", day(9)}}});
    auto card = open(4);
    EXPECT_EQ(column(card, "?Licences", 10), std::vector<std::string>{"L1"});
    card.check("?ShowAll");
    EXPECT_EQ(column(card, "?Licences", 10), (std::vector<std::string>{"L1", "L2", "L3"}));
    // Row 3 is L3, the expired licence, whose text in column 5 is red.
    EXPECT_EQ(card.window().cellStyle(card.number("?Licences"), 3, 5).text, rt::colourNumber(255, 0, 0));
    card.press("?Cancel");
}

TEST_F(CardLicencesTest, RegLevelsHideWhatWrites)
{
    // One kind is seeded so that the double click below has a row to land on; on an empty list the
    // last check would prove nothing.
    seed("BB9", {{{"B9:NUM", "5"}, {"B9:NAME", "Хирургия"}}});
    glo::process().LEVEL = "REGION";
    auto card = open(4);
    for (const char* control : {"?BMK", "?BINS:2", "?BDEL:3"})
        EXPECT_TRUE(card.hidden(control)) << control;
    EXPECT_FALSE(card.hidden("?BCH:2"));
    // A double click marks nothing there.
    card.doubleClick("?WorkKinds", 1);
    EXPECT_TRUE(now("AA1LV", "AA1LV:KID", {"AA1LV:KOD"}).empty());
    card.press("?Cancel");
}

} // namespace
} // namespace hospital::card_licences
