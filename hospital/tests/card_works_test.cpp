// The device card's tab "Журнал работ" on the hospital fixture: the works entries with their spare
// parts and units following the selection, the contracts still in force, the buttons calling the
// entry's, part's and unit's forms, and the read-only card.
#include "hospital/tests/card_tab_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hospital::card_works_tests {
namespace {

using hospital::testing::FormCall;

class CardWorksTest : public hospital::testing::CardTabTest {
protected:
    void SetUp() override
    {
        CardTabTest::SetUp();
        standIn("UPAA151", "AA151", "AA151:ID");
        standIn("UPAA152", "AA152", "AA152:NAME");
        standIn("UPAA153", "AA151", "AA151:ID");
        // Both the entry W1 and the contract C2 refer to code 31, so "Ремонт" is expected in two
        // lists.
        seed("S4VIDD", {{{"S4:KOD", "31"}, {"S4:NAME", "Ремонт"}}});
        // W1 fills the columns the tests look at, while W2 has only its date, which shows how
        // blank fields appear. They take rows 1 and 2.
        seed("AA151", {{{"AA151:IDMT", "D9"},
                        {"AA151:ID", "W1"},
                        {"AA151:DN", std::to_string(rt::dayNumber(2026, 3, 1))},
                        {"AA151:VIDR", "31"},
                        {"AA151:CENA", "1500"},
                        {"AA151:OISP", "1"},
                        {"AA151:ISP", "Петров"}},
                       {{"AA151:IDMT", "D9"},
                        {"AA151:ID", "W2"},
                        {"AA151:DN", std::to_string(rt::dayNumber(2026, 3, 5))}}});
        // Parts belong to W1 alone and the unit to W2 alone. Whichever entry is selected, one list
        // is filled and the other empty, so rows left over from the former selection would be
        // noticed.
        seed("AA152", {{{"AA152:ID", "W1"}, {"AA152:NAME", "Клапан"}, {"AA152:CENA", "120.5"}},
                       {{"AA152:ID", "W1"}, {"AA152:NAME", "Шланг"}, {"AA152:CENA", "30"}}});
        seed("AA153", {{{"AA153:ID", "W2"}, {"AA153:NAME", "Блок питания"}, {"AA153:CENA", "800"}}});
        // A contract that ended yesterday and one that ends today, both covering the device.
        seed("AA17", {{{"AA17:IDD", "C1"}, {"AA17:ND", "1-old"}, {"AA17:DK", std::to_string(Today - 1)}},
                      {{"AA17:IDD", "C2"}, {"AA17:ND", "2-now"}, {"AA17:DK", std::to_string(Today)}}});
        seed("AA17VD", {{{"AA17V:IDD", "C2"}, {"AA17V:KOD", "31"}}});
        // Both contracts are linked to D9, so the link cannot be what keeps C1 out of the list.
        seed("AA18", {{{"AA18:IDD", "C1"}, {"AA18:IDMT", "D9"}}, {{"AA18:IDD", "C2"}, {"AA18:IDMT", "D9"}}});
    }

    lib::DriverWindow open(long request, const std::string& title, const std::string& device = "D9")
    {
        return CardTabTest::open(request, title, "Журнал работ", device);
    }
};

TEST_F(CardWorksTest, EntriesShowTheirOwnPartsAndUnits)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    ASSERT_EQ(card.rowCount("?Q:BR:2"), 2);
    // Stored values appear converted: the day number as a date, code 31 as its name, the mark "1"
    // as "*" and the price 1500 with two decimals.
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 1), "01.03.2026");
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 3), "Ремонт");
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 4), "*");
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 5), "1500.00");
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 7), "Петров");
    EXPECT_EQ(card.cell("?Q:BR:2", 1, 14), "W1");
    EXPECT_EQ(card.cell("?Q:BR:2", 2, 4), "");
    EXPECT_EQ(card.rows("?Q:BR:3"),
              (std::vector<std::vector<std::string>>{{"Клапан", "120.50", "W1"}, {"Шланг", "30.00", "W1"}}));
    // The unit of W2 must not appear while W1 is selected.
    EXPECT_EQ(card.rowCount("?Q:BR:4"), 0);

    // Moving the selection refills both lower lists without a further press.
    card.choose("?Q:BR:2", 2);
    EXPECT_EQ(card.rowCount("?Q:BR:3"), 0);
    EXPECT_EQ(card.rows("?Q:BR:4"),
              (std::vector<std::vector<std::string>>{{"Блок питания", "800.00", "W2"}}));
    card.press("?Cancel");
}

TEST_F(CardWorksTest, OnlyContractsInForceAreListed)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    // Today is 10 March 2026. C1 ended on the 9th and is left out; C2 ends on the 10th and is
    // listed, so the last day of a contract still counts as in force.
    ASSERT_EQ(card.rowCount("?Q:BR:5"), 1);
    EXPECT_EQ(card.cell("?Q:BR:5", 1, 1), "Ремонт");
    EXPECT_EQ(card.cell("?Q:BR:5", 1, 4), "10.03.2026");
    EXPECT_EQ(card.cell("?Q:BR:5", 1, 5), "2-now");
    EXPECT_EQ(card.cell("?Q:BR:5", 1, 7), "C2");
    card.press("?Cancel");
}

TEST_F(CardWorksTest, ButtonsCallTheFormsOnTheSelectedRows)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    // Nothing has been chosen yet: the card opens with the first entry and its first part
    // selected, which is why "Клапан" is noted.
    card.press("?BCHAN:4");
    card.choose("?Q:BR:2", 2);
    // The first two calls must find W2 in the AA151 buffer, as it is now the selected entry. The
    // insert of an entry must find the identifier blank, so nothing of W2 carries over into a new
    // one.
    card.press("?BINS:5").press("?BCHAN:3").press("?BINS:3");
    const std::vector<FormCall> expected = {
        {"UPAA152", glo::request::Change, "Клапан"},
        {"UPAA153", glo::request::Insert, "W2"},
        {"UPAA151", glo::request::Change, "W2"},
        {"UPAA151", glo::request::Insert, ""},
    };
    // The sizes have to agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].procedure, expected[i].procedure) << i;
        EXPECT_EQ(calls[i].request, expected[i].request) << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << i;
    }
    card.press("?Cancel");
}

TEST_F(CardWorksTest, WithoutEntriesThePartButtonsDoNothing)
{
    // This second device has no entries of its own; the list must stay empty although W1 and W2
    // are stored for D9.
    seedDevice("D46", "846");
    auto card = open(glo::request::Change, "Редактирование записи", "D46");
    EXPECT_EQ(card.rowCount("?Q:BR:2"), 0);
    // A part or unit needs an entry to belong to, and a change needs one to work on. Without an
    // entry the three presses must end before any form is called.
    card.press("?BINS:4").press("?BINS:5").press("?BCHAN:3");
    EXPECT_TRUE(calls.empty());
    card.press("?Cancel");
}

TEST_F(CardWorksTest, ReadOnlyCardHidesTheButtonsAndStillListsEntries)
{
    // The two rows are W1 and W2. The nine buttons are insert, change and delete for the entries,
    // the parts and the units.
    expectReadOnly("Журнал работ",
                   {"?BINS:3", "?BCHAN:3", "?BDEL:3", "?BINS:4", "?BCHAN:4", "?BDEL:4", "?BINS:5", "?BCHAN:5",
                    "?BDEL:5"},
                   "?Q:BR:2", 2);
}

} // namespace
} // namespace hospital::card_works_tests
