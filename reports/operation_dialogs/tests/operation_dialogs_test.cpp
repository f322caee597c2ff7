// The operation dialog and the SQL dialog driven as a user drives them: what OK writes, what cancel
// keeps, the arrangement by operation, and the SQL tests against a real SQLite database through
// ODBC.
#include "reports/operation_dialogs/operation_dialogs.h"
#include "reports/operation_dialogs/operation_text.h"

#include "data/application_tables.h"
#include "library/dialogs/job_state.h"
#include "library/sql/tests/sql_test_support.h"
#include "library/sql/tests/sql_window_support.h"
#include "library/startup/start_app.h"
#include "library/stores/property_editor.h"
#include "library/testing/window_driver.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace reports {
namespace {

using opdlg::splitParts;

const std::string Blanks30(30, ' ');

// A table with a key of two components or more, for the key tests.
const rt::TableDescription& keyedTable(const rt::KeyDescription*& key)
{
    // The key pointer and the returned reference point into the application tables themselves, so
    // those must outlive the test. A table qualifies when its label equals its prefix and one of
    // its keys has two components or more; the first match wins.
    for (const rt::TableDescription& t : data::applicationTables())
        for (const rt::KeyDescription& k : t.keys)
            if (k.components.size() >= 2 && t.label == t.prefix) {
                key = &k;
                return t;
            }
    // Throwing makes a table set without such a key fail the test, where an empty result would let
    // it pass unnoticed.
    throw std::logic_error("no table with a key of two fields");
}

// GoogleTest builds a new fixture for each test, so replies, recorded calls and results don't leak
// from one test into the next. A test that opens several dialogs has to reset the flag itself.
class OperationDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The formula editor stands in: it records what it was asked and answers the next reply.
        lib::setFormulaEditor([this](const std::string& mode, const std::string&, const std::string& text,
                                     const std::string& caption) {
            // One call becomes one string of mode, caption and starting text; the second argument
            // is left out, so no test checks it.
            editorCalls.push_back(mode + "|" + caption + "|" + text);
            // With no reply queued the text comes back as it was, like an editor closed without a
            // change.
            return replies.empty() ? text : takeReply();
        });
    }
    void TearDown() override { lib::setFormulaEditor({}); }

    // Replies go out in the order they were queued. The list must not be empty here; both callers
    // check that first.
    std::string takeReply()
    {
        std::string r = replies.front();
        replies.erase(replies.begin());
        return r;
    }

    // Returns while the dialog is still open. The window is looked up by its full title, so a
    // wrong name or title shows up here.
    lib::DriverWindow open(const std::string& prog, const std::string& title = "строка")
    {
        // The text and the title are captured by value because the dialog still runs after this
        // method has returned and its parameters are gone.
        driver.start([this, prog, title] {
            result = OperationDialog(prog, title);
            done = true;
        });
        return driver.window(windowTitle(prog, title));
    }
    // The window title uses the bare table name: "SELECT(S5RISK)" with "строка" gives "S5RISK -
    // строка".
    static std::string windowTitle(const std::string& prog, const std::string& title)
    {
        return opdlg::readOperation(prog).NAME + " - " + title;
    }
    // Part 0 is the operation with its name and settings, part 5 the grand total, and entries
    // start at part 7 as pairs of entry and total group.
    std::vector<std::string> parts() const { return splitParts(result, "·"); }

    std::vector<std::string> replies;
    std::vector<std::string> editorCalls;
    std::string result;
    // Set after the dialog function has returned, so it tells a closed dialog from one that still
    // waits.
    bool done = false;
    lib::WindowDriver driver;
};

// An untouched SELECT still gets a grand total, written in capitals as 'ИТОГО:', while the totals
// of single entries use 'Итого:'. The four blanks before it are the unset settings of the total
// group.
TEST_F(OperationDialogTest, ASelectOnATableWithNothingSetWritesItsSevenParts)
{
    auto w = open("SELECT(S5RISK)");
    EXPECT_EQ(w.title(), "S5RISK - строка");
    EXPECT_FALSE(w.enabled("?SQLF"));
    EXPECT_TRUE(w.hidden("?Browse"));
    w.press("?OK");
    ASSERT_TRUE(done);
    const std::vector<std::string> p = parts();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], "SELECT(S5RISK)" + Blanks30);
    EXPECT_EQ(p[5], "    'ИТОГО:'");
    EXPECT_EQ(p[6], "");
}

// No settings follow the name in the text, which is what makes the dialog fill in 10 rows, 55
// columns and the two size choices. The settings are checked by reading the result back, not by
// comparing columns of text.
TEST_F(OperationDialogTest, ABrowseOpenedTheFirstTimeGetsItsDefaults)
{
    auto w = open("BROWSE(S5RISK)");
    EXPECT_FALSE(w.hidden("?Browse"));
    EXPECT_TRUE(w.hidden("?SQLF"));
    EXPECT_TRUE(w.hidden("?Totals"));
    EXPECT_TRUE(w.hidden("?EXITCOND"));
    EXPECT_EQ(w.value("?ROWMAX"), "10");
    EXPECT_EQ(w.value("?COLMAX"), "55");
    EXPECT_EQ(w.choice("?XDCF"), 2);
    EXPECT_EQ(w.choice("?YDCF"), 3);
    // The fixed size field follows its choice list: it is open only at choice 3, which is stored
    // as "F". The X list starts at 2 and the Y list at 3, so only the Y field is open at first.
    EXPECT_FALSE(w.enabled("?XFIX"));
    EXPECT_TRUE(w.enabled("?YFIX"));
    w.choose("?VID", 2).type("?YFIX", "40");
    w.choose("?XDCF", 3);
    EXPECT_TRUE(w.enabled("?XFIX"));
    // The answer to the colour dialog has to be prepared before the button press that opens it.
    driver.expectColourDialog(255);
    w.press("?SBG").check("?BLD");
    // The check box acts on the list at once, before anything is saved.
    EXPECT_EQ(w.font("?ENTRIES").style, rt::fontStyle::Bold);
    w.press("?OK");
    ASSERT_TRUE(done);
    const opdlg::BrowseSettings s = opdlg::readOperation(result).settings;
    // Choice lists count from 1 but this setting is stored from 0, so the second choice is written
    // as "1".
    EXPECT_EQ(s.VID, "1");
    EXPECT_EQ(s.ROWMAX, "10");
    EXPECT_EQ(s.COLMAX, "55");
    EXPECT_EQ(s.XDCF, "F");
    EXPECT_EQ(s.YDCF, "F");
    EXPECT_EQ(s.YFIX, "40");
    EXPECT_EQ(s.SBG, "255");
    EXPECT_EQ(s.BLD, "1");
}

// Only the text before the semicolon becomes the entry. "-NAME ; второе" loses its sign to the
// order column and its blanks, and leaves NAME.
TEST_F(OperationDialogTest, AnEntryTypedWithAMinusIsStoredDescending)
{
    auto w = open("SELECT(S5RISK)");
    replies = {"-NAME ; второе"};
    w.press("?ADDFORMULA");
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"EQU|Группа и начальное значение ключа|"}));
    EXPECT_EQ(w.rows("?ENTRIES"), (std::vector<std::vector<std::string>>{{"", "-", "NAME"}}));
    EXPECT_EQ(w.value("?ITOGO"), "'Итого:'");
    // Each press of the sort button flips the sign, so two presses bring the minus back and part 7
    // is " -NAME": a blank group, the sign, the formula.
    w.press("?SORT").press("?SORT").press("?OK");
    const std::vector<std::string> p = parts();
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[7], " -NAME");
    EXPECT_EQ(p[8], "    'Итого:'");
}

// The entry FIRST is added beforehand to tell the two operations apart: SELECT puts the key's
// fields after it, BROWSE drops it and keeps the key's fields alone.
TEST_F(OperationDialogTest, AKeyAddsItsFieldsAndABrowseKeyReplacesTheList)
{
    const rt::KeyDescription* key = nullptr;
    const rt::TableDescription& t = keyedTable(key);
    std::vector<std::vector<std::string>> expected;
    // A component holds the index of its field in the table, and the list shows that field's
    // label. The group column stays blank and the sign is a plus.
    for (const rt::KeyComponent& c : key->components)
        expected.push_back({"", "+", t.fields[c.field].label});
    for (const char* oper : {"SELECT", "BROWSE"}) {
        editorCalls.clear();
        done = false;
        auto w = open(std::string(oper) + "(" + t.label + ")");
        int keyRow = 0;
        // The row of the key is searched by its label, so the test doesn't depend on where the
        // list puts it. Rows count from 1, which leaves 0 to mean not found.
        for (int r = 1; r <= w.rowCount("?NAMES"); ++r)
            if (w.cell("?NAMES", r, 1) == key->label)
                keyRow = r;
        ASSERT_GT(keyRow, 0) << key->label;
        replies = {"FIRST"};
        w.press("?ADDFORMULA");
        w.choose("?NAMES", keyRow).press("?ADDFIELD");
        std::vector<std::vector<std::string>> shown = expected;
        if (std::string(oper) == "SELECT")
            shown.insert(shown.begin(), {"", "+", "FIRST"});
        EXPECT_EQ(w.rows("?ENTRIES"), shown) << oper;
        w.press("?CANCEL");
        EXPECT_EQ(result, std::string(oper) + "(" + t.label + ")");
    }
}

// The middle entry gets a group and total settings of its own and is then moved up, to show that
// these travel with the entry and don't stay with the row.
TEST_F(OperationDialogTest, EntriesMoveAndGoAndTheirTotalsAreKept)
{
    auto w = open("SELECT(S5RISK)·····    'ИТОГО:'·· +A·    'Итого:'· +B·    'Итого:'· +C·    'Итого:'");
    EXPECT_EQ(w.rowCount("?ENTRIES"), 3);
    w.choose("?ENTRIES", 2).type("?GRUP", "2").type("?NUMCOL", "4").check("?NOTOT");
    replies = {"'По B'"};
    w.press("?BITOGO");
    EXPECT_EQ(editorCalls.back(), "FORMULA|Итого:|'Итого:'");
    w.press("?UP");
    EXPECT_EQ(w.rows("?ENTRIES"),
              (std::vector<std::vector<std::string>>{{"2", "+", "B"}, {"", "+", "A"}, {"", "+", "C"}}));
    // C is now the third row. Without it two entries remain, so the text has 7 + 2 * 2 = 11 parts.
    w.choose("?ENTRIES", 3).press("?DELETE").press("?OK");
    const std::vector<std::string> p = parts();
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[7], "2+B");
    // The total group is written in fixed columns: "4" padded to two characters, "1" for the
    // checked box, a blank for the unset flag, then the formula.
    EXPECT_EQ(p[8], "4 1 'По B'");
    EXPECT_EQ(p[9], " +A");
}

// The second row is selected for the delete, yet A goes as well: in a BROWSE the list is treated
// as a whole, so single entries are neither moved nor removed.
TEST_F(OperationDialogTest, ABrowseDeleteEmptiesTheListAndMovesDoNothing)
{
    auto w = open("BROWSE(S5RISK)······· +A·· +B·");
    w.choose("?ENTRIES", 2).press("?UP");
    EXPECT_EQ(w.cell("?ENTRIES", 1, 3), "A");
    w.press("?DELETE");
    EXPECT_EQ(w.rowCount("?ENTRIES"), 0);
}

TEST_F(OperationDialogTest, TheFullListTakesNoEleventhEntry)
{
    // Six separators leave parts 1 to 6 empty, and each turn of the loop adds an entry and an
    // empty total group.
    std::string prog = "SELECT(S5RISK)······";
    for (int i = 0; i < 10; ++i)
        prog += "· +F" + std::to_string(i) + "·";
    auto w = open(prog);
    replies = {"NEW"};
    w.press("?ADDFORMULA");
    EXPECT_EQ(w.rowCount("?ENTRIES"), 10);
    w.close();
    ASSERT_TRUE(done);
    // Closing the window returns the text passed in, not a rewritten one: the empty grand total
    // isn't filled with its default.
    EXPECT_EQ(result, prog);
}

// The table name matters as much as the operation: SELECT appears with four different special
// handles, and each gives another arrangement. Every window is cancelled, so the text must come
// back as it went in.
TEST_F(OperationDialogTest, ArrangementByOperationAndHandle)
{
    struct Case {
        const char* prog;
        // Hidden and disabled are checked apart, because a control can be on view and still refuse
        // input, as the SQL field does for SELECT(_MEM1_).
        std::vector<const char*> hidden, disabled, shown;
        const char* sqlPrompt;
    };
    const Case cases[] = {
        {"LOOKUP(S5RISK)",
         {"?SQLF", "?Totals", "?Total", "?Browse"},
         {},
         {"?Fields", "?Filters", "?SORT"},
         ""},
        {"GET(_MEMORY_)", {"?SQLF", "?ADDFORMULA", "?SORT"}, {}, {"?ADDFIELD"}, ""},
        {"SELECT(_BEGIN_)", {"?Fields", "?Totals", "?FILTER", "?SQLF"}, {}, {"?Total", "?LOOKFLT"}, ""},
        {"SELECT(_MEM1_)", {"?ADDFORMULA"}, {"?SQLF"}, {"?SORT"}, ""},
        {"SELECT(_SQL1)", {"?SORT"}, {"?FILTER", "?LOOKFLT", "?EXITCOND"}, {"?SQLF"}, "SQL-формула:"},
        {"SELECT(_EXC1)", {"?Filters"}, {}, {"?SQLF"}, "Имя\\num ЛИСТА:"},
    };
    for (const Case& c : cases) {
        done = false;
        auto w = open(c.prog);
        for (const char* name : c.hidden)
            EXPECT_TRUE(w.hidden(name)) << c.prog << " " << name;
        for (const char* name : c.disabled)
            EXPECT_FALSE(w.enabled(name)) << c.prog << " " << name;
        for (const char* name : c.shown)
            EXPECT_FALSE(w.hidden(name)) << c.prog << " " << name;
        // An empty prompt in the table of cases means the caption isn't checked for that case.
        if (*c.sqlPrompt) {
            EXPECT_EQ(w.text("?SQLF:PROMPT"), c.sqlPrompt) << c.prog;
        }
        w.press("?CANCEL");
        EXPECT_EQ(result, c.prog);
    }
    done = false;
    auto w = open("SELECT(_SQL1)");
    // The other tests count list rows from 1, so row 0 is none of the entries.
    EXPECT_EQ(w.cell("?ENTRIES", 0, 3), "");
    w.close();
}

// The query window opens on top of the operation dialog, and its OK only changes the SQL field
// there. The statement is replaced while the options after it stay. The whole SQL text fits in
// part 1 because its own separator differs from that of the operation text.
TEST_F(OperationDialogTest, TheFilterButtonOfAnSqlHandleOpensTheQuery)
{
    auto w = open("SELECT(_SQL1)·select 1‡‡‡3,1,1‡3‡‡ ‡");
    EXPECT_TRUE(w.enabled("?BFILTER"));
    w.press("?BFILTER");
    driver.window("Запрос").type("?STATEMENT", "select KOD from T").press("?OK");
    EXPECT_EQ(w.value("?SQLF"), "select KOD from T‡‡‡3,1,1‡3‡‡ ‡");
    w.press("?OK");
    EXPECT_EQ(parts()[1], "select KOD from T‡‡‡3,1,1‡3‡‡ ‡");
}

TEST_F(OperationDialogTest, AnSqlOperationOnAnOtherHandleEditsItsSearchFilterWithoutTheWindow)
{
    replies = {"S5:KOD := 3"};
    driver.start([this] { result = OperationDialog("SQL(S5RISK)", "строка"); });
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"EQU|Фильтр поиска|"}));
    const std::vector<std::string> p = parts();
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], "SQL(S5RISK)" + Blanks30);
    EXPECT_EQ(p[2], "S5:KOD := 3‡");
}

class SqlDialogTest : public OperationDialogTest {
protected:
    void SetUp() override
    {
        OperationDialogTest::SetUp();
        sqltest::configureOdbc();
        // The two rows are what the tests rely on: a select of the table must report two records,
        // and no name is 'x' before the update is tried.
        db.exec("create table T(KOD integer, NAME varchar(20));"
                "insert into T values (1, 'альфа'), (2, 'бета');");
    }
    // The test runs its statement on a worker: the result shows once the thread has taken it. The
    // result field shows its line breaks as the text control keeps them.
    std::string testResult(lib::DriverWindow& w)
    {
        // The wait ends at any non-empty result, so a test that runs a second statement clears the
        // field first.
        w.press("?TESTSQL");
        sqltest::settle(driver);
        driver.runUntil([&] { return !w.text("?RESULT").empty(); });
        return w.text("?RESULT");
    }
    lib::DriverWindow openSql(const std::string& text, const std::string& caption = "")
    {
        // Text and caption are copied for the same reason as in the operation fixture: the dialog
        // outlives this call.
        driver.start([this, text, caption] {
            result = SqlDialog("SELECT", "_SQL1", text, caption);
            // Read straight after the dialog has returned, so it shows whether the test mode was
            // put back.
            modeAfter = lib::testMode();
            done = true;
        });
        return driver.window(caption.empty() ? "Ввод выражения" : caption);
    }
    // Starts at -1, a value the tests don't expect, so that a dialog which never returned can't
    // pass for one that left mode 0.
    int modeAfter = -1;
    sqltest::SqliteFile db;
};

// The zeros are shown as they are while the window is open and become 3,1,1 and 3 only when OK
// writes the text.
TEST_F(SqlDialogTest, AllOptionsZeroAreSavedAsTheSelectDefaultsAndTheServerShowsNoPassword)
{
    lib::startupGlobals().SERVER = "srv,base,user,secret";
    auto w = openSql("select 1‡‡‡0,0,0‡0‡‡ ‡");
    // The server setting is global and would reach later tests. It can be cleared here because the
    // dialog has already taken it.
    lib::startupGlobals().SERVER.clear();
    // Of the four comma-separated pieces only the second and third are shown.
    EXPECT_EQ(w.text("?SERVER"), "base,user");
    EXPECT_EQ(w.value("?CURSORTYPE"), "0");
    w.press("?OK");
    ASSERT_TRUE(done);
    EXPECT_EQ(result, "select 1‡‡‡3,1,1‡3‡‡ ‡");
    EXPECT_EQ(modeAfter, 0);
}

// A text without any "‡" is a bare statement. Unlike zeros, missing options are already replaced
// when the window opens.
TEST_F(SqlDialogTest, BlankOptionsOpenAsTheSelectDefaultsAndUpdateDefaultsAreOneClickAway)
{
    auto w = openSql("select 1", "Запрос");
    EXPECT_EQ(w.value("?CURSORTYPE"), "3");
    EXPECT_EQ(w.value("?LOCATION"), "3");
    // Only the statement is counted: "select 1" is 8 long, though the saved text is longer.
    EXPECT_EQ(w.text("?LENGTH"), "Выражение: 8 из 6000 байт");
    // The update button changes 3,1,1 to 1,3,1 and leaves the location at 3. The check box fills
    // the sixth piece and the filter the eighth, the last one.
    w.press("?DEFUPDATE").check("?BT").type("?FILTER", "KOD>1").press("?OK");
    EXPECT_EQ(result, "select 1‡‡‡1,3,1‡3‡1‡ ‡KOD>1");
}

TEST_F(SqlDialogTest, CancelAndCloseKeepTheText)
{
    // All-zero options would be rewritten by OK, so their survival shows that the original text
    // itself is returned.
    const std::string text = "select 1‡X‡‡0,0,0‡0‡‡ ‡";
    auto w = openSql(text);
    w.type("?STATEMENT", "другое").press("?CANCEL");
    EXPECT_EQ(result, text);
    EXPECT_EQ(modeAfter, 0);
    done = false;
    openSql(text).close();
    EXPECT_EQ(result, text);
}

TEST_F(SqlDialogTest, TheExpressionIsTestedInTestModeOneAndATextWithoutApostrophesIsQuoted)
{
    std::vector<std::string> calls;
    driver.start([&] {
        // A level of its own, closed at the end, so that the stand-in goes with the test.
        rt::currentBindings().openLevel();
        rt::currentBindings().bindProcedure("CALC", 2, [&](std::span<const std::string> q) {
            calls.push_back(q[0] + " mode " + std::to_string(lib::testMode()));
            // Raising the error while still returning a value shows that the error decides the
            // outcome: its text is displayed and the value is dropped.
            if (q[0] == "'bad('")
                lib::setERR("Ошибка в выражении");
            return std::string("значение");
        });
        result = SqlDialog("SELECT", "_SQL1", "select 1", "");
        modeAfter = lib::testMode();
        rt::currentBindings().closeLevel();
    });
    auto w = driver.window("Ввод выражения");
    w.press("?TESTEXPR");
    EXPECT_EQ(w.text("?RESULT"), "Ok! значение");
    w.type("?STATEMENT", "bad(").press("?TESTEXPR");
    EXPECT_EQ(w.text("?RESULT"), "Ошибка в выражении");
    w.type("?STATEMENT", "'a' & 'b'").press("?TESTEXPR");
    EXPECT_EQ(calls, (std::vector<std::string>{"'select 1' mode 1", "'bad(' mode 1", "'a' & 'b' mode 1"}));
    w.press("?CANCEL");
    EXPECT_EQ(modeAfter, 0);
}

// The statement runs for real and reports success, so the table is asked afterwards through the
// fixture's own database object whether anything stayed changed.
TEST_F(SqlDialogTest, TestingAnUpdateChangesNothing)
{
    auto w = openSql("update T set NAME = 'x'‡" + db.connectionString() + "‡‡1,3,1‡3‡‡ ‡");
    const std::string shown = testResult(w);
    EXPECT_EQ(shown.substr(0, 9), "Ok! (rec=") << shown;
    EXPECT_NE(shown.find("\nSource update T set NAME = 'x'"), std::string::npos) << shown;
    EXPECT_EQ(db.number("select count(*) from T where NAME = 'x'"), 0);
    w.press("?CLEAR");
    EXPECT_EQ(w.text("?RESULT"), "");
    w.press("?CANCEL");
}

TEST_F(SqlDialogTest, TestingASelectCountsItsRowsAndAFailureShowsTheError)
{
    auto w = openSql("select * from T‡" + db.connectionString() + "‡‡3,1,1‡3‡‡ ‡");
    EXPECT_EQ(testResult(w).substr(0, 12), "Ok! (rec=2)\n");
    // The old result is cleared so that the next wait can't be satisfied by it.
    w.press("?CLEAR").type("?STATEMENT", "select * from NOSUCH");
    EXPECT_EQ(testResult(w).substr(0, 8), "Error!\n[") << w.text("?RESULT");
    w.press("?CANCEL");
}

// The buttons differ in spacing: LIKE and AND put a blank before their text, the other two don't,
// which is why "and" and "chr(39)" stand together.
TEST_F(SqlDialogTest, InsertsGoAtTheEndOfTheStatement)
{
    auto w = openSql("select KOD from T where");
    w.press("?LIKE").press("?AND").press("?CHR39").press("?QUOTES");
    EXPECT_EQ(w.value("?STATEMENT"), "select KOD from T where LIKE %_[^] andchr(39)''");
    w.press("?CANCEL");
}

TEST_F(SqlDialogTest, DatesComeFromTheCalendarInTheirThreeForms)
{
    // A fixed day makes the calendar's today button predictable. 5 March has different day and
    // month numbers, so a swapped order would show in the result.
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    auto w = openSql("select 1");
    // Insertions go at the end, so the statement is emptied to leave only the inserted text.
    w.type("?STATEMENT", "");
    for (const char* button : {"?DATECL", "?AMP", "?DATEODBC", "?AMP", "?DATEOLEDB"}) {
        w.press(button);
        // The ampersand button inserts at once and opens no calendar, hence the check.
        if (driver.hasWindow("Календарь"))
            driver.window("Календарь").press("?TODAY").press("?OK");
    }
    w.press("?DATECL");
    // A cancelled calendar adds nothing, so the first date form appears only once in the final
    // text.
    driver.window("Календарь").press("?CANCEL");
    EXPECT_EQ(w.value("?STATEMENT"), "Date(3,5,2024)&#2024-03-05#&'05-03-2024'");
    w.press("?CANCEL");
}

TEST_F(SqlDialogTest, FieldsOfATableGoInAsTheyAreOrAsTableDotName)
{
    driver.start([this] { result = SqlDialog("SELECT", "S5RISK", "select", ""); });
    auto w = driver.window("Ввод выражения");
    int row = 0;
    for (int r = 1; r <= w.rowCount("?FIELDS"); ++r)
        if (w.cell("?FIELDS", r, 1) == "S5:KOD")
            row = r;
    ASSERT_GT(row, 0);
    // The first button drops the prefix and writes S5RISK.KOD, the second keeps the label S5:KOD;
    // both put a blank in front.
    w.choose("?FIELDS", row).press("?INSTABLEFIELD").press("?INSFIELD");
    EXPECT_EQ(w.value("?STATEMENT"), "select S5RISK.KOD S5:KOD");
    w.press("?CANCEL");
}

// The editor is given the formula without its sign. The sign of the reply is split off again, so
// "-A1 := 5" changes both the order and the formula, and B stays as it was.
TEST_F(OperationDialogTest, EditReopensTheSelectedEntrysFormula)
{
    auto w = open("SELECT(S5RISK)······· +A·    'Итого:'· +B·    'Итого:'");
    replies = {"-A1 := 5"};
    w.choose("?ENTRIES", 1).press("?EDIT");
    EXPECT_EQ(editorCalls.back(), "EQU|Группа и начальное значение ключа|A");
    EXPECT_EQ(w.rows("?ENTRIES"),
              (std::vector<std::vector<std::string>>{{"", "-", "A1 := 5"}, {"", "+", "B"}}));
    w.press("?CANCEL");
}

// The operation dialog itself is skipped: the query window comes first, and its OK ends the whole
// call.
TEST_F(OperationDialogTest, AnSqlOperationOnAnSqlHandleOpensTheQuery)
{
    driver.start([this] {
        result = OperationDialog("SQL(_SQL2)·select 1‡‡‡3,1,1‡3‡‡ ‡", "строка");
        done = true;
    });
    auto w = driver.window("Запрос");
    w.type("?STATEMENT", "select 2").press("?OK");
    ASSERT_TRUE(done);
    EXPECT_EQ(parts()[1], "select 2‡‡‡3,1,1‡3‡‡ ‡");
}

TEST_F(OperationDialogTest, WithoutAnInstalledEditorTheFormulaFunctionEditsAndItsPlaceholderChangesNothing)
{
    lib::setFormulaEditor({});
    driver.start([this] {
        rt::currentBindings().openLevel();
        rt::currentBindings().bindProcedure("Feditor", 3, [this](std::span<const std::string> q) {
            editorCalls.push_back(q[0] + "|" + q[1] + "|" + q[2]);
            // With the replies used up, the procedure returns the placeholder text, which the
            // dialog must not take for an edited value.
            return replies.empty() ? std::string("Er Feditor") : takeReply();
        });
        result = OperationDialog("BROWSE(S5RISK)", "строка");
        rt::currentBindings().closeLevel();
        done = true;
    });
    auto w = driver.window("S5RISK - строка");
    replies = {"S5:KOD := 1 ; S5:NAME := 'a'", "S5:NAME"};
    w.press("?ADDFORMULA").press("?BBRSEARCH");
    EXPECT_EQ(w.cell("?ENTRIES", 1, 3), "S5:KOD := 1");
    EXPECT_EQ(w.value("?BRSEARCH"), "S5:NAME");
    // Two replies were queued and both are spent, so this third call gets the placeholder and the
    // filter stays empty.
    w.press("?BLOOKFLT");
    EXPECT_EQ(w.value("?LOOKFLT"), "");
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"|Группа и начальное значение ключа|",
                                                     "|Поиск для BROWSE|PROP", "|Фильтр после LOOKUP|"}));
    w.press("?CANCEL");
    ASSERT_TRUE(done);
}

} // namespace
} // namespace reports
