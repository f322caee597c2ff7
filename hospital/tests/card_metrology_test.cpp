// The device card's tab "Метрология" on the hospital fixture: the instrument box enabled by
// "Признак СИМН" and its verification interval by "Вид поверки", the register lookup, the built-in
// instruments calling their form, and the read-only card.
#include "hospital/tests/card_tab_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hospital::card_metrology_tests {
namespace {

using hospital::testing::FormCall;

constexpr const char* Tab = "Метрология";
constexpr const char* Instruments = "?Q:BR:7";

// Works on a device of its own, D70, whose metrology fields and two built-in instruments are
// seeded here, so the default device of the other card tests stays as it is.
class CardMetrologyTest : public hospital::testing::CardTabTest {
protected:
    void SetUp() override
    {
        CardTabTest::SetUp();
        // Calls of the instrument form are logged with AA150:PP, the number that tells the two
        // instruments of D70 apart.
        standIn("UPAA150", "AA150", "AA150:PP");
        // AA15:SIMN and AA15:VPOV both start at 1, so the box and the interval are enabled at
        // opening and the tests can watch them being disabled.
        seed("AA15", {{{"AA15:IDLPU", hospital::testing::id::CityHospital},
                       {"AA15:IDO", hospital::testing::id::Surgery},
                       {"AA15:IDMT", "D70"},
                       {"AA15:NAMEMT", "Монитор"},
                       {"AA15:INVN", "7000"},
                       {"AA15:SERNUM", "X7"},
                       {"AA15:KOL", "1"},
                       {"AA15:SIMN", "1"},
                       {"AA15:VPOV", "1"},
                       {"AA15:CLAS", "0.5"},
                       {"AA15:PERIODP", "12"}}});
        // The second instrument has no date, which must show as an empty cell and not as a
        // converted zero.
        seed("AA150", {{{"AA150:IDMT", "D70"},
                        {"AA150:PP", "1"},
                        {"AA150:NAMEMT", "Манометр"},
                        {"AA150:DK", std::to_string(rt::dayNumber(2026, 1, 15))}},
                       {{"AA150:IDMT", "D70"}, {"AA150:PP", "2"}, {"AA150:NAMEMT", "Термометр"}}});
    }

    // The defaults serve the editing card; D70 is passed because the base would otherwise open
    // another device.
    lib::DriverWindow open(long request = glo::request::Change,
                           const std::string& title = "Редактирование записи")
    {
        return CardTabTest::open(request, title, Tab, "D70");
    }
};

TEST_F(CardMetrologyTest, TheMarkAndTheKindOfVerificationEnableTheBox)
{
    auto card = open();
    EXPECT_TRUE(card.enabled("?AA15:CLAS"));
    EXPECT_TRUE(card.enabled("?AA15:PERIODP"));
    // The argument is the position in the list, not the stored value: the seeded value 1 had the
    // interval enabled, and the first choice disables it. The accuracy class depends on the mark
    // alone and stays enabled.
    card.choose("?AA15:VPOV", 1);
    EXPECT_FALSE(card.enabled("?AA15:PERIODP"));
    EXPECT_TRUE(card.enabled("?AA15:CLAS"));
    card.check("?AA15:SIMN", false);
    EXPECT_FALSE(card.enabled("?AA15:CLAS"));
    // Disabling the box does not erase what was entered, so setting the mark again brings it back
    // unchanged.
    EXPECT_EQ(card.value("?AA15:CLAS"), "0.5");
    card.check("?AA15:SIMN", true);
    EXPECT_TRUE(card.enabled("?AA15:CLAS"));
    card.press("?Cancel");
}

TEST_F(CardMetrologyTest, TheRegisterGivesItsEntrysValues)
{
    // Replaces the register's selection window: it logs what the card passed, then fills the
    // R1REGCI buffer as if an entry had been chosen.
    lib::registerProcedure("BRR1REGCI", [] {
        rt::Record& r = DeviceWindowTest::table("R1REGCI").record();
        // Logged before the loop overwrites RCI:REGNUM, so the value is the card's search text
        // "777" and not the answer "12345-06".
        calls.push_back({"BRR1REGCI", glo::thread().REQUEST,
                         std::string(rt::clip(r.text(r.description().fieldIndex("RCI:REGNUM"))))});
        for (const auto& [field, value] :
             std::vector<std::pair<const char*, const char*>>{{"RCI:REGNUM", "12345-06"},
                                                              {"RCI:CLAS", "1.0"},
                                                              {"RCI:DIAP", "0-300"},
                                                              {"RCI:PERIODP", "24"},
                                                              {"RCI:VIDIZ", "Давление"},
                                                              {"RCI:VPOV", "0"}})
            r.setText(r.description().fieldIndex(field), value);
        // Set once the fields are filled, so the card finds both the response and a complete
        // record when the procedure returns.
        glo::thread().RESPONSE = 1;
    });
    auto card = open();
    card.type("?AA15:SIREESTR", "777").press("?BCI");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request, glo::request::Select);
    EXPECT_EQ(calls[0].value, "777");
    // Clipping removes trailing blanks, so padding does not affect the comparison.
    EXPECT_EQ(rt::clip(card.value("?AA15:SIREESTR")), "12345-06");
    EXPECT_EQ(rt::clip(card.value("?AA15:CLAS")), "1.0");
    EXPECT_EQ(rt::clip(card.value("?AA15:DIAP")), "0-300");
    EXPECT_EQ(rt::clip(card.value("?AA15:RMNAME")), "Давление");
    // The register's RCI:VPOV of 0 reaches the card and disables the interval, although the entry
    // also brought one of 24. The enabling thus follows values taken from the register as well as
    // manual choices.
    EXPECT_FALSE(card.enabled("?AA15:PERIODP"));
    card.press("?Cancel");
}

TEST_F(CardMetrologyTest, BuiltInInstrumentsCallTheirForm)
{
    auto card = open();
    EXPECT_EQ(card.rows(Instruments),
              (std::vector<std::vector<std::string>>{{"Манометр", "", "", "15.01.2026", "1", "D70"},
                                                     {"Термометр", "", "", "", "2", "D70"}}));
    // Row 2 is the thermometer, number 2. Change and delete receive it; insert logs 0, the mark of
    // a cleared record.
    card.choose(Instruments, 2).press("?BCHAN:6").press("?BDEL:6").press("?BINS:6");
    const std::vector<FormCall> expected = {
        {"UPAA150", glo::request::Change, "2"},
        {"UPAA150", glo::request::Delete, "2"},
        {"UPAA150", glo::request::Insert, "0"},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].request, expected[i].request) << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << i;
    }
    card.press("?Cancel");
}

TEST_F(CardMetrologyTest, ReadOnlyCardHidesTheButtons)
{
    // D70 must be named here too, since the 2 expected rows are its instruments.
    expectReadOnly(Tab, {"?BINS:6", "?BCHAN:6", "?BDEL:6"}, Instruments, 2, "D70");
}

} // namespace
} // namespace hospital::card_metrology_tests
