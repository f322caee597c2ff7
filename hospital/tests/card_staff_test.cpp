// The device card's tab "Персонал" on the hospital fixture: the permitted staff beside the whole
// staff of the device's hospital branch (a person with two appointments once), the colours of
// dismissed and permitted persons, adding and removing a permitted person, and the read-only card.
#include "hospital/tests/card_tab_test.h"

#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hospital::card_staff_tests {
namespace {

namespace id = hospital::testing::id;

constexpr int Red = rt::colourNumber(255, 0, 0);
constexpr int Black = rt::colourNumber(0, 0, 0);

// Three persons, four appointments and one permission give the tab's two lists different content:
// "?Q:BR:11" shows the staff of the branch and "?Q:BR:10" the persons permitted on D9. The tests
// address persons by row, so adding one here shifts the row numbers they use.
class CardStaffTest : public hospital::testing::CardTabTest {
protected:
    void SetUp() override
    {
        // The base must run first: it stores D9, to which the AA132 row below refers, and fixes
        // the driver's clock on Today, from which the dismissal date is counted.
        CardTabTest::SetUp();
        // The names get shorter from person to person, so the joined name is checked with all
        // parts, without the patronymic and with the surname alone. In alphabetical order they
        // take rows 1, 2 and 3 of the staff.
        seed("AA13", {{{"AA13:IDU", "P1"},
                       {"AA13:FIO", "Иванов"},
                       {"AA13:IM", "Иван"},
                       {"AA13:OTECH", "Ильич"},
                       {"AA13:IDV", "V1"}},
                      {{"AA13:IDU", "P2"}, {"AA13:FIO", "Петров"}, {"AA13:IM", "Пётр"}, {"AA13:IDV", "V2"}},
                      {{"AA13:IDU", "P3"}, {"AA13:FIO", "Сидоров"}, {"AA13:IDV", "V3"}}});
        // P1 has appointments in two departments and must still give one row. The only appointment
        // of P3 carries a DUV five days before Today, 5 March 2026, which makes that person the
        // dismissed one.
        seed("AA131", {{{"AA131:ID", "A1"},
                        {"AA131:IDF", id::MainBuilding},
                        {"AA131:IDO", id::Surgery},
                        {"AA131:IDU", "P1"}},
                       {{"AA131:ID", "A2"},
                        {"AA131:IDF", id::MainBuilding},
                        {"AA131:IDO", id::Intensive},
                        {"AA131:IDU", "P1"}},
                       {{"AA131:ID", "A3"},
                        {"AA131:IDF", id::MainBuilding},
                        {"AA131:IDO", id::Surgery},
                        {"AA131:IDU", "P2"}},
                       {{"AA131:ID", "A4"},
                        {"AA131:IDF", id::MainBuilding},
                        {"AA131:IDO", id::Surgery},
                        {"AA131:IDU", "P3"},
                        {"AA131:DUV", std::to_string(Today - 5)}}});
        seed("AA132", {{{"AA132:IDMT", "D9"}, {"AA132:IDU", "P2"}, {"AA132:COMM", "старший"}}});
    }

    // The title has to be the one the card shows for the request, since the driver finds the
    // window by it.
    lib::DriverWindow open(long request = glo::request::Change,
                           const std::string& title = "Редактирование записи")
    {
        return CardTabTest::open(request, title, "Персонал");
    }

    std::vector<std::string> names(lib::DriverWindow& card, const char* list)
    {
        std::vector<std::string> out;
        for (const auto& row : card.rows(list))
            out.push_back(row[0]);
        return out;
    }

    // Reads the table and not the list on the card, so it proves what was stored. An empty comment
    // still leaves its bar, as in "D9|P1|".
    std::vector<std::string> links()
    {
        return stored("AA132", "AA132:KIDMAT", {"AA132:IDMT", "AA132:IDU", "AA132:COMM"});
    }
};

// Typing on the whole staff moves it to the first name at or after the typed text, shown in "?L".
TEST_F(CardStaffTest, TypedNameLocatesAPersonOfTheStaff)
{
    auto card = open();
    card.key("?Q:BR:11", 0x421); // "С"
    EXPECT_EQ(card.choice("?Q:BR:11"), 3);
    EXPECT_EQ(card.text("?L"), "С");
    // Backspace takes the "С" away first; otherwise "п" would be added to it instead of starting a
    // new search. The small letter finds "Петров" too, so case makes no difference.
    card.key("?Q:BR:11", rt::key::Backspace).key("?Q:BR:11", 0x43F); // "п"
    EXPECT_EQ(card.choice("?Q:BR:11"), 2);
    EXPECT_EQ(card.text("?L"), "п");
    // Choosing a row by hand drops the typed text, and the next key starts afresh.
    card.choose("?Q:BR:11", 1);
    EXPECT_EQ(card.text("?L"), "");
    card.press("?Cancel");
}

TEST_F(CardStaffTest, PermittedStaffBesideTheBranchStaffOncePerPerson)
{
    auto card = open();
    EXPECT_EQ(card.rows("?Q:BR:10"),
              (std::vector<std::vector<std::string>>{{"Петров Пётр", "старший", "V2", "P2"}}));
    EXPECT_EQ(names(card, "?Q:BR:11"),
              (std::vector<std::string>{"Иванов Иван Ильич", "Петров Пётр", "Сидоров"}));
    // Row 2 is the permitted P2 and row 3 the dismissed P3.
    EXPECT_EQ(card.rowTextColour("?Q:BR:11", 2), Black);
    EXPECT_EQ(card.rowTextColour("?Q:BR:11", 3), Red);
    card.press("?Cancel");
}

TEST_F(CardStaffTest, AddingAPersonOnceAndNeverADismissedOne)
{
    auto card = open();
    card.choose("?Q:BR:11", 1).press("?BUTTON46");
    // The added person stands before "Петров Пётр", as the list is in the order of the names and
    // not of adding.
    EXPECT_EQ(names(card, "?Q:BR:10"), (std::vector<std::string>{"Иванов Иван Ильич", "Петров Пётр"}));
    // Neither press may change the list: P2 is already permitted and P3 is dismissed.
    card.choose("?Q:BR:11", 2).press("?BUTTON46");
    card.choose("?Q:BR:11", 3).press("?BUTTON46");
    EXPECT_EQ(names(card, "?Q:BR:10"), (std::vector<std::string>{"Иванов Иван Ильич", "Петров Пётр"}));
    card.press("?Cancel");
    // The card was left with Cancel, yet the link of P1 is there: the button stores it at once.
    EXPECT_EQ(links(), (std::vector<std::string>{"D9|P1|", "D9|P2|старший"}));
}

TEST_F(CardStaffTest, RemovingAPersonMovesTheBranchListToThem)
{
    auto card = open();
    // The staff list is put on row 1 so that its move to row 2, the removed P2, can be seen.
    card.choose("?Q:BR:11", 1);
    card.choose("?Q:BR:10", 1).press("?BUTTON47");
    EXPECT_EQ(card.rowCount("?Q:BR:10"), 0);
    EXPECT_EQ(card.choice("?Q:BR:11"), 2);
    // With the permitted list empty, a further press must pass without effect.
    card.press("?BUTTON47");
    card.press("?Cancel");
    EXPECT_TRUE(links().empty());
}

TEST_F(CardStaffTest, ReadOnlyCardHidesTheButtons)
{
    // The dismissed person counts among the three rows here as well. The helper opens the card
    // through the base's own open, so the tab's caption is passed to it.
    expectReadOnly("Персонал", {"?BUTTON46", "?BUTTON47", "?BUTTON48"}, "?Q:BR:11", 3);
}

} // namespace
} // namespace hospital::card_staff_tests
