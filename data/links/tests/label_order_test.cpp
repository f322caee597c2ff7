/*
 * Checks the order of table labels given by compareLabels and labelBefore: an underscore comes
 * before a digit, a digit before a letter, and a label before any longer one that begins with it.
 * A parameterised fixture runs each pair in both directions, then a sort of a shuffled list shows
 * that the rules add up to one order for a whole sequence. The last test covers equal and empty
 * labels and sets label order apart from std::string order.
 */
#include "data/links/label_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace data {
namespace {

struct Pair {
    const char* before;
    const char* after;
};

class LabelOrder : public ::testing::TestWithParam<Pair> {};

// Swapping the arguments must flip the sign of compareLabels and turn labelBefore false, so a
// comparison that answers "before" both ways, which std::sort cannot work with, fails here.
TEST_P(LabelOrder, ComesBefore)
{
    const Pair& p = GetParam();
    EXPECT_LT(compareLabels(p.before, p.after), 0);
    EXPECT_GT(compareLabels(p.after, p.before), 0);
    EXPECT_TRUE(labelBefore(p.before, p.after));
    EXPECT_FALSE(labelBefore(p.after, p.before));
}

INSTANTIATE_TEST_SUITE_P(Pairs, LabelOrder,
                         ::testing::Values(Pair{"AA_RO1LIZ", "AA_RO1VD"}, // letters among themselves
                                           Pair{"AA_RO1VD", "AA1"},       // underscore before a digit
                                           Pair{"AA1", "AA10"},           // the beginning of another first
                                           Pair{"AA15", "AA151"}, Pair{"AA151", "AA17"},
                                           Pair{"AA17", "AA1L"}, // digit before a letter
                                           Pair{"AA1L", "AA1OR"}, Pair{"AA1OR", "AAA1"},
                                           Pair{"AAA1", "AAA15"}, Pair{"AA_RO1", "AA_RO1LIZ"},
                                           Pair{"B2P", "BB5P"}, Pair{"LOV", "LV"}, Pair{"AA_", "AA0"},
                                           Pair{"AA9", "AAA"}));

TEST(LabelOrderList, SortsTheExampleSequence)
{
    const std::vector<std::string> expected = {"AA_RO1LIZ", "AA_RO1VD", "AA1",   "AA10", "AA15", "AA151",
                                               "AA17",      "AA1L",     "AA1OR", "AAA1", "AAA15"};
    std::vector<std::string> shuffled = {"AAA15", "AA1OR", "AA151", "AA1",  "AA_RO1VD", "AA17",
                                         "AA10",  "AAA1",  "AA1L",  "AA15", "AA_RO1LIZ"};
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return labelBefore(a, b); });
    EXPECT_EQ(shuffled, expected);
}

TEST(LabelOrderList, EqualLabelsAndPlainCharacterOrderDiffers)
{
    EXPECT_EQ(compareLabels("AA15", "AA15"), 0);
    EXPECT_EQ(compareLabels("", ""), 0);
    // An empty label counts as the beginning of every other, so it sorts first.
    EXPECT_LT(compareLabels("", "A"), 0);
    // Plain character order puts the capitals before the underscore; label order does not.
    EXPECT_LT(std::string("AAA1"), std::string("AA_RO1"));
    EXPECT_TRUE(labelBefore("AA_RO1", "AAA1"));
}

} // namespace
} // namespace data
