// The format editor driven as a user would, on job files written by the job-file fixture builder:
// opening with each request, numbering a new job, saving, deleting, the line list's buttons, paste.
#include "reports/executor/own_job_tables.h"
#include "reports/format_editor/format_editor.h"

#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/data_folder.h"
#include "library/testing/test_room.h"
#include "reports/jobs/tests/job_fixture.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/date_time.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace reports::format_editor {
namespace {

using jobs::testing::FixtureJob;
using jobs::testing::jobLine;

// The title tells the request: a window started with request 2 is looked for under ChangeTitle,
// one started with request 1 under InsertTitle.
constexpr const char* ChangeTitle = "Редактирование ФОРМАТА ";
constexpr const char* InsertTitle = "Добавление ФОРМАТА ";

// Fills the three key fields and reads by key, so on success the buffer holds the whole job; any
// error, a missing job among them, answers false.
bool readJob(rt::TableCopy& jobs, std::int64_t gr, std::int64_t pgr, std::int64_t num)
{
    lib::setFieldNumber(jobs, "ZSQ:GR", gr);
    lib::setFieldNumber(jobs, "ZSQ:PGR", pgr);
    lib::setFieldNumber(jobs, "ZSQ:NUM", num);
    return jobs.get(lib::libraryKey(lib::ZSQL, "ZSQ:KNUM")) == 0;
}

// A job's settings as the editor leaves them once read: the HTML defaults applied.
jobs::GrFuncBlock settledSettings()
{
    jobs::GrFuncBlock s;
    // A fixture stored with the defaults already in it gives the editor nothing to alter on
    // reading, which the test of an unchanged job depends on.
    jobs::HtmlDefaults(s);
    return s;
}

FixtureJob job(std::int64_t num, std::string name, std::vector<JobLine> lines = {})
{
    // The job always goes into group 0, subgroup 4; a test that needs another subgroup writes out
    // the FixtureJob itself.
    return {0, 4, num, std::move(name), std::move(lines), settledSettings()};
}

std::vector<JobLine> columns(std::size_t count)
{
    std::vector<JobLine> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(jobLine("STRING", "AA15:NAME"));
    return lines;
}

// What a test compares after the editor has written: the job's fields decoded from the file. When
// found is false the rest keeps its defaults.
struct Stored {
    bool found = false;
    std::string name;
    std::int64_t count = 0, datkor = 0;
    std::vector<JobLine> lines;
    std::vector<jobs::HeadEntry> headers;
    std::string templateBytes, NAME_XLS;
};

// Runs the real editor against a job file in a temporary folder. A test writes its fixtures with
// writeJobs, opens the editor with start, works its windows through driver, and checks the outcome
// with stored, which reads the file through tables of its own. The hooks stand in for the other
// windows, note their calls in editorCalls and answer from fixed lists.
class FormatEditorTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        jobFile = folder + "app.J";
        glo::process().PATHTEMP = folder;
        EditorHooks hooks;
        hooks.formulaEditor = [this](std::string_view mode, std::string_view, std::string_view text,
                                     std::string_view caption) {
            // Mode and caption are joined into one string, so a test can compare the complete list
            // of calls, for example "EQU|ФОРМУЛА".
            editorCalls.push_back(std::string(mode) + "|" + std::string(caption));
            // The job's fields are there for the formulas tested in the editor.
            EXPECT_TRUE(rt::currentBindings().find("ZSQ:NAME"));
            EXPECT_TRUE(rt::currentBindings().find("ZSQ:FIELDS"));
            // With no formulaAnswer set the text comes back unchanged, as if the user had closed
            // the formula editor without an edit.
            return formulaAnswer.empty() ? std::string(text) : formulaAnswer;
        };
        hooks.operationDialog = [this](std::string_view prog, std::string_view title) {
            editorCalls.push_back("operation|" + std::string(prog) + "|" + std::string(title));
            // Returning the proposed text as it came lets the tests see exactly what the editor
            // itself composed for the line.
            return std::string(prog);
        };
        hooks.nameList = [](std::string_view kind, std::string_view) -> std::vector<NameEntry> {
            // The tests choose operations by row, so the order matters: 1 is SELECT, 3 LOOKUP, 4
            // REMOVE and 5 RECORDS.
            if (kind == "OPER")
                return {{"SELECT", "Цикл по записям", "SELECT", ""},
                        {"IF", "Условие", "IF", ""},
                        {"LOOKUP", "Поиск записи", "LOOKUP", ""},
                        {"REMOVE", "Удалить файл", "FILE", ""},
                        {"RECORDS", "Число записей", "FILE", ""}};
            // Row 1 is a table and row 2 an SQL handle; the tests choose between them by row as
            // well.
            if (kind == "ALLNEW")
                return {{"AA15", "Оборудование", "", ""}, {"_SQL1", "Запрос", "", ""}};
            return {};
        };
        hooks.paramList = [](std::string_view) -> std::vector<NameEntry> {
            // Row 1 is an ordinary field that may be added; row 2 is of type KEY, which
            // LineList::addField refuses.
            return {{"AA15:NAME", "Наименование", "STRING", "@S60"}, {"AA15:KNUM", "Ключ", "KEY", ""}};
        };
        setEditorHooks(hooks);
        lib::setStoreBases(folder + "app", folder + "app");
        // EDITNAME1 belongs to the whole process and the template test changes it, so its value is
        // kept here and put back in TearDown.
        savedEditor = glo::process().EDITNAME1;
    }
    void TearDown() override
    {
        glo::process().EDITNAME1 = savedEditor;
        lib::setStoreBases({}, {});
        // The formula and operation hooks capture this fixture, so they are dropped before it is
        // destroyed.
        setEditorHooks({});
        glo::process().PATHTEMP.clear();
        tearDown();
    }

    void writeJobs(const std::vector<FixtureJob>& fixtures)
    {
        // The file gets group 0 with subgroups 4 and 5. Subgroup 5 stays without jobs unless a
        // test puts one there.
        onThread([&] {
            ASSERT_EQ(jobs::testing::writeJobFile(
                          jobFile, {{{0, "Группа"}}, {{0, 4, "Подгруппа"}, {0, 5, "Вторая"}}, fixtures}),
                      0);
        });
    }

    // Starts the editor with the request on job gr.pgr.num (for an insert: the buffer holds that
    // key and the name); the response is kept when the editor returns.
    void start(long request, std::int64_t gr, std::int64_t pgr, std::int64_t num,
               const std::string& name = {})
    {
        // The captures are copies because start returns while the editor window is still open,
        // when references to its parameters would no longer be valid.
        driver.start([=, this] {
            // The tables live inside the started function and so stay open until EditJobFormat
            // returns.
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(jobFile), "");
            rt::TableCopy& jobs = *own.tables().jobs;
            if (request == 1) {
                // An insert reads no job: the buffer is emptied and given only the key and the
                // name, as the caller of the editor would leave it.
                jobs.record().clear();
                lib::setFieldNumber(jobs, "ZSQ:GR", gr);
                lib::setFieldNumber(jobs, "ZSQ:PGR", pgr);
                lib::setFieldNumber(jobs, "ZSQ:NUM", num);
                lib::setField(jobs, "ZSQ:NAME", name);
            } else {
                ASSERT_TRUE(readJob(jobs, gr, pgr, num));
            }
            // Request and response travel in the thread's globals, so both are handled inside the
            // started function, on the thread that runs the editor.
            glo::thread().REQUEST = request;
            EditJobFormat(own.tables());
            response = glo::thread().RESPONSE;
            // Set only after the editor has returned, so a test that finds it true knows that the
            // window has closed and the response is kept.
            finished = true;
        });
    }

    Stored stored(std::int64_t gr, std::int64_t pgr, std::int64_t num)
    {
        Stored s;
        // References are enough here, unlike in start: no window opens, and the result is needed
        // as soon as the call returns.
        driver.start([&] {
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(jobFile), "");
            rt::TableCopy& jobs = *own.tables().jobs;
            // A job that is not there is a valid answer, which the tests of deleting and
            // cancelling look for, so it raises no failure.
            if (!readJob(jobs, gr, pgr, num))
                return;
            s.found = true;
            s.name = lib::fieldText(jobs, "ZSQ:NAME");
            s.count = lib::fieldNumber(jobs, "ZSQ:COUNT");
            s.datkor = lib::fieldNumber(jobs, "ZSQ:DATKOR");
            s.lines = jobs::decodeJobLines(lib::fieldText(jobs, "ZSQ:FIELDS"));
            s.headers = jobs::readHeadList(lib::fieldText(jobs, "ZSQ:GRHEAD"));
            s.NAME_XLS = jobs::readSettings(lib::fieldText(jobs, "ZSQ:GRFUNC")).NAME_XLS;
            // Blob 2 is the number under which job_record.cpp stores the template.
            lib::readBlob(jobs, 2, s.templateBytes);
        });
        return s;
    }

    std::string jobFile;
    long response = -1;
    bool finished = false;
    std::vector<std::string> editorCalls;
    std::string formulaAnswer;
    std::string savedEditor;
    // The editor stands in the program frame's window area, where the driver checks that each
    // window fits it.
    lib::TestRoom room;
    // Declared after room, so it is constructed later and destroyed first.
    lib::WindowDriver driver;
};

// At the size it opens with, the editor shows "Ok" and "Exit" below its tabs, whichever tab is
// chosen.
TEST_F(FormatEditorTest, OpensInTheFrameWithItsButtonsInViewOnEveryTab)
{
    writeJobs({job(1, "Первое", columns(2))});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    auto* sheet = static_cast<QTabWidget*>(w.widget("?SHEET"));
    // The fit is measured again after each change of tab, because a tab with larger contents could
    // push the buttons out of view.
    for (int tab = 1; tab <= sheet->count(); ++tab) {
        w.choose("?SHEET", tab);
        EXPECT_TRUE(w.fits()) << "tab " << tab << ": " << w.placement();
    }
    w.press("?CANCEL");
    EXPECT_TRUE(finished);
}

TEST_F(FormatEditorTest, NumbersANewJobAfterTheHighestOfItsSubgroup)
{
    struct Case {
        const char* name;
        std::int64_t pgr;
        std::int64_t number;
    };
    // Subgroup 5 is empty and gives 1. Subgroup 4 holds 1 and 3 and gives 4: the gap at 2 is not
    // filled.
    const Case cases[] = {{"the first job of a new subgroup gets 1", 5, 1},
                          {"the next job gets the highest number plus one", 4, 4}};
    writeJobs({job(1, "Первое"), job(3, "Третье")});
    // A fixed clock makes the date stored in DATKOR predictable for the comparison at the end.
    driver.fixClock(rt::dayNumber(2026, 3, 5), rt::timeNumber(10, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finished = false;
        start(1, 0, c.pgr, 0, "Новое");
        auto w = driver.window(InsertTitle);
        EXPECT_EQ(w.value("?ZSQ:NUM"), std::to_string(c.number));
        // The editor is expected to put "?" and the number before the name, which marks the job as
        // not yet named.
        EXPECT_EQ(w.value("?ZSQ:NAME"), "? " + std::to_string(c.number) + " Новое");
        // The job is looked up while the window is still open, because numberNewJob stores it
        // before the user has confirmed anything.
        EXPECT_TRUE(stored(0, c.pgr, c.number).found) << "the job is added as it opens";
        // A name that still begins with "?" is refused, and the name has the focus.
        w.press("?OK");
        ASSERT_TRUE(w.isOpen());
        EXPECT_TRUE(w.widget("?ZSQ:NAME")->hasFocus());
        w.type("?ZSQ:NAME", "Отчёт").press("?OK");
        ASSERT_TRUE(finished);
        EXPECT_EQ(response, 1);
        const Stored s = stored(0, c.pgr, c.number);
        EXPECT_EQ(s.name, "Отчёт");
        // Saving a new job for the first time leaves its count at 0; only later changes raise it,
        // as the test of an unchanged job shows.
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.datkor, rt::dayNumber(2026, 3, 5));
    }
}

TEST_F(FormatEditorTest, ExitAfterAnInsertRemovesTheNumberedJob)
{
    writeJobs({job(1, "Первое")});
    start(1, 0, 4, 0, "Новое");
    // The job was stored as number 2 on opening, so leaving by Exit has to delete it again. Job 1
    // is checked too, to show that only the new one goes.
    driver.window(InsertTitle).press("?CANCEL");
    ASSERT_TRUE(finished);
    EXPECT_EQ(response, 2);
    EXPECT_FALSE(stored(0, 4, 2).found);
    EXPECT_TRUE(stored(0, 4, 1).found);
}

TEST_F(FormatEditorTest, AnUnchangedJobClosesWithoutAWriteAndAChangedOneGetsANewRelease)
{
    writeJobs({job(1, "Первое", columns(2))});
    driver.fixClock(rt::dayNumber(2026, 3, 5), rt::timeNumber(10, 0, 0));
    start(2, 0, 4, 1);
    // Nothing is touched before Ok. Had the job been written all the same, COUNT would be 1 and
    // DATKOR the fixed date instead of the fixture's zeros.
    driver.window(ChangeTitle).press("?OK");
    ASSERT_TRUE(finished);
    EXPECT_EQ(response, 1);
    Stored s = stored(0, 4, 1);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.datkor, 0);

    finished = false;
    start(2, 0, 4, 1);
    // One changed field is enough to count as a change: the release number goes from 0 to 1 and
    // the date is renewed.
    driver.window(ChangeTitle).type("?ZSQ:COMM", "Комментарий").press("?OK");
    ASSERT_TRUE(finished);
    EXPECT_EQ(response, 1);
    s = stored(0, 4, 1);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.datkor, rt::dayNumber(2026, 3, 5));
}

TEST_F(FormatEditorTest, DeletesAJobAfterTheQuestion)
{
    writeJobs({job(1, "Первое"), job(2, "Второе")});
    // The answer is scripted before start, because the question comes up while the request is
    // being carried out and no editor window is worked in between.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK", "Удаление");
    start(3, 0, 4, 2);
    driver.verifyScriptDone();
    ASSERT_TRUE(finished);
    EXPECT_EQ(response, 1);
    EXPECT_FALSE(stored(0, 4, 2).found);
    EXPECT_TRUE(stored(0, 4, 1).found);
}

TEST_F(FormatEditorTest, DeletingASelectLineRemovesItsOwnEnd)
{
    writeJobs({job(1, "Вложенный",
                   {jobLine("SELECT", "SELECT(AA15)"), jobLine("SELECT", "SELECT(AA16)"),
                    jobLine("STRING", "AA16:NAME"), jobLine("END", ""), jobLine("STRING", "AA15:NAME"),
                    jobLine("END", "")})});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    EXPECT_EQ(w.rowCount("?QFF"), 6);
    // Removing row 1 takes the last END with it, since the first END closes the inner SELECT. Four
    // lines remain: SELECT(AA16), AA16:NAME, END and AA15:NAME.
    w.choose("?QFF", 1).press("?DELETE");
    EXPECT_EQ(w.rowCount("?QFF"), 4);
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_EQ(s.lines[0].PROG, "SELECT(AA16)");
    EXPECT_EQ(s.lines[2].TYP, "END");
    EXPECT_EQ(s.lines[3].PROG, "AA15:NAME") << "the outer block's line stays after the inner END";
}

TEST_F(FormatEditorTest, MovingAnEndUpOntoItsOnlySelectIsRefused)
{
    writeJobs({job(1, "Блок", {jobLine("SELECT", "SELECT(AA15)"), jobLine("END", "")})});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    // There is exactly one SELECT above the END, so moveUp refuses; passing it would leave the END
    // before its opener.
    w.choose("?QFF", 2).press("?UP");
    EXPECT_EQ(w.cell("?QFF", 1, 1), "SELECT");
    EXPECT_EQ(w.cell("?QFF", 2, 1), "END");
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, AddsOperationsAndFieldsWithinTheLimit)
{
    struct Case {
        const char* name;
        std::size_t lines;
        const char* button;
        int operation; // row of the operation list; 0: a field
        int rowsAfter;
    };
    // A SELECT counts as two lines because its END comes along: 254 + 2 is over 255 and nothing is
    // added, while 253 + 2 just fits. A field counts as one.
    const Case cases[] = {
        {"a SELECT at 254 lines adds nothing", 254, "?ADDOPER", 1, 254},
        {"a SELECT at 253 lines adds the SELECT and its END", 253, "?ADDOPER", 1, 255},
        {"a field at 255 lines adds nothing", 255, "?ADDFIELD", 0, 255},
        {"a field at 254 lines is added", 254, "?ADDFIELD", 0, 255},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes a file of its own, so its number of lines does not depend on the cases
        // before it.
        jobFile = folder + "case" + std::to_string(++file) + ".J";
        writeJobs({job(1, "Длинный", columns(c.lines))});
        finished = false;
        start(2, 0, 4, 1);
        auto w = driver.window(ChangeTitle);
        w.choose("?QFF", 1).choose("?FILELIST", 1);
        if (c.operation)
            w.choose("?OPERLIST", c.operation);
        else
            w.choose("?FIELDLIST", 1);
        w.press(c.button);
        EXPECT_EQ(w.rowCount("?QFF"), c.rowsAfter);
        w.press("?CANCEL");
        ASSERT_TRUE(finished);
    }
}

TEST_F(FormatEditorTest, AddedSelectOpensTheOperationDialogAndGetsItsEnd)
{
    writeJobs({job(1, "Пустой")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    w.choose("?FILELIST", 1).choose("?OPERLIST", 1).press("?ADDOPER");
    // One press gives two rows, the operation and the END that closes it.
    ASSERT_EQ(w.rowCount("?QFF"), 2);
    EXPECT_EQ(w.cell("?QFF", 1, 1), "SELECT");
    // The text is made from the operation's name and the chosen file, while the first column shows
    // only the operation word.
    EXPECT_EQ(w.cell("?QFF", 1, 2), "SELECT(AA15)");
    EXPECT_EQ(w.cell("?QFF", 2, 1), "END");
    // The dialog's title is the description of the file and not of the operation; the same text is
    // later found in the line's DESCR.
    EXPECT_EQ(editorCalls, std::vector<std::string>{"operation|SELECT(AA15)|Оборудование"});
    // A LOOKUP on an SQL handle is not an operation of that handle.
    w.choose("?FILELIST", 2).choose("?OPERLIST", 3).press("?ADDOPER");
    EXPECT_EQ(w.rowCount("?QFF"), 2);
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].DESCR, "Оборудование");
}

// A file operation on a table is confirmed by typing its name: the password dialog says what it asks
// for and never shows the word itself; "RECORDS" changes no file and asks nothing.
TEST_F(FormatEditorTest, AFileOperationIsConfirmedByItsNameWhichTheDialogAsksForWithoutShowingIt)
{
    constexpr const char* Password = "Введите пароль";
    writeJobs({job(1, "Пустой")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    w.choose("?FILELIST", 1).choose("?OPERLIST", 4).press("?ADDOPER");
    {
        auto ask = driver.window(Password);
        EXPECT_EQ(ask.text("?WHAT"), "Название операции над файлом AA15");
        for (const QLabel* label : ask.window().frame()->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("REMOVE"))) << label->text().toStdString();
        EXPECT_FALSE(QString::fromStdString(ask.title()).contains(QStringLiteral("REMOVE")));
        // "RECORDS" is a real operation but not the chosen one, so this also shows that some other
        // operation's name does not pass.
        ask.type("?PASSWORD", "RECORDS").press("?OK"); // a wrong word, with Enter and with OK
        ASSERT_TRUE(driver.hasWindow(Password));
        ask.press("?CANCEL");
    }
    EXPECT_EQ(w.rowCount("?QFF"), 0);

    // REMOVE is still selected in the operation list, so pressing the button again asks the same
    // question.
    w.press("?ADDOPER");
    driver.window(Password).type("?PASSWORD", "REMOVE"); // Enter answers
    // Typing the right word is enough to close the dialog and add the line; Ok is not pressed. A
    // file operation opens no block, so a single row appears.
    ASSERT_EQ(w.rowCount("?QFF"), 1);
    EXPECT_EQ(w.cell("?QFF", 1, 2), "REMOVE(AA15)");

    w.choose("?OPERLIST", 5).press("?ADDOPER");
    EXPECT_FALSE(driver.hasWindow(Password));
    ASSERT_EQ(w.rowCount("?QFF"), 2);
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, AFormulaLineComesFromTheFormulaEditor)
{
    writeJobs({job(1, "Пустой")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    // The assignment in the answer makes addFormula start the line with NNO = "N", which is where
    // the three presses below begin.
    formulaAnswer = "B_1 := 2";
    w.press("?ADDFORMULA");
    ASSERT_EQ(w.rowCount("?QFF"), 1);
    EXPECT_EQ(editorCalls, std::vector<std::string>{"EQU|ФОРМУЛА"});
    // The steps are "N" to "D", "D" to "d" and "d" to blank, so the column ends up empty.
    w.press("?DISTINCT").press("?DISTINCT").press("?DISTINCT");
    EXPECT_EQ(w.cell("?QFF", 1, 6), "");
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].TYP, "FORMULA");
    EXPECT_EQ(s.lines[0].PROG, "B_1 := 2");
}

TEST_F(FormatEditorTest, TheCurrentLinesControlsWriteIntoTheLine)
{
    writeJobs({job(1, "Колонка", columns(1))});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    // The controls that edit the selected line are on tab 4, so it is chosen first. What is typed
    // must show in the list at once, without a save.
    w.choose("?SHEET", 4).choose("?QFF", 1).type("?DESCR", "Название").type("?CWIDTH", "12");
    EXPECT_EQ(w.cell("?QFF", 1, 3), "Название");
    // A column is edited as a formula list and becomes a formula.
    formulaAnswer = "AA15:NAME & '!'";
    w.doubleClick("?QFF", 1);
    // The caption carries the description typed a moment before, so the editor has to read it from
    // the line and not from the stored job.
    EXPECT_EQ(editorCalls, std::vector<std::string>{"EQU|Поле : Название"});
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].DESCR, "Название");
    EXPECT_EQ(s.lines[0].CWIDTH, "12");
    // The line was a STRING column; taking a formula from the formula editor turns its kind into
    // FORMULA, while the typed title and width stay.
    EXPECT_EQ(s.lines[0].TYP, "FORMULA");
    EXPECT_EQ(s.lines[0].PROG, "AA15:NAME & '!'");
}

TEST_F(FormatEditorTest, PasteOfAShortTextSaysItIsNotAJob)
{
    writeJobs({job(1, "Первое", columns(1))});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    QGuiApplication::clipboard()->setText("коротко");
    driver.expectMessage("Не то!", "OK");
    w.press("?COPY");
    driver.verifyScriptDone();
    // The list must keep its one line, so the text has to be rejected before anything in the job
    // is replaced.
    EXPECT_EQ(w.rowCount("?QFF"), 1);
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, HtmlOnlySwitchesOffExcel)
{
    writeJobs({job(1, "Первое")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    w.check("?EXCELONLY");
    EXPECT_FALSE(w.enabled("?HTMLONLY"));
    // Excel-only is cleared first, because HTML-only is disabled as long as it is on.
    w.check("?EXCELONLY", false).check("?HTMLONLY");
    EXPECT_FALSE(w.enabled("?EXCELONLY"));
    EXPECT_FALSE(w.enabled("?CHEXCEL"));
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, TheLinesControlsFollowTheKindOfLine)
{
    JobLine formatted = jobLine("STRING", "AA15:NAME");
    formatted._XLS = "1";
    writeJobs({job(1, "Блок",
                   {jobLine("SELECT", "SELECT(AA15)"), formatted, jobLine("END", ""),
                    jobLine("SELECT", "BROWSE(AA15)"), jobLine("END", "")})});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    w.choose("?SHEET", 4);
    struct Case {
        int row;
        bool column, sums;
    };
    // Row 1 is a SELECT, the only line here with sums. Row 2 is a column and has picture and
    // width. Row 3 is an END and has none of these. Row 4 also has the kind SELECT, but its
    // operation is BROWSE, so its sums stay off.
    const Case cases[] = {{1, false, true}, {2, true, false}, {3, false, false}, {4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w.choose("?QFF", c.row);
        EXPECT_EQ(w.enabled("?FRM"), c.column);
        EXPECT_EQ(w.enabled("?CWIDTH"), c.column);
        EXPECT_EQ(w.enabled("?SUMSTR"), c.sums);
    }
    w.choose("?QFF", 2);
    // The line's _XLS holds only "1" in position 1, inside the data-row third, so just the first
    // format button is marked by its text colour.
    EXPECT_EQ(w.textColour("?XLS1"), 255);
    EXPECT_NE(w.textColour("?XLS2"), 255);
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, HtmlSettingsTheColourToCopyAndTheDefaults)
{
    writeJobs({job(1, "Первое")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    w.choose("?SHEET", 3);
    driver.expectColourDialog(rt::colourNumber(255, 0, 16));
    w.press("?BGCOL");
    // The chosen parts 255, 0 and 16 appear as two hexadecimal digits each: FF, 00 and 10.
    EXPECT_EQ(w.value("?HCOLOR"), "#FF0010");
    // Both fields get values that differ from the defaults, so the next press has something
    // visible to reset.
    w.type("?STITLE", "'Свой'").type("?THCOL", "#000000");
    w.press("?BUTDEF");
    EXPECT_EQ(w.value("?STITLE"), "glo('TITLEHTML')");
    EXPECT_EQ(w.value("?THCOL"), "#E6F2FF");
    w.choose("?SHEET", 4).press("?BOLD");
    // The button's letter shows the state, lower case while bold is on, and the list's own font
    // follows it: weight 700 for bold, 400 for normal.
    EXPECT_EQ(w.text("?BOLD"), "ж");
    EXPECT_EQ(w.font("?QFF").style, 700);
    w.press("?BOLD");
    EXPECT_EQ(w.text("?BOLD"), "Ж");
    EXPECT_EQ(w.font("?QFF").style, 400);
    w.press("?CANCEL");
}

TEST_F(FormatEditorTest, AnInsertOntoAnExistingKeyIsRefusedWithTheFocusOnTheGroup)
{
    // Job 2 exists in subgroup 5 but not in 4. The new job is therefore numbered 2 in subgroup 4
    // and meets the existing key only when its subgroup is changed to 5.
    writeJobs({job(1, "Первое"), {0, 5, 2, "Чужое", {}, settledSettings()}});
    driver.expectMessage("УЖЕ ЕСТЬ! Повторяющийся ключ!", "OK", "Сообщение");
    start(1, 0, 4, 0, "Новое");
    auto w = driver.window(InsertTitle);
    EXPECT_EQ(w.value("?ZSQ:NUM"), "2");
    w.type("?ZSQ:NAME", "Новое").type("?ZSQ:PGR", "5").press("?OK");
    driver.verifyScriptDone();
    ASSERT_TRUE(w.isOpen());
    EXPECT_TRUE(w.widget("?ZSQ:GR")->hasFocus());
    // On leaving, the window shows the key of the other job, 0.5.2, so the checks below make sure
    // that the delete hits 0.4.2 and spares that one.
    w.press("?CANCEL");
    ASSERT_TRUE(finished);
    EXPECT_EQ(response, 2);
    EXPECT_EQ(stored(0, 5, 2).name, "Чужое");
    EXPECT_FALSE(stored(0, 4, 2).found) << "the job numbered at opening is removed again";
}

TEST_F(FormatEditorTest, HeaderEntriesAreAddedAlignedAndDuplicated)
{
    writeJobs({job(1, "Первое")});
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    EXPECT_EQ(w.text("?HCOUNT"), "0 (из 30)");
    w.press("?HADD");
    driver.window("Заголовки окончания").type("?HFBODY", "'Отчёт'").press("?OK");
    ASSERT_EQ(w.rowCount("?QH"), 1);
    EXPECT_EQ(w.cell("?QH", 1, 2), "<b>");
    w.choose("?QH", 1).press("?HCENTER");
    EXPECT_EQ(w.cell("?QH", 1, 1), "C");
    // A second press of the same alignment button clears the alignment, so the entry is blank
    // again before ?HRIGHT sets "R".
    w.press("?HCENTER");
    EXPECT_EQ(w.cell("?QH", 1, 1), "");
    // The entry is aligned first and duplicated afterwards, so the "R" found in the second stored
    // entry must have come from the copy.
    w.press("?HRIGHT").press("?HDUP");
    EXPECT_EQ(w.text("?HCOUNT"), "2 (из 30)");
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    ASSERT_EQ(s.headers.size(), 2u);
    EXPECT_EQ(s.headers[1].LCR, "R");
    EXPECT_EQ(s.headers[1].HFBODY, "'Отчёт'");
    EXPECT_EQ(s.headers[1].HEND, "</b>");
}

TEST_F(FormatEditorTest, TheTemplateIsEditedInTheSpreadsheetProgramAndDeleted)
{
    const std::string script = folder + "edit.sh";
    // The script stands in for the spreadsheet program: it overwrites the file it is given with 12
    // bytes. printf adds no line end, so the size is exact.
    std::ofstream(script) << "#!/bin/sh\nprintf 'new template' > \"$1\"\n";
    // The script must be executable, since the editor starts it as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string chosen = folder + "Шаблон.xls";
    std::ofstream(chosen) << "old";
    glo::process().EDITNAME1 = script;
    writeJobs({job(1, "Первое")});

    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    // With no template stored there is nothing to delete, so the button starts disabled.
    EXPECT_FALSE(w.enabled("?DELEXCEL"));
    driver.expectFileDialog(chosen, "Найдите файл с заготовкой");
    driver.expectMessage("Записать изменения?", "Да", "Изменение шаблона");
    w.press("?CHEXCEL");
    // The program runs as a process of its own, so the test waits until the field shows 12, the
    // size in bytes of "new template".
    ASSERT_TRUE(driver.runUntil([&] { return w.value("?NAME_XLS") == "12"; }));
    driver.verifyScriptDone();
    EXPECT_TRUE(w.enabled("?DELEXCEL"));
    w.press("?OK");
    Stored s = stored(0, 4, 1);
    EXPECT_EQ(s.templateBytes, "new template");
    EXPECT_EQ(s.NAME_XLS, "12");

    finished = false;
    start(2, 0, 4, 1);
    // The job is opened a second time, so the delete works on the template that was stored and not
    // on one still held by the first window.
    auto again = driver.window(ChangeTitle);
    driver.expectMessage("Вы потребовали удалить XLS заготовку.\nУдалить?", "Да", "Сообщение");
    again.press("?DELEXCEL");
    driver.verifyScriptDone();
    EXPECT_EQ(again.value("?NAME_XLS"), "");
    again.press("?OK");
    ASSERT_TRUE(finished);
    s = stored(0, 4, 1);
    EXPECT_EQ(s.templateBytes, "");
    EXPECT_EQ(s.NAME_XLS, "");
    // Two saves with a change, one for the new template and one for its removal, raise the count
    // from 0 to 2.
    EXPECT_EQ(s.count, 2);
}

TEST_F(FormatEditorTest, PasteTakesAJobFromTheClipboard)
{
    writeJobs({job(1, "Первое")});
    jobs::JobTexts texts;
    jobs::GrFuncBlock settings = settledSettings();
    // A template size is put into the copied settings on purpose: the paste must drop it, because
    // the clipboard text carries no template bytes to go with it.
    settings.NAME_XLS = "100";
    settings.NOSTOP = "1";
    texts.GRFUNC = jobs::writeSettings(settings);
    texts.GRHEAD = jobs::writeHeadList({{"L", "<b>", "</b>", "'Шапка'"}});
    texts.FIELDS = jobs::encodeJobLines(columns(3));
    start(2, 0, 4, 1);
    auto w = driver.window(ChangeTitle);
    QGuiApplication::clipboard()->setText(QString::fromStdString(jobs::clipboardText(texts)));
    w.press("?COPY");
    EXPECT_EQ(w.rowCount("?QFF"), 3);
    EXPECT_EQ(w.rowCount("?QH"), 1);
    EXPECT_EQ(w.value("?NOSTOP"), "1");
    // The clipboard is expected to be emptied once the job has been taken from it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    w.press("?OK");
    const Stored s = stored(0, 4, 1);
    EXPECT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.NAME_XLS, "") << "the template does not travel";
}

} // namespace
} // namespace reports::format_editor
