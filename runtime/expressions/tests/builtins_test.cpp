// Every built-in function, with its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/expressions/expression.h"
#include "runtime/expressions/program.h"
#include "runtime/values/date_time.h"

namespace {

// One row: an expression and the exact text it must give. Results are compared as text, so a row
// also pins how a number is written: 1.50 becomes "1.5", which is why len(1.50) is 3.
struct Case {
    const char* expression;
    const char* value;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is named by its
// expression; without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.expression;
}

// Pins the clock around each row, since today() and clock() would otherwise give a different
// answer on every run.
class Builtin : public ::testing::TestWithParam<Case> {
protected:
    // The time 09:05:00 is what the clock() row relies on: 9 * 3600 + 5 * 60 = 32700 seconds, or
    // 3270000 hundredths, plus 1 gives 3270001.
    void SetUp() override { rt::setFixedNow(rt::dayNumber(2024, 3, 5), rt::timeNumber(9, 5, 0)); }
    void TearDown() override { rt::clearFixedNow(); }
};

// The scope has no names bound, so a row can use just literals, operators and built-ins. The error
// code is checked besides the text because a failed evaluation also returns a text, the empty one.
TEST_P(Builtin, Gives)
{
    rt::Bindings scope;
    const Case& c = GetParam();
    EXPECT_EQ(rt::evaluateText(c.expression, scope), c.value) << c.expression;
    EXPECT_EQ(scope.errorCode(), 0) << c.expression << " " << scope.errorDetail();
}

// The joined '|' makes trailing blanks and empty results visible. Positions and lengths count
// characters, not UTF-8 bytes: sub('Привет', 2, 3) is "рив". A negative start of sub counts from
// the end, and 0 is taken as 1. The third argument of instring is a step and the fourth a start:
// in 'xabab' step 2 from position 1 tries positions 1 and 3, missing the matches at 2 and 4, while
// from 2 it hits at once.
INSTANTIATE_TEST_SUITE_P(
    Texts, Builtin,
    ::testing::Values(
        Case{"clip('ab  ') & '|'", "ab|"}, Case{"clip('  ab') & '|'", "  ab|"},
        Case{"clip('   ') & '|'", "|"}, Case{"CLIP(12)", "12"}, Case{"left('  ab') & '|'", "ab  |"},
        Case{"left('  ab', 3) & '|'", "ab |"}, Case{"left('abcdef', 3)", "abc"},
        Case{"left('ab', 0) & '|'", "|"}, Case{"right('ab  ')", "  ab"}, Case{"right('ab', 4)", "  ab"},
        Case{"right('abcdef', 3)", "def"}, Case{"right('Жук  ', 5)", "  Жук"}, Case{"all('ab', 5)", "ababa"},
        Case{"len(all('-'))", "255"}, Case{"all('', 5) & '|'", "|"}, Case{"all('x', 0) & '|'", "|"},
        Case{"all('яб', 3)", "ябя"}, Case{"sub('abcdef', 2, 3)", "bcd"}, Case{"sub('abcdef', 4)", "def"},
        Case{"sub('abcdef', -2)", "ef"}, Case{"sub('abcdef', -2, 1)", "e"}, Case{"sub('abcdef', 0, 2)", "ab"},
        Case{"sub('abcdef', 7) & '|'", "|"}, Case{"sub('abcdef', 2, 0) & '|'", "|"},
        Case{"sub('Привет', 2, 3)", "рив"}, Case{"len('abc  ')", "5"}, Case{"len('')", "0"},
        Case{"len('Ёлка')", "4"}, Case{"len(1.50)", "3"}, Case{"instring('cd', 'abcdef')", "3"},
        Case{"instring('x', 'abc')", "0"}, Case{"instring('', 'abc')", "0"},
        Case{"instring('ab', 'abab', 1, 2)", "3"}, Case{"instring('ab', 'xabab', 2)", "0"},
        Case{"instring('ab', 'xabab', 2, 2)", "2"}, Case{"instring('в', 'Привет')", "4"},
        Case{"instring('a', 'a', 0, 0)", "1"}, Case{"upper('abc абв ё')", "ABC АБВ Ё"},
        Case{"lower('ABC АБВ Ё')", "abc абв ё"}));

// chr and val translate between Unicode text and the single-byte Windows-1251 codes, so Latin A is
// 65 but the look-alike Cyrillic А is 192. val reads the first character of a longer text. A
// character with no code in that page gives 63, the question mark, and chr outside 0 to 255 gives
// an empty text without raising an error.
INSTANTIATE_TEST_SUITE_P(Codes, Builtin,
                         ::testing::Values(Case{"chr(39)", "'"}, Case{"chr(65)", "A"}, Case{"chr(192)", "А"},
                                           Case{"chr(255)", "я"}, Case{"chr(168)", "Ё"},
                                           Case{"chr(185)", "№"}, Case{"chr(256) & '|'", "|"},
                                           Case{"chr(-1) & '|'", "|"}, Case{"val('A')", "65"},
                                           Case{"val('А')", "192"}, Case{"val('яблоко')", "255"},
                                           Case{"val('ё')", "184"}, Case{"val('')", "0"},
                                           Case{"val('€')", "136"}, Case{"val('😀')", "63"},
                                           Case{"val(chr(200)) = 200", "1"}));

// int cuts toward zero, while round takes halves away from zero. The second argument of round is a
// unit, not a number of digits: 1234 with unit 100 is 12.34 units, so 12, so 1200. A zero or
// negative unit falls back to whole numbers. The long abs row starts from the smallest 64-bit
// integer, whose absolute value no longer fits 64 bits, so the result has to move to the wider
// number form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Builtin,
    ::testing::Values(Case{"int(3.7)", "3"}, Case{"int(-3.7)", "-3"}, Case{"int('12.9')", "12"},
                      Case{"round(2.5)", "3"}, Case{"round(-2.5)", "-3"}, Case{"round(2.345, .01)", "2.35"},
                      Case{"round(1234, 100)", "1200"}, Case{"round(7, 0)", "7"}, Case{"round(7.5, -1)", "8"},
                      Case{"abs(-5)", "5"}, Case{"abs(5.5)", "5.5"}, Case{"abs('-0.25')", "0.25"},
                      Case{"abs(-9223372036854775807 - 1)", "9223372036854775808"},
                      Case{"numeric('12')", "1"}, Case{"numeric(' -1.5 ')", "1"}, Case{"numeric('1e3')", "0"},
                      Case{"numeric('')", "0"}, Case{"numeric(7)", "1"}));

// A date is a day count from 28 December 1800, which is day 0, so 1 January 1801 is day 4. The
// arguments are month, day, year, and overflow carries: month 13 of 2023 is January 2024, and 30
// February 2024 is 1 March because that February has 29 days. A year past 9999 gives 0, and the
// date parts of 0 or of non-numeric text are 0 too, without an error.
INSTANTIATE_TEST_SUITE_P(Dates, Builtin,
                         ::testing::Values(Case{"Date(1,1,1801)", "4"}, Case{"Date(12,28,1800)", "0"},
                                           Case{"Date(3,5,2024) = today()", "1"},
                                           Case{"Date(13,1,2023) = Date(1,1,2024)", "1"},
                                           Case{"Date(2,30,2024) = Date(3,1,2024)", "1"},
                                           Case{"Date(1,1,10000)", "0"}, Case{"year(today())", "2024"},
                                           Case{"month(today())", "3"}, Case{"day(today())", "5"},
                                           Case{"year(0)", "0"}, Case{"day('abc')", "0"},
                                           Case{"clock()", "3270001"}, Case{"today() + 1 > today()", "1"}));

// format fills the picture's width, hence two leading blanks to make ten characters, and deformat
// turns such text back into a plain value. An empty picture leaves the value as it is.
INSTANTIATE_TEST_SUITE_P(Pictures, Builtin,
                         ::testing::Values(Case{"format(1234.5, '@N10.2')", "  1,234.50"},
                                           Case{"format(Date(3,5,2024), '@D17')", "05.03.2024"},
                                           Case{"format('abcdef', '@S3')", "abc"},
                                           Case{"deformat('1,234.50', '@N10.2')", "1234.5"},
                                           Case{"deformat('05.03.2024', '@D17') = Date(3,5,2024)", "1"},
                                           Case{"format(5, '')", "5"}));

// With three arguments choose tests a condition, so choose(2, 'yes', 'no') is "yes"; with more it
// takes an index, and an index out of range picks the last choice. The 1 / 0 rows hold that a
// branch not chosen is never computed. inlist compares as the = operator does: 2 matches '02' and
// trailing blanks don't count.
INSTANTIATE_TEST_SUITE_P(
    Choices, Builtin,
    ::testing::Values(Case{"inlist('b', 'a', 'b', 'c')", "2"}, Case{"inlist('d', 'a', 'b')", "0"},
                      Case{"inlist(2, '1', '02')", "2"}, Case{"inlist('a ', 'a')", "1"},
                      Case{"choose(1 = 1, 'yes', 'no')", "yes"}, Case{"choose('', 'yes', 'no')", "no"},
                      Case{"choose(2, 'yes', 'no')", "yes"}, Case{"choose(2, 'a', 'b', 'c')", "b"},
                      Case{"choose(9, 'a', 'b', 'c')", "c"}, Case{"choose(0, 'a', 'b', 'c')", "c"},
                      Case{"choose(1 = 1, 'ok', 1 / 0)", "ok"}, Case{"choose(1, 'a', 'b', 1/0)", "a"}));

// Results are rounded to fifteen decimal places and lose trailing zeros, so Cos(1) ends in 814
// instead of 8140. The same rounding turns the tiny floating-point remainder of Sin(Acos(-1)) into
// a clean 0.
INSTANTIATE_TEST_SUITE_P(
    RealFunctions, Builtin,
    ::testing::Values(Case{"Sqrt(16)", "4"}, Case{"sqrt(2)", "1.414213562373095"}, Case{"SQRT(0)", "0"},
                      Case{"Sqrt('6.25')", "2.5"}, Case{"Loge(1)", "0"},
                      Case{"Loge(10)", "2.302585092994046"}, Case{"Log10(1000)", "3"},
                      Case{"Log10(0.001)", "-3"}, Case{"log10(2)", "0.301029995663981"}, Case{"Acos(1)", "0"},
                      Case{"Acos(-1)", "3.141592653589793"}, Case{"Asin(1)", "1.570796326794897"},
                      Case{"Atan(1)", "0.785398163397448"}, Case{"Atan(-1000000000)", "-1.570796325794897"},
                      Case{"Sin(0.5)", "0.479425538604203"}, Case{"Sin(Acos(-1))", "0"}, Case{"Cos(0)", "1"},
                      Case{"Cos(1)", "0.54030230586814"}, Case{"Tan(1)", "1.557407724654902"},
                      Case{"Tan(0)", "0"}, Case{"Sqrt(16) + 1", "5"}, Case{"Sqrt(16) ^ 0.5", "2"}));

// An argument outside the function's domain fails the whole evaluation, as a division by zero does.
TEST(BuiltinRealFunctions, ArgumentsOutsideTheDomainFail)
{
    // Two failures are told apart: 1010 for a value the function can't take, 78 for a wrong number
    // of arguments. In the row that joins 'a' to a failing Sqrt, the good part of the text is
    // dropped as well.
    struct Failing {
        const char* expression;
        int error;
    };
    for (const Failing& c :
         {Failing{"Sqrt(-1)", 1010}, Failing{"Loge(0)", 1010}, Failing{"Loge(-2)", 1010},
          Failing{"Log10(0)", 1010}, Failing{"Acos(1.5)", 1010}, Failing{"Asin(-2)", 1010},
          Failing{"'a' & Sqrt(-4)", 1010}, Failing{"Sin()", 78}, Failing{"Cos(1, 2)", 78}}) {
        // A new scope per row keeps an error code left by the previous row from passing for this
        // one's.
        rt::Bindings scope;
        EXPECT_EQ(rt::evaluateText(c.expression, scope), "") << c.expression;
        EXPECT_EQ(scope.errorCode(), c.error) << c.expression;
    }
}

// A new built-in has to go into the table at its sorted place, be named in the list below and
// raise the count at the end.
TEST(BuiltinTable, SortedByNameAndComplete)
{
    const auto all = rt::expr::builtins();
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    for (const char* name :
         {"CLIP",  "CHR",     "DATE",   "UPPER",    "LOWER", "SUB",   "LEN", "INSTRING", "LEFT",
          "RIGHT", "ALL",     "FORMAT", "DEFORMAT", "TODAY", "CLOCK", "INT", "ROUND",    "ABS",
          "VAL",   "NUMERIC", "INLIST", "CHOOSE",   "YEAR",  "MONTH", "DAY", "SQRT",     "LOGE",
          "LOG10", "ACOS",    "ASIN",   "ATAN",     "SIN",   "COS",   "TAN"})
        EXPECT_GE(rt::expr::findBuiltin(name), 0) << name;
    // An unknown name gives -1, which is why 0, the first table index, counts as found above.
    EXPECT_EQ(rt::expr::findBuiltin("NOSUCH"), -1);
    // The list above has 34 names, so an entry added to the table without being listed there fails
    // here.
    EXPECT_EQ(all.size(), 34u);
}

// Brackets the limit on a text's length: a million characters pass and two million fail with 1010.
// The last expression joins two halves that are each allowed, so the limit must hold for the &
// operator and not just inside the functions.
TEST(BuiltinLimits, LongResultsFail)
{
    rt::Bindings scope;
    EXPECT_EQ(rt::evaluateText("len(all('ab', 1000000))", scope), "1000000");
    EXPECT_EQ(rt::evaluateText("left('a', 2000000)", scope), "");
    EXPECT_EQ(scope.errorCode(), 1010);
    EXPECT_EQ(rt::evaluateText("all('x', 1000000) & all('x', 1000000)", scope), "");
    EXPECT_EQ(scope.errorCode(), 1010);
}

} // namespace
