// The line list's rules, as tables of cases: each list is written as its lines' kinds and texts
// ("SELECT:a" a SELECT line with PROG "a", "F:x" an output column "x", "END").
#include "reports/format_editor/line_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace reports::format_editor {
namespace {

// Words are split on whitespace, so a kind or text in the notation cannot contain a space. The
// current line is counted from 1, and 0 stands for no current line: "SELECT:a F:x END" with 2
// makes the column "x" current.
LineList listOf(const std::string& text, std::size_t current)
{
    LineList list;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        JobLine line;
        // Without a colon, find gives npos and substr(0, npos) takes the whole word, so "END"
        // becomes the kind as it stands.
        const std::size_t colon = word.find(':');
        line.TYP = word.substr(0, colon);
        // F exists only in this notation: an output column is stored with a blank TYP.
        if (line.TYP == "F")
            line.TYP.clear();
        // The test is needed because npos + 1 wraps to 0, which would copy the whole word "END"
        // into PROG.
        if (colon != std::string::npos)
            line.PROG = word.substr(colon + 1);
        list.lines.push_back(line);
    }
    list.current = current;
    return list;
}

// Reverses listOf for kinds and texts only. Changes to the current line or to other columns such
// as NNO do not show in the result, so tests of those must compare them directly.
std::string textOf(const LineList& list)
{
    std::string out;
    for (const JobLine& l : list.lines) {
        // Every line adds at least one character, so an empty result means the first line, which
        // takes no space before it.
        out += out.empty() ? "" : " ";
        out += l.TYP.empty() ? "F" : l.TYP;
        if (!l.PROG.empty())
            out += ":" + l.PROG;
    }
    return out;
}

// Here done is the expected return value and after the whole expected list. A refused operation
// repeats before in after, which proves that the list was left untouched.
struct ListCase {
    const char* name;
    const char* before;
    std::size_t current;
    std::function<bool(LineList&)> operation;
    bool done;
    const char* after;
};

bool remove(LineList& l)
{
    return l.remove();
}
bool up(LineList& l)
{
    return l.moveUp();
}
bool down(LineList& l)
{
    return l.moveDown();
}
bool duplicate(LineList& l)
{
    return l.duplicate();
}

class LineListCases : public ::testing::TestWithParam<ListCase> {};

// Both checks are EXPECT, so a wrong return value does not hide what happened to the list. The
// operation must run first, because it changes the list in place.
TEST_P(LineListCases, KeepBlocksPaired)
{
    const ListCase& c = GetParam();
    LineList list = listOf(c.before, c.current);
    EXPECT_EQ(c.operation(list), c.done);
    EXPECT_EQ(textOf(list), c.after);
}

const ListCase ListCases[] = {
    {"deleting a SELECT removes its own END past a nested block", "SELECT:a SELECT:b F:x END END F:y", 1,
     remove, true, "SELECT:b F:x END F:y"},
    {"deleting a SELECT without nesting removes the first END after it", "SELECT:a F:x END SELECT:b END", 1,
     remove, true, "F:x SELECT:b END"},
    {"deleting an inner SELECT removes the inner END", "SELECT:a SELECT:b F:x END END", 2, remove, true,
     "SELECT:a F:x END"},
    {"deleting an IF removes its own ENDIF past a nested IF", "IF:a IF:b F:x ENDIF F:z ENDIF", 1, remove,
     true, "IF:b F:x ENDIF F:z"},
    {"an END below the first line is not deleted", "SELECT:a END", 2, remove, false, "SELECT:a END"},
    {"an END as the first line is deleted", "END F:x", 1, remove, true, "F:x"},
    {"any other line goes alone", "F:x F:y", 2, remove, true, "F:x"},
    {"without a current line nothing is deleted", "F:x", 0, remove, false, "F:x"},
    {"an END does not move up onto the only SELECT above it", "F:x SELECT:a END", 3, up, false,
     "F:x SELECT:a END"},
    {"an END moves up onto an inner SELECT", "SELECT:a SELECT:b END END", 3, up, true,
     "SELECT:a END SELECT:b END"},
    {"an ENDIF does not move up onto the only IF above it", "IF:a ENDIF", 2, up, false, "IF:a ENDIF"},
    {"a SELECT does not move down onto its own END", "SELECT:a END F:x", 1, down, false, "SELECT:a END F:x"},
    {"a SELECT moves down onto an END that closes an outer block", "SELECT:a SELECT:b END END", 2, down, true,
     "SELECT:a END SELECT:b END"},
    {"the first line does not move up", "F:x F:y", 1, up, false, "F:x F:y"},
    {"the last line does not move down", "F:x F:y", 2, down, false, "F:x F:y"},
    {"a column moves down", "F:x F:y", 1, down, true, "F:y F:x"},
    {"a SELECT is duplicated with an END of its own", "SELECT:a F:x END", 1, duplicate, true,
     "SELECT:a SELECT:a END F:x END"},
    {"an IF is duplicated with an ENDIF of its own", "IF:a ENDIF", 1, duplicate, true,
     "IF:a IF:a ENDIF ENDIF"},
    {"an END is not duplicated", "SELECT:a END", 2, duplicate, false, "SELECT:a END"},
    {"a column is duplicated alone", "F:x", 1, duplicate, true, "F:x F:x"},
};

// GoogleTest allows no spaces in test names, so the row's index from 0 is used: case3 is the IF
// with a nested IF. A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(LineList, LineListCases, ::testing::ValuesIn(ListCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LineList, HoldsAtMost255Lines)
{
    struct Case {
        const char* name;
        std::size_t lines;
        std::size_t added;
        bool done;
    };
    // A block goes in whole or not at all: 253 + 2 = 255 fits, while 254 + 2 = 256 is refused
    // without adding even the first line.
    const Case cases[] = {{"a block at 254 lines adds nothing", 254, 2, false},
                          {"a block at 253 lines adds both lines", 253, 2, true},
                          {"a field at 255 lines adds nothing", 255, 1, false},
                          {"a field at 254 lines is added", 254, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list;
        list.lines.resize(c.lines);
        list.current = 1;
        EXPECT_EQ(list.insert(std::vector<JobLine>(c.added)), c.done);
        EXPECT_EQ(list.lines.size(), c.done ? c.lines + c.added : c.lines);
    }
    LineList full;
    full.lines.resize(255);
    full.current = 1;
    // addField keeps the same limit as insert: a 256th line is refused.
    EXPECT_FALSE(full.addField({"AA15:NAME", "Название", "STRING", "@S20"}));
}

// The steps share one list and depend on their order. Each added line becomes the current one, so
// the next goes below it: the field lands at index 1, the formulas at 2 and 3, and "F:y" is pushed
// to the end.
TEST(LineList, AddsFieldsAndFormulasAfterTheCurrentLine)
{
    LineList list = listOf("F:x F:y", 1);
    EXPECT_FALSE(list.addField({"AA15:KNUM", "Ключ", "KEY", ""}));
    EXPECT_FALSE(list.addField({"AA15:KNUM", "Ключ", "KEYFIELD", ""}));
    // ASSERT stops the test here, since index 1 exists even after a refusal and the checks below
    // would then read "F:y".
    ASSERT_TRUE(list.addField({"AA15:PIC", "Картинка\r\nвторая строка", "BLOB", "@S20"}));
    EXPECT_EQ(list.current, 2u);
    EXPECT_EQ(list.lines[1].PROG, "'AA15:PIC'");
    // Only the text before the line break becomes the description.
    EXPECT_EQ(list.lines[1].DESCR, "Картинка");
    EXPECT_EQ(list.lines[1].FRM, "@S20");
    EXPECT_FALSE(list.addFormula("   "));
    ASSERT_TRUE(list.addFormula("B_1 := 2"));
    // This reference must not be used after the next addFormula, since growing the list can
    // invalidate it.
    const JobLine& f = list.lines[2];
    EXPECT_EQ(f.TYP, "FORMULA");
    EXPECT_EQ(f.FRM, "@S20");
    EXPECT_EQ(f.DESCR, "?");
    // The assignment gets N, while the plain field name added next leaves NNO blank.
    EXPECT_EQ(f.NNO, "N");
    ASSERT_TRUE(list.addFormula("AA15:NAME"));
    EXPECT_EQ(list.lines[3].NNO, "");
}

TEST(LineList, StepsTheColumnSwitches)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* nno;
        std::function<bool(LineList&)> press;
        int times;
        const char* after;
    };
    auto various = [](LineList& l) { return l.stepDistinct(); };
    auto noView = [](LineList& l) { return l.switchNoView(); };
    // The distinct switch runs blank, D, d, blank, and from N it goes to D. NoView turns any other
    // value into N and N into blank. A SELECT accepts NoView but not the distinct switch; an END
    // refuses NoView.
    const Case cases[] = {
        {"Разные three times returns to blank", "F", "", various, 3, ""},
        {"Разные once gives D", "F", "", various, 1, "D"},
        {"Разные twice gives d", "F", "", various, 2, "d"},
        {"Разные replaces N by D", "F", "N", various, 1, "D"},
        {"Разные leaves an operation line", "SELECT", "", various, 1, ""},
        {"NoView switches on", "F", "", noView, 1, "N"},
        {"NoView switches off", "F", "N", noView, 1, ""},
        {"NoView replaces d", "F", "d", noView, 1, "N"},
        {"NoView on a SELECT", "SELECT", "", noView, 1, "N"},
        {"NoView leaves an END", "END", "", noView, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list = listOf(c.kind, 1);
        // listOf leaves NNO blank, so the starting value is set by hand.
        list.lines[0].NNO = c.nno;
        for (int i = 0; i < c.times; ++i)
            c.press(list);
        EXPECT_EQ(list.lines[0].NNO, c.after);
    }
}

TEST(LineList, SetsAndClearsTheTotalRules)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* tr;
        const char* sr;
        char rule;
        char letter;
        const char* trAfter;
        const char* srAfter;
    };
    // Rule 'T' writes TR and 'S' writes SR; giving the letter already there clears it. The other
    // column survives if it holds the same letter or if both are placements: A in TR leaves B in
    // SR, but R in TR clears T from SR.
    const Case cases[] = {
        {"Total sets T", "F", "", "", 'T', 'T', "T", ""},
        {"Total again clears it", "F", "T", "", 'T', 'T', "", ""},
        {"В Tot clears a different subtotal rule", "F", "", "T", 'T', 'R', "R", ""},
        {"Subtot keeps the same letter in TR", "F", "T", "", 'S', 'T', "T", "T"},
        {"До Tot keeps a placement in SR", "F", "", "B", 'T', 'A', "A", "B"},
        {"До Sub clears a sum in TR", "F", "T", "", 'S', 'A', "", "A"},
        {"После (SUBTOTAL) again clears it", "F", "", "B", 'S', 'B', "", ""},
        {"refused on a SELECT", "SELECT", "", "", 'T', 'T', "", ""},
        {"refused on an END", "END", "", "", 'S', 'T', "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list = listOf(c.kind, 1);
        list.lines[0].TR = c.tr;
        list.lines[0].SR = c.sr;
        list.setTotal(c.rule, c.letter);
        // Both columns are compared, because setting one can clear the other.
        EXPECT_EQ(list.lines[0].TR, c.trAfter);
        EXPECT_EQ(list.lines[0].SR, c.srAfter);
    }
}

TEST(LineList, DerivesTheKindColumn)
{
    struct Case {
        const char* typ;
        const char* prog;
        const char* sel;
    };
    // For a SELECT the result comes from PROG, the word before the parenthesis: "BROWSE(AA15)"
    // gives BROWSE. HTMLTD becomes lower case with an underscore in front, and a STRING line gives
    // blank.
    const Case cases[] = {{"END", "", "END"},
                          {"IFBREAK", "x", "IFBREAK"},
                          {"SELECT", "BROWSE(AA15)", "BROWSE"},
                          {"SELECT", "SELECT(AA15)", "SELECT"},
                          {"HTMLTD", "x", "_htmltd"},
                          {"STRING", "AA15:NAME", ""}};
    for (const Case& c : cases) {
        JobLine line;
        line.TYP = c.typ;
        line.PROG = c.prog;
        EXPECT_EQ(lineSel(line), c.sel) << c.typ;
    }
}

} // namespace
} // namespace reports::format_editor
