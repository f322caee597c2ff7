/*
 * Drives the job window, the job list and the group and subgroup forms as a user would, and checks
 * what they show, answer and write. A test writes a job file, sets the process globals and hooks
 * it needs, starts the window on a thread of its own through the driver, then presses, types and
 * reads by control name. Where a thread hands results back, it does so through locals held by
 * reference, so the test waits for a flag before reading them. The fixture restores the process
 * globals and takes the hooks back after each test. What reached a file is checked by reading its
 * keys through newly opened tables, not through the window.
 */
#include "reports/job_window/job_window.h"

#include "reports/executor/own_job_tables.h"
#include "reports/executor/run_jobs.h"
#include "reports/executor/tests/run_fixture.h"

#include "library/globals/globals.h"
#include "library/registry/access_codes.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/main_column.h"
#include "library/testing/shown_texts.h"
#include "library/testing/test_room.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMdiSubWindow>
#include <QToolTip>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace reports::job_window {
namespace {

using executor::testing::FixtureJob;
using executor::testing::line;
using jobs::testing::JobFileDescription;

// Colours are packed as red + green * 256 + blue * 65536, so this one is red 187, green 233, blue
// 255, or 16771515 as one number.
constexpr int LightBlue = 187 + 233 * 256 + 255 * 65536;
// The start of the tree's first row; the job file's path follows it in lower case, so expectations
// are built as RootTitle + rt::lowerText(file).
const std::string RootTitle = "Группы \\ подгруппы \\ задания из : ";
// The text colour expected for a job whose NAME_XLS setting is filled; red is 0, green 64, blue
// 128.
constexpr int DarkBlue = 64 * 256 + 128 * 65536;

// Builds a job that differs from its neighbours only in key, name, password and two settings. A
// password starting with "!" guards running as well as editing; one without it guards editing
// only.
FixtureJob job(std::int64_t gr, std::int64_t pgr, std::int64_t num, std::string name, std::string psw = {},
               bool noReport = false, bool withTemplate = false)
{
    // The same single line goes into each job built here. The clipboard test looks for its text,
    // and it holds no "run" or "edit", which the password test searches the list's cells for.
    FixtureJob j{gr, pgr, num, std::move(name), {line("STRING", "B_3 := T_('RAN', 'ran')", "N")}};
    j.PSW = std::move(psw);
    if (noReport)
        j.settings.NOREPORT = "1";
    if (withTemplate)
        j.settings.NAME_XLS = "1234";
    return j;
}

// Gives each test an application job file and a global store in the test folder, and keeps the
// process-wide state one test changes from reaching the next.
class JobWindowTest : public executor::testing::RunTest {
protected:
    void SetUp() override
    {
        // The base goes first: the folder and the job file's name used below come from it.
        RunTest::SetUp();
        // A copy of the whole structure, taken before useJobFile changes PATHFORM, so that
        // TearDown can undo whatever a test sets, such as YESEDIT or the EDITNAME fields.
        saved = glo::process();
        useJobFile(jobFile);
        lib::setStoreBases(folder + "app", folder + "loc");
        // The global store's job file is the application base "app" with ".G" added. Tests that
        // write here see their records when they switch the window to its second source.
        globalFile = folder + "app.G";
        lib::clearRunLog();
    }
    // Undoes SetUp in reverse, with the base last. The hooks go first because the tests' lambdas
    // hold locals of the test by reference, and a call after the test has ended would reach dead
    // variables.
    void TearDown() override
    {
        setJobFormatEditor({});
        lib::setJobList({});
        lib::setAccessCodeAsker({});
        lib::setStoreBases({}, {});
        glo::process() = saved;
        RunTest::TearDown();
    }

    // The application's job file.
    static void useJobFile(const std::string& file)
    {
        // The path and the three table names must name the same file, since the window and the
        // library's own tables each find their way by them. A test that needs another file calls
        // this again before it writes or opens anything.
        glo::process().PATHFORM = file;
        lib::libraryTableFileName(lib::ZSQG) = file + "\\!FMG";
        lib::libraryTableFileName(lib::ZSQGP) = file + "\\!FMP";
        lib::libraryTableFileName(lib::ZSQL) = file + "\\!FMS";
    }

    // Replaces nothing in the globals: the file is named by the caller, so a test can fill the
    // application's file and the global store side by side.
    void write(const std::string& file, const JobFileDescription& d)
    {
        onThread([&] { ASSERT_EQ(jobs::testing::writeJobFile(file, d), 0); });
    }

    // Three groups, four subgroups and seven jobs, on whose order and number many expectations
    // rest. Group 0 is the hidden one. "Закрытое" needs a password to run, "Правка" and "Без
    // отчёта" only to be edited, and the rest have none. Adding a job here changes the expected
    // lists of numbers, password marks and key counts.
    JobFileDescription sample()
    {
        return {{{0, "Скрытая"}, {2, "Отчёты"}, {3, "Прочее"}},
                {{0, 4, "Служебные"}, {2, 1, "Первая"}, {2, 5, "Вторая"}, {3, 1, "Одна"}},
                {job(0, 4, 17, "Служебное"), job(2, 1, 1, "Открытое"), job(2, 1, 2, "Закрытое", "!run", true),
                 job(2, 5, 1, "Правка", "edit"), job(2, 5, 2, "Без отчёта", "edit2", true),
                 job(2, 5, 3, "С шаблоном", {}, false, true), job(3, 1, 1, "Чужое")}};
    }

    // Runs the job list with the command on job tables of the thread's own over the file; the
    // answer, GLO:RESPONSE and the job left in the buffer (its number).
    struct ListAnswer {
        std::string kind;
        // Starts at 0, which is neither of the list's answers 1 and 2, so a value never filled in
        // fails the comparison.
        long response = 0;
        std::int64_t number = 0;
    };
    // The answer and the flag are held by reference and must outlive the thread, so callers wait
    // for done before leaving their scope; the command and file name are copied. An empty file
    // name means the application's job file. If the tables fail to open, the ASSERT leaves the
    // lambda, done stays false and the caller's wait runs out.
    int startList(const std::string& command, ListAnswer& answer, bool& done, const std::string& file = {})
    {
        return driver.start([this, command, &answer, &done, file] {
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(file.empty() ? jobFile : file), "");
            answer.kind = JobList(command, own.tables());
            answer.response = glo::thread().RESPONSE;
            // Read while the thread's own tables are still open, because the chosen job is handed
            // over in the buffer of that table and nowhere else.
            answer.number = lib::fieldNumber(*own.tables().jobs, "ZSQ:NUM");
            // Set last, so that a caller who sees it finds the other three values filled.
            done = true;
        });
    }

    // Keys of the file's table (ZSQG, ZSQGP or ZSQL) in key order, read through copies of a thread's own.
    std::vector<std::tuple<long, long, long>> keys(const std::string& file, int table)
    {
        // Groups fill one number and subgroups two, with zeros for the rest, so one tuple type
        // serves all three tables: group 2 gives {2, 0, 0}, subgroup (2, 5) gives {2, 5, 0}.
        std::vector<std::tuple<long, long, long>> out;
        onThread([&] {
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(file), "");
            const lib::JobTables t = own.tables();
            rt::TableCopy& copy = table == lib::ZSQG    ? *t.groups
                                  : table == lib::ZSQGP ? *t.subgroups
                                                        : *t.jobs;
            // Reading starts at the beginning of key 0 and goes on until next returns something
            // other than 0, so an empty table gives an empty list.
            copy.setStart(0);
            while (copy.next() == 0) {
                if (table == lib::ZSQG)
                    out.emplace_back(lib::fieldNumber(copy, "ZSQG:GR"), 0, 0);
                else if (table == lib::ZSQGP)
                    out.emplace_back(lib::fieldNumber(copy, "ZSQP:GR"), lib::fieldNumber(copy, "ZSQP:PGR"),
                                     0);
                else
                    out.emplace_back(lib::fieldNumber(copy, "ZSQ:GR"), lib::fieldNumber(copy, "ZSQ:PGR"),
                                     lib::fieldNumber(copy, "ZSQ:NUM"));
            }
        });
        return out;
    }

    // The rows' first cells of the tree, trimmed.
    static std::vector<std::string> firstCells(lib::DriverWindow& w)
    {
        std::vector<std::string> out;
        for (const auto& row : w.rows("?Tree"))
            out.push_back(std::string(rt::clip(row.at(0))));
        return out;
    }
    // Finds the first row whose first cell contains the text and returns its number from 1, or 0
    // when there is none. As a part of the cell is enough, a text found in several rows gives the
    // uppermost; put the number before the name, as in "1   Правка", to be exact.
    static int rowOf(lib::DriverWindow& w, const std::string& text)
    {
        const auto cells = firstCells(w);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].find(text) != std::string::npos)
                return int(i + 1);
        return 0;
    }

    // The tip the tree shows while the pointer rests on its top-level row (from 1).
    static std::string tipOfRow(lib::DriverWindow& w, int row)
    {
        // Sends the tree the help event that a resting pointer would cause, so no real pointer or
        // waiting is needed. The row counts from 1 and Qt's items from 0, hence row - 1.
        auto* tree = qobject_cast<QTreeWidget*>(w.widget("?Tree"));
        const QPoint at = tree->visualItemRect(tree->topLevelItem(row - 1)).center();
        // The position is needed twice: in the viewport's coordinates to find the row, and in
        // screen coordinates to place the tip.
        QHelpEvent rest(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &rest);
        // sendEvent returns after the event is handled, so the tip can be read at once; an empty
        // string means that none was shown.
        const std::string tip = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
        QToolTip::hideText();
        return tip;
    }

    // The row of the text, opening the nodes above it as a user would.
    static int reach(lib::DriverWindow& w, const std::string& text)
    {
        // Returns 0 only after each row has been tried. The rows are opened from the top until the
        // text appears, and they stay open afterwards.
        int row = rowOf(w, text);
        // The row count is read again on each pass because opening a node adds rows. The children
        // of row 2 come in from row 3 on, so the next passes open them in turn and the walk goes
        // down through the levels.
        for (int i = 1; row == 0 && i <= w.rowCount("?Tree"); ++i) {
            w.expand("?Tree", i);
            row = rowOf(w, text);
        }
        return row;
    }

    glo::ProcessGlobals saved;
    std::string globalFile;
};

using Keys = std::vector<std::tuple<long, long, long>>;

// ---- The job list's modes.

TEST_F(JobWindowTest, TheJobListAnswersEachMode)
{
    write(jobFile, sample());
    glo::process().EDITNAME3 = "viewer";
    // One command with the window it should open and the answer it should give; rows without a
    // window leave the title and numbers empty.
    struct Case {
        std::string command;
        bool window;                      // a window opens
        std::string title;                // its title
        std::vector<std::string> numbers; // the listed jobs' numbers
        std::string press;                // the button then pressed ('' closes the window)
        std::string kind;                 // the answer
        long response;
        // Compared only when the response is 1, so the 0 of the EXEC row without a job and the -1
        // of the closed windows are not checked.
        std::int64_t number; // the job left in the buffer when chosen
    };
    // EXEC names one job and opens no window: 17 exists and is answered with 1, 99 does not and
    // gives 2. In the selecting modes subgroup 0 takes in the whole group, so "2,0" lists jobs 1
    // and 2 of subgroup 1, then 1, 2 and 3 of subgroup 5, while "2,5" lists only the last three.
    // "EDIT,0,0,0" lists all groups, the hidden one with job 17 included. The HTML button turns
    // into the answer "H".
    const std::vector<Case> cases = {
        {"EXEC,0,4,17,H", false, "", {}, "", "H", 1, 17},
        {"EXEC,0,4,99,H", false, "", {}, "", "H", 2, 0},
        {"SELEXEC,2,0", true, "Выполнить из списка! (2,0)", {"1", "2", "1", "2", "3"}, "Выполнить", "", 1, 1},
        {"SELEXEC,2,5", true, "Выполнить из списка! (2,5)", {"1", "2", "3"}, "", "", 2, -1},
        {"SELPRIN,3,0", true, "Выполнить из списка! (3,0)", {"1"}, "Вывод в HTML", "H", 1, 1},
        {"EDIT,0,0,0",
         true,
         "Список заданий. Все группы",
         {"17", "1", "2", "1", "2", "3", "1"},
         "",
         "",
         2,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Made anew for each command, so an answer left by the previous one cannot pass for this
        // one's.
        ListAnswer answer;
        bool done = false;
        startList(c.command, answer, done);
        if (c.window) {
            auto w = driver.window(c.title);
            std::vector<std::string> numbers;
            for (const auto& row : w.rows("?List"))
                numbers.push_back(row.at(2));
            EXPECT_EQ(numbers, c.numbers);
            if (c.command.starts_with("SEL")) {
                EXPECT_TRUE(w.hidden("?Insert") || glo::process().YESEDIT == 0);
            } else {
                EXPECT_TRUE(w.hidden("?Insert"));
                EXPECT_TRUE(w.hidden("?Change"));
                EXPECT_TRUE(w.hidden("?Delete"));
            }
            if (c.press.empty())
                w.close();
            else
                w.press(c.press);
        }
        // The thread writes into this pass's locals, so the loop must not go on before it has
        // finished.
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.response, c.response);
        if (c.number >= 0 && c.response == 1)
            EXPECT_EQ(answer.number, c.number);
    }
}

TEST_F(JobWindowTest, TheListShowsWhetherAPasswordIsSetNeverThePassword)
{
    write(jobFile, sample());
    ListAnswer answer;
    bool done = false;
    startList("EDIT,0,0,0", answer, done);
    auto w = driver.window("Список заданий. Все группы");
    std::vector<std::string> marks;
    for (const auto& row : w.rows("?List")) {
        marks.push_back(row.at(4));
        for (const std::string& cell : row) {
            // Searching for "run" also covers "!run", and "edit" also covers "edit2", so no part
            // of a sample password may stand in any column.
            EXPECT_EQ(cell.find("run"), std::string::npos);
            EXPECT_EQ(cell.find("edit"), std::string::npos);
        }
    }
    // In key order: a password with "!" shows as "!*", one for editing only as "*", and a job
    // without one as an empty cell. The third row is "Закрытое", the next two are "Правка" and
    // "Без отчёта".
    EXPECT_EQ(marks, (std::vector<std::string>{"", "", "!*", "*", "*", "", ""}));
    w.close();
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
}

// The sizes of a job's settings and lines count characters, as their limits do: a Russian job and a
// Latin one of as many characters show the same sizes.
TEST_F(JobWindowTest, TheListsSizesCountCharacters)
{
    struct Texts {
        const char* line;
        const char* header;
    };
    // Both pairs are equal in characters: "Жёлтый" and "yellow" have 6, the two headers 12. In
    // UTF-8 a Russian letter takes two bytes, so a count of bytes would give 12 against 6 for the
    // colour words. Whoever changes one text must keep its partner as long.
    const Texts russian{"B_3 := T_('RAN', 'Жёлтый')", "Отчёт за год"};
    const Texts latin{"B_3 := T_('RAN', 'yellow')", "Report, year"};
    // The two jobs share key parts, name and structure and differ only in number and texts, so a
    // difference in size can come only from the texts.
    auto make = [](std::int64_t number, const Texts& t) {
        FixtureJob j{2, 1, number, "Задание", {line("STRING", t.line, "N")}};
        j.headers = {{"1", t.header, "", t.header}};
        return j;
    };
    write(jobFile, {{{2, "Отчёты"}}, {{2, 1, "Первая"}}, {make(1, russian), make(2, latin)}});
    ListAnswer answer;
    bool done = false;
    startList("EDIT,0,0,0", answer, done);
    auto w = driver.window("Список заданий. Все группы");
    const auto rows = w.rows("?List");
    ASSERT_EQ(rows.size(), 2u);
    // Columns count from 0 here. The check against "0" comes first because two sizes that were
    // never worked out would be equal too.
    for (const std::size_t column : {6, 7}) {
        EXPECT_NE(rows[1].at(column), "0") << column;
        EXPECT_EQ(rows[0].at(column), rows[1].at(column)) << column;
    }
    w.close();
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
}

TEST_F(JobWindowTest, AJobGuardedForRunningAsksBeforeTheListChoosesIt)
{
    write(jobFile, sample());
    ListAnswer answer;
    bool done = false;
    startList("SELEXEC,2,1", answer, done);
    auto w = driver.window("Выполнить из списка! (2,1)");
    // Row 2 is the job guarded by "!run"; the list must not close before the password is given.
    w.choose("?List", 2).press("Выполнить");
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Пароль на выполнение задания");
    driver.window("Введите пароль").type("?PASSWORD", "wrong");
    driver.window("Введите пароль").press("?CANCEL");
    // Cancelling the password returns to the list with the job still current, so the next press
    // asks again for the same job.
    EXPECT_TRUE(w.isOpen());
    w.press("Выполнить");
    // The password is typed with its leading "!", and the list then ends without a further button
    // press.
    driver.window("Введите пароль").type("?PASSWORD", "!run");
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
    EXPECT_EQ(answer.response, 1);
    EXPECT_EQ(answer.number, 2);
}

TEST_F(JobWindowTest, TheEditCommandOfTheGlobalStoreChangesThatStoreOnly)
{
    write(jobFile, sample());
    write(globalFile, {{{1, "Глобальная"}}, {{1, 1, "Подгруппа"}}, {job(1, 1, 7, "Глобальное")}});
    glo::process().YESEDIT = 1;
    // Plays the format editor: for a change it renames the job in the buffer, writes it and
    // reports 1. The list passes its own tables, so the record lands in whichever file the list
    // has open.
    setJobFormatEditor([](const lib::JobTables& tables) {
        if (glo::thread().REQUEST == glo::request::Change) {
            lib::setField(*tables.jobs, "ZSQ:NAME", "Изменено");
            tables.jobs->put();
            glo::thread().RESPONSE = 1;
        }
    });
    // RunJobs reaches the list through this hook, so it must be set before the command runs.
    lib::setJobList(JobList);
    bool ended = false;
    driver.start([&] {
        executor::RunJobs("EDIT", "0,0,0");
        ended = true;
    });
    // The application's job file stays open in a job window meanwhile.
    driver.start([] { JobWindow(); });
    auto list = driver.window("Список заданий. Все группы");
    // Ctrl+Enter on the list asks the editor for a change, as the new name in the row shows.
    list.choose("?List", 1).key("?List", rt::key::Ctrl + rt::key::Enter);
    // cell counts rows and columns from 1, unlike the cells of rows(), which are indexed from 0:
    // column 4 here is row.at(3), the job's name.
    EXPECT_EQ(list.cell("?List", 1, 4), "Изменено");
    list.close();
    ASSERT_TRUE(driver.runUntil([&] { return ended; }, 10000));
    driver.window("Задания (JOB)").close();
    // The global store still has its one key, and the application's file its seven jobs, although
    // a job window had that file open throughout.
    EXPECT_EQ(keys(globalFile, lib::ZSQL), (Keys{{1, 1, 7}}));
    EXPECT_EQ(keys(jobFile, lib::ZSQL).size(), 7u);
}

TEST_F(JobWindowTest, TheListAddsChangesAndDeletesJobsWhileEditingIsAllowed)
{
    write(jobFile, sample());
    glo::process().YESEDIT = 1;
    // One entry for each call of the editor, as "request:group.subgroup.number", so both the order
    // of the calls and the buffer handed over can be compared.
    std::vector<std::string> calls;
    setJobFormatEditor([&](const lib::JobTables& tables) {
        rt::TableCopy& jobs = *tables.jobs;
        const long request = glo::thread().REQUEST;
        calls.push_back(std::to_string(request) + ":" + std::to_string(lib::fieldNumber(jobs, "ZSQ:GR")) +
                        "." + std::to_string(lib::fieldNumber(jobs, "ZSQ:PGR")) + "." +
                        std::to_string(lib::fieldNumber(jobs, "ZSQ:NUM")));
        if (request == glo::request::Insert) {
            // The editor gives the number, as the list passes only group and subgroup. With 9 the
            // new job sorts after 1, 2 and 3 and becomes row 4.
            lib::setFieldNumber(jobs, "ZSQ:NUM", 9);
            lib::setField(jobs, "ZSQ:NAME", "Новое");
            ASSERT_EQ(jobs.add(), 0);
        } else if (request == glo::request::Delete) {
            ASSERT_EQ(jobs.erase(), 0);
        }
        // Reported only after the table has been changed; a failed ASSERT above leaves the lambda
        // before this line.
        glo::thread().RESPONSE = 1;
    });
    ListAnswer answer;
    bool done = false;
    startList("SELEXEC,2,5", answer, done);
    auto w = driver.window("Выполнить из списка! (2,5)");
    // A job is chosen before the new one is added, yet the editor must get number 0, not 3: the
    // buffer carries over the group and subgroup only.
    w.choose("?List", 3).press("Добавить запись");
    // The new job is listed and current.
    EXPECT_EQ(w.rowCount("?List"), 4);
    EXPECT_EQ(w.choice("?List"), 4);
    EXPECT_EQ(w.cell("?List", 4, 4), "Новое");
    // A job with an edit password asks before it is deleted; a wrong one deletes nothing.
    w.choose("?List", 2).press("Удалить запись");
    EXPECT_EQ(driver.window("Введите пароль").text("?WHAT"), "Пароль на редактирование задания");
    driver.window("Введите пароль").type("?PASSWORD", "wrong");
    driver.window("Введите пароль").press("?CANCEL");
    w.press("Удалить запись");
    driver.window("Введите пароль").type("?PASSWORD", "edit2");
    EXPECT_EQ(w.rowCount("?List"), 3);
    // The insert arrives with number 0 and the deletion with job 2. There is one deletion although
    // the button was pressed twice, so the cancelled password never reached the editor.
    EXPECT_EQ(calls, (std::vector<std::string>{"1:2.5.0", "3:2.5.2"}));
    // Without report editing the buttons go.
    w.press("?Editing");
    EXPECT_TRUE(w.hidden("?Insert"));
    w.close();
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
}

// ---- The job tree.

TEST_F(JobWindowTest, TheTreeShowsGroupsSubgroupsAndJobsAsTheyAre)
{
    write(jobFile, sample());
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    EXPECT_EQ(firstCells(w).at(0), RootTitle + rt::lowerText(jobFile));
    // Everything open: group 0 is not among the rows.
    EXPECT_EQ(rowOf(w, "Скрытая"), 0);
    // What one row of the tree should look like, found by its number and name as the tree joins
    // them.
    struct Row {
        std::string text;
        int icon;
        int textColour; // -1: not checked
        int background; // -1: not checked
    };
    // The icon follows the job's settings and password: 6 for a report without a password, 7 for
    // one with an edit password, 1 and 2 for jobs with NOREPORT guarded for editing and for
    // running. A filled NAME_XLS keeps icon 6 but changes the text colour.
    const std::vector<Row> expected = {
        {"2   Отчёты", 4, -1, -1},           {"5   Вторая", 4, -1, LightBlue}, {"1   Открытое", 6, -1, -1},
        {"2   Закрытое", 2, -1, -1},         {"1   Правка", 7, -1, -1},        {"2   Без отчёта", 1, -1, -1},
        {"3   С шаблоном", 6, DarkBlue, -1},
    };
    for (const Row& r : expected) {
        SCOPED_TRACE(r.text);
        const int row = reach(w, r.text);
        // Row 0 means not found, and the reads below need a real row.
        ASSERT_NE(row, 0);
        // Groups and subgroups show 4 or 5, and either is accepted, since reach opens some of them
        // on its way and leaves others alone.
        if (r.icon == 4)
            EXPECT_TRUE(w.window().rowIcon(w.number("?Tree"), row) == 4 ||
                        w.window().rowIcon(w.number("?Tree"), row) == 5);
        else
            EXPECT_EQ(w.window().rowIcon(w.number("?Tree"), row), r.icon);
        if (r.textColour >= 0)
            EXPECT_EQ(w.rowTextColour("?Tree", row), r.textColour);
    }
    w.close();
}

TEST_F(JobWindowTest, RunningAsksOnlyForARunningPasswordAndEditingForAny)
{
    write(jobFile, sample());
    glo::process().YESEDIT = 1;
    std::vector<long> edits;
    setJobFormatEditor([&](const lib::JobTables& tables) {
        edits.push_back(glo::thread().REQUEST);
        // Checks that the window has loaded the chosen job into the buffer before it calls the
        // editor.
        EXPECT_EQ(lib::fieldText(*tables.jobs, "ZSQ:NAME"), "Правка");
        // Answers that nothing was written, so the file stays as it is; this test only asks
        // whether the editor was called.
        glo::thread().RESPONSE = 2;
    });
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    // NOREPORT with an edit password only: "Выполнить" alone, and it runs without asking.
    w.choose("?Tree", reach(w, "Без отчёта"));
    EXPECT_FALSE(w.hidden("?Run"));
    EXPECT_TRUE(w.hidden("?HTML"));
    w.press("?Run");
    EXPECT_FALSE(driver.hasWindow("Введите пароль"));
    // The run holds the window until it ends, so the next choice has to wait; the open windows'
    // titles are printed if it never does.
    ASSERT_TRUE(driver.runUntil([&] { return w.usable(); }, 20000))
        << ::testing::PrintToString(driver.windowTitles());
    // A running password: asked, and a cancel runs nothing.
    w.choose("?Tree", reach(w, "Закрытое"));
    w.press("?Run");
    driver.window("Введите пароль").press("?CANCEL");
    EXPECT_FALSE(driver.hasWindow("Выполнение..."));
    // An edit password is asked before the editor opens; a cancel leaves the editor closed.
    w.choose("?Tree", reach(w, "Правка"));
    w.press("?Change");
    driver.window("Введите пароль").press("?CANCEL");
    // Still empty after the cancel: the editor is called once the right password is in, not
    // before.
    EXPECT_TRUE(edits.empty());
    w.press("?Change");
    driver.window("Введите пароль").type("?PASSWORD", "edit");
    EXPECT_EQ(edits, (std::vector<long>{glo::request::Change}));
    w.close();
}

TEST_F(JobWindowTest, TheSearchFindsJobsOfTheWindowsOwnFile)
{
    write(jobFile, sample());
    write(globalFile, {{{1, "Глобальная"}}, {{1, 1, "Подгруппа"}}, {job(1, 1, 7, "Глобальное")}});
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    // Source 2 is the global store and 1 the application's file; the search must follow the one
    // shown.
    w.choose("?Source", 2);
    w.press("?Find");
    // Part of the name is enough. The first ?Find, in the job window, opened this dialog; the one
    // pressed here starts the search.
    driver.window("Поисковое выражение").type("?Text", "Глоб").press("?Find");
    EXPECT_NE(rowOf(w, "7   Глобальное"), 0);
    w.choose("?Source", 1);
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Правка").press("?Find");
    EXPECT_NE(rowOf(w, "1   Правка"), 0);
    // "Открытое" is in the same file but does not match, so its absence shows that the tree was
    // narrowed to what was found.
    EXPECT_EQ(rowOf(w, "Открытое"), 0);
    w.close();
}

TEST_F(JobWindowTest, TheSmallButtonsCopyZoomAndBold)
{
    write(jobFile, sample());
    glo::process().YESEDIT = 1;
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    w.choose("?Tree", reach(w, "Правка"));
    // Emptied first, so a job found there afterwards can only have come from the button.
    QGuiApplication::clipboard()->clear();
    w.press("?Copy");
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    // Reads the text back with the parser for pasted jobs; an empty result means that the text is
    // not a job, and the ASSERT stops before it is used.
    const std::optional<jobs::JobTexts> texts = jobs::fromClipboardText(copied);
    ASSERT_TRUE(texts.has_value());
    EXPECT_NE(texts->FIELDS.find("B_3 := T_('RAN', 'ran')"), std::string::npos);
    w.press("?ZoomOut");
    // One step changes the size by two: the press of ?ZoomIn below goes from 9 to 11.
    EXPECT_EQ(w.font("?Tree").size, 9);
    w.press("?ZoomIn");
    EXPECT_EQ(w.font("?Tree").size, 11);
    w.press("?Bold");
    EXPECT_EQ(w.font("?Tree").style, rt::fontStyle::Bold);
    // The button's letter tells the state: small while the tree is bold, capital while it is
    // regular.
    EXPECT_EQ(w.text("?Bold"), "ж");
    w.press("?Bold");
    EXPECT_EQ(w.font("?Tree").style, rt::fontStyle::Regular);
    EXPECT_EQ(w.text("?Bold"), "Ж");
    w.close();
}

// In the frame the tree's name column takes the width the window gives the tree beside its other
// columns: a long job name is read whole in the maximised window.
TEST_F(JobWindowTest, TheTreesNameColumnTakesTheWidthTheWindowGives)
{
    const std::string name = "Сведения о наличии и техническом состоянии медицинских изделий по отделениям";
    JobFileDescription d = sample();
    // Number 3 is free in subgroup (2, 1), where the sample has 1 and 2, so the key does not
    // clash.
    d.jobs.push_back(job(2, 1, 3, name));
    write(jobFile, d);
    // Made before the window opens and kept to the end of the test, so the window is laid out in
    // this room from the start.
    lib::TestRoom room;
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    EXPECT_TRUE(w.fits()) << w.placement();
    const int row = reach(w, name);
    ASSERT_NE(row, 0);
    lib::expectMainColumnTakesTheMaximisedWidth(driver, w, "?Tree");
    // The jobs' names are whole. (The first row's path is as long as the machine's temporary folder
    // makes it, and is cut in its middle where it must be: below.)
    std::vector<std::string> cut = w.cutTexts("?Tree", 1);
    std::erase_if(cut, [](const std::string& text) { return text.starts_with(RootTitle); });
    EXPECT_EQ(cut, std::vector<std::string>{});
    w.close();
}

// Under a long folder the first row gives up the middle of the job file's path: the file's name stays
// in view, and the row's tip holds the whole path.
TEST_F(JobWindowTest, TheFirstRowKeepsTheJobFilesNameInViewUnderALongPath)
{
    std::string deep = folder;
    // Measured as a QString, in characters rather than bytes; in UTF-8 the Russian folder name
    // would seem about twice as long and the path would stop growing too early.
    while (QString::fromStdString(deep).size() < 200)
        deep += "областная_больница_рабочее_место_метролога/";
    std::filesystem::create_directories(deep);
    const std::string file = deep + "Metrology.j";
    // Must come before the window opens, which takes its job file from these globals.
    useJobFile(file);
    write(file, sample());
    lib::TestRoom room;
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    EXPECT_TRUE(w.fits()) << w.placement();
    const std::string whole = RootTitle + rt::lowerText(file);
    // cell gives the row's full text and shownCell the text as it is drawn, so the two together
    // show that only the drawing is shortened.
    ASSERT_EQ(w.cell("?Tree", 1, 1), whole);
    const std::string shown = lib::shownCell(w, "?Tree", 1, 1);
    EXPECT_NE(shown, whole); // too long for the window's room
    EXPECT_TRUE(shown.starts_with(RootTitle)) << shown;
    // The file was made as "Metrology.j", but the title shows the path in lower case.
    EXPECT_TRUE(shown.ends_with("/metrology.j")) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    EXPECT_EQ(tipOfRow(w, 1), whole);
    w.close();
}

// The buttons a chosen job adds take their room from the window, not from the tree.
TEST_F(JobWindowTest, TheOutputButtonsOfAJobLeaveTheTreeItsHeight)
{
    write(jobFile, sample());
    glo::ProcessGlobals& g = glo::process();
    g.EDITNAME1 = g.EDITNAME2 = g.EDITNAME3 = g.EDITNAME4 = "viewer";
    lib::TestRoom room;
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    // Measured on the first row, while the output buttons are still hidden; this is the height the
    // tree must keep.
    const int before = w.widget("?Tree")->height();
    ASSERT_TRUE(w.hidden("?HTML"));
    w.choose("?Tree", reach(w, "Правка"));
    ASSERT_FALSE(w.hidden("?HTML"));
    EXPECT_FALSE(w.hidden("?Comment"));
    EXPECT_GE(w.widget("?Tree")->height(), before);
    EXPECT_TRUE(w.fits()) << w.placement();
    w.close();
    g.EDITNAME1 = g.EDITNAME2 = g.EDITNAME3 = g.EDITNAME4 = "";
}

TEST_F(JobWindowTest, TheHiddenGroupNeedsItsAccessCode)
{
    write(jobFile, sample());
    // The asker below reads this by reference, so each assignment sets the answer to the next
    // press of ?Hidden.
    lib::AccessAnswer next = lib::AccessAnswer::NotSet;
    std::vector<std::string> asked;
    lib::setAccessCodeAsker([&](std::string_view setting, const std::string&) {
        asked.emplace_back(setting);
        return next;
    });
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    w.press("?Hidden");
    EXPECT_EQ(rowOf(w, "Скрытая"), 0);
    // Without a code set nothing is revealed, and the choice of source stays in view; it goes only
    // while the hidden group is shown.
    EXPECT_FALSE(w.hidden("?Source"));
    next = lib::AccessAnswer::Cancelled;
    w.press("?Hidden");
    EXPECT_EQ(rowOf(w, "Скрытая"), 0);
    next = lib::AccessAnswer::Accepted;
    w.press("?Hidden");
    EXPECT_NE(rowOf(w, "Скрытая"), 0);
    EXPECT_TRUE(w.hidden("?Source"));
    w.press("?Hidden");
    EXPECT_EQ(rowOf(w, "Скрытая"), 0);
    // Four presses but three questions: showing the group asks each time, while hiding it again
    // does not. The parentheses make three copies of the setting's name.
    EXPECT_EQ(asked, (std::vector<std::string>(3, HiddenGroupCodeSetting)));
    w.close();
}

TEST_F(JobWindowTest, TheSourceSwitchShowsTheGlobalStoreInThisWindowOnly)
{
    write(jobFile, sample());
    write(globalFile, {{{1, "Глобальная"}}, {{1, 1, "Подгруппа"}}, {job(1, 1, 7, "Глобальное")}});
    driver.start([] { JobWindow(); });
    auto first = driver.window("Задания (JOB)");
    first.choose("?Source", 2);
    EXPECT_NE(rowOf(first, "Глобальная"), 0);
    EXPECT_EQ(rowOf(first, "Отчёты"), 0);
    // Switching the source changes what this window has open, not the path or table names that the
    // rest of the program goes by.
    EXPECT_EQ(rt::clip(glo::process().PATHFORM), jobFile);
    EXPECT_EQ(lib::libraryTableFileName(lib::ZSQL), jobFile + "\\!FMS");
    // Meanwhile another thread's job table is the application's, and writes reach that file.
    bool written = false;
    driver.start([&] {
        // Calls with 1 and 0 bracket the use of the thread's own job table, which is found by the
        // global file name and so must still be the application's.
        lib::LibraryTableDirectory("", "ZSQL", 1);
        rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
        // Cleared so that the key (3, 1, 1) is made of the three fields set here; get then loads
        // the whole record, and only the name differs when it is put back.
        jobs.record().clear();
        lib::setFieldNumber(jobs, "ZSQ:GR", 3);
        lib::setFieldNumber(jobs, "ZSQ:PGR", 1);
        lib::setFieldNumber(jobs, "ZSQ:NUM", 1);
        ASSERT_EQ(jobs.get(lib::libraryKey(lib::ZSQL, "ZSQ:KNUM")), 0);
        lib::setField(jobs, "ZSQ:NAME", "Своё");
        EXPECT_EQ(jobs.put(), 0);
        lib::LibraryTableDirectory("", "ZSQL", 0);
        written = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return written; }, 10000));
    EXPECT_EQ(rowOf(first, "Своё"), 0);
    // Going back to the application's file must show the name written by the other thread
    // meanwhile, so the tree cannot rest on what it read at first.
    first.choose("?Source", 1);
    EXPECT_NE(rowOf(first, "Отчёты"), 0);
    EXPECT_NE(reach(first, "1   Своё"), 0);
    first.close();
    EXPECT_EQ(keys(globalFile, lib::ZSQL), (Keys{{1, 1, 7}}));
}

TEST_F(JobWindowTest, TheEditingRegionSwitchesReportEditing)
{
    write(jobFile, sample());
    glo::process().YESEDIT = 0;
    // A stand-in frame counts the menu refreshes that bring its check item in step.
    int refreshes = 0;
    // Holds a loop that counts refresh events and ends when the thread is told to close down; the
    // counter is held by reference.
    const int frame = driver.start([&] {
        for (;;) {
            const rt::Event ev = rt::waitEvent();
            if (ev.number == rt::event::MenuRefresh)
                ++refreshes;
            if (ev.number == rt::event::CloseDown)
                return;
        }
    });
    // The refreshes go to the thread registered here, so it must be set before the first press of
    // ?Editing.
    glo::setFrameThread(frame);
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    EXPECT_TRUE(w.hidden("?Copy"));
    EXPECT_TRUE(w.hidden("?Insert"));
    w.press("?Editing");
    EXPECT_EQ(glo::process().YESEDIT, 1);
    EXPECT_FALSE(w.hidden("?Copy"));
    // 65280 is 255 * 256, pure green in the packing of the colours above, and marks editing as
    // switched on.
    EXPECT_EQ(w.backgroundColour("?Editing"), 65280);
    w.press("?Editing");
    EXPECT_EQ(glo::process().YESEDIT, 0);
    // One refresh for switching on and one for switching off.
    EXPECT_EQ(refreshes, 2);
    w.close();
    // The number belongs to this test's thread, so it is taken back before another test could send
    // events to it.
    glo::setFrameThread(0);
}

// The regions that switch report editing and show the hidden group are named for a screen reader,
// and the hidden group's shows a picture.
TEST_F(JobWindowTest, TheRegionsOfTheWindowAreNamedAndSeen)
{
    write(jobFile, sample());
    driver.start([] { JobWindow(); });
    auto w = driver.window("Задания (JOB)");
    EXPECT_EQ(w.spokenName("?Editing"), "Разрешить редактирование отчетов");
    EXPECT_EQ(w.spokenName("?Hidden"), "Скрытая группа");
    auto* hidden = qobject_cast<QAbstractButton*>(w.widget("?Hidden"));
    // The cast gives null for a widget that is not a button, and the next line needs a real one.
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->icon().isNull());
    w.close();
}

// ---- The group and subgroup forms.

TEST_F(JobWindowTest, NewGroupsAndSubgroupsAreNumberedAtOnce)
{
    write(jobFile, {{}, {}, {}});
    // Adds one record through its form. The parent matters for subgroups only; groups pass 0. The
    // flag is local, so the lambda waits for the thread before it returns.
    auto add = [&](bool group, std::int64_t parent) {
        bool done = false;
        driver.start([&, group, parent] {
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(jobFile), "");
            const lib::JobTables t = own.tables();
            t.groups->record().clear();
            // The group's number in the buffer is enough for the subgroup form; the group record
            // itself is not fetched.
            lib::setFieldNumber(*t.groups, "ZSQG:GR", parent);
            glo::thread().REQUEST = glo::request::Insert;
            group ? GroupForm(t) : SubgroupForm(t);
            done = true;
        });
        auto form = driver.window("Добавление записи");
        // Only the name is typed, so the number found in the file afterwards is the one given by
        // the form.
        form.type(group ? "?ZSQG:NAME" : "?ZSQP:NAME", "Новая").press("?OK");
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
    };
    add(true, 0);
    EXPECT_EQ(keys(jobFile, lib::ZSQG), (Keys{{1, 0, 0}}));
    add(true, 0);
    EXPECT_EQ(keys(jobFile, lib::ZSQG), (Keys{{1, 0, 0}, {2, 0, 0}}));
    add(false, 2);
    add(false, 2);
    add(false, 1);
    // Subgroups are numbered within their group: group 2 gets 1 and 2, and group 1 then starts
    // again at 1. The list is in key order, so the last one added stands first.
    EXPECT_EQ(keys(jobFile, lib::ZSQGP), (Keys{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));
}

TEST_F(JobWindowTest, ARenumberedGroupCarriesItsSubgroupsAndJobsAndOneWithChildrenStays)
{
    write(jobFile, sample());
    // Loads the group by its number, runs its form with the request and lets act work the window;
    // title is what the form shows for that request.
    auto onGroup = [&](long request, std::function<void(lib::DriverWindow&)> act, const std::string& title,
                       std::int64_t group) {
        bool done = false;
        driver.start([&, request, group] {
            executor::OwnJobTables own;
            ASSERT_EQ(own.open(jobFile), "");
            const lib::JobTables t = own.tables();
            t.groups->record().clear();
            lib::setFieldNumber(*t.groups, "ZSQG:GR", group);
            // Key 0 finds the group by the number just set. The form works on the record in the
            // buffer, so it has to be loaded before the call.
            ASSERT_EQ(t.groups->get(0), 0);
            glo::thread().REQUEST = request;
            GroupForm(t);
            done = true;
        });
        auto form = driver.window(title);
        act(form);
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 10000));
    };
    onGroup(
        glo::request::Change, [](lib::DriverWindow& f) { f.type("?ZSQG:GR", "9").press("?OK"); },
        "Редактирование записи", 3);
    // Group 3 has become 9. As 9 is the highest number, its subgroup and job sort last as well,
    // and back() finds them below: (3, 1) is now (9, 1), and job (3, 1, 1) is (9, 1, 1).
    EXPECT_EQ(keys(jobFile, lib::ZSQG), (Keys{{0, 0, 0}, {2, 0, 0}, {9, 0, 0}}));
    const Keys subgroups = keys(jobFile, lib::ZSQGP);
    EXPECT_EQ(subgroups.back(), (std::tuple<long, long, long>{9, 1, 0}));
    const Keys jobs = keys(jobFile, lib::ZSQL);
    EXPECT_EQ(jobs.back(), (std::tuple<long, long, long>{9, 1, 1}));
    // A group with a subgroup is not deleted: the library's routine refuses it and says so.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    bool deleted = false;
    driver.start([&] {
        executor::OwnJobTables own;
        ASSERT_EQ(own.open(jobFile), "");
        const lib::JobTables t = own.tables();
        lib::setFieldNumber(*t.groups, "ZSQG:GR", 9);
        ASSERT_EQ(t.groups->get(0), 0);
        glo::thread().REQUEST = glo::request::Delete;
        GroupForm(t);
        deleted = true;
    });
    driver.window("Разрушение связей при удалении записи").press(6);
    // After the refusal the form may end by itself or leave its window open; both are accepted,
    // and in the second case the window is cancelled.
    ASSERT_TRUE(driver.runUntil([&] { return deleted || driver.hasWindow("Удаление записи"); }, 10000));
    if (!deleted) {
        driver.window("Удаление записи").press("Отменить");
        ASSERT_TRUE(driver.runUntil([&] { return deleted; }, 10000));
    }
    // Makes sure that the confirmation was really asked, as the keys alone would look the same had
    // the form done nothing.
    driver.verifyScriptDone();
    EXPECT_EQ(keys(jobFile, lib::ZSQG), (Keys{{0, 0, 0}, {2, 0, 0}, {9, 0, 0}}));
    EXPECT_EQ(keys(jobFile, lib::ZSQL), jobs);
}

} // namespace
} // namespace reports::job_window
