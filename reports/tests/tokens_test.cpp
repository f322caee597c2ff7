#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::withVocabulary;

struct ScanCase {
    const char* name;
    const char* text;
    const char* separator;
    const char* quote;
    std::vector<std::string> tokens; // successive results, the closing '' included
};

const ScanCase scanCases[] = {
    {"Separators", "a;b;;c", ";", "", {"a", "b", "", "c", "", "a"}},
    {"QuotesProtectSeparators", "x=1;y='a;b'", ";", "'", {"x=1", "y='a;b'", ""}},
    {"Terminators", "  sum(1.5, x)  ", "", "", {"sum", "1.5", "x", ""}},
    {"CommaBeforeDigit", "a,1", "", "", {"a,1", ""}},
    {"CommaAndBlank", "a, 1", "", "", {"a", "1", ""}},
    {"QuotedLiteralKeepsItsOpeningQuote", "f('a b')", "", "'", {"f", "'a b", ""}},
    {"LongSeparator", "n:=v", ":= ", "", {"n", "v", ""}},
    {"CyrillicText", "ПОЛЕ;знач", ";", "", {"ПОЛЕ", "знач", ""}},
    {"EmptyText", "", ";", "", {"", ""}},
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, WalksTokenByToken)
{
    const ScanCase c = GetParam();
    withVocabulary([c] {
        for (const std::string& expected : c.tokens)
            EXPECT_EQ(ScanSTR("P", c.text, c.separator, c.quote), expected) << c.text;
    });
}

INSTANTIATE_TEST_SUITE_P(Texts, ScanTest, ::testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanSTR, KeepsThePositionInANamedString)
{
    withVocabulary([] {
        EXPECT_EQ(ScanSTR("P", "a;b", ";", ""), "a");
        EXPECT_EQ(T_("P", ""), "2");
        EXPECT_EQ(ScanSTR("Q", "x;y", ";", ""), "x");
        EXPECT_EQ(ScanSTR("P", "a;b", ";", ""), "b");
        EXPECT_EQ(ScanSTR("P", "a;b", ";", ""), "");
        EXPECT_EQ(TS_("REC", ""), "1"); // P was removed, Q stays
    });
}

TEST(NextToken, UnclosedQuoteLeavesAMessage)
{
    withVocabulary([] {
        long position = 0;
        EXPECT_EQ(NextToken(position, "it's", ";", "'"), "it's");
        EXPECT_EQ(ERR(), " Нет апострофа или лишний !");
    });
}

struct MkCase {
    const char* left;
    const char* mode;
    const char* right;
    const char* result;
};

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

} // namespace
} // namespace reports
