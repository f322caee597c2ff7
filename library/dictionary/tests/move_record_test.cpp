// MoveRec on real data files: a step up and down, the ends of the list, the edge of a group.
#include "library/dictionary/move_record.h"
#include "library/dictionary/tests/data_folder.h"

#include "library/dialogs/job_state.h"

using namespace shapetest;

namespace {

struct MoveCase {
    const char* name;
    const char* moved; // S7:NAME of the record moved
    const char* direction;
    const char* answer;
    std::vector<std::string> after; // "PPG|PP|NAME" in key order
};

class MoveRecTest : public DataFolder, public ::testing::WithParamInterface<MoveCase> {};

// Two groups of units: 1 (a, b, c) and 2 (d).
const std::vector<Values> units = {
    {{"S7:PPG", "1"}, {"S7:PP", "1"}, {"S7:NAME", "a"}},
    {{"S7:PPG", "1"}, {"S7:PP", "2"}, {"S7:NAME", "b"}},
    {{"S7:PPG", "1"}, {"S7:PP", "3"}, {"S7:NAME", "c"}},
    {{"S7:PPG", "2"}, {"S7:PP", "1"}, {"S7:NAME", "d"}},
};

TEST_P(MoveRecTest, ExchangesOrderWithTheNeighbour)
{
    seed("S7ED", units);
    auto answer = std::make_shared<std::string>();
    auto buffer = std::make_shared<std::string>();
    const MoveCase c = GetParam();
    onThread([=] {
        data::TableDirectory("", "S7ED", 1, 0);
        rt::TableCopy& t = table("S7ED");
        t.setStart(-1);
        while (t.next() == 0 && fieldText(t, "S7:NAME") != c.moved) {
        }
        *answer = lib::MoveRec(c.direction, "S7ED", "S7:Kpp", "S7:PP");
        *buffer = fieldText(t, "S7:NAME") + "|" + fieldText(t, "S7:PP");
        data::TableDirectory("", "S7ED", 0, 0);
    });
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}), c.after);
    // The buffer holds the moved record with its order value now.
    for (const std::string& row : c.after) {
        if (row.substr(row.rfind('|') + 1) == c.moved) {
            EXPECT_EQ(*buffer, std::string(c.moved) + "|" + row.substr(2, row.rfind('|') - 2));
        }
    }
}

const std::vector<std::string> unchanged = {"1|1|a", "1|2|b", "1|3|c", "2|1|d"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRecTest,
    ::testing::Values(MoveCase{"UpInTheMiddle", "b", "UP", "Ok", {"1|1|b", "1|2|a", "1|3|c", "2|1|d"}},
                      MoveCase{"DownInTheMiddle", "b", "DW", "Ok", {"1|1|a", "1|2|c", "1|3|b", "2|1|d"}},
                      MoveCase{"AnyOtherWordIsDown", "a", "dw", "Ok", {"1|1|b", "1|2|a", "1|3|c", "2|1|d"}},
                      MoveCase{"UpAtTheTop", "a", "UP", "", unchanged},
                      MoveCase{"DownAtTheEndOfItsGroup", "c", "DW", "", unchanged},
                      MoveCase{"UpAtTheStartOfItsGroup", "d", "UP", "", unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolder, MoveRecIsRefusedInTestMode)
{
    seed("S7ED", units);
    auto answer = std::make_shared<std::string>();
    onThread([=] {
        data::TableDirectory("", "S7ED", 1, 0);
        rt::TableCopy& t = table("S7ED");
        t.setStart(-1);
        t.next();
        t.next();
        lib::setTestMode(3);
        *answer = lib::MoveRec("UP", "S7ED", "S7:Kpp", "S7:PP");
        lib::setTestMode(0);
        data::TableDirectory("", "S7ED", 0, 0);
    });
    EXPECT_EQ(*answer, "Runtime only !");
    EXPECT_EQ(stored("S7ED", "S7:KPP", {"S7:PPG", "S7:PP", "S7:NAME"}), unchanged);
}

} // namespace
