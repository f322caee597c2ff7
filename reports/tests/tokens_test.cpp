/*
 * Checks how a text is cut into tokens, one per call. ScanSTR keeps its position in a temporary
 * string under the name it is given, so repeated calls with one name walk on through the text, and
 * scans under different names do not disturb each other. NextToken works on a position held by the
 * caller.
 */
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

// An empty result ends a scan and the next call starts over, hence the final "a" of the first row;
// an empty token between two separators looks the same but does not restart it. With no separator
// given, blanks, parentheses and commas divide, except a comma directly before a digit.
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
        // The same name is used for each call, so each one continues where the last stopped.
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
        // Two characters, "a" and its separator, are used up.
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
        // The token is still returned; only ERR tells that the quote was not closed.
        EXPECT_EQ(ERR(), " Нет апострофа или лишний !");
    });
}

} // namespace
} // namespace reports
