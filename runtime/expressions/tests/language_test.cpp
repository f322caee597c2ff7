// The language of README.md, rule by rule: literals, coercions, precedence, names and errors.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "runtime/expressions/expression.h"
#include "runtime/expressions/value.h"

namespace {

// Both members are source text: the expression as a user would write it and the exact result, so
// numbers are checked in their written form as well as by value.
struct Case {
    const char* expression;
    const char* value;
};

// Lets GoogleTest name a failing row by its expression instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.expression;
}

// A scope with a few variables that the cases read.
class Scope {
public:
    // The variables are bound by reference: two strings get their contents after they are bound,
    // and the cases still read those contents. A Scope must therefore stay where it is, since a
    // copy's bindings would still lead to the first object's strings.
    Scope()
    {
        b1 = "1";
        // The trailing blanks matter: & has to keep them, while = has to ignore them.
        name = "Иванов   ";
        blank = "   ";
        // Blanks on both sides, to show that a text still counts as the number 12 in arithmetic
        // and comparisons.
        number = " 12 ";
        scope.bindVariable("B_1", b1);
        scope.bindVariable("NAME", name);
        scope.bindVariable("BLANK", blank);
        scope.bindVariable("NUM", number);
        // The first letter only looks Latin. The name has to be found by its real characters, in
        // either case, so the escape makes the difference visible in the source.
        scope.bindVariable("\u0421PO", cyrillic); // Cyrillic С, Latin P and O
        // The colon belongs to the name and doesn't split it.
        scope.bindVariable("AAR1:ОKER", oker);
        // Arguments reach a procedure as text, so Twice(B_1 + 1) doubles the text "2" and gives
        // "22", not 4.
        scope.bindProcedure("TWICE", 1, [](std::span<const std::string> p) { return p[0] + p[0]; });
        // Indexing up to p[2] relies on the evaluator filling missing arguments with empty texts:
        // args('a') gives "[a||]". More than the declared three is an error.
        scope.bindProcedure("ARGS", 3, [](std::span<const std::string> p) {
            return "[" + p[0] + "|" + p[1] + "|" + p[2] + "]";
        });
        cyrillic = "c";
        oker = "ok";
    }
    // Declared before the bindings that refer to them, so these strings are destroyed after the
    // bindings.
    std::string b1, name, blank, number, cyrillic, oker;
    rt::Bindings scope;
};

class Evaluates : public ::testing::TestWithParam<Case> {};

// Compiles and evaluates as two steps against a fresh Scope, so no row sees another's errors. The
// error code is needed since an empty result may be right, as for '', or the sign of a failure.
TEST_P(Evaluates, ToItsText)
{
    Scope s;
    const Case& c = GetParam();
    const rt::Expression e = rt::Expression::compile(c.expression);
    EXPECT_EQ(e.evaluate(s.scope), c.value) << c.expression;
    EXPECT_EQ(s.scope.errorCode(), 0) << c.expression << " " << s.scope.errorDetail();
}

// A doubled quote inside a text stands for one quote. The suffix picks the base: h is hexadecimal
// and b binary, and the last letter decides, so 0Bh is 11 while 1B is binary 1. The twenty-digit
// literal is beyond 64 bits and must keep every digit. Negative zero is written as plain 0.
INSTANTIATE_TEST_SUITE_P(Literals, Evaluates,
                         ::testing::Values(Case{"'abc'", "abc"}, Case{"''", ""}, Case{"'it''s'", "it's"},
                                           Case{"''''", "'"}, Case{"'Привет, мир'", "Привет, мир"},
                                           Case{"42", "42"}, Case{"007", "7"}, Case{"1.50", "1.5"},
                                           Case{"10.00", "10"}, Case{".25", "0.25"},
                                           Case{"12345678901234567890", "12345678901234567890"},
                                           Case{"0FFh", "255"}, Case{"10H", "16"}, Case{"0ah", "10"},
                                           Case{"0101b", "5"}, Case{"1B", "1"}, Case{"0Bh", "11"},
                                           Case{"  7  ", "7"}, Case{"-0.0", "0"}, Case{"-1.50", "-1.5"},
                                           Case{"\t1\r\n+\n2", "3"}));

// The arithmetic is decimal, so 0.1 + 0.2 is exactly 0.3, and a quotient is rounded to fifteen
// places. A result that leaves 64 bits continues in the wider form instead of wrapping: 4294967296
// squared is 18446744073709551616. Text that isn't a number counts as 0, so 'abc' + 1 is 1. The
// remainder of -7 by 3 is -1, not 2.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Evaluates,
    ::testing::Values(Case{"1 + 2", "3"}, Case{"5 - 7", "-2"}, Case{"6 * 7", "42"}, Case{"7 / 2", "3.5"},
                      Case{"6 / 3", "2"}, Case{"1 / 3", "0.333333333333333"},
                      Case{"2 / 3", "0.666666666666667"}, Case{"7 % 3", "1"}, Case{"-7 % 3", "-1"},
                      Case{"7.5 % 2", "1.5"}, Case{"2 ^ 10", "1024"}, Case{"2 ^ -2", "0.25"},
                      Case{"0 ^ 0", "1"}, Case{"4 ^ 0.5", "2"}, Case{"1.5 * 2", "3"},
                      Case{"0.1 + 0.2", "0.3"}, Case{"-(-3)", "3"}, Case{"+'5'", "5"},
                      Case{"9223372036854775807 + 1", "9223372036854775808"},
                      Case{"-9223372036854775807 - 2", "-9223372036854775809"},
                      Case{"4294967296 * 4294967296", "18446744073709551616"}, Case{"'3' + '4'", "7"},
                      Case{"' 12 ' * 2", "24"}, Case{"'abc' + 1", "1"}, Case{"'' + 1", "1"},
                      Case{"'1.25' * 4", "5"}, Case{"B_1 + 1", "2"}, Case{"NUM / 4", "3"}));

// & writes numbers in their shortest form before joining, so 1.50 & '' is "1.5". Blanks in a
// variable are kept unless clip removes them.
INSTANTIATE_TEST_SUITE_P(Joining, Evaluates,
                         ::testing::Values(Case{"'a' & 'b'", "ab"}, Case{"1 & 2", "12"},
                                           Case{"1.50 & ''", "1.5"}, Case{"'x' & 2 * 3", "x6"},
                                           Case{"clip(NAME) & ' ' & clip(BLANK) & '.'", "Иванов ."},
                                           Case{"NAME & '|'", "Иванов   |"}));

// If both sides read as numbers they are compared as numbers, otherwise as text: '2' < '10' holds,
// but '10a' > '9a' doesn't, because '1' sorts before '9'. An empty text isn't a number here, so ''
// = 0 is false although arithmetic takes it as 0. Exponents, hexadecimal suffixes and inner blanks
// don't make a number in a text. Letters follow the alphabet: ё sorts before ж although its
// Unicode code point is higher.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Evaluates,
    ::testing::Values(Case{"1 = 1", "1"}, Case{"1 = 2", "0"}, Case{"'01' = 1", "1"}, Case{"'2' < '10'", "1"},
                      Case{"'b' < 'a'", "0"}, Case{"'abc ' = 'abc'", "1"}, Case{"'' = ' '", "1"},
                      Case{"'' = 0", "0"}, Case{"'abc' = 'ABC'", "0"}, Case{"'а' < 'б'", "1"},
                      Case{"'ё' < 'ж'", "1"}, Case{"1.0 = 1", "1"}, Case{"2 <> 3", "1"}, Case{"2 <= 2", "1"},
                      Case{"3 >= 4", "0"}, Case{"3 > 2", "1"}, Case{"'10' > '9'", "1"},
                      Case{"'10a' > '9a'", "0"}, Case{"NUM = 12", "1"}, Case{"NAME = 'Иванов'", "1"},
                      Case{"'1e3' = 1000", "0"}, Case{"'7.' = 7", "1"}, Case{"' -3.5' = -3.5", "1"},
                      Case{"'0FFh' = 255", "0"}, Case{"'1 2' = 12", "0"}, Case{"'+5' = 5", "1"},
                      Case{"0.5 < '.6'", "1"}));

// Empty or blank text and any spelling of zero are false; other text is true. That differs from
// arithmetic, where 'abc' counts as 0. The result is 1 or 0, never the operand itself: 0 or '' or
// 3 gives 1.
INSTANTIATE_TEST_SUITE_P(Logic, Evaluates,
                         ::testing::Values(Case{"1 and 1", "1"}, Case{"1 and 0", "0"}, Case{"0 or 1", "1"},
                                           Case{"0 or 0", "0"}, Case{"1 xor 1", "0"}, Case{"1 xor 0", "1"},
                                           Case{"not 0", "1"}, Case{"not 'x'", "0"}, Case{"not ''", "1"},
                                           Case{"not '   '", "1"}, Case{"not '0.00'", "1"},
                                           Case{"not 'abc'", "0"}, Case{"not BLANK", "1"},
                                           Case{"1 AND 1 Or 0", "1"}, Case{"NOT 1", "0"},
                                           Case{"1 and 2 and 'x'", "1"}, Case{"0 or '' or 3", "1"}));

// Most rows give another result if the grouping changes. With not binding tighter than =, not 1 =
// 2 would be 0 = 2, false, but it must be true. Powers group from the right: 2 ^ 3 ^ 2 is 2 ^ 9 =
// 512, not 64. The minus applies after the power, hence -4 for -2 ^ 2. 1 or 1 xor 1 does the or
// first and ends as 0; doing the xor first would leave 1.
INSTANTIATE_TEST_SUITE_P(
    Precedence, Evaluates,
    ::testing::Values(Case{"1 + 2 * 3", "7"}, Case{"(1 + 2) * 3", "9"}, Case{"1 + 2 & 3", "33"},
                      Case{"'a' & 1 = 'a1'", "1"}, Case{"not 1 = 2", "1"}, Case{"-2 ^ 2", "-4"},
                      Case{"(-2) ^ 2", "4"}, Case{"2 ^ 3 ^ 2", "512"}, Case{"1 or 0 and 0", "1"},
                      Case{"(1 or 0) and 0", "0"}, Case{"10 - 4 - 3", "3"}, Case{"64 / 4 / 2", "8"},
                      Case{"2 * 3 % 4", "2"}, Case{"1 = 1 = 1", "1"}, Case{"1 < 2 and 3 < 4", "1"},
                      Case{"0 xor 1 or 0", "1"}, Case{"1 or 1 xor 1", "0"}, Case{"2 ^ -1 * 4", "2"}));

// Names ignore case for Cyrillic letters as well as Latin ones, and a blank may stand before the
// parenthesis of a call.
INSTANTIATE_TEST_SUITE_P(
    Names, Evaluates,
    ::testing::Values(Case{"b_1", "1"}, Case{"B_1", "1"}, Case{"name", "Иванов   "}, Case{"\u0421PO", "c"},
                      Case{"\u0441po", "c"}, Case{"AAR1:ОKER", "ok"}, Case{"aar1:оker", "ok"},
                      Case{"twice('ab')", "abab"}, Case{"Twice(B_1 + 1)", "22"},
                      Case{"args(1, 2, 3)", "[1|2|3]"}, Case{"args()", "[||]"}, Case{"args('a')", "[a||]"},
                      Case{"args(1.50, 'x' & 'y')", "[1.5|xy|]"}, Case{"twice ( 'a' )", "aa"}));

// What the system's own formulas write.
INSTANTIATE_TEST_SUITE_P(Formulas, Evaluates,
                         ::testing::Values(Case{"(B_1=1)", "1"}, Case{"chr(39)", "'"},
                                           Case{"Date(1,5,2013) - Date(12,31,2012)", "5"},
                                           Case{"choose(B_1=0, 'zero', clip(NAME) & ' ' & 'x')", "Иванов x"},
                                           Case{"choose(B_1=1, B_1 + 1, B_1)", "2"}));

// A counter's "name + n": a whole number adds directly; any other value, a sum that no longer fits
// 64 bits and any other operand as the arithmetic takes them.
INSTANTIATE_TEST_SUITE_P(Counters, Evaluates,
                         ::testing::Values(Case{"B_1+1", "2"}, Case{"B_1 - 1", "0"}, Case{"NUM + 1", "13"},
                                           Case{"BLANK + 1", "1"}, Case{"NAME + 2", "2"},
                                           Case{"B_1 + 9223372036854775807", "9223372036854775808"},
                                           Case{"B_1 - 9223372036854775807", "-9223372036854775806"},
                                           Case{"B_1 - -2", "3"}, Case{"B_1 + 0.5", "1.5"},
                                           Case{"1 + B_1", "2"}));

// A counter's digits added to where they stand: only a number's shortest digits, at most 18, and
// an increment of one digit; what it turns down is left as it was.
struct DigitsCase {
    const char* text;
    std::int64_t added;
    // In the rows that are turned down this repeats the starting text, which proves that nothing
    // was written before the refusal.
    const char* after;
    bool taken;
};

class AddsToDigits : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(AddsToDigits, AsTheSumIsWritten)
{
    // addToDigits changes its argument in place, so the row is copied into a string first and the
    // text is checked after the call.
    const DigitsCase c = GetParam();
    std::string text = c.text;
    EXPECT_EQ(rt::addToDigits(text, c.added), c.taken) << c.text;
    EXPECT_EQ(text, c.after) << c.text;
}

// Carries run left through the digits: 1999 + 3 writes 2 and carries 1 through the nines, giving
// 2002. Eighteen nines may grow to nineteen digits, but that nineteen-digit number is then refused
// as a start. "07" is refused because its sum is written "8", which adding in place would not
// give.
INSTANTIATE_TEST_SUITE_P(Counters, AddsToDigits,
                         ::testing::Values(DigitsCase{"41", 1, "42", true}, DigitsCase{"9", 1, "10", true},
                                           DigitsCase{"1999", 3, "2002", true}, DigitsCase{"0", 0, "0", true},
                                           DigitsCase{"0", 9, "9", true},
                                           DigitsCase{"999999999999999999", 1, "1000000000000000000", true},
                                           DigitsCase{"1000000000000000000", 1, "1000000000000000000", false},
                                           DigitsCase{"", 1, "", false}, DigitsCase{"07", 1, "07", false},
                                           DigitsCase{"-5", 1, "-5", false}, DigitsCase{"+5", 1, "+5", false},
                                           DigitsCase{" 5", 1, " 5", false}, DigitsCase{"5 ", 1, "5 ", false},
                                           DigitsCase{"1.5", 1, "1.5", false},
                                           DigitsCase{"5", 10, "5", false}, DigitsCase{"5", -1, "5", false}));

// The detail depends on the kind of error: a position and the remaining text for syntax, the name
// as the expression spells it for names and calls, and empty for a failing operator.
struct Failure {
    const char* expression;
    int code;
    const char* detail;
};

void PrintTo(const Failure& c, std::ostream* os)
{
    *os << c.expression;
}

class Fails : public ::testing::TestWithParam<Failure> {};

// Compiling doesn't report a bad text by itself; the evaluation passes the stored error on to the
// scope and returns an empty text. Syntax and evaluation errors can therefore be checked in the
// same way.
TEST_P(Fails, WithItsErrorNumber)
{
    Scope s;
    const Failure& c = GetParam();
    EXPECT_EQ(rt::Expression::compile(c.expression).evaluate(s.scope), "") << c.expression;
    EXPECT_EQ(s.scope.errorCode(), c.code) << c.expression;
    EXPECT_EQ(s.scope.errorDetail(), c.detail) << c.expression;
    EXPECT_FALSE(s.scope.errorText().empty());
}

// The position counts from 1 and in characters: after 'Я' the # stands at 5, though Я takes two
// bytes. An unexpected end is reported one past the last character with nothing after the colon. A
// malformed number is reported from its first digit, and a long remainder is cut. The f rows show
// that syntax comes first: f isn't bound, yet the error is 1010 and not 1012.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Fails,
    ::testing::Values(Failure{"", 1010, "1: "}, Failure{"   ", 1010, "4: "}, Failure{"1 +", 1010, "4: "},
                      Failure{"'abc", 1010, "1: 'abc"}, Failure{"(1", 1010, "3: "},
                      Failure{"1)", 1010, "2: )"}, Failure{"12x", 1010, "1: 12x"},
                      Failure{"0FGh", 1010, "1: 0FGh"}, Failure{"2b", 1010, "1: 2b"},
                      Failure{"1.", 1010, "1: 1."}, Failure{"1.5.2", 1010, "4: .2"},
                      Failure{"1 2", 1010, "3: 2"}, Failure{"a b", 1010, "3: b"},
                      Failure{"f(1,)", 1010, "5: )"}, Failure{"f(,1)", 1010, "3: ,1)"},
                      Failure{"1 == 1", 1010, "4: = 1"}, Failure{"1 != 1", 1010, "3: != 1"},
                      Failure{"B_1 := 2", 1010, "5: := 2"}, Failure{"B_1:=0", 1010, "4: :=0"},
                      Failure{"1 + not 0", 1010, "5: not 0"}, Failure{"'Я' # 1", 1010, "5: # 1"},
                      Failure{"and", 1010, "1: and"}, Failure{"«x»", 1010, "1: «x»"},
                      Failure{"1000000000000000000000000000000000", 1010, "1: 10000000000000000000"},
                      Failure{"1FFFFFFFFFFFFFFFFh", 1010, "1: 1FFFFFFFFFFFFFFFFh"}));

// An operator's failure leaves the detail empty, while a built-in's failure puts its name there.
// The row of nines has an empty detail too, so the literal itself compiled and it is the sum that
// goes out of range.
INSTANTIATE_TEST_SUITE_P(Evaluation, Fails,
                         ::testing::Values(Failure{"1 / 0", 1010, ""}, Failure{"1 % '0'", 1010, ""},
                                           Failure{"(-8) ^ 0.5", 1010, ""}, Failure{"10 ^ 31", 1010, ""},
                                           Failure{"9999999999999999999999999999999 + 1", 1010, ""},
                                           Failure{"all('x', 2000000)", 1010, "all"}));

// A plain name that isn't a variable is 1011 and a call that finds no function is 1012, so a
// procedure without parentheses and a variable with them count as unbound. Names are resolved even
// where the value isn't needed: choose(1, 'a', NOSUCH) fails, whereas a division by zero in an
// unchosen branch does not.
INSTANTIATE_TEST_SUITE_P(UnboundNames, Fails,
                         ::testing::Values(Failure{"NOSUCH", 1011, "NOSUCH"},
                                           Failure{"1 + nosuch", 1011, "nosuch"},
                                           Failure{"twice", 1011, "twice"}, Failure{"B_1(1)", 1012, "B_1"},
                                           Failure{"nosuch()", 1012, "nosuch"},
                                           Failure{"choose(1, 'a', NOSUCH)", 1011, "NOSUCH"},
                                           Failure{"0 and NOSUCH", 1011, "NOSUCH"}));

// Bound procedures and built-ins share error 78 but not the lower bound: args() is filled up with
// empty texts, while clip() fails. Even inlist, which takes a varying number of arguments, has an
// upper limit.
INSTANTIATE_TEST_SUITE_P(
    ArgumentCounts, Fails,
    ::testing::Values(
        Failure{"twice(1, 2)", 78, "twice"}, Failure{"args(1,2,3,4)", 78, "args"},
        Failure{"clip()", 78, "clip"}, Failure{"clip(1, 2)", 78, "clip"}, Failure{"today(1)", 78, "today"},
        Failure{"Date(1, 2)", 78, "Date"}, Failure{"choose(1, 2)", 78, "choose"},
        Failure{"inlist(1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26)", 78,
                "inlist"}));

// The limits turn a text that would recurse too far into an ordinary 1010. Each one is tried from
// both sides where a long but acceptable text exists.
TEST(Limits, DeepNestingFailsInsteadOfOverflowingTheStack)
{
    Scope s;
    const std::string deep = std::string(1000, '(') + "1" + std::string(1000, ')');
    EXPECT_EQ(rt::Expression::compile(deep).evaluate(s.scope), "");
    EXPECT_EQ(s.scope.errorCode(), 1010);

    std::string nested = "1";
    for (int i = 0; i < 60; ++i)
        nested = "(" + nested + ")";
    EXPECT_EQ(rt::Expression::compile(nested).evaluate(s.scope), "1");

    // A chain of + counts toward the depth although it has no parentheses, since each sum is the
    // left operand of the next; 300 of them are too many.
    std::string chain = "1";
    for (int i = 0; i < 300; ++i)
        chain += " + 1";
    EXPECT_EQ(rt::Expression::compile(chain).evaluate(s.scope), "");
    EXPECT_EQ(s.scope.errorCode(), 1010);

    // Joins are exempt from that: a thousand & operators in a row must work and give 1001 letters.
    std::string joins = "'a'";
    for (int i = 0; i < 1000; ++i)
        joins += " & 'a'";
    EXPECT_EQ(rt::Expression::compile(joins).evaluate(s.scope), std::string(1001, 'a'));

    // The length of the source is limited as well: apart from its 70000 blanks this is a valid
    // expression.
    EXPECT_EQ(rt::Expression::compile(std::string(70000, ' ') + "1").evaluate(s.scope), "");
    EXPECT_EQ(s.scope.errorCode(), 1010);
    // Each sign is a nesting level. Sixty fit and, being an even number, cancel out to 1; seventy
    // are too deep.
    EXPECT_EQ(rt::Expression::compile(std::string(60, '-') + "1").evaluate(s.scope), "1");
    EXPECT_EQ(rt::Expression::compile(std::string(70, '-') + "1").evaluate(s.scope), "");
}

// An empty result alone can't tell success from failure, so callers depend on the error code being
// reset even when the value is ''.
TEST(Errors, AnEmptyTextLiteralClearsThePendingError)
{
    Scope s;
    rt::Expression::compile("nosuch").evaluate(s.scope);
    ASSERT_EQ(s.scope.errorCode(), 1011);
    EXPECT_EQ(s.scope.errorText(), "Не найдена переменная");
    EXPECT_EQ(rt::evaluateText("''", s.scope), "");
    EXPECT_EQ(s.scope.errorCode(), 0);
    EXPECT_EQ(s.scope.errorText(), "");
}

// The exact wording is fixed here for one expression per error code: 1010, 1011, 1012 and 78, in
// that order. The shared scope also shows that a new error replaces the previous one.
TEST(Errors, TextsAreTheRuntimesOwn)
{
    Scope s;
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1 +", "Неверное выражение"},
        {"nosuch", "Не найдена переменная"},
        {"nosuch()", "Нет в BIND"},
        {"twice(1, 2)", "Вызов функции с неверным количеством параметров"},
    };
    for (const auto& [text, message] : cases) {
        rt::evaluateText(text, s.scope);
        EXPECT_EQ(s.scope.errorText(), message) << text;
    }
}

TEST(Errors, AnyGoodEvaluationClearsTheErrorFirst)
{
    Scope s;
    rt::evaluateText("1 +", s.scope);
    ASSERT_NE(s.scope.errorCode(), 0);
    EXPECT_EQ(rt::evaluateText("1 + 1", s.scope), "2");
    EXPECT_EQ(s.scope.errorCode(), 0);
}

// Compiling needs no bindings: X is bound nowhere and the text still compiles, because names are
// looked up at evaluation. The broken text has six characters, so its error stands at 7, where the
// closing parenthesis is missing.
TEST(Compile, ReportsSyntaxBeforeAnyScope)
{
    const rt::Expression good = rt::Expression::compile("clip(X) & 1");
    EXPECT_TRUE(good.compiled());
    EXPECT_EQ(good.source(), "clip(X) & 1");
    const rt::Expression bad = rt::Expression::compile("clip(X");
    EXPECT_FALSE(bad.compiled());
    EXPECT_EQ(bad.compileError(), 1010);
    EXPECT_EQ(bad.compileErrorDetail(), "7: ");
    // An expression that was never given a text counts as not compiled.
    EXPECT_FALSE(rt::Expression().compiled());
}

} // namespace

namespace {

// Program threads run on stacks of 256 KiB: the deepest texts the limits allow must fit in one.
void* evaluateDeepest(void* result)
{
    // The bindings, the texts and the compiler's recursion all share this thread's small stack, so
    // the test covers compiling as well as evaluating.
    rt::Bindings scope;
    std::string nested = "1";
    // Each round adds the call, the minus and the inner parentheses. abs undoes the minus every
    // time, so the value stays 1.
    for (int i = 0; i < 21; ++i) // three nesting levels each: 63
        nested = "abs(-(" + nested + "))";
    std::string chain = "1";
    // The sum is 1 - 198 = -197. Subtraction groups from the left, so the tree gets one level
    // deeper with each term.
    for (int i = 0; i < 198; ++i)
        chain += " - 1";
    const std::string texts[] = {nested, chain, std::string(63, '(') + "1" + std::string(63, ')')};
    // The string belongs to the test that starts the thread and must live until the join.
    std::string& out = *static_cast<std::string*>(result);
    for (const std::string& text : texts)
        out += rt::Expression::compile(text).evaluate(scope) + ";";
    return nullptr;
}

// A stack overflow would end the whole test program instead of failing an expectation, so reaching
// the last line is already part of the result.
TEST(Limits, TheDeepestTextsFitASmallStack)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // std::thread offers no way to set a stack size, which is why the thread is made with
    // pthreads.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    std::string result;
    // ASSERT leaves the test if the thread can't be created, as there would be no valid thread to
    // join.
    ASSERT_EQ(pthread_create(&thread, &attr, evaluateDeepest, &result), 0);
    // The join has to come before result is read, because the other thread writes to it without a
    // lock.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(result, "1;-197;1;");
}

} // namespace
