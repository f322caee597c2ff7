/*
 * Checks how handle names are resolved and how the fields behind them are read and written when no
 * application table is involved. Each case runs inside withVocabulary, so it starts from a new
 * thread's formula state with the names already bound. Resolution is tested by calling the
 * functions directly, while the access cases are whole formulas, so operators and quoting take
 * part too. Failed lookups are checked as closely as good ones, because their answers are ordinary
 * values to a formula.
 */
#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::eval;
using testing::withVocabulary;

TEST(DataHandles, NonTableNamesResolveWhole)
{
    withVocabulary([] {
        struct {
            const char* name;
            const char* label;
            long kind;
        } cases[] = {
            {"rsav", "R_", 2},
            {"R_", "R_", 2},
            {"M_5", "", 0},
            {"_sql7", "_SQL7", 4},
            {"_EXCx", "_EXCX", 5},
            {" m1_ ", "_MEM1_", 2},
            {"_MEMORY_", "_MEMORY_", 2},
            {"B_", "_BEGIN_", 3},
            {"_begin_", "_BEGIN_", 3},
            {"G_", "G_", 3},
            {"T_", "T_", 2},
            {"TT_", "TT_", 2},
            {"Q_", "Q_", 2},
            {"N_", "N_", 2},
            {"", "", 0},
            {"<x>", "", 0},
            {"_SQ", "", 0},
        };
        for (const auto& c : cases) {
            // HandleKind returns the label and leaves the kind in currentHandle(), so the kind has
            // to be read before another name is resolved. A name that is no handle, such as the
            // field name "M_5", resets the kind to 0.
            EXPECT_EQ(HandleKind(c.name), c.label) << c.name;
            EXPECT_EQ(currentHandle().kind, c.kind) << c.name;
        }
        // Only memory handles with a queue count for "Q": the three memory tables.
        EXPECT_EQ(ResolveHandle("Q", "M_"), "_MEMORY_");
        EXPECT_EQ(ResolveHandle("Q", "M2_"), "_MEM2_");
        // T_ has kind 2 like the memory tables, yet "Q" turns it down, so the kind alone does not
        // tell whether a handle has a queue.
        EXPECT_EQ(ResolveHandle("Q", "T_"), "");
        EXPECT_EQ(ResolveHandle("", "M_"), "_MEMORY_");
        EXPECT_EQ(ResolveHandle("", ""), "");
    });
}

struct AccessCase {
    const char* formula;
    const char* value;
};

// A failed read answers a text naming file and field, not an empty value: field 41 of M_ does so,
// while field 31 exists and reads 0. What 'min#' writes depends on the target: the text B_1
// becomes empty, the number M_I1 becomes -2147483648. Formulas that join SetVal with the field
// need the left operand evaluated first.
const AccessCase accessCases[] = {
    {"GetVal('M_', 'M_3') & '|' & GetVal('_MEMORY_', '3')", "m3|m3"},
    {"GetVal('m_', 'm_3')", "m3"},
    {"GetVal('XX', 'F')", "GetVal File=XX Field=F"},
    {"GetVal('M_', 'M_99')", "GetVal File=M_ Field=M_99"},
    {"GetVal('M_', '41')", "GetVal File=M_ Field=41"},
    {"GetVal('M_', '31')", "0"},
    {"GetVal('B_', 'B_2')", "b2"},
    {"GetVal('Q_', '1')", "GetVal File=Q_ Field=1"},
    {"SetVal('B_', 'B_1', 'min#') & '|' & B_1", "|"},
    {"SetVal('B_', 'B_99', 'x')", "SetVal(B_,B_99)"},
    {"SetVal('M_', 'M_I1', 'MAX#')", "2147483647"},
    {"SetVal('M_', 'M_I1', 'min#')", "-2147483648"},
    {"SetVal('M_', 'M_I1', '12') & '|' & M_I1", "12|12"},
    {"SetVal('M_', 'M_I1', ' clear')", "0"},
    {"SetVal('R_', 'R_1', 'abc') = 'abc'", "1"},
    {"SetVal('T_', 'TN_', 'name')", "name"},
    {"FieVal('nosuch', 'x')", "nosuch"},
    {"FieVal('M_3', '')", "m3"},
    {"FieVal('M_3', 'new') & '|' & M_3", "new|new"},
    {"FieVal('B_2', 'clear') & '|' & B_2", "|"},
    {"FieVal('M_I1', 'x')", "M_I1"},
};

class AccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessTest, ReadsAndWritesThroughHandles)
{
    const AccessCase c = GetParam();
    withVocabulary([c] {
        // Formula names count from 1 and the arrays from 0, so text[2] is M_3 and B[1] is B_2. The
        // trailing blanks must be gone from the results: the first case expects "m3|m3".
        formulaState().memory[0].text[2] = "m3   ";
        formulaState().B[1] = "b2";
        EXPECT_EQ(eval(c.formula), c.value) << c.formula;
    });
}

INSTANTIATE_TEST_SUITE_P(Handles, AccessTest, ::testing::ValuesIn(accessCases));

TEST(DataHandles, FieldRefDenotesFieldsOnly)
{
    withVocabulary([] {
        EXPECT_EQ(FieldRef("M_5"), "1");
        EXPECT_EQ(FieldRef("m2_30"), "1");
        EXPECT_EQ(FieldRef("M_X"), "");
        EXPECT_EQ(FieldRef("F(1)"), "");
        EXPECT_EQ(FieldRef("M_41"), "");
        EXPECT_EQ(FieldRef("NOSUCH:F"), "");
        EXPECT_EQ(FieldRef("B_20"), "1");
    });
}

} // namespace
} // namespace reports
