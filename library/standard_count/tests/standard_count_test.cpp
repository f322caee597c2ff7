/*
 * Checks the level, text, quantity and licence rules against tables of cases, with plain tests for
 * the sort order and for the cut of a long cell. Each table row becomes a test of its own, which
 * passes the row's inputs to the library and compares the result with the row's expected value.
 * The tables are constant and the tests share no changing state, so the tests may run in any
 * order. The level table near the end feeds the same function as the first one, but marks a
 * refusal with an empty string instead of a null pointer.
 */
#include "library/standard_count/standard_count.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lib {
namespace {

struct LevelCase {
    const char* typed;
    const char* stored; // nullptr: refused
};

// "10000" is refused for its size and "0" for being below 1, while "-3" and "1.5" fail on a
// character that is not a digit. ">5" is kept as ">" because only its first character matters.
const LevelCase levelCases[] = {
    {"10", "  10"},  {"5", "   5"},      {"9999", "9999"}, {" 20 ", "  20"}, {">", ">"},
    {">5", ">"},     {"10000", nullptr}, {"0", nullptr},   {"", nullptr},    {"   ", nullptr},
    {"-3", nullptr}, {"1.5", nullptr},   {"abc", nullptr}, {"0007", "   7"},
};

class CapacityLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(CapacityLevelTest, StoresOrRefuses)
{
    const LevelCase c = GetParam();
    const auto stored = capacityLevel(c.typed);
    // The message is evaluated only when the expectation fails, and then there is a value to
    // print.
    if (c.stored == nullptr)
        EXPECT_FALSE(stored.has_value()) << *stored;
    else
        EXPECT_EQ(stored.value_or("<refused>"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Levels, CapacityLevelTest, ::testing::ValuesIn(levelCases));

// The suite name differs from CapacityLevelTest because GoogleTest does not let TEST and TEST_P
// share one.
TEST(CapacityLevel, StoredFormSortsInNumericOrderWithTheOpenLevelLast)
{
    EXPECT_LT(*capacityLevel("5"), *capacityLevel("10"));
    EXPECT_LT(*capacityLevel("10"), *capacityLevel("9999"));
    // The open level comes last because ">" has a higher character code than the digits and the
    // blank.
    EXPECT_LT(*capacityLevel("9999"), *capacityLevel(">"));
}

struct ChoiceCase {
    std::vector<std::string> labels;
    std::int64_t capacity;
    int chosen;
};

// For 15 the bound 10 is too small and 20 is enough, so index 1 is chosen. Capacity 0 skips both
// numbers and takes ">" at index 2, or gives -1 when there is no ">".
const ChoiceCase choiceCases[] = {
    {{"  10", "  20", ">"}, 15, 1}, {{"  10", "  20", ">"}, 10, 0},
    {{"  10", "  20", ">"}, 25, 2}, {{"  10", "  20", ">"}, 0, 2},
    {{"  10", "  20"}, 0, -1},      {{"  10", "  20"}, 25, -1},
    {{"  10", "  20"}, 1, 0},       {{}, 5, -1},
};

class ChooseLevelTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseLevelTest, FirstFittingLevel)
{
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(chooseCapacityLevel(c.labels, c.capacity), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Choices, ChooseLevelTest, ::testing::ValuesIn(choiceCases));

// A department's capacity as typed, read as a number.
struct TypedCapacityCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> labels;
    const char* capacity;
    int chosen;
};

// "25" passes 10 and 20 and stops at 30, index 2. "60" passes all three bounds, so it takes ">" at
// index 3, or gives -1 where that label is absent. An empty text and a word both read as 0 and
// behave like "0".
const TypedCapacityCase typedCapacityCases[] = {
    {"BetweenLevelsTakesTheNextOne", {"  10", "  20", "  30", ">"}, "25", 2},
    {"ExactBound", {"  10", "  20", "  30", ">"}, "20", 1},
    {"BlanksAroundTheNumber", {"  10", "  20", "  30", ">"}, "  25  ", 2},
    {"ZeroTakesTheOpenLevel", {"  10", "  20", "  30", ">"}, "0", 3},
    {"BlankIsZero", {"  10", "  20", "  30", ">"}, "", 3},
    {"NotANumberIsZero", {"  10", "  20", "  30", ">"}, "много", 3},
    {"AboveEveryBoundTakesTheOpenLevel", {"  10", "  20", "  30", ">"}, "60", 3},
    {"AboveEveryBoundWithoutTheOpenLevel", {"  10", "  20", "  30"}, "60", -1},
    {"ZeroWithoutTheOpenLevel", {"  10", "  20", "  30"}, "0", -1},
    {"NoLevels", {}, "25", -1},
};

class TypedCapacityTest : public ::testing::TestWithParam<TypedCapacityCase> {};

TEST_P(TypedCapacityTest, ChoosesTheLevel)
{
    const TypedCapacityCase& c = GetParam();
    // The string_view argument selects the overload that reads the capacity from text.
    EXPECT_EQ(chooseCapacityLevel(c.labels, std::string_view(c.capacity)), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedCapacityTest, ::testing::ValuesIn(typedCapacityCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    std::int64_t held;
    std::int64_t required;
    const char* comment;
    const char* cell;
    const char* count;
};

// A requirement without a comment keeps the blank after its number, so 3 gives "3 " and the count
// "0/3 ". A comment of blanks counts as none, which leaves nothing after the slash in "2/".
const TextCase textCases[] = {
    {1, 2, "По требованию", "2 (По требованию)", "1/2 (По требованию)"},
    {3, 0, "", "", "3/"},
    {0, 3, "", "3 ", "0/3 "},
    {2, 0, "По потребности", "(По потребности)", "2/(По потребности)"},
    {2, 0, "   ", "", "2/"},
};

class CountTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CountTextTest, HeldOverRequired)
{
    const TextCase c = GetParam();
    // The cell is checked by itself first, so a failure shows whether the requirement text or the
    // joining with the held quantity is wrong.
    EXPECT_EQ(requirementText(c.required, c.comment), c.cell);
    EXPECT_EQ(standardCountText(c.held, c.required, c.comment), c.count);
}

INSTANTIATE_TEST_SUITE_P(Texts, CountTextTest, ::testing::ValuesIn(textCases));

TEST(RequirementText, CutToFiftyNineCharacters)
{
    const std::string comment(59, 'x');
    // The uncut text has 64 characters: "12 (", 59 letters and the bracket. The cut drops the
    // bracket and the last four letters.
    const std::string cell = requirementText(12, comment);
    EXPECT_EQ(cell.size(), 59u);
    EXPECT_EQ(cell.substr(0, 4), "12 (");
    // A two-byte letter at the front shows that the limit counts characters and not bytes.
    const std::string cyrillic = requirementText(0, "Ж" + std::string(70, 'a'));
    EXPECT_EQ(cyrillic.substr(0, 3), "(Ж");
    EXPECT_EQ(cyrillic.size(), 60u); // 59 characters, the first letter two bytes
}

struct HeldCase {
    const char* name;
    // The lists follow different rules: a department device must match the kind and not be a
    // component, while a linked one only has to be not written off.
    std::vector<CountedDevice> department;
    std::vector<CountedDevice> linked;
    std::int64_t held;
};

constexpr std::int64_t kKind = 1234;

// Each device is written as kind, quantity, component, written off. In the case with a linked
// device of another kind, the department gives 1 and the link 2, so 3 are held.
const HeldCase heldCases[] = {
    {"GroupDeviceCountsItsQuantity", {{kKind, 5, false, false}}, {}, 5},
    {"WrittenOffCountsNothing", {{kKind, 1, false, true}}, {}, 0},
    {"ComponentCountsNothing", {{kKind, 1, true, false}}, {}, 0},
    {"OtherKindCountsNothing", {{4321, 1, false, false}}, {}, 0},
    {"LinkedDeviceOfAnotherKindCounts", {{kKind, 1, false, false}}, {{4321, 2, false, false}}, 3},
    {"WrittenOffLinkedDeviceCountsNothing", {}, {{4321, 1, false, true}}, 0},
};

class HeldQuantityTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldQuantityTest, Sums)
{
    const HeldCase& c = GetParam();
    EXPECT_EQ(heldQuantity(c.department, kKind, c.linked), c.held);
}

INSTANTIATE_TEST_SUITE_P(Held, HeldQuantityTest, ::testing::ValuesIn(heldCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LicenceCase {
    const char* name;
    std::int64_t end;
    std::int64_t annulled;
    bool counts;
};

// A fixed day number, so the results do not depend on the clock.
constexpr std::int64_t kToday = 80000;

// The pair kToday and kToday - 1 pins the boundary: the end day still counts and the day after it
// does not. The annulled licence has an end date 30 days ahead, so only its annulment can make it
// fail.
const LicenceCase licenceCases[] = {
    {"Valid", kToday + 30, 0, true},   {"EndsToday", kToday, 0, true},
    {"Expired", kToday - 1, 0, false}, {"Annulled", kToday + 30, kToday - 5, false},
    {"EmptyEndDate", 0, 0, false},
};

class LicenceTest : public ::testing::TestWithParam<LicenceCase> {};

TEST_P(LicenceTest, Counts)
{
    const LicenceCase& c = GetParam();
    EXPECT_EQ(licenceCounts(c.end, c.annulled, kToday), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Licences, LicenceTest, ::testing::ValuesIn(licenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
// What a typed level entry becomes, and the order the levels take as keys.
struct LabelCase {
    const char* typed;
    // A stored level is never empty, so an empty string can stand for a refusal without being
    // mistaken for a label.
    const char* label; // empty: no label
};

class CapacityLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CapacityLabels, MakesTheLabel)
{
    EXPECT_EQ(lib::capacityLevel(GetParam().typed).value_or(""), GetParam().label)
        << "typed: '" << GetParam().typed << "'";
}

// Blanks on either side and leading zeros do not change the label: "20  " and "   20" both give "
// 20", and "0010" gives "  10". A plus sign or a trailing letter makes the text no number, so "+5"
// and "20a" are refused.
INSTANTIATE_TEST_SUITE_P(Cases, CapacityLabels,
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
    // The levels start out of order, with ">" first, so the sort has to move them.
    std::vector<std::string> labels{*lib::capacityLevel(">"), *lib::capacityLevel("10"),
                                    *lib::capacityLevel("9999"), *lib::capacityLevel("5"),
                                    *lib::capacityLevel("200")};
    // Plain string comparison is enough because the padding lines up the digits: without it "10"
    // would sort before "5".
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"   5", "  10", " 200", "9999", ">"}));
}

} // namespace lib
