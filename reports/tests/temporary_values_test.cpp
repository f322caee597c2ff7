/*
 * Checks the values that formulas keep between calls: named strings, totals, associations, and
 * records spread over numbered strings. Most cases are scripts, lists of steps that call() turns
 * into function calls and whose results depend on the steps before them. The remaining tests cover
 * what a script cannot express: long values, the index counter, visibility between threads, and
 * field groups. Strings belong to one thread, while associations are shared by the whole process.
 */
#include "reports/field_group.h"
#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::withVocabulary;

// Steps run in order on one fresh thread: each call and the result it must give.
struct Step {
    const char* function;
    const char* a;
    const char* b;
    const char* c;
    const char* d;
    const char* result;
};

// Picks the function by name and passes on as many of the four arguments as it takes. An unknown
// name gives "?", which no script expects, so a misspelt step fails.
std::string call(const Step& s)
{
    const std::string f = s.function;
    if (f == "TS_")
        return TS_(s.a, s.b);
    if (f == "T_")
        return T_(s.a, s.b);
    if (f == "TT_")
        return TT_(s.a, s.b, s.c, s.d);
    if (f == "TAS")
        return TAS(s.a, s.b, s.c);
    if (f == "TASD")
        return TASD(s.a, s.b);
    if (f == "TUNAS")
        return TUNAS(s.a, s.b);
    // Not a formula function: the step switches the test mode for the steps after it. The argument
    // must be a number, or std::stoi throws.
    if (f == "MODE") {
        setTestMode(std::stoi(s.a));
        return "";
    }
    return "?";
}

struct Script {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Step> steps;
};

// Names ignore letter case. In Totals, SUM on A runs 5, 10, 10.5, and AMOUNT on the pair A, B
// counts to 2; SUM1 then adds up everything under A, 10.5 + 2 = 12.5, and AMOUNT1 counts its two
// entries. CLEAR on A drops both but keeps the pair C, D. In TotalsInATest, mode 1 still reads but
// refuses to write, and mode 3 reads nothing.
const Script scripts[] = {
    {"ReadAndRemove",
     {{"TS_", "A", "x", "", "", "x"}, {"TS_", "a", "", "", "", "x"}, {"TS_", "a", "", "", "", ""}}},
    {"ReadWithoutRemoving",
     {{"TS_", "A", "v", "", "", "v"},
      {"T_", "A", "", "", "", "v"},
      {"T_", "a", "", "", "", "v"},
      {"T_", "A", "clear", "", "", "v"},
      {"T_", "A", "", "", "", ""}}},
    {"Reserved",
     {{"TS_", "REC", "", "", "", "0"},
      {"TS_", "FREE", "", "", "", ""},
      {"TS_", "b", "1", "", "", "1"},
      {"TS_", "c ", "2", "", "", "2"},
      {"TS_", "rec", "", "", "", "2"},
      {"TS_", "free", "", "", "", ""},
      {"TS_", "REC", "", "", "", "0"}}},
    {"Totals",
     {{"TT_", "SUM", "A", "", "5", "5"},
      {"TT_", "SUM", "A", "", "5", "10"},
      {"TT_", "SUM", "a", "", "0.5", "10.5"},
      {"TT_", "AMOUNT", "A", "B", "", "1"},
      {"TT_", "AMOUNT", "a", "b", "", "2"},
      {"TT_", "GET", "A", "", "", "10.5"},
      {"TT_", "SUM1", "A", "", "", "12.5"},
      {"TT_", "AMOUNT1", "A", "", "", "2"},
      {"TT_", "AMOUNT1", "X", "", "", ""},
      {"TT_", "RECORDS", "X", "", "", "2"},
      {"TT_", "RECORDS", "", "", "", "2"},
      {"TT_", "SET", "C", "D", "q", "q"},
      {"TT_", "CLEAR", "A", "", "", ""},
      {"TT_", "GET", "A", "B", "", ""},
      {"TT_", "GET", "C", "D", "", "q"},
      {"TT_", "xyz", "", "", "", "Er TT_ XYZ"},
      {"TT_", "FREE", "", "", "", ""},
      {"TT_", "RECORDS", "", "", "", "0"}}},
    {"EmptyTotals", {{"TT_", "SUM1", "", "", "", ""}, {"TT_", "RECORDS", "", "", "", "0"}}},
    {"TotalsInATest",
     {{"TT_", "SET", "A", "", "1", "1"},
      {"MODE", "1", "", "", "", ""},
      {"TT_", "GET", "A", "", "", "1"},
      {"TT_", "SET", "A", "", "2", "Runtime only. или TESt1 !"},
      {"MODE", "3", "", "", "", ""},
      {"TT_", "GET", "A", "", "", ""}}},
    {"Associations",
     {{"TAS", "n1", "5", "7", "", "5"},
      {"TASD", "N1", "5", "", "", "7"},
      {"TASD", "n1", "6", "", "", "0"},
      {"TUNAS", "n1", "5", "", "", ""},
      {"TASD", "n1", "5", "", "", "0"},
      {"TASD", "none", "1", "", "", "0"}}},
};

class TemporaryValuesTest : public ::testing::TestWithParam<Script> {};

TEST_P(TemporaryValuesTest, StepsGiveTheirResults)
{
    const Script& s = GetParam();
    // One run spans the whole script, since each step relies on what the earlier ones stored.
    withVocabulary([&] {
        for (const Step& step : s.steps)
            EXPECT_EQ(call(step), step.result) << step.function << "(" << step.a << "," << step.b << ")";
    });
}

INSTANTIATE_TEST_SUITE_P(Scripts, TemporaryValuesTest, ::testing::ValuesIn(scripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemporaryValues, LongValuesAreCut)
{
    withVocabulary([] {
        // One character over the limit: 64000 go in, and both the returned and the stored text
        // hold 63999.
        EXPECT_EQ(TS_("L", std::string(64000, 'x')).size(), 63999u);
        EXPECT_EQ(T_("L", "").size(), 63999u);
    });
}

TEST(TemporaryValues, FreshIndexesComeFromOneCounter)
{
    const std::string i = TAS("n", "0", "7");
    const std::string j = TAS("other", "0", "8");
    // Index 0 asks for a fresh one, counted downwards. Other tests may already have moved the
    // counter, so only an upper bound is certain; if i is -101, j is -102 although its name
    // differs.
    EXPECT_LE(std::stoi(i), -101);
    EXPECT_EQ(std::stoi(j), std::stoi(i) - 1);
    EXPECT_EQ(TASD("n", i), "7");
    // The value stored under i goes although i is not -1, while the entry under the other name
    // survives, as the last check shows.
    TUNAS("n", "-1");
    EXPECT_EQ(TASD("n", i), "0");
    // Process-wide: another thread sees them.
    testing::onFreshThread([&] { EXPECT_EQ(TASD("OTHER", j), "8"); });
}

TEST(TemporaryValues, StoresBelongToTheirThread)
{
    withVocabulary([] {
        TS_("A", "mine");
        testing::onFreshThread([] { EXPECT_EQ(T_("A", ""), ""); });
        EXPECT_EQ(T_("A", ""), "mine");
    });
}

TEST(TemporaryValues, RecordsSpreadOverNumberedStrings)
{
    withVocabulary([] {
        std::string a = "x", b = "", c = "z";
        FieldGroup g;
        g.addText("P:A", a);
        g.addText("P:B", b);
        g.addText("Q:C", c);
        TS_("0", "Ok");
        TS_("5", "stays");
        TS_("2", "old");
        // Without a group only the clearing happens: "0" and "2" go, the missing "1" does not stop
        // it, but the missing "3" does, so "5" stays.
        RecToTS(nullptr, "");
        EXPECT_EQ(T_("0", ""), "");
        EXPECT_EQ(T_("2", ""), "");
        EXPECT_EQ(T_("5", ""), "stays");
        RecToTS(&g, "");
        EXPECT_EQ(T_("1", ""), "x");
        EXPECT_EQ(T_("2", ""), "");
        EXPECT_EQ(T_("3", ""), "z");
        // The prefix ignores letter case and selects only Q:C, which is numbered from 1 again. The
        // blank second field of the previous call makes "2" count as missing, so the old "3" is
        // not reached.
        RecToTS(&g, "q:");
        EXPECT_EQ(T_("1", ""), "z");
        EXPECT_EQ(T_("3", ""), "z"); // clearing stops at the first missing entry after "1"
    });
}

} // namespace
} // namespace reports
