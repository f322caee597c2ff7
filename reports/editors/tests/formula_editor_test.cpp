// The formula editor driven as a user would: the tests' messages, what Ok and Cancel return, the
// inserts at the caret, the lists it offers, and Feditor.
#include "reports/editors/formula_editor.h"

#include "library/dialogs/job_state.h"
#include "library/startup/start_app.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/property_editor.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "reports/editors/name_lists.h"
#include "reports/jobs/table_operations.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace reports::editors {
namespace {

const char* const Title = "Редактор формул";

// The starting values can't be mistaken for a real outcome: "" is a possible edited text and 0 a
// possible test mode, so "-" and -1 show that the editor has not returned yet.
struct Edited {
    std::string text = "-";
    int testModeAfter = -1;
};

class FormulaEditorTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // These registrations are visible beyond this fixture, so TearDown withdraws the table
        // functions and Feditor again.
        registerVocabulary();
        jobs::supplyTableFunctions(true);
        setFormulaFunction("Feditor", [](Params p) { return Feditor(p[0], p[1], p[2]); });
        setUp();
        // The data folder's setUp() must run first, because both library tables are redirected to
        // files under its folder.
        lib::libraryTableFileName(lib::SYSTAB) = folder + "app.S\\!SYSTAB";
        lib::libraryTableFileName(lib::ZFF) = folder + "app.G\\!ZFF";
    }
    void TearDown() override
    {
        // One of the tests switches SQLMODE to 0; putting back 2 keeps the SQL lists out of the
        // tests that follow.
        lib::startupGlobals().SQLMODE = 2;
        tearDown();
        setFormulaFunction("Feditor", {});
        jobs::supplyTableFunctions(false);
    }
    // Opens the editor on a thread of the driver's; the outcome arrives when it closes.
    static std::shared_ptr<Edited> open(lib::WindowDriver& driver, std::string mode, std::string text,
                                        std::string caption = {})
    {
        // The editor runs on another thread and finishes after this function has returned, so the
        // outcome is shared and the arguments are copied into the lambda.
        auto out = std::make_shared<Edited>();
        driver.start([=] {
            out->text = FormulaEditor(mode, "", text, caption);
            // Read on the editor's own thread after it closes, to show that a test run inside the
            // editor did not leave test mode switched on.
            out->testModeAfter = lib::testMode();
        });
        return out;
    }
};

// One expected outcome of a test button: shows must open the result text, while mentions may stand
// anywhere in it.
struct TestCase {
    const char* mode;
    const char* text;
    const char* button;
    const char* shows; // the result field begins with this
    const char* mentions;
};

// clang-format off
const TestCase testCases[] = {
    {"FORMULA", "B_1 := 1", "?Test", "Ошибка!", "Выражение должно быть логическим!"},
    {"FORMULA", "1 = 1 ;\r\n2 = 2", "?Test", "Ошибка!", "2. 2 = 2 - Выражение должно быть одно!"},
    {"EQU", "B_1 + B_2 := 5", "?Test1", "Ошибка!", "Выражению присваивать (:=) глупо!"},
    {"EQU", "BS_1 := 5", "?Test", "Ошибка!", "Выражению присваивать (:=) глупо!"},
    {"EQU", "B_1 := 2 + 3;\r\n!пояснение;\r\nB_2 := 'a' & 'b'", "?Test", "Ок!", "B_2 := ab"},
    {"FORMULA", "2 > 1", "?Test", "Ок!", "1. 2 > 1 = 1"},
    {"FORMULA", "2 >", "?Test", "Ошибка!", "1. 2 > - "},
};
// clang-format on

TEST_F(FormulaEditorTest, TestsReportEachItem)
{
    for (const TestCase& c : testCases) {
        lib::WindowDriver driver;
        auto out = open(driver, c.mode, c.text);
        auto editor = driver.window(Title);
        editor.press(c.button);
        const std::string result = editor.value("?Result");
        EXPECT_EQ(result.rfind(c.shows, 0), 0u) << c.text << ": " << result;
        EXPECT_NE(result.find(c.mentions), std::string::npos) << c.text << ": " << result;
        editor.press("?Cancel");
        // Cancel hands back the original text whatever the test reported. For the FORMULA case
        // with two items this also means that nothing is cut at the semicolon.
        EXPECT_EQ(out->text, c.text);
        EXPECT_EQ(out->testModeAfter, 0);
    }
}

// The two leading blanks go, the semicolons inside apostrophes stay, and the text is cut at the
// one outside them. The blank before that separator is dropped as well, leaving 'a;b' = 'a;b'.
TEST_F(FormulaEditorTest, AFormulaLosesEverythingFromItsFirstSeparator)
{
    lib::WindowDriver driver;
    auto out = open(driver, "FORMULA", "  'a;b' = 'a;b' ;!остаток");
    driver.window(Title).press("?OK");
    EXPECT_FALSE(driver.hasWindow(Title));
    EXPECT_EQ(out->text, "'a;b' = 'a;b'");
}

// Ok runs the test itself: the assignment fails in a FORMULA and the window stays. Once the text
// is a comparison, the same button closes the editor and returns it.
TEST_F(FormulaEditorTest, OkStaysOpenWhileTheTestFails)
{
    lib::WindowDriver driver;
    auto out = open(driver, "FORMULA", "B_1 := 1");
    auto editor = driver.window(Title);
    editor.press("?OK");
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.value("?Result").rfind("Ошибка!", 0), 0u);
    editor.type("?Text", "B_1 = 1").press("?OK");
    EXPECT_EQ(out->text, "B_1 = 1");
}

TEST_F(FormulaEditorTest, AFunctionThatActsOnlyInARunDoesNotActInATest)
{
    lib::WindowDriver driver;
    auto out = open(driver, "FORMULA", "StartBatch('0,1,1')");
    auto editor = driver.window(Title);
    editor.press("?Test");
    EXPECT_NE(editor.value("?Result").find("Runtime only !"), std::string::npos) << editor.value("?Result");
    editor.press("?Cancel");
    // The starting "-" tells an empty batch string from a read that never took place, so the last
    // check proves both that the thread ran and that StartBatch left nothing behind.
    std::string batch = "-";
    driver.start([&] { batch = lib::T_("_BATCH_", ""); });
    EXPECT_EQ(batch, "");
}

// The double semicolon and the assignment survive Ok, because PROP neither tests nor cuts the
// text. Only the blank at the end is missing from the result.
TEST_F(FormulaEditorTest, PropertiesAreFreeTextWithoutTests)
{
    lib::WindowDriver driver;
    auto out = open(driver, "PROP,FEDITOR", "любой текст ;; := ", "Свойства");
    auto editor = driver.window("Свойства");
    EXPECT_FALSE(editor.enabled("?Test"));
    EXPECT_FALSE(editor.enabled("?Test1"));
    EXPECT_TRUE(editor.enabled("?Assign"));
    editor.press("?OK");
    EXPECT_EQ(out->text, "любой текст ;; :=");
}

TEST_F(FormulaEditorTest, InsertsGoToTheCaret)
{
    lib::WindowDriver driver;
    auto out = open(driver, "EQU", "");
    auto editor = driver.window(Title);
    EXPECT_EQ(editor.text("?Length"), "Выражение: 0 из 0 байт (0)");
    editor.press("?Quotes").press("?Concat").press("?Chr59").press("?Separator").press("?And");
    // Each insert lands behind the one before, so the caret ends up after the pair of quotes, not
    // between them.
    EXPECT_EQ(editor.value("?Text"), "''&chr(59);\n and ");
    // The inserts add up to 2 + 1 + 7 + 2 + 5 = 17 characters with the line break counted once;
    // the first figure is one higher.
    EXPECT_EQ(editor.text("?Length"), "Выражение: 18 из 0 байт (17)");
    editor.press("?Cancel");
    EXPECT_EQ(out->text, "");
}

TEST_F(FormulaEditorTest, AssignmentsAndSeparatorsOnlyWhereItemsAre)
{
    lib::WindowDriver driver;
    auto out = open(driver, "FORMULA", "");
    auto editor = driver.window(Title);
    EXPECT_FALSE(editor.enabled("?Assign"));
    EXPECT_FALSE(editor.enabled("?Separator"));
    EXPECT_TRUE(editor.enabled("?Test"));
    editor.press("?Cancel");
}

TEST_F(FormulaEditorTest, TheResultOpensInItsOwnWindow)
{
    lib::WindowDriver driver;
    auto out = open(driver, "FORMULA", "1 = 1");
    auto editor = driver.window(Title);
    editor.press("?Test");
    // Moving the focus into the result field is enough to open the window; no button is involved.
    editor.focus("?Result");
    auto shown = driver.window("Результат");
    // The second line is the item's number, its expression, and after the last equals sign its
    // value, where 1 stands for true.
    EXPECT_EQ(shown.value("?TEXT"), "Ок!\n1. 1 = 1 = 1");
    shown.close();
    EXPECT_FALSE(driver.hasWindow("Результат"));
    editor.press("?Cancel");
}

TEST_F(FormulaEditorTest, TheSqlListsOnlyWithAConnection)
{
    for (int mode : {2, 0}) {
        // Set before the editor is opened, since the check concerns what a newly opened window
        // offers: 2 hides both SQL lists and 0 shows them.
        lib::startupGlobals().SQLMODE = static_cast<unsigned char>(mode);
        lib::WindowDriver driver;
        auto out = open(driver, "EQU", "");
        auto editor = driver.window(Title);
        EXPECT_EQ(editor.hidden("?SqlOperators"), mode == 2);
        EXPECT_EQ(editor.hidden("?SqlFunctions"), mode == 2);
        editor.press("?Cancel");
    }
}

TEST_F(FormulaEditorTest, FeditorReturnsTheEditedText)
{
    lib::WindowDriver driver;
    auto out = std::make_shared<std::string>("-");
    // Goes through the formula language, so the function registered in SetUp is what gets called.
    // The blank third argument selects EQU, which is why an assignment passes the test on Ok, and
    // the second argument becomes the window title.
    driver.start([out] { *out = rt::evaluateText("Feditor('B_1 := 1', 'Условие', '')"); });
    auto editor = driver.window("Условие");
    editor.type("?Text", "B_1 := 2").press("?OK");
    EXPECT_EQ(*out, "B_1 := 2");
}

// The refusal comes back as the function's value, and no window may appear. Test mode is set and
// reset on the thread that evaluates, around that single call.
TEST_F(FormulaEditorTest, FeditorIsRefusedInATestThatMayNotOpenWindows)
{
    std::string answer = "-";
    {
        // The driver lives in an inner block so that it is gone before answer is checked; answer
        // is declared outside because the thread writes to it by reference.
        lib::WindowDriver driver;
        driver.start([&] {
            lib::setTestMode(1);
            answer = rt::evaluateText("Feditor('x', '', '')");
            lib::setTestMode(0);
        });
        EXPECT_FALSE(driver.hasWindow(Title));
    }
    EXPECT_EQ(answer, "Runtime only. или TESt1 !");
}

// The lists of a thread that has none: files and variables, the field list of the entry shown
// first, the functions; the inserts they feed; emptied again when the editor closes.
class FormulaEditorLists : public FormulaEditorTest {
protected:
    void SetUp() override
    {
        // Must come first: it points SYSTAB and ZFF at the test folder, and the rows below are
        // added through those names.
        FormulaEditorTest::SetUp();
        onThread([] {
            ASSERT_EQ(lib::LibraryTableDirectory("", "SYSTAB", 1, 0), "SYSTAB");
            rt::TableCopy& s = lib::libraryThreadTable(lib::SYSTAB);
            // Each row is a list name, a position and an entry name. FUNCVNT and FUNCVNTWORK are
            // separate lists here, but the editor shows them as one.
            const char* const systemRows[][3] = {{"LIST", "1", "RUNTIME"},
                                                 {"FUNCVNT", "1", "CarCdr(,,)"},
                                                 {"FUNCVNTWORK", "1", "Work(,,,,)"},
                                                 {"FUNCHTML", "1", "<br>"}};
            for (const auto& r : systemRows) {
                s.record().clear();
                lib::setField(s, "SS_:GR", r[0]);
                lib::setFieldNumber(s, "SS_:PP", std::stol(r[1]));
                lib::setField(s, "SS_:VAL", r[2]);
                ASSERT_EQ(s.add(), 0);
            }
            // Balances the open above, so that the editor later opens the table afresh for its own
            // reading.
            lib::LibraryTableDirectory("", "SYSTAB", 0, 0);
            ASSERT_EQ(lib::LibraryTableDirectory("", "ZFF", 1, 0), "ZFF");
            rt::TableCopy& z = lib::libraryThreadTable(lib::ZFF);
            // Each row is kind, table, position, name, description and a last value that is either
            // a picture or the type BLOB.
            const char* const functionRows[][6] = {{"1", "", "1", "S5RISK", "Классы риска", ""},
                                                   {"2", "S5RISK", "1", "S5:KOD", "Код", "@S4"},
                                                   {"2", "S5RISK", "2", "S5:PIC", "Рисунок", "BLOB"}};
            for (const auto& r : functionRows) {
                z.record().clear();
                lib::setField(z, "ZFF:VID", r[0]);
                lib::setField(z, "ZFF:FILE", r[1]);
                lib::setFieldNumber(z, "ZFF:PP", std::stol(r[2]));
                lib::setField(z, "ZFF:NAME", r[3]);
                lib::setField(z, "ZFF:DESC", r[4]);
                // BLOB is stored as the type and leaves the picture blank. S5:KOD and S5:PIC
                // therefore differ in type, and the insert test below relies on that.
                lib::setField(z, std::string_view(r[5]) == "BLOB" ? "ZFF:TYP" : "ZFF:FM", r[5]);
                ASSERT_EQ(z.add(), 0);
            }
            lib::LibraryTableDirectory("", "ZFF", 0, 0);
        });
    }
};

TEST_F(FormulaEditorLists, NamesFromTheListsGoToTheCaret)
{
    lib::WindowDriver driver;
    auto emptied = std::make_shared<bool>(false);
    // The lists belong to a thread, so they can only be checked for emptiness on the thread that
    // ran the editor, after it returns.
    driver.start([emptied] {
        FormulaEditor("EQU", "S5RISK", "", "");
        *emptied = nameLists().files.empty() && nameLists().functions.empty() && nameLists().fields().empty();
    });
    auto editor = driver.window(Title);
    // One row is RUNTIME from the SYSTAB list and the other is S5RISK from ZFF. The name passed to
    // the editor selects the second, and its two fields fill the field list.
    EXPECT_EQ(editor.rows("?Files").size(), 2u);
    EXPECT_EQ(editor.choice("?Files"), 2);
    // The second row proves that the FUNCVNTWORK entries follow those of FUNCVNT in the same list.
    EXPECT_EQ(editor.cell("?Functions", 2, 1), "Work(,,,,)");
    EXPECT_EQ(editor.cell("?Html", 1, 1), "<br>");
    ASSERT_EQ(editor.rowCount("?Fields"), 2);
    editor.doubleClick("?Fields", 1);
    editor.choose("?Fields", 2).press("?InsertField");
    editor.press("?InsertFile");
    editor.doubleClick("?Functions", 1);
    // Four inserts in a row: the plain field goes in bare, the BLOB field and the file name are
    // put in apostrophes, and the function keeps its commas as places for arguments.
    EXPECT_EQ(editor.value("?Text"), "S5:KOD'S5:PIC''S5RISK'CarCdr(,,)");
    editor.type("?Text", "");
    editor.choose("?Fields", 1).press("?InsertTitle");
    // The title insert writes a fixed heading line first, then the chosen field's name,
    // description and picture joined by commas.
    EXPECT_EQ(editor.value("?Text"), "~Field,Descriptor,Format,Underline,Ширина\n~S5:KOD, Код, @S4");
    editor.choose("?Files", 1);
    EXPECT_EQ(editor.rowCount("?Fields"), 0); // the SYSTAB list RUNTIME is empty here
    editor.press("?Cancel");
    EXPECT_TRUE(*emptied);
}

// A files list that is already filled makes the editor use the thread's lists as they are: the
// functions stay empty although SYSTAB has rows for them, and the entry is still there after
// closing.
TEST_F(FormulaEditorLists, AThreadsOwnListsAreSharedAndKept)
{
    lib::WindowDriver driver;
    auto kept = std::make_shared<std::size_t>(0);
    driver.start([kept] {
        nameLists().files = {{"MINE", "", "", ""}};
        FormulaEditor("EQU", "", "", "");
        *kept = nameLists().files.size();
        // Leaves the thread's list empty again once its size has been noted.
        nameLists().files.clear();
    });
    auto editor = driver.window(Title);
    EXPECT_EQ(editor.rows("?Files"), (std::vector<std::vector<std::string>>{{"MINE", ""}}));
    EXPECT_EQ(editor.rowCount("?Functions"), 0);
    editor.press("?Cancel");
    EXPECT_EQ(*kept, 1u);
}

TEST_F(FormulaEditorTest, AColourFromTheDialog)
{
    lib::WindowDriver driver;
    auto out = open(driver, "EQU", "");
    auto editor = driver.window(Title);
    // The answer has to be queued before the button is pressed, because the dialog is opened by
    // that press.
    driver.expectColourDialog(rt::colourNumber(255, 0, 16));
    editor.press("?HtmlColour");
    driver.expectColourDialog(rt::colourNumber(1, 2, 3));
    editor.press("?ColourNumber");
    // The HTML button writes each part as two hexadecimal digits, so 255, 0 and 16 become FF, 00
    // and 10. The other button inserts the colour as one decimal number, directly behind it.
    EXPECT_EQ(editor.value("?Text"), "#FF0010" + std::to_string(rt::colourNumber(1, 2, 3)));
    editor.press("?Cancel");
}

TEST_F(FormulaEditorTest, TheCellFormatDialogsResult)
{
    {
        lib::WindowDriver driver;
        auto out = open(driver, "EQU", "");
        // No dialog has been supplied at this point, so the button must be off. The block closes
        // this editor before a dialog is set and a second editor is opened.
        EXPECT_FALSE(driver.window(Title).enabled("?XlsFormat"));
        driver.window(Title).press("?Cancel");
    }
    std::string handed = "-";
    setCellFormatDialog([&](const std::string& text) {
        handed = text;
        return std::string("'1;1'");
    });
    lib::WindowDriver driver;
    auto out = open(driver, "EQU", "B_1 := ");
    auto editor = driver.window(Title);
    editor.press("?XlsFormat");
    EXPECT_EQ(handed, "");
    EXPECT_NE(editor.value("?Text").find("'1;1'"), std::string::npos);
    editor.press("?Cancel");
    // The dialog holds a reference to the local string handed, so it must be withdrawn before the
    // test ends.
    setCellFormatDialog({});
}

TEST_F(FormulaEditorTest, ADateFromTheCalendar)
{
    lib::WindowDriver driver;
    // The calendar starts on the current day, so the clock is fixed to 5 March 2024 before the
    // editor opens. Ok then gives Date(3,5,2024), with the month first, while Cancel inserts
    // nothing.
    driver.fixClock(rt::dayNumber(2024, 3, 5), rt::timeNumber(10, 0, 0));
    auto out = open(driver, "EQU", "");
    auto editor = driver.window(Title);
    editor.press("?Date");
    driver.window("Календарь").press("?CANCEL");
    EXPECT_EQ(editor.value("?Text"), "");
    editor.press("?Date");
    driver.window("Календарь").press("?OK");
    EXPECT_EQ(editor.value("?Text"), "Date(3,5,2024)");
    editor.press("?Cancel");
}

// The stores' editors open only after their password; the property form's "Формула" opens this
// editor on the parameter's value.
class FormulaEditorStores : public FormulaEditorTest {
protected:
    void SetUp() override
    {
        FormulaEditorTest::SetUp();
        lib::setStoreBases(folder + "app", folder + "app");
        lib::installStoreEditors();
        // Connects the property form's button to the real editor; the arguments are passed on
        // unchanged, so the form decides the mode and the title.
        lib::setFormulaEditor(
            [](const std::string& mode, const std::string& name, const std::string& text,
               const std::string& caption) { return FormulaEditor(mode, name, text, caption); });
        onThread([] {
            lib::Prop("GLOSET", "PASSW", "1234", "Пароль");
            lib::Prop("GLOSET", "MENU", "1", "Меню");
        });
    }
    void TearDown() override
    {
        // The hooks and store paths are cleared before the base class tears down the data folder
        // they refer to.
        lib::setFormulaEditor({});
        lib::setPropertyListProcedure({});
        lib::setStoreBases({}, {});
        FormulaEditorTest::TearDown();
    }
};

TEST_F(FormulaEditorStores, TheApplicationsProceduresInsertWhatTheyLeave)
{
    // The stored procedure leaves two temporary strings: the one named 1 is inserted at the caret
    // and the one named 2 appears in the result field.
    onThread(
        [] { lib::Prop("SYSSET", "FUNC2", "T_('1', 'Date(1,2,2024)'); T_('2', 'вставлено')", "Процедуры"); });
    lib::WindowDriver driver;
    auto out = open(driver, "EQU", "");
    auto editor = driver.window(Title);
    editor.press("?AppProcedures");
    EXPECT_EQ(editor.value("?Text"), "Date(1,2,2024)");
    EXPECT_EQ(editor.value("?Result"), "вставлено");
    editor.press("?Cancel");
}

TEST_F(FormulaEditorStores, EachStoreOpensAfterItsNamedPassword)
{
    // SetUp gives a password only to the global store, so the local one gets its own here;
    // different values show that each button asks for the right one.
    onThread([] { lib::Prop("LOCSET", "PASSW", "5678", "Пароль"); });
    const struct {
        const char* button;
        const char* what; // the name the password dialog shows
        const char* password;
        const char* store; // the title of the store's window
    } cases[] = {
        {"?EditGlobal", "Глобальный пароль", "1234", "Глобальные данные"},
        {"?EditLocal", "Локальный пароль", "5678", "Локальные данные"},
    };
    lib::WindowDriver driver;
    auto out = open(driver, "EQU", "");
    auto editor = driver.window(Title);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        editor.press(c.button);
        EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), c.what);
        // A cancelled password must leave the store closed, so the button is pressed again for the
        // successful try.
        driver.window("Введите пароль").press("?CANCEL");
        EXPECT_FALSE(driver.hasWindow(c.store));
        editor.press(c.button);
        // Typing the password is enough: the store's window is expected without any further
        // button.
        driver.window("Введите пароль").type("?PASSWORD", c.password);
        auto list = driver.window(c.store);
        list.press("?Close");
    }
    editor.press("?Cancel");
}

TEST_F(FormulaEditorStores, ThePropertyFormsFormulaButtonOpensTheEditor)
{
    lib::WindowDriver driver;
    driver.start([] { lib::Prop("GLOEDIT"); });
    auto list = driver.window("Глобальные данные");
    // The row is searched by name because the store also holds the password entry, so MENU has no
    // position to rely on.
    for (int r = 1; r <= list.rowCount("?List"); ++r)
        if (list.cell("?List", r, 1) == "MENU")
            list.choose("?List", r);
    list.press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.enabled("?Formula"));
    form.press("?Formula");
    auto editor = driver.window("Свойства");
    EXPECT_EQ(editor.value("?Text"), "1");
    editor.type("?Text", "B_1 := glo('MENU')").press("?OK");
    // The text passes through two stages: the editor's Ok only fills the form's value field, and
    // the form's own Ok is pressed before the store is read back.
    EXPECT_EQ(form.value("?VAL"), "B_1 := glo('MENU')");
    form.press("?OK");
    list.press("?Close");
    std::string stored;
    onThread([&] { stored = lib::Glo("MENU"); });
    EXPECT_EQ(stored, "B_1 := glo('MENU')");
}

} // namespace
} // namespace reports::editors
