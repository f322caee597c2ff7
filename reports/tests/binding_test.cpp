/*
 * Checks what a formula can reach on a thread: the vocabulary's functions, the variable groups and
 * the texts given when a call is refused. Bindings, variables and the test mode are set up per
 * thread, so most tests run their body through withVocabulary or onFreshThread and start without
 * what an earlier test left behind. BindAll comes first on such a thread, and BindJobNames then
 * adds or replaces the names that belong to a running job. Tables of cases drive the RuntimeOnly
 * guard, ParamValue and the variables' types. The last test lets two threads share one scope and
 * fixes the order of their steps with promises.
 */
#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include "reports/formula_functions.h"
#include "reports/tests/formula_test_support.h"

namespace reports {
namespace {

using testing::errorCode;
using testing::eval;
using testing::onFreshThread;
using testing::withVocabulary;

// Names are compared in their normalName form, so two spellings that normalise alike count as a
// duplicate. The two ASSERTs keep the index into byCount within 0 to 11; the twelve expected
// counts add up to the 146 names.
TEST(Vocabulary, HoldsTheLanguagesNamesOnceEach)
{
    const auto names = vocabulary();
    EXPECT_EQ(names.size(), 146u);
    std::set<std::string> seen;
    int byCount[12] = {};
    for (const auto& n : names) {
        EXPECT_TRUE(seen.insert(rt::normalName(n.name)).second) << n.name;
        ASSERT_GE(n.parameters, 0);
        ASSERT_LE(n.parameters, 11);
        ++byCount[n.parameters];
    }
    const int expected[12] = {3, 37, 44, 32, 13, 9, 3, 2, 0, 2, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(byCount[i], expected[i]) << i << " parameters";
}

// The functions are bound before the variable groups: none of the groups' names may be one of them.
TEST(Vocabulary, NoVariableOfTheGroupsIsNamedLikeAFunction)
{
    // These two are functions besides those the vocabulary lists. They have to be written in
    // normalName's form, because the set is searched with normalised labels.
    std::set<std::string> functions{"BINDALL", "COMPILEFIND"};
    for (const auto& n : vocabulary())
        functions.insert(rt::normalName(n.name));
    FormulaState& state = formulaState();
    for (int g = 0; g < FormulaState::GroupCount; ++g) {
        const rt::BoundRecord& group = state.group(g);
        for (int f = 0; f < group.fieldCount(); ++f)
            EXPECT_FALSE(functions.contains(rt::normalName(group.fieldLabel(f)))) << group.fieldLabel(f);
    }
}

// The names still answering "Er <name>": this list shrinks as the rest of the language is built.
TEST(Vocabulary, ListsThePlaceholdersStillBound)
{
    // A function that gets a real implementation is added here; otherwise the test still expects
    // its name among the placeholders.
    const std::vector<std::string> built = {
        "BreakPRG", "Filtr",  "DelLF",   "SPATH",  "PRG",     "TmpERR", "ERR_",    "NewID",
        "TASD",     "TUNAS",  "FieVal",  "GetVal", "Find1",   "SinS",   "CvtHB",   "COLORDIAL",
        "CALC",     "SMonth", "SQLData", "T_",     "TS_",     "TAS",    "MkEXP",   "SetVal",
        "Find",     "CarCdr", "Money",   "TT_",    "ScanSTR", "ChWord", "FILEDIAL"};
    std::vector<std::string> expected;
    for (const auto& n : vocabulary())
        if (std::find(built.begin(), built.end(), n.name) == built.end())
            expected.emplace_back(n.name);
    // These twelve follow the vocabulary's names, and the vectors are compared element by element,
    // so the order counts as well as the content.
    for (const char* name :
         {"TDN", "TD", "TDF", "GrTS", "S_", "SB_", "SN_", "ST_", "SV_", "Writeln", "SETPAR", "MakeTAB"})
        expected.emplace_back(name);
    EXPECT_EQ(placeholderNames(), expected);
    // Catches a name in built that the vocabulary lacks: it would remove nothing from expected,
    // which would then be longer than 146 - 31 + 12 = 127.
    EXPECT_EQ(expected.size(), 146u - built.size() + 12u);
}

TEST(Vocabulary, EveryNameAnswersOnABoundThread)
{
    withVocabulary([] {
        const std::vector<std::string> placeholders = placeholderNames();
        for (const auto& n : vocabulary()) {
            EXPECT_TRUE(rt::currentBindings().isBound(n.name)) << n.name;
            if (std::find(placeholders.begin(), placeholders.end(), std::string(n.name)) !=
                placeholders.end()) {
                // Fewer arguments than listed: the rest arrive empty.
                EXPECT_EQ(eval(std::string(n.name) + "()"), "Er " + std::string(n.name));
                // A placeholder's "Er" text is an ordinary answer to the evaluator, so the error
                // code stays 0 and only ERR tells of it.
                EXPECT_EQ(errorCode(), 0) << n.name;
                EXPECT_EQ(ERR(), "Er " + std::string(n.name));
            } else {
                // Functions already built answer differently with no arguments, so only the
                // evaluation itself is checked, not the result.
                eval(std::string(n.name) + "()");
                EXPECT_EQ(errorCode(), 0) << n.name;
            }
        }
    });
}

TEST(BindAll, BindsOncePerThread)
{
    onFreshThread([] {
        EXPECT_FALSE(rt::currentBindings().isBound("Filtr"));
        EXPECT_EQ(BindAll("ALL"), "1");
        EXPECT_EQ(BindAll("ALL"), "");
        EXPECT_EQ(BindAll(""), "");
        EXPECT_EQ(ERR(), "");
    });
    // The earlier binding belonged to another thread, so this one binds afresh and gets "1" again.
    onFreshThread([] { EXPECT_EQ(BindAll(""), "1"); });
}

TEST(BindAll, DesignTimeBindsTheStubs)
{
    onFreshThread([] {
        BindAll("");
        // The stubs accept whatever number of arguments they are given, none included, so a
        // formula being designed gets this text and not a parameter count error.
        for (const char* f :
             {"TD(1)", "TD('x')", "MakeTAB()", "XlsEX(1,2,3,4)", "Writeln()", "SETPAR(1,2,3,4,5)"})
            EXPECT_EQ(eval(f), "RunTime only.") << f;
        // The job start rebinds only its eleven names: MakeTAB and XlsEX stay stubs.
        BindJobNames();
        EXPECT_EQ(eval("TD(1)"), "Er TD");
        EXPECT_EQ(eval("MakeTAB(1)"), "RunTime only.");
        EXPECT_EQ(eval("XlsEX(1)"), "RunTime only.");
    });
}

// Bound with "ALL", MakeTAB answers as a placeholder at once, while TD is an unknown function
// until BindJobNames. The second BindJobNames shows that repeating it does no harm, and SV_ shows
// that a fourth argument is an error once the real names are bound.
TEST(BindAll, RunTimeLeavesJobNamesUnboundUntilAJobStarts)
{
    onFreshThread([] {
        BindAll("ALL");
        EXPECT_EQ(eval("TD(1)"), "");
        EXPECT_EQ(errorCode(), rt::ExprErr::UnknownFunction);
        EXPECT_EQ(eval("MakeTAB(1)"), "Er MakeTAB");
        BindJobNames();
        BindJobNames();
        EXPECT_EQ(eval("TD(1)"), "Er TD");
        EXPECT_EQ(eval("SV_(1,2,3)"), "Er SV_");
        EXPECT_EQ(eval("SV_(1,2,3,4)"), "");
        EXPECT_EQ(errorCode(), rt::ExprErr::WrongParameterCount);
    });
}

TEST(BindAll, GrCountWithoutArgumentsGetsOneEmptyParameter)
{
    std::vector<std::string> seen;
    setFormulaFunction("GrCount", [&seen](Params p) {
        seen.assign(p.begin(), p.end());
        return std::string("7");
    });
    withVocabulary([] { EXPECT_EQ(eval("GrCount()=7"), "1"); });
    // The handler holds a reference to the local seen, so it must be taken out before the test
    // ends; the last line then finds the placeholder again.
    setFormulaFunction("GrCount", {});
    EXPECT_EQ(seen, std::vector<std::string>{""});
    withVocabulary([] { EXPECT_EQ(eval("GrCount()"), "Er GrCount"); });
}

// One call of RuntimeOnly: the test mode, the kind asked for, whether it refuses, and the text ERR
// holds afterwards.
struct GuardCase {
    int mode;
    int kind;
    bool refused;
    const char* err;
};

// Kind 0 is refused in modes 1 to 3 with a text of its own, kind 2 in modes 1 and 3, kind 3 in
// mode 3 alone, and kind 1 in modes 3 and 4.
const GuardCase guardCases[] = {
    {0, 0, false, ""},
    {0, 1, false, ""},
    {0, 2, false, ""},
    {0, 3, false, ""},
    {1, 0, true, "Runtime only !"},
    {1, 1, false, ""},
    {1, 2, true, "Runtime only. или TESt1 !"},
    {1, 3, false, ""},
    {2, 0, true, "Runtime only !"},
    {2, 1, false, ""},
    {2, 2, false, ""},
    {2, 3, false, ""},
    {3, 0, true, "Runtime only !"},
    {3, 1, true, "Runtime only. или TESt1 !"},
    {3, 2, true, "Runtime only. или TESt1 !"},
    {3, 3, true, "Runtime only. или TESt1 !"},
    {4, 1, true, "Runtime only. или TESt1 !"},
};

class RuntimeOnlyTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(RuntimeOnlyTest, RefusesByKindAndTestMode)
{
    const GuardCase c = GetParam();
    onFreshThread([c] {
        // An old text is put in first, so the rows with an empty err prove that a call which
        // passes clears ERR too.
        setERR("old");
        setTestMode(c.mode);
        EXPECT_EQ(RuntimeOnly(c.kind), c.refused);
        EXPECT_EQ(ERR(), c.err);
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, RuntimeOnlyTest, ::testing::ValuesIn(guardCases));

TEST(RuntimeOnly, GuardedFunctionsAnswerWithTheGuardsText)
{
    withVocabulary([] {
        setTestMode(1);
        EXPECT_EQ(eval("PRG('B_1 := 5')"), "Runtime only. или TESt1 !");
        // B_1 is still empty: the guard refused PRG before the assignment ran, it did not merely
        // replace the answer.
        EXPECT_EQ(eval("B_1"), "");
        EXPECT_EQ(eval("TS_('A', 'x')"), "Runtime only. или TESt1 !");
        EXPECT_EQ(eval("COLORDIAL('', '')"), "#FFFFFF"); // kind 3 acts in test mode 1 (cancelled here)
        setTestMode(3);
        EXPECT_EQ(eval("COLORDIAL('', '')"), "");
        setTestMode(0);
        EXPECT_EQ(eval("PRG('B_1 := 5')"), "5");
    });
}

struct ParamCase {
    const char* text;
    const char* value;
};

// Leading blanks and line breaks go, while inner breaks and trailing blanks of a real text stay. A
// text that opens with a tag is kept in the cases where the tag is closed and becomes empty where
// it is not.
const ParamCase paramCases[] = {
    {"\r\n", ""},
    {"", ""},
    {"   ", ""},
    {"\r\n\r\n  ", ""},
    {"   <b>x", ""},
    {"<placeholder>", ""},
    {"<b>bold</b>", "<b>bold</b>"},
    {"  <i>x</i> ", "<i>x</i> "},
    {"   word", "word"},
    {"a\r\nb", "a\r\nb"},
};

class ParamValueTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamValueTest, NormalisesOptionalParameters)
{
    EXPECT_EQ(ParamValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParamValueTest, ::testing::ValuesIn(paramCases));

struct VariableCase {
    const char* assignment; // a program for PRG
    const char* read;
    const char* value;
};

// Numbers wrap to the variable's width: 3000000000 - 4294967296 = -1294967296 for M1_I1, 70000 -
// 65536 = 4464 for TS, and 257 - 256 = 1 for YESHTML. Texts of fixed width are cut or filled with
// blanks: SUM1 holds one character, NFM 39, and R_1 has length 15000 whatever it was given.
const VariableCase variableCases[] = {
    {"B_1 := 'abc'", "B_1", "abc"},
    {"B_20 := 1+1", "B_20", "2"},
    {"M_30 := 'x'", "M_30", "x"},
    {"M_I10 := 70000", "M_I10", "70000"},
    {"M1_I1 := 3000000000", "M1_I1", "-1294967296"},
    {"M2_5 := 'q'", "M2_5", "q"},
    {"BS_1 := 'w'", "BS_1", "w"},
    {"SUM1 := 'xy'", "SUM1", "x"},
    {"SUM1 := ''", "'[' & SUM1 & ']'", "[ ]"},
    {"R_1 := 'r'", "len(R_1)", "15000"},
    {"NS := 3; COUNTER := 9", "COUNTER", "9"},
    {"NC := 12", "NC", "12"},
    {"TS := 70000", "TS", "4464"},
    {"YESHTML := 257", "YESHTML", "1"},
    {"NFM := all('x', 50)", "len(NFM)", "39"},
    {"ERR := 'oops'", "ERR", "oops"},
    {"RTMESS := 'long'", "RTMESS", "long"},
};

class VariableTest : public ::testing::TestWithParam<VariableCase> {};

TEST_P(VariableTest, GroupsAreBoundWithTheirTypes)
{
    const VariableCase c = GetParam();
    withVocabulary([c] {
        // PRG is called directly and the value read back by a formula, so both must reach the same
        // bound variable.
        PRG(c.assignment);
        EXPECT_EQ(eval(c.read), c.value) << c.assignment;
    });
}

INSTANTIATE_TEST_SUITE_P(Groups, VariableTest, ::testing::ValuesIn(variableCases));

TEST(Variables, AreThoseOfTheThread)
{
    withVocabulary([] {
        formulaState().B[0] = "mine";
        formulaState().job.NC = 4;
        EXPECT_EQ(eval("B_1 & NC"), "mine4");
        // The inner thread runs while the outer one still holds its values; "0" is an empty B_1
        // followed by its own NC of zero.
        onFreshThread([] {
            BindAll("ALL");
            EXPECT_EQ(eval("B_1 & NC"), "0");
        });
    });
}

// Two threads whose states are bound into one scope in turn: the later one's names stay when the
// earlier one ends, and go with their own thread.
TEST(Variables, ThreadsBindingOneScopeInTurnTakeOutOnlyTheirOwn)
{
    rt::Bindings scope;
    // The promises force the order: first binds, second binds over it, first ends, second reads.
    // Without them the threads could change the shared scope at the same moment.
    std::promise<void> firstBound, firstMayEnd, secondBound, secondMayRead;
    std::string readBySecond;
    std::thread first([&] {
        rt::CurrentBindingsScope in(scope);
        BindAll("ALL");
        formulaState().B[0] = "first";
        firstBound.set_value();
        firstMayEnd.get_future().wait();
    });
    firstBound.get_future().wait();
    std::thread second([&] {
        rt::CurrentBindingsScope in(scope);
        BindAll("ALL");
        formulaState().B[0] = "second";
        secondBound.set_value();
        secondMayRead.get_future().wait();
        readBySecond = eval("B_1 & M_I1");
    });
    secondBound.get_future().wait();
    firstMayEnd.set_value();
    first.join();
    // Released only after first has been joined, so the read happens when first's names have
    // already been taken out.
    secondMayRead.set_value();
    second.join();
    EXPECT_EQ(readBySecond, "second0");
    rt::CurrentBindingsScope in(scope);
    // With both threads gone the name must be unknown; a name left behind would refer to the
    // variables of an ended thread.
    EXPECT_EQ(eval("B_1"), "");
    EXPECT_EQ(errorCode(), rt::ExprErr::UnknownVariable);
}

} // namespace
} // namespace reports
