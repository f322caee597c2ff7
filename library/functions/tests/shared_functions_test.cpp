/*
 * Checks MkEXP against a table of joins and choices, several other shared functions through direct
 * calls, and the identifiers of NewID by their shape. Each table row runs its call and compares
 * the text exactly, blanks included. NewID has no fixed answer, so two results are compared with
 * each other.
 */
#include "library/functions/shared_functions.h"

#include <gtest/gtest.h>

namespace lib {
namespace {

struct MkCase {
    const char* left;
    const char* mode;
    const char* right;
    const char* result;
};

// Mode 1 prefers the left text and mode 2 the right, each falling back on the other when its own
// is empty; mode 3 gives the right even when it is empty. A blank mode joins with a blank, yet
// gives nothing when the right is empty.
const MkCase mkCases[] = {
    {"A=1", "and", "", "A=1"},
    {"", "and", "B=2", "B=2"},
    {"A=1", "AND", "B=2", "A=1 and B=2"},
    {"x", "3", "y", "y"},
    {"x", "3", "", ""},
    {"x", "", "y", "x y"},
    {"x", "", "", ""},
    {"x", "1", "y", "x"},
    {"", "1", "y", "y"},
    {"x", "2", "y", "y"},
    {"x", "2", "", "x"},
    {"a", ",", "b", "a, b"},
    {"a", ".", "b", "a. b"},
    {"", "", "", ""},
    {"<p>", "or", "b", "b"},
    {"a  ", " OR ", "  b", "a or b"},
};

class MkEXPTest : public ::testing::TestWithParam<MkCase> {};

TEST_P(MkEXPTest, JoinsOrPicks)
{
    const MkCase c = GetParam();
    EXPECT_EQ(MkEXP(c.left, c.mode, c.right), c.result);
}

INSTANTIATE_TEST_SUITE_P(Modes, MkEXPTest, ::testing::ValuesIn(mkCases));

// Called directly, as the windows call them (the formula language's tests reach them by name).
struct DirectCase {
    // Lambdas without captures convert to this plain pointer.
    std::string (*call)();
    const char* result;
};

const DirectCase directCases[] = {
    {[] { return CarCdr("2", "a,b,c", ","); }, "b"},
    {[] { return CarCdr("-1", "IDMT,NAME", ","); }, "NAME"},
    {[] { return CarCdr("+2", "a;b;c", ";"); }, "a;b"},
    {[] { return ChWord("Код: <КОД>", "<код>", "15", ""); }, "Код: 15"},
    {[] { return DelLF("a\r\nb  "); }, "a b"},
    {[] { return SMonth("2", "1"); }, "февраля "},
    {[] { return SQLData("77440", "1"); }, "'05-01-2013'"},
};

TEST(SharedFunctions, AnswerWhenCalledDirectly)
{
    for (const DirectCase& c : directCases)
        EXPECT_EQ(c.call(), c.result);
}

TEST(NewID, IsHexadecimalAndFresh)
{
    for (const char* mode : {"", "x"}) {
        const std::string a = NewID(mode), b = NewID(mode);
        EXPECT_EQ(a.size(), 32u);
        EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos) << a;
        EXPECT_NE(a, b);
    }
}

} // namespace
} // namespace lib
