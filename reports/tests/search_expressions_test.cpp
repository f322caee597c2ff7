/*
 * Checks how a typed search becomes a filter condition and how the pattern functions inside such a
 * condition match text. One table drives CompileFind and compares its whole answer, spaces
 * included; another drives Find1 and Find directly. A further test joins the two halves by
 * evaluating compiled conditions as formulas over B_1. The calls run inside withVocabulary, so
 * formulaState() and ERR() are written and read within one run.
 */
#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::eval;
using testing::withVocabulary;

struct CompileCase {
    const char* search;
    const char* fields;
    const char* mode;
    const char* condition;
};

// Blanks between words mean or, and a typed AND is kept as written. A plain word is wrapped in
// wildcards, % or * by mode, until some word brings its own: in "x ab% c" x becomes '%x%', ab%
// stays as typed and c is left bare. Words in parentheses are left bare too. A refused ready
// condition gives an empty text.
const CompileCase compileCases[] = {
    {"Петров Сидоров", "F", "", "((Find1('%Петров%',F)) or (Find1('%Сидоров%',F))) "},
    {"a AND b", "F1,F2", "SE1", "((F1 like '%a%' or F2 like '%a%') AND (F1 like '%b%' or F2 like '%b%')) "},
    {"(a b)", "F", "", "(( (Find1('a',F)) or (Find1('b',F)))) "},
    {"a", "WHERE|F", "SE1", " WHERE ((F like '%a%')) "},
    {"a", "WHERE|F", "", "((Find1('%a%',WHERE|F))) "},
    {"x ab% c", "F", "", "((Find1('%x%',F)) or (Find1('ab%',F)) or (Find1('c',F))) "},
    {"'a b'", "F", "", "((Find1('a b',F))) "},
    {"a", "F", "SP1", "((F like ''%a%'')) "},
    {"a_b", "F", "X", "((F like '*a b*')) "},
    {"a%b", "F", "X", "((F like '*a%b*')) "},
    {"a*b c", "F", "X", "((F like 'a*b') or (F like 'c')) "},
    {"ab", "F", "X", "((F like '*ab*')) "},
    {"not a", "F", "SE1", "(not (F like '%a%')) "},
    {"a", "F?order by F", "SE1", "(((F like '%a%')) order by F)"},
    {"", "F", "", ""},
    {"   ", "F", "", ""},
    {"a ?F = 1? ", "F", "", "(F = 1 or (Find1('%a%',F))) "},
    {"a ?F = 1?", "F", "SE1", "(F = 1 or (F like '%a%')) "},
    // Typed apostrophes stay inside the literal: the text can never become code.
    {"'x'',F) or PRG(''B_1:=1'') or Find1(''", "F", "",
     "((Find1('x'',F) or PRG(''B_1:=1'') or Find1(''',F))) "},
    {"'it''s'", "F", "SE1", "((F like 'it''s')) "},
    {"'open", "F", "SE1", "((F like 'open')) "},
    {"'(a)'", "F", "", "((Find1('(a)',F))) "},
    {"'a b'", "F", "X", "((F like '*a b*')) "},
    // A ready condition may call only built-in functions (formulas) or nothing (SQL).
    {"?PRG('B_1:=1')?", "F", "", ""},
    {"?clip(F) = 'x'?", "F", "", "(clip(F) = 'x') "},
    {"?upper(F) = 'X'?", "F", "SE1", ""},
    {"?F = 1; drop table T?", "F", "SE1", ""},
    {"?F = 1 -- x?", "F", "SE1", ""},
    {"?F = 'x?", "F", "", ""},
    {"a?x?PRG(1)", "F", "", ""},
};

class CompileFindTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileFindTest, CompilesTheSearch)
{
    const CompileCase c = GetParam();
    withVocabulary([c] { EXPECT_EQ(CompileFind(c.search, c.fields, c.mode), c.condition) << c.search; });
}

INSTANTIATE_TEST_SUITE_P(Searches, CompileFindTest, ::testing::ValuesIn(compileCases));

TEST(CompileFind, ChecksTheCondition)
{
    withVocabulary([] {
        // A mode starting with 1 asks for a check: the answer holds the verdict, the condition,
        // and then the condition with each comparison replaced by 1.
        EXPECT_EQ(CompileFind("a b", "F", "1"),
                  "Ok!\r\n((Find1('%a%',F)) or (Find1('%b%',F))) \r\n  1 or  1");
        // rfind from position 0 can match only at the very start, so 0u means the answer begins
        // with the error mark, whatever follows it.
        EXPECT_EQ(CompileFind("(a", "F", "1").rfind("Oшибка!\r\n", 0), 0u);
        EXPECT_EQ(CompileFind("a and b", "F", "1SE1"),
                  "Ok!\r\n((F like '%a%') and (F like '%b%')) \r\n  1 and  1");
    });
}

TEST(CompileFind, CompiledFiltersRunThroughTheEvaluator)
{
    withVocabulary([] {
        formulaState().B[0] = "Иван Петров";
        // Lower-case петров matches Петров, and one of the two words is enough; a miss gives an
        // empty text, not 0.
        EXPECT_EQ(eval(CompileFind("петров сидоров", "B_1", "")), "1");
        EXPECT_EQ(eval(CompileFind("Козлов", "B_1", "")), "");
        EXPECT_EQ(eval("CompileFind('a', 'F', 'SE1')"), "((F like '%a%')) ");
        // A search for an attack finds nothing and runs nothing.
        EXPECT_EQ(eval(CompileFind("'x'',B_1) or PRG(''B_2:=1'') or Find1(''", "B_1", "")), "");
        // B[1] is what formulas call B_2, the string named in the quoted PRG text; it stays empty
        // because that text was only searched for.
        EXPECT_EQ(formulaState().B[1], "");
    });
}

struct MatchCase {
    const char* function;
    const char* pattern;
    const char* text;
    // Passed to Find only; 'x' makes letter case count, so %AB does not match xxab.
    const char* exact;
    // A miss is an empty text from Find1 but a single blank from Find.
    const char* result;
};

// Find1 must cover the whole text unless % opens an end: abc fails on abcd, abc% matches. Find
// looks anywhere when the pattern has no %.
const MatchCase matchCases[] = {
    {"Find1", "%abc", "xxABC", "", "1"}, {"Find1", "abc", "abcd", "", ""},
    {"Find1", "abc%", "abcd", "", "1"},  {"Find1", "%bc%", "abcd", "", "1"},
    {"Find1", "%bd%", "abcd", "", ""},   {"Find1", "[0-9]_", "5x", "", "1"},
    {"Find1", "[^0-5]", "7", "", "1"},   {"Find1", "[^0-5]", "3", "", ""},
    {"Find1", "[a,c]", "c", "", "1"},    {"Find1", "[а-я]", "Ж", "", "1"},
    {"Find1", "[ab", "a", "", ""},       {"Find1", "", "x", "", "1"},
    {"Find1", "x", "", "", ""},          {"Find1", "abc", "abc   ", "", "1"},
    {"Find1", "%abc", "ab", "", ""},     {"Find", "ab", "xxABxx", "", "1"},
    {"Find", "ab%", "xxab", "", " "},    {"Find", "ab%", "abxx", "", "1"},
    {"Find", "%AB", "xxab", "x", " "},   {"Find", "%AB", "xxAB  ", "x", "1"},
    {"Find", "%ab", "b", "", " "},       {"Find", "%a%b%", "xaby", "", "1"},
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, Matches)
{
    const MatchCase c = GetParam();
    withVocabulary([c] {
        const std::string f = c.function;
        EXPECT_EQ(f == "Find1" ? Find1(c.pattern, c.text) : Find(c.pattern, c.text, c.exact), c.result)
            << f << "(" << c.pattern << ", " << c.text << ")";
    });
}

INSTANTIATE_TEST_SUITE_P(Patterns, MatchTest, ::testing::ValuesIn(matchCases));

TEST(Find1, UnclosedClassLeavesThePattern)
{
    withVocabulary([] {
        EXPECT_EQ(Find1("[ab", "a"), "");
        // The class has no closing bracket, so nothing matches and the pattern text itself is left
        // in ERR.
        EXPECT_EQ(ERR(), "[ab");
    });
}

} // namespace
} // namespace reports
