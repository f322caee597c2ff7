// AnyCLS with its loop over a table of a data folder and a stand-in of the XML class, and CvtCHR,
// run as formulas on a program thread.
#include "reports/class_functions.h"

#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "library/dialogs/job_state.h"
#include "reports/class_instances.h"
#include "reports/loop_class.h"
#include "reports/tests/lookups_fixture.h"
#include "reports/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reports {
namespace {

// A stand-in of the XML class: it counts the operations it is handed.
int standInOperations = 0;

// Both arguments are ignored. If the registry did hand an operation on, the answer "operated" and
// the counter would both show it.
class XmlStandIn : public ClassInstance {
public:
    std::string operate(std::string_view, std::string_view) override
    {
        ++standInOperations;
        return "operated";
    }
};

class ClassFunctionsTest : public testing::LookupsTest {
protected:
    void SetUp() override
    {
        LookupsTest::SetUp();
        // The factory in place is kept so that TearDown can put it back; otherwise a later user of
        // "XML" would still get XmlStandIn.
        savedXml_ = classKindFactory("XML");
        registerClassKind("XML", [] { return std::make_unique<XmlStandIn>(); });
        standInOperations = 0;
        std::vector<testdata::Values> records;
        // CODV rises with the ID, so ordering by either field gives the same sequence. IDO splits
        // the rows in two groups: r1, r3, r4 under o1 and r2, r5 under o2.
        for (auto [id, ido, codv] : {std::tuple{"r1", "o1", "1"},
                                     {"r2", "o2", "2"},
                                     {"r3", "o1", "3"},
                                     {"r4", "o1", "4"},
                                     {"r5", "o2", "5"}})
            records.push_back(
                {{"AA131:ID", id}, {"AA131:IDO", ido}, {"AA131:CODV", codv}, {"AA131:IDU", id}});
        seed("AA131", records);
    }
    void TearDown() override
    {
        registerClassKind("XML", savedXml_);
        LookupsTest::TearDown();
    }

private:
    ClassFactory savedXml_;
};

struct FormulaCase {
    std::string formula;
    std::string result;
};

// The formulas run one after another and build on each other: a row that reads ERR checks what the
// row before it left, so nothing may be put between such a pair.
void expectAll(const std::vector<FormulaCase>& cases)
{
    for (const FormulaCase& c : cases)
        EXPECT_EQ(rt::evaluateText(c.formula), c.result) << c.formula;
}

// Gives null when the name is not held or belongs to another class. The pointer is good only while
// the instance lives, so callers must read through it before KILL.
const LoopCLS* loopNamed(std::string_view name)
{
    return dynamic_cast<const LoopCLS*>(findClassInstance(name));
}

// How many times the thread has the table open.
int openCount(const char* label)
{
    // The count is read from the current table, so this call naming the table has to come first.
    data::TableDirectory("HAND", label);
    return *data::currentTable().USEF1;
}

TEST_F(ClassFunctionsTest, TheRegistryAnswersEveryWordAndItsErrors)
{
    withFormulas([] {
        const std::string loop = rt::evaluateText("AnyCLS('x', 'INIT', 'loop')");
        ASSERT_FALSE(loop.empty());
        EXPECT_NE(loop, "0");
        // The blanks and small letters around the class word do not matter, and each instance gets
        // a number of its own.
        const std::string xml = rt::evaluateText("AnyCLS('doc', 'INIT', ' xml ')");
        ASSERT_FALSE(xml.empty());
        EXPECT_NE(xml, loop);
        // Instance names share one space across the classes: 'X' is refused as XML because 'x' is
        // already a LOOP. A setting word with a parameter stores it and answers with it; with a
        // blank parameter it answers with what is stored, as GROUP shows. Apostrophes inside a
        // formula's text are doubled, so ''a;b:=c'' reaches the loop in single ones.
        expectAll({
            {"AnyCLS('X', 'INIT', 'XML')", ""},
            {"ERR", "Уже используется! X>LOOP"},
            {"AnyCLS('y', 'INIT', 'TREE')", ""},
            {"ERR", "TREE - неизвестный CLASS"},
            {"AnyCLS('nobody', 'KILL', '')", ""},
            {"ERR", "NOBODY - не найден AnyCLS! Функция - KILL"},
            {"AnyCLS('x', ' run', '')", ""},
            {"ERR", "X - не найден AnyCLS! Функция - RUN"},
            // An XML instance is only looked up: its number, the operation not handed to it.
            {"AnyCLS('DOC', 'GET', '')", xml},
            {"AnyCLS('doc', 'exe', 'NEXT')", xml},
            {"ERR", ""},
            // A LOOP instance gets the word and, after a blank, its parameter.
            {"AnyCLS('x', 'EXE', 'JUMP 1')", ""},
            {"ERR", "LoopCLS.JUMP - неизвестное действие с CLASS"},
            {"AnyCLS('x', 'EXE', '')", ""},
            {"ERR", "LoopCLS. - неизвестное действие с CLASS"},
            {"AnyCLS('x', 'EXE', 'USE')", "Нет параметра!"},
            {"AnyCLS('x', 'EXE', 'USE NOTABLE')", "Error USE! NOTABLE"},
            {"AnyCLS('x', 'EXE', 'stop A>5')", "A>5"},
            {"AnyCLS('x', 'GET', 'STOP')", "A>5"},
            {"AnyCLS('x', 'EXE', 'GROUP AA131:IDO')", "AA131:IDO"},
            {"AnyCLS('x', 'EXE', 'GROUP  ')", "AA131:IDO"},
            {"AnyCLS('x', 'EXE', 'ORDER')", ""},
            // The settings text: both names; a blank after ";" makes the second name unknown.
            {"AnyCLS('x', 'EXE', 'INIT STOP:=A>6;FILTER:=B=1')", ""},
            {"AnyCLS('x', 'EXE', 'STOP') & '|' & AnyCLS('x', 'EXE', 'FILTER')", "A>6|B=1"},
            {"AnyCLS('x', 'EXE', 'INIT STOP:=C>1; FILTER:=D=1')", ""},
            {"AnyCLS('x', 'EXE', 'STOP') & '|' & AnyCLS('x', 'EXE', 'FILTER')", "C>1|B=1"},
            // Apostrophes protect ";" and ":="; a blank item ends the text.
            {"AnyCLS('x', 'EXE', 'INIT vfilter:=AA131:ID=''a;b:=c'';;ORDER:=+AA131:ID')", ""},
            {"AnyCLS('x', 'EXE', 'VFILTER') & '|' & AnyCLS('x', 'EXE', 'ORDER')", "AA131:ID='a;b:=c'|"},
            {"T_('LoopCLS', '') & T_('LoopCLS1', '')", ""},
            {"AnyCLS('x', 'KILL', '')", ""},
            {"ERR", ""},
            {"AnyCLS('x', 'GET', '')", ""},
            {"ERR", "X - не найден AnyCLS! Функция - GET"},
            {"AnyCLS('doc', 'KILL', '')", ""},
        });
        // GET and EXE were both sent to the XML instance above, and neither reached operate.
        EXPECT_EQ(standInOperations, 0);
        EXPECT_EQ(classInstanceCount("LOOP") + classInstanceCount("XML"), 0);

        // Names are upper-cased and cut to 40 characters.
        const std::string longName(45, 'a');
        // 45 letters are cut to 40, and so are the 42 of the next line, which therefore meet the
        // same instance and are refused. KILL cuts the long name the same way and finds it.
        EXPECT_FALSE(rt::evaluateText("AnyCLS('" + longName + "', 'INIT', 'LOOP')").empty());
        EXPECT_EQ(rt::evaluateText("AnyCLS('" + std::string(40, 'A') + "zz', 'INIT', 'LOOP')"), "");
        EXPECT_EQ(lib::ERR(), "Уже используется! " + std::string(40, 'A') + ">LOOP");
        EXPECT_EQ(rt::evaluateText("AnyCLS('" + longName + "', 'KILL', '')"), "");
        EXPECT_EQ(classInstanceCount("LOOP"), 0);
    });
}

TEST_F(ClassFunctionsTest, InTheEditorsTestModesNothingHappens)
{
    withFormulas([] {
        for (int mode : {1, 2, 3}) {
            lib::setTestMode(mode);
            // A text put in beforehand shows that the refusal leaves ERR alone, unlike the
            // registry's own errors.
            lib::setERR("before");
            EXPECT_EQ(rt::evaluateText("AnyCLS('t', 'INIT', 'LOOP')"), "Rutime only!") << mode;
            EXPECT_EQ(lib::ERR(), "before");
            EXPECT_EQ(classInstanceCount("LOOP"), 0);
        }
        lib::setTestMode(0);
        EXPECT_FALSE(rt::evaluateText("AnyCLS('t', 'INIT', 'LOOP')").empty());
        // KILL is refused in a test mode as well, so the instance made in mode 0 is still counted
        // until the mode is 0 again.
        lib::setTestMode(1);
        EXPECT_EQ(rt::evaluateText("AnyCLS('t', 'KILL', '')"), "Rutime only!");
        lib::setTestMode(0);
        EXPECT_EQ(classInstanceCount("LOOP"), 1);
        EXPECT_EQ(rt::evaluateText("AnyCLS('t', 'KILL', '')"), "");
    });
}

// One loop over AA131 through "EXE": its settings, the rows its NEXT delivers (the IDs joined by
// ","), its counters and those of the job state afterwards.
struct LoopCase {
    const char* what;
    std::vector<std::string> settings; // the words handed to EXE before the first NEXT
    std::string rows;
    // count is the loop's COUNT, the rows it read up to the end; passed is its ABSPOS, the rows
    // that got through the filter; jobCount is COUNT of the job state afterwards.
    int count, passed, jobCount;
};

TEST_F(ClassFunctionsTest, ALoopWalksATableWithItsConditions)
{
    // Traced for filter and stop together: r1 passes, r2 is read but filtered out, r3 passes and
    // r4 ends the loop without being counted, so COUNT is 3 and ABSPOS 2. Rows that VFILTER leaves
    // out are not counted at all: of five rows, three are read and three pass. An order naming an
    // unknown field delivers nothing, yet the job's COUNT is set to 0.
    const LoopCase cases[] = {
        {"every row in the order", {"USE AA131", "ORDER +AA131:ID"}, "r1,r2,r3,r4,r5", 5, 5, 5},
        {"the stop condition true on the first row", {"USE AA131", "STOP AA131:ID='r1'"}, "", 0, 0, 0},
        {"a filter false for every row", {"USE AA131", "FILTER AA131:CODV>100"}, "", 5, 0, 0},
        {"filter and stop from the settings text",
         {"USE AA131", "INIT FILTER:=AA131:IDO='o1';STOP:=AA131:ID='r4';ORDER:=+AA131:ID"},
         "r1,r3",
         3,
         2,
         2},
        {"the view's filter and a descending order",
         {"USE AA131:", "VFILTER AA131:CODV>=3", "ORDER -AA131:ID"},
         "r5,r4,r3",
         3,
         3,
         3},
        {"the label in small letters, two tables named",
         {"USE aa131 ", "USE AA12", "ORDER +AA131:CODV"},
         "r1,r2,r3,r4,r5",
         5,
         5,
         5},
        {"no table named: the job state keeps its counters", {"STOP 1=1"}, "", 0, 0, 9},
        {"an order that names no field", {"USE AA131", "ORDER +AA131:NOFIELD"}, "", 0, 0, 0},
    };
    withFormulas([&] {
        BindAllTables("1");
        // Taken before the first loop, so that each case can show that its instance gave the table
        // back.
        const int before = openCount("AA131");
        for (const LoopCase& c : cases) {
            SCOPED_TRACE(c.what);
            lib::JobState& job = lib::jobState();
            // A value no case reaches by counting: where it is still 9 at the end, the loop did
            // not touch the job state, as expected when no table was named.
            job.COUNT = 9;
            job.ABSPOS = 9;
            ASSERT_FALSE(rt::evaluateText("AnyCLS('walk', 'INIT', 'LOOP')").empty());
            for (const std::string& word : c.settings) {
                // The word goes into a formula as a quoted text, so its apostrophes are doubled:
                // AA131:ID='r1' is written AA131:ID=''r1''.
                std::string quoted;
                for (char ch : word)
                    quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
                rt::evaluateText("AnyCLS('walk', 'EXE', '" + quoted + "')");
            }
            std::string rows;
            // Twenty is well above the five rows there are, so a loop that does not come to its
            // end fails on the rows instead of hanging the test.
            for (int guard = 0; guard < 20; ++guard) {
                const std::string answer = rt::evaluateText("AnyCLS('walk', 'EXE', 'NEXT')");
                if (answer == "33")
                    break;
                ASSERT_EQ(answer, "");
                rows += (rows.empty() ? "" : ",") + rt::evaluateText("clip(AA131:ID)");
                // While rows are delivered, the job's COUNT follows the loop's ABSPOS, the rows
                // passed, and not the loop's own COUNT.
                EXPECT_EQ(job.COUNT, loopNamed("walk")->ABSPOS);
            }
            EXPECT_EQ(rows, c.rows);
            const LoopCLS* loop = loopNamed("walk");
            EXPECT_EQ(loop->COUNT, c.count);
            EXPECT_EQ(loop->ABSPOS, c.passed);
            EXPECT_EQ(job.COUNT, c.jobCount);
            // After the end every NEXT answers "33".
            EXPECT_EQ(rt::evaluateText("AnyCLS('walk', 'EXE', 'NEXT')"), "33");
            EXPECT_EQ(rt::evaluateText("AnyCLS('walk', 'KILL', '')"), "");
            // Compared after KILL, so it covers the loops that ended early and those that found
            // nothing as well as the full walk.
            EXPECT_EQ(openCount("AA131"), before);
        }
    });
}

TEST_F(ClassFunctionsTest, ALoopClosedOnTheWayEndsAndGivesItsTableBackWhenDisposed)
{
    withFormulas([] {
        BindAllTables("1");
        const int before = openCount("AA131");
        // USE takes the table's number in place of its label; this test goes through the number.
        const std::string number = std::to_string(data::tableNumber("AA131"));
        expectAll({
            {"AnyCLS('w', 'INIT', 'LOOP') > 0", "1"},
            {"AnyCLS('w', 'EXE', 'USE " + number + "') & AnyCLS('w', 'EXE', 'ORDER +AA131:ID')", "+AA131:ID"},
            {"AnyCLS('w', 'EXE', 'CLOSE')", ""}, // before the loop started: nothing to close
            {"AnyCLS('w', 'EXE', 'NEXT') & clip(AA131:ID)", "r1"},
            {"AnyCLS('w', 'EXE', 'NEXT') & clip(AA131:ID)", "r2"},
        });
        // One more than before: the table is held from the loop's start, and two NEXT calls still
        // hold it only once.
        EXPECT_EQ(openCount("AA131"), before + 1);
        expectAll({
            {"AnyCLS('w', 'EXE', 'CLOSE')", ""},
            {"AnyCLS('w', 'EXE', 'NEXT')", "33"},
            {"AnyCLS('w', 'KILL', '')", ""},
        });
        // Read after both CLOSE and KILL, so it shows that the table is given back by then, not
        // which of the two did it.
        EXPECT_EQ(openCount("AA131"), before);
        // An instance that opened a table and is disposed of with the thread's state gives it back too.
        expectAll({
            {"AnyCLS('v', 'INIT', 'LOOP') > 0", "1"},
            {"AnyCLS('v', 'EXE', 'USE AA131') & AnyCLS('v', 'EXE', 'NEXT')", ""},
        });
        EXPECT_EQ(openCount("AA131"), before + 1);
        // Drops the thread's instances without any KILL; the count on the next line falls back
        // only if destroying a loop closes its table.
        formulaState().classes.reset();
        EXPECT_EQ(openCount("AA131"), before);
    });
}

struct ConversionCase {
    std::string mode, text, result;
};

TEST_F(ClassFunctionsTest, CvtCHRConvertsBetweenTheCodePages)
{
    // D0 is "Р" in Windows-1251, but 98 stands for no letter there and is kept as the control
    // character U+0098, written C2 98 in UTF-8. Keeping it lets the way back restore "И".
    const std::string capitalI = "Р\xC2\x98"; // "И" (D0 98) read as Windows-1251 characters
    // An empty mode or "1" reads the UTF-8 bytes as Windows-1251 characters: "П" is D0 9F and
    // becomes "Рџ", while plain Latin letters stay as they are. Modes "2" and "A", in either case,
    // go the other way, with "?" for what cannot be converted: the six bytes of "Привет" give six
    // of them.
    const ConversionCase cases[] = {
        {"", "Привет", "РџСЂРёРІРµС‚"},
        {"1", "abc", "abc"},
        {" 2", "Привет", "РџСЂРёРІРµС‚"}, // only the first character of the mode counts
        {"2", "РџСЂРёРІРµС‚", "Привет"},
        {"A", "РџСЂРёРІРµС‚ ", "Привет "},
        {"a", "РџСЂРёРІРµС‚", "Привет"},
        {"", "И", capitalI},
        {"2", capitalI, "И"},
        {"2", "Привет", "??????"}, // its Windows-1251 bytes are no UTF-8
        {"2", "中x", "?x"},        // no Windows-1251 counterpart
        {"A", "", ""},
        {"", "   ", ""},
    };
    withFormulas([&] {
        // An old value first, so the cases with an empty result prove that CvtCHR writes BS_2 then
        // too.
        formulaState().BS_2 = "old";
        for (const ConversionCase& c : cases) {
            EXPECT_EQ(CvtCHR(c.mode, c.text), c.result) << c.mode << "|" << c.text;
            EXPECT_EQ(formulaState().BS_2, c.result);
        }
        // The same conversion there and back inside one formula; BS_2 ends with the outer call's
        // result, because the inner call runs first.
        expectAll(
            {{"CvtCHR('2', CvtCHR('', 'Ёлка №5 – «ёж»'))", "Ёлка №5 – «ёж»"}, {"BS_2", "Ёлка №5 – «ёж»"}});
    });
}

} // namespace
} // namespace reports
