// The device card's tab "Расходные материалы" on the hospital fixture: the consumables newest
// purchase first with the total of their costs, "Копировать" then "Добавить", and the read-only card.
#include "hospital/tests/card_tab_test.h"
#include "library/testing/accessible_tabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hospital::card_consumables_tests {
namespace {

using hospital::testing::FormCall;

// Both rows belong to D9, the device the card opens on when a test passes no other id. N1 fills
// the quantity, unit price and closing date, while N2 leaves them out, so the list and the total
// are exercised with complete and with sparse rows.
class CardConsumablesTest : public hospital::testing::CardTabTest {
protected:
    void SetUp() override
    {
        CardTabTest::SetUp();
        standIn("UPAA1551", "AA155", "AA155:NAME");
        // The February row is seeded before the March one, so plain insertion order would fail the
        // newest-first test.
        seed("AA155", {{{"AA155:IDMTO", "D9"},
                        {"AA155:IDN", "N1"},
                        {"AA155:PS", "1"},
                        {"AA155:DP", std::to_string(rt::dayNumber(2026, 2, 1))},
                        {"AA155:NAME", "Бумага"},
                        {"AA155:KOL", "2"},
                        {"AA155:CENA1", "25"},
                        {"AA155:CENA", "50"},
                        {"AA155:ID", std::to_string(rt::dayNumber(2026, 5, 31))}},
                       {{"AA155:IDMTO", "D9"},
                        {"AA155:IDN", "N2"},
                        {"AA155:PS", "1"},
                        {"AA155:DP", std::to_string(rt::dayNumber(2026, 3, 1))},
                        {"AA155:NAME", "Гель"},
                        {"AA155:CENA", "25.5"}}});
    }
};

TEST_F(CardConsumablesTest, NewestPurchaseFirstWithTheTotal)
{
    auto card = CardTabTest::open(glo::request::Change, "Редактирование записи", "Расходные материалы");
    ASSERT_EQ(card.rowCount("?Q:BR:8"), 2);
    EXPECT_EQ(card.cell("?Q:BR:8", 1, 1), "Гель");
    EXPECT_EQ(card.cell("?Q:BR:8", 2, 1), "Бумага");
    // Columns 7, 9 and 10 come from AA155:CENA1, AA155:DP and AA155:ID: the price gets two
    // decimals and the day numbers become dates.
    EXPECT_EQ(card.cell("?Q:BR:8", 2, 7), "25.00");
    EXPECT_EQ(card.cell("?Q:BR:8", 2, 9), "01.02.2026");
    EXPECT_EQ(card.cell("?Q:BR:8", 2, 10), "31.05.2026");
    // The total adds AA155:CENA: 50 + 25.5 = 75.50. Quantity times unit price would miss N2, which
    // has neither, and give 50.00.
    EXPECT_EQ(card.text("?SUM"), "75.50");
    card.press("?Cancel");
}

// The departmental menu variant (GLO:MENU not 0) shows the card without its consumables, to a screen
// reader as to the mouse.
TEST_F(CardConsumablesTest, TabHiddenUnderTheDepartmentalMenu)
{
    // MENU is process-wide, so it must return to 0 even when the test ends early. Being declared
    // before the cards, this object is destroyed after them.
    struct Reset {
        ~Reset() { glo::process().MENU = 0; }
    } reset;
    // A device of individual accounting, which shows the tab otherwise.
    seed("AA15", {{{"AA15:IDLPU", hospital::testing::id::CityHospital},
                   {"AA15:IDO", hospital::testing::id::Surgery},
                   {"AA15:IDMT", "D91"},
                   {"AA15:NAMEMT", "Аппарат"},
                   {"AA15:INVN", "910"},
                   {"AA15:SERNUM", "X91"},
                   {"AA15:PINV", "1"},
                   {"AA15:KOL", "1"}}});
    // The pass with 0 is the control: it shows that this device does offer the tab, so its absence
    // under 1 is due to the menu alone.
    for (long menu : {0L, 1L}) {
        SCOPED_TRACE(menu);
        glo::process().MENU = menu;
        auto card = CardTabTest::open(glo::request::Change, "Редактирование записи", "Журнал работ", "D91");
        EXPECT_EQ(card.hidden("?TAB7"), menu != 0);
        EXPECT_FALSE(card.hidden("?TAB2"));
        const std::vector<std::string> offered = lib::offeredTabs(card, "?TAB2");
        EXPECT_EQ(std::count(offered.begin(), offered.end(), "Расходные материалы"), menu != 0 ? 0 : 1);
        EXPECT_EQ(lib::pressOfferedTab(card, "?TAB7"), menu == 0);
        EXPECT_EQ(card.window().isCurrentTab(card.number("?TAB7")), menu == 0);
        card.press("?Cancel");
    }
}

TEST_F(CardConsumablesTest, CopyStartsFromTheSelectedThenAddFromNothing)
{
    auto card = CardTabTest::open(glo::request::Change, "Редактирование записи", "Расходные материалы");
    // Row 2 is "Бумага". The change call at the end shows that adding, which clears the buffer,
    // does not lose the selected row.
    card.choose("?Q:BR:8", 2).press("?BUTTON53").press("?BINS:7").press("?BCHAN:7");
    const std::vector<FormCall> expected = {
        {"UPAA1551", glo::request::Insert, "Бумага"},
        {"UPAA1551", glo::request::Insert, ""},
        {"UPAA1551", glo::request::Change, "Бумага"},
    };
    // A wrong number of calls stops the test here, before the loop could index past the end of
    // expected.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].request, expected[i].request) << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << i;
    }
    card.press("?Cancel");
}

TEST_F(CardConsumablesTest, ReadOnlyCardHidesTheButtons)
{
    expectReadOnly("Расходные материалы", {"?BUTTON53", "?BINS:7", "?BCHAN:7", "?BDEL:7"}, "?Q:BR:8", 2);
}

} // namespace
} // namespace hospital::card_consumables_tests
