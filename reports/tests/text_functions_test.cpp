/*
 * Checks the text, number, date and path functions of the formula language, mainly through tables
 * of inputs and expected texts. Formula rows go through the evaluator, so they also cover how
 * arguments are parsed and what is left in ERR. Path rows call PathPart directly, without the
 * vocabulary. Two separate tests handle what a table cannot: the process's current folder, which
 * has to be put back, and formulas that evaluate themselves.
 */
#include <filesystem>

#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::errorCode;
using testing::eval;
using testing::withVocabulary;

// Formulas evaluated on a thread with the vocabulary: the value and ERR afterwards.
struct FormulaCase {
    // Written in the formula language, where a doubled apostrophe inside a literal stands for one:
    // Filtr('''abc''') hands Filtr the text 'abc' with its apostrophes.
    const char* formula;
    // Numbers are compared as text too, and padding counts: SMonth fills a Russian month name with
    // blanks to eight characters.
    const char* value;
    const char* err; // nullptr: not checked
};

// CarCdr takes one piece for 2, the first two for '+2' and all after the first for '-1': 'a,b,c'
// gives b, then a,b, then b,c. Past the end, 5 gives nothing but '+5' the whole text. CvtHB with
// ZZ writes base 36: 36 is 1*36 + 0, so 10, and 1295 is 35*36 + 35, so ZZ. SQLData reads four
// characters as day, month and a year with its low byte first: 221 + 7*256 = 2013. A failed CALC
// returns its source text and leaves the message in ERR, unless the second argument is 'q'.
const FormulaCase formulaCases[] = {
    {"CALC('1+2', '')", "3", ""},
    {"CALC('', '')", "", nullptr},
    {"CALC('1+', '')", "1+", "1010 Неверное выражение"},
    {"CALC('1+', 'q')", "1+", ""},
    {"CALC('nosuch', '')", "nosuch", "1011 Не найдена переменная"},
    {"Filtr('')", "2", nullptr},
    {"Filtr('0')", "", nullptr},
    {"Filtr('1=1')", "1", nullptr},
    {"Filtr('''abc''')", "1", nullptr},
    {"Filtr(''' ''')", "", nullptr},
    {"Filtr('1+')", "", "1+ 1010 Неверное выражение"},
    {"ERR_('')", "", nullptr},
    {"CALC('1+','') & '|' & ERR_('')", "1+|1010 Неверное выражение", "1010 Неверное выражение"},
    {"CALC('1+','') & '|' & ERR_('1')", "1+|1010 Неверное выражение", ""},
    {"CALC('1+','') & '|' & TmpERR('') & '|' & TmpERR('')", "1+|1010 Неверное выражение|", ""},
    {"BreakPRG('1')", "1", ""},
    {"BreakPRG(' 0 ')", "0", ""},
    {"BreakPRG('')", "0", ""},
    {"SinS('a b', '')", "'a b'", nullptr},
    {"SinS('ab', '')", "ab", nullptr},
    {"SinS('ab  ', '\"')", "\"ab\"", nullptr},
    {"ChWord('aXbxc', 'x', '-', '')", "a-b-c", nullptr},
    {"ChWord('aXbxc', 'x', '-', '1')", "a-bxc", nullptr},
    {"ChWord('aXbxc', 'x', '-', '1,2')", "aXb-c", nullptr},
    {"ChWord('abc', 'x', '-', '')", "abc", nullptr},
    {"ChWord('a b c  ', ' ', '_', '')", "a_b_c", nullptr},
    {"ChWord('ааБб', 'б', 'в', '')", "аавв", nullptr},
    {"ChWord('xx', 'x', 'xx', '')", "xxxx", nullptr},
    {"ChWord('abc', '', '-', '')", "abc", nullptr},
    {"DelLF('a' & chr(13) & chr(10) & 'b' & chr(13) & chr(10))", "a b", nullptr},
    {"CarCdr(2, 'a,b,c', ',')", "b", nullptr},
    {"CarCdr('+2', 'a,b,c', ',')", "a,b", nullptr},
    {"CarCdr('-1', 'a,b,c', ',')", "b,c", nullptr},
    {"CarCdr(2, 'a  b', '')", "b", nullptr},
    {"CarCdr(2, 'a, b', ',')", " b", nullptr},
    {"CarCdr(5, 'a,b', ',')", "", nullptr},
    {"CarCdr('+5', 'a,b', ',')", "a,b", nullptr},
    {"CarCdr('a', 'a,b', ',')", "", nullptr},
    {"CarCdr(0, 'a,b', ',')", "", nullptr},
    {"CarCdr(2, 'a,,c', ',')", "", nullptr},
    {"CarCdr(3, 'a,,c', ',')", "c", nullptr},
    {"CarCdr(3, 'a,b,', ',')", "", nullptr},
    {"CarCdr('+3', 'a,b,c', ',')", "a,b,c", nullptr},
    {"CarCdr('-3', 'a,b,c', ',')", "", nullptr},
    {"CarCdr(2, 'aXbxc', 'x')", "b", nullptr},
    {"CarCdr(2, 'a; b', '; ')", "b", nullptr},
    {"CvtHB('H', '0')", "0h", nullptr},
    {"CvtHB('H', '255')", "0FFh", nullptr},
    {"CvtHB('h', '-1')", "0FFFFFFFFh", nullptr},
    {"CvtHB('', 'FFh')", "255", nullptr},
    {"CvtHB('', '101b')", "5", nullptr},
    {"CvtHB('', '12')", "12", nullptr},
    {"CvtHB('', '-5')", "-5", nullptr},
    {"CvtHB('', 'B_1')", "", nullptr},
    {"CvtHB('', 'h)+PRG(''B_1:=1'')')", "", nullptr},
    {"CvtHB('ZZ', '36')", "10", nullptr},
    {"CvtHB('ZZ', '1295')", "ZZ", nullptr},
    {"CvtHB('Z', '35')", "Z", nullptr},
    {"CvtHB('HH', '10')", "A", nullptr},
    {"CvtHB('B', '5')", "0101b", nullptr},
    {"CvtHB('B', '0')", "0b", nullptr},
    {"CvtHB('S', 'A 1')", "412031", nullptr},
    {"CvtHB('S', 'Я')", "DF", nullptr},
    {"CvtHB('5', '-1')", "FFFFFFFF", nullptr},
    {"CvtHB('5', '255')", "000000FF", nullptr},
    {"SMonth('5', '2')", "May", nullptr},
    {"SMonth('5', 'sql')", "May", nullptr},
    {"SMonth('0', '1')", "", nullptr},
    {"SMonth('1', '1')", "января  ", nullptr},
    {"SMonth(' 9', '')", "Сентябрь", nullptr},
    {"SMonth('3', 'x')", "Март    ", nullptr},
    {"SMonth(Date(12, 25, 2020), '')", "Декабрь ", nullptr},
    {"SMonth('-2', '')", "", nullptr},
    {"SQLData(Date(1, 5, 2013), '1')", "'05-01-2013'", nullptr},
    {"SQLData(Date(1, 5, 2013), '11')", "'2013-01-05'", nullptr},
    {"SQLData(Date(1, 5, 2013), '2')", "'5-Jan-2013'", nullptr},
    {"SQLData('05-01-2013', '3')", "'2013-01-05'", nullptr},
    {"SQLData(Date(1, 5, 2013), '4')", "#2013-01-05#", nullptr},
    {"SQLData(chr(5) & chr(1) & chr(221) & chr(7), '') = Date(1, 5, 2013)", "1", nullptr},
    {"SQLData('ab', '')", "0", nullptr},
    {"Money('1', '', '')", "Один рубль копеек", nullptr},
    {"Money('21.05', '', '')", "Двадцать один рубль 05 копеек", nullptr},
    {"Money('1002', '', '')", "Одна тысяча два рубля копеек", nullptr},
    {"Money('11001', '', '')", "Одиннадцать тысяч один рубль копеек", nullptr},
    {"Money('2000000', '', '')", "Два миллиона рублей копеек", nullptr},
    {"Money('0.5', '', '')", "Ноль рублей 50 копеек", nullptr},
    {"Money('11', 'руб.', 'коп.')", "Одиннадцать руб. 00 коп.", nullptr},
    {"Money('0', '', '')", "Ноль рублей копеек", nullptr},
    {"Money('0', 'руб.', 'коп.')", "Ноль руб. 00 коп.", nullptr},
    {"Money('abc', '', '')", "abc", "Не цифра!"},
    {"Money('345.21', '', '')", "Триста сорок пять рублей 21 копейка", nullptr},
    {"Money('1000000000', '', '')", "Один миллиард рублей копеек", nullptr},
    {"Money('15000000', '', '')", "Пятнадцать миллионов рублей копеек", nullptr},
    {"Money('2.12', '', '')", "Два рубля 12 копеек", nullptr},
    {"Money('12345678901234567', '', '')", "Ошибка :12345678901234567", nullptr},
    {"Money('-5', '', '')", "Ноль пять рублей копеек", nullptr},
    {"len(NewID('')) & len(NewID('x'))", "3232", nullptr},
    {"COLORDIAL('', '')", "#FFFFFF", nullptr},
    {"COLORDIAL('t', '1')", "-1", nullptr},
    {"FILEDIAL('t', 'Все|*.*', 'file', '', '')", "", nullptr},
};

class FormulaTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTest, AnswersAsDescribed)
{
    const FormulaCase c = GetParam();
    withVocabulary([c] {
        // Must come before the ERR check, because the evaluation is what sets ERR.
        EXPECT_EQ(eval(c.formula), c.value) << c.formula;
        // An empty string is a real expectation, that no message was left; only a null pointer
        // skips the check.
        if (c.err) {
            EXPECT_EQ(ERR(), c.err) << c.formula;
        }
    });
}

// No name generator is given, so the tests are numbered by table position; the formula printed on
// failure identifies the row.
INSTANTIATE_TEST_SUITE_P(TextFunctions, FormulaTest, ::testing::ValuesIn(formulaCases));

struct PathCase {
    const char* mode;
    const char* path;
    const char* part;
};

// The part after "\!" names a table inside the file and is not taken for a path level: DIR still
// ends at C:\D\, EXT is TPS, and FILE keeps the table while FILE1 gives the bare F. The mode
// ignores letter case. A dot in a folder name does not start an extension, and a missing part or
// an unknown mode gives an empty text.
const PathCase pathCases[] = {
    {"TAB", "C:\\D\\F.TPS\\!T1", "T1"},
    {"EXT", "C:\\D\\F.TPS\\!T1", "TPS"},
    {"DIR", "C:\\D\\F.TPS\\!T1", "C:\\D\\"},
    {"FILE1", "C:\\D\\F.TPS\\!T1", "F"},
    {"file", "C:\\D\\F.TPS\\!T1", "F.TPS\\!T1"},
    {"DIR", "F.TPS", ""},
    {"FILE", "F.TPS  ", "F.TPS"},
    {"EXT", "C:\\D\\F", ""},
    {"TAB", "C:\\D\\F.TPS", ""},
    {"EXT", "C:\\A.B\\F.TXT", "TXT"},
    {"XYZ", "C:\\D\\F", ""},
};

class PathPartTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartTest, TakesThePart)
{
    EXPECT_EQ(PathPart(GetParam().mode, GetParam().path), GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathPartTest, ::testing::ValuesIn(pathCases));

TEST(TextFunctions, SpathChangesTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is saved here and restored at the
    // end; otherwise later tests would resolve relative paths elsewhere.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    withVocabulary([&] {
        // Trailing blanks are dropped before the folder is changed, and the answer is the new
        // folder.
        EXPECT_EQ(SPATH(temp.string() + "  "), temp.string());
        EXPECT_EQ(SPATH(""), std::filesystem::current_path().string());
        SPATH("/no/such/folder/here");
        // A folder that does not exist raises no exception; the failure shows only in the error
        // code.
        EXPECT_EQ(errorCode(), 3);
    });
    std::filesystem::current_path(before);
}

TEST(TextFunctions, NestedEvaluationIsBounded)
{
    withVocabulary([] {
        // A formula that evaluates itself ends with an error instead of exhausting the stack.
        formulaState().B[0] = "CALC(B_1, '')";
        // B_1 holds a formula that evaluates B_1 again, so the nesting would not end by itself.
        // When the limit is reached the innermost CALC fails and returns its source text; that
        // text is the same at every level, so it comes out unchanged.
        EXPECT_EQ(eval("CALC(B_1, '')"), "CALC(B_1, '')");
        // PRG needs the same limit, here reached through B_2.
        formulaState().B[1] = "PRG(B_2)";
        EXPECT_EQ(eval("PRG(B_2)"), "PRG(B_2)");
    });
}

} // namespace
} // namespace reports
