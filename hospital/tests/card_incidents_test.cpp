// The device card's tab "Инциденты" on the hospital fixture: the device's incidents newest first with
// their category names, the buttons calling the incident form on the selected incident, and the
// read-only card.
#include "hospital/tests/card_tab_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hospital::card_incidents_tests {
namespace {

using hospital::testing::FormCall;

// The days are shared by the seeded rows and the expected calls, so an incident can be recognised
// by its date.
const std::string February = std::to_string(rt::dayNumber(2026, 2, 1));
const std::string March = std::to_string(rt::dayNumber(2026, 3, 1));

// The incidents belong to D9, the device that the card opens on by default.
class CardIncidentsTest : public hospital::testing::CardTabTest {
protected:
    void SetUp() override
    {
        CardTabTest::SetUp();
        standIn("UPAA3", "AA3", "AA3:DATNS");
        // One entry for each of the two category levels. Code 7, which the March incident uses at
        // the second level, is left out on purpose to test a failed lookup.
        seed("S6NSKAT", {{{"S6:KOD14", "1"}, {"S6:KOD", "41"}, {"S6:NAME", "Пациент"}},
                         {{"S6:KOD14", "2"}, {"S6:KOD", "42"}, {"S6:NAME", "Отказ изделия"}}});
        seed("AA3", {{{"AA3:IDMT", "D9"},
                      {"AA3:DATNS", February},
                      {"AA3:KOD1", "41"},
                      {"AA3:KOD2", "42"},
                      {"AA3:DOP3", "Ожог"}},
                     {{"AA3:IDMT", "D9"}, {"AA3:DATNS", March}, {"AA3:KOD1", "41"}, {"AA3:KOD2", "7"}}});
    }

    // Hides the base open() and fixes the tab, leaving the request and the window title to the
    // test.
    lib::DriverWindow open(long request, const std::string& title)
    {
        return CardTabTest::open(request, title, "Инциденты");
    }
};

TEST_F(CardIncidentsTest, NewestIncidentFirstWithItsCategories)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    // The March row keeps code 7 in its column, but its second category name stays empty because
    // no entry matches.
    EXPECT_EQ(card.rows("?Q:BR"),
              (std::vector<std::vector<std::string>>{
                  {"01.03.2026", "Пациент", "", "", "", "41", "7", "D9"},
                  {"01.02.2026", "Пациент", "Отказ изделия", "Ожог", "", "41", "42", "D9"}}));
    card.press("?Cancel");
}

TEST_F(CardIncidentsTest, ButtonsCallTheIncidentFormOnTheSelectedIncident)
{
    auto card = open(glo::request::Change, "Редактирование записи");
    // Row 2 is the February incident. Insert comes last and still logs "0", so the form gets a
    // cleared record and not the selected one.
    card.choose("?Q:BR", 2).press("?BCHAN").press("?BDEL").press("?BINS");
    const std::vector<FormCall> expected = {
        {"UPAA3", glo::request::Change, February},
        {"UPAA3", glo::request::Delete, February},
        {"UPAA3", glo::request::Insert, "0"},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].request, expected[i].request) << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << i;
    }
    card.press("?Cancel");
}

TEST_F(CardIncidentsTest, ReadOnlyCardHidesTheButtons)
{
    // The list must keep its 2 seeded rows while the buttons disappear.
    expectReadOnly("Инциденты", {"?BINS", "?BCHAN", "?BDEL"}, "?Q:BR", 2);
}

} // namespace
} // namespace hospital::card_incidents_tests
