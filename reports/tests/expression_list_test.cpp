/*
 * Runs small formula programs through ExprList and PRG, and pairs the fields of two groups through
 * FieldPairList. Init splits a program into items, Evaluate runs them in order, and a follow-up
 * formula on the same thread reads the variables they left. The pairing tests need no vocabulary:
 * Init chooses the pairs and returns their number as text, and Copy then moves the values between
 * plain strings. In both classes Init has to come first.
 */
#include "reports/expression_list.h"
#include "reports/field_group.h"
#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::eval;
using testing::withVocabulary;

struct ProgramCase {
    const char* program;
    // With "1" the result is the first item's value, not the last one's, but the later items still
    // run: "B_1 := 7 ; B_2 := 8" gives 7 and leaves 8 in B_2.
    const char* mode;
    // With "1" the items are evaluated but nothing is stored: the same program gives 8 and leaves
    // B_1 and B_2 empty.
    const char* noAssign;
    const char* result;
    const char* after; // an expression evaluated afterwards, and its value
    const char* afterValue;
};

// An item starting with "!" is skipped, an empty item between two semicolons ends the program, and
// a semicolon inside quotes does not split. An expression that cannot be evaluated yields its own
// text, so B_1 becomes "1+" and the next item still runs. BreakPRG(1) stops before B_2 is
// assigned. Sums must stay exact past 64 bits: 9223372036854775807 + 1 gives 9223372036854775808
// and does not wrap.
const ProgramCase programCases[] = {
    {"B_1 := 1 ; B_2 := B_1 + 1", "", "", "2", "B_1 & B_2", "12"},
    {"B_1 := 1 ; ! B_1 := 5 ; B_2 := 3", "", "", "3", "B_1 & B_2", "13"},
    {"B_1 := 'a;b' ; B_2 := 'x:=y'", "", "", "x:=y", "B_1", "a;b"},
    {"1+1", "", "", "2", "B_1", ""},
    {"B_1 := 1 ; BreakPRG(1) ; B_2 := 2", "", "", "", "B_1 & '|' & B_2", "1|"},
    {"B_1 := 1 ; BreakPRG(1) ; B_2 := 2", "1", "", "1", "B_2", ""},
    {"B_1 := 7 ; B_2 := 8", "1", "", "7", "B_2", "8"},
    {"B_1 := 7 ; B_2 := 8", "", "1", "8", "B_1 & B_2", ""},
    {"NOSUCH := 5 ; 6", "", "", "6", "B_1", ""},
    {"NOSUCH := 5", "", "", "5", "B_1", ""},
    {"B_1 := 1+ ; B_2 := 'ok'", "", "", "ok", "B_1", "1+"},
    {"B_1 := 1 ;; B_2 := 2", "", "", "1", "B_2", ""},
    {"B_1 := 'it''s'  ;  ", "", "", "it's", "B_1", "it's"},
    {"B_1 := 1\r\n+ 2 ;\r\nB_2 := B_1", "", "", "3", "B_2", "3"},
    {"NC := 5 ; ERR := 'e'", "", "", "e", "NC", "5"},
    // Counters, as a scan's per-record list adds them: whole numbers, and what is not one.
    {"B_1 := ' 41 ' ; B_1 := B_1 + 1", "", "", "42", "B_1", "42"},
    {"B_1 := 5 ; B_2 := B_1 - 7", "", "", "-2", "B_1 & '|' & B_2", "5|-2"},
    {"B_1 := 4 ; B_1 + 2", "", "", "6", "B_1", "4"},
    {"B_1 := 3 ; B_1 := B_1 + 1", "1", "", "3", "B_1", "4"},
    {"B_1 := '' ; B_1 := B_1 + 1", "", "", "1", "B_1", "1"},
    {"B_1 := 'abc' ; B_1 := B_1 + 1", "", "", "1", "B_1", "1"},
    {"B_1 := '2.5' ; B_1 := B_1 - 1", "", "", "1.5", "B_1", "1.5"},
    // Counted in the counter's own digits, carries and all; what is not its shortest digits, or an
    // increment of more than one digit, is counted as before.
    {"B_1 := 9 ; B_1 := B_1 + 1", "", "", "10", "B_1", "10"},
    {"B_1 := 999 ; B_1 := B_1 + 3", "", "", "1002", "B_1", "1002"},
    {"B_1 := 0 ; B_1 := B_1 + 0", "", "", "0", "B_1", "0"},
    {"B_1 := '007' ; B_1 := B_1 + 1", "", "", "8", "B_1", "8"},
    {"B_1 := '+7' ; B_1 := B_1 + 1", "", "", "8", "B_1", "8"},
    {"B_1 := -5 ; B_1 := B_1 + 1", "", "", "-4", "B_1", "-4"},
    {"B_1 := 41 ; B_1 := B_1 + 10", "", "", "51", "B_1", "51"},
    {"B_1 := 9 ; B_2 := B_1 + 1", "", "", "10", "B_1 & '|' & B_2", "9|10"},
    {"B_1 := 999999999999999999 ; B_1 := B_1 + 1", "", "", "1000000000000000000", "B_1",
     "1000000000000000000"},
    {"B_1 := 9999999999999999999 ; B_1 := B_1 + 1", "", "", "10000000000000000000", "B_1",
     "10000000000000000000"},
    {"B_1 := 9223372036854775807 ; B_1 := B_1 + 1", "", "", "9223372036854775808", "B_1",
     "9223372036854775808"},
    {"<placeholder>", "", "", "", "B_1", ""},
    {"   ", "", "", "", "B_1", ""},
};

class ExprListTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ExprListTest, EvaluatesItemsInOrder)
{
    const ProgramCase c = GetParam();
    withVocabulary([c] {
        ExprList list;
        list.Init(c.program);
        EXPECT_EQ(list.Evaluate(c.mode, c.noAssign), c.result) << c.program;
        // Evaluated inside the same body because the variables belong to this thread's formula
        // state and are gone once it ends.
        EXPECT_EQ(eval(c.after), c.afterValue) << c.program;
        list.Kill();
    });
}

INSTANTIATE_TEST_SUITE_P(Programs, ExprListTest, ::testing::ValuesIn(programCases));

TEST(ExprList, InitSaysWhetherThereIsAProgram)
{
    withVocabulary([] {
        ExprList list;
        EXPECT_EQ(list.Init(""), "");
        EXPECT_EQ(list.Init("B_1 := 1"), "1");
        ASSERT_EQ(list.items().size(), 1u);
        EXPECT_EQ(list.items()[0].FIE, "B_1");
        // The target name is trimmed, but the expression keeps the blank that followed ":=". AF
        // tells an assignment from a bare expression such as the "4" below.
        EXPECT_EQ(list.items()[0].SOP, " 1");
        EXPECT_TRUE(list.items()[0].AF);
        // An owner's queue is used as it is.
        ItemQueue queue;
        ExprList other;
        // Given before Init so that the items land in queue. The queue is declared ahead of the
        // list that points to it, and so outlives it.
        other.SetQueue(&queue);
        other.Init("B_2 := 3; 4");
        EXPECT_EQ(queue.size(), 2u);
        EXPECT_FALSE(queue[1].AF);
        EXPECT_EQ(other.Evaluate("", ""), "4");
    });
}

TEST(Prg, RunsAProgramAndKeepsItsAssignments)
{
    withVocabulary([] {
        EXPECT_EQ(PRG(""), "");
        EXPECT_EQ(PRG("B_1 := 1 ; B_2 := B_1 + 1"), "2");
        EXPECT_EQ(eval("B_1 & B_2"), "12");
        // Quotes are doubled once for the outer formula, so the inner program is B_3 := 'x' & B_1.
        // With B_1 still 1 from the run before, this gives "x1".
        EXPECT_EQ(eval("PRG('B_3 := ''x'' & B_1')"), "x1");
        EXPECT_EQ(eval("B_3"), "x1");
    });
    testing::onFreshThread([] {
        // PRG binds the vocabulary itself when a thread has none.
        EXPECT_EQ(PRG("B_1 := 'a'; B_1 & 'b'"), "ab");
    });
}

struct Fields {
    std::vector<std::string> values;
    FieldGroup group;
    Fields(std::initializer_list<const char*> labels)
    {
        // Sized once, before the first addText: the group works on these very strings, so growing
        // the vector later would leave it with references to strings that have moved. Copying a
        // Fields would likewise leave the copy's group on the original's values.
        values.resize(labels.size());
        int i = 0;
        for (const char* l : labels)
            group.addText(l, values[std::size_t(i++)]);
    }
};

struct PairCase {
    const char* name;
    const char* targetPrefix;
    const char* sourcePrefix;
    const char* list;
    const char* count;
    std::vector<std::string> copied; // A's values after Copy
};

// Sources fill the targets in order. In "B:Z,b:x" the value 3 goes to A:X and 1 to A:Y; a missing
// name or number is skipped without using up a target, and a blank element ends the list. Prefixes
// are compared with the part after the colon, so "Q" picks only A:QZ. They respect case, whereas
// names in the list do not.
const PairCase pairCases[] = {
    {"ByPosition", "", "", "", "3", {"1", "2", "3"}},
    {"ByList", "", "", "B:Z,b:x", "2", {"3", "1", ""}},
    {"ListWithMissingField", "", "", "B:NOSUCH, B:Y, 1", "2", {"2", "1", ""}},
    {"ListByNumber", "", "", "3,9,2", "2", {"3", "2", ""}},
    {"BlankElementEndsTheList", "", "", "1,,2", "1", {"1", "", ""}},
    {"TargetPrefix", "Q", "", "", "1", {"", "", "1"}},
    {"SourcePrefix", "", "Y", "", "1", {"2", "", ""}},
    {"SmallLettersNeverMatch", "", "y", "", "0", {"", "", ""}},
};

class FieldPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(FieldPairTest, PairsAndCopies)
{
    const PairCase c = GetParam();
    Fields a{"A:X", "A:Y", "A:QZ"};
    Fields b{"B:X", "B:Y", "B:Z"};
    // As many values as labels, so the assignment fills the strings that the group already refers
    // to. A longer list could move them.
    b.values = {"1", "2", "3"};
    FieldPairList pairs;
    EXPECT_EQ(pairs.Init(a.group, b.group, c.targetPrefix, c.sourcePrefix, c.list), c.count);
    pairs.Copy();
    EXPECT_EQ(a.values, c.copied);
    pairs.Kill();
}

INSTANTIATE_TEST_SUITE_P(Pairs, FieldPairTest, ::testing::ValuesIn(pairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldPairList, StopsWhenTheTargetRunsOutOfFields)
{
    Fields a{"A:X"};
    Fields b{"B:X", "B:Y", "B:Z"};
    FieldPairList pairs;
    // Three sources meet a single target, so one pair is made and the other two sources are
    // dropped.
    EXPECT_EQ(pairs.Init(a.group, b.group, "", "", ""), "1");
}

} // namespace
} // namespace reports
