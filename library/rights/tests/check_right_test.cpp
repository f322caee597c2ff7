/*
 * Runs CHECKRIGHT over a table of cases, each setting the group's three switches and a request,
 * and checks both the result and the request left behind.
 */
#include "library/rights/check_right.h"

#include "library/globals/globals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RightCase {
    const char* name;
    const char* area;
    const char* dict;
    const char* cl;
    const char* sert;
    long request;
    long result;
    long requestAfter;
};

// Only a switch's first character counts: " 1" is blank for this purpose, so request 2 gives
// result 1 and becomes 0, while "x     " grants and leaves request 3 as it was.
const RightCase cases[] = {
    {"GrantedDictKeepsInsert", "DICT", "1", "", "", 1, 1, 1},
    {"GrantedByAnyFirstCharacter", "DICT", "x     ", "", "", 3, 1, 3},
    {"BlankDictRefusesInsert", "DICT", "", "1", "1", 1, 0, 0},
    {"BlankDictRefusesDelete", "DICT", "      ", "1", "1", 3, 0, 0},
    {"BlankDictTurnsChangeIntoView", "DICT", " 1", "1", "1", 2, 1, 0},
    {"BlankDictLeavesSelectAView", "DICT", "", "", "", 4, 1, 0},
    {"ClassifiersReadCl", "CLAS", "1", "", "1", 1, 0, 0},
    {"ClassifiersGranted", "CLAS", "", "1", "", 3, 1, 3},
    {"SertReadsSert", "SERT", "1", "1", "", 2, 1, 0},
    {"OnlyFourCharactersCount", "DICTIONARY", "", "", "", 1, 0, 0},
    {"LetterCaseDoesNotMatter", "dict", "", "", "", 1, 0, 0},
    {"OtherAreaLeavesRequest", "LPU", "", "", "", 3, 1, 3},
};

class CheckRight : public ::testing::TestWithParam<RightCase> {};

TEST_P(CheckRight, Decides)
{
    const RightCase& c = GetParam();
    glo::CurrentGroup& group = glo::currentGroup();
    group.DICT = c.dict;
    group.CL = c.cl;
    group.SERT = c.sert;
    long request = c.request;
    EXPECT_EQ(lib::CHECKRIGHT(c.area, request), c.result);
    EXPECT_EQ(request, c.requestAfter);
    // CHECKRIGHT reads this same shared group, so it is reset lest one case's switches reach the
    // next test.
    group = {};
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckRight, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
