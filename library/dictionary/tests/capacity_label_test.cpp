// The capacity-level labels: what a typed entry becomes, one row per case, and the order the
// labels take as keys.
#include "library/dictionary/capacity_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row of the table below. The comparison is character by character, so the blanks that pad a
// label count.
struct LabelCase {
    const char* typed;
    const char* label; // empty: no label
};

class CapacityLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CapacityLabel, MakesTheLabel)
{
    EXPECT_EQ(lib::capacityLabel(GetParam().typed), GetParam().label)
        << "typed: '" << GetParam().typed << "'";
}

// A whole number from 1 to 9999 is right-aligned in four characters, without its leading zeros:
// "0010" gives "  10". Blanks around the entry do not matter, and "> 50" keeps only the ">". Zero,
// a sign, a fraction, a trailing letter or a fifth digit gives no label.
INSTANTIATE_TEST_SUITE_P(Cases, CapacityLabel,
                         ::testing::Values(LabelCase{"20", "  20"}, LabelCase{"   20", "  20"},
                                           LabelCase{"20  ", "  20"}, LabelCase{"5", "   5"},
                                           LabelCase{"1", "   1"}, LabelCase{"9999", "9999"},
                                           LabelCase{"0010", "  10"}, LabelCase{"  20", "  20"},
                                           LabelCase{">", ">"}, LabelCase{"> 50", ">"}, LabelCase{"  >", ">"},
                                           LabelCase{"0", ""}, LabelCase{"0000", ""}, LabelCase{"abc", ""},
                                           LabelCase{"10000", ""}, LabelCase{"-3", ""}, LabelCase{"2.5", ""},
                                           LabelCase{"+5", ""}, LabelCase{"20a", ""}, LabelCase{"", ""},
                                           LabelCase{"    ", ""}));

TEST(CapacityLabelOrder, NumbersSortNumericallyAndTheOpenLevelLast)
{
    std::vector<std::string> labels{lib::capacityLabel(">"), lib::capacityLabel("10"),
                                    lib::capacityLabel("9999"), lib::capacityLabel("5"),
                                    lib::capacityLabel("200")};
    // Plain string comparison is enough because a blank sorts before the digits and the digits
    // before ">". The padding lines up the places: "  10" comes before " 200" because its second
    // character is still a blank.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"   5", "  10", " 200", "9999", ">"}));
}

} // namespace
