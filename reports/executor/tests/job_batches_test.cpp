/*
 * Runs stored jobs by key, singly and in batches, from the application's job file and from the
 * global store, and checks which jobs ran, what they answered and what was logged. Most jobs here
 * only add a mark to a temporary string, so the order of the marks is the order of the runs. A
 * test writes its job files first, then starts the jobs on a program thread of the driver and
 * reads the marks on that same thread before it ends. Reports are checked by their pages and by
 * the call of a recorder program that stands in for the editors.
 */
#include "reports/executor/own_job_tables.h"
#include "reports/executor/run_jobs.h"
#include "reports/executor/tests/run_fixture.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/job_conversion.h"
#include "library/startup/work_functions.h"
#include "library/stores/library_directory.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <filesystem>

namespace reports::executor {
namespace {

using testing::FixtureJob;
using testing::JobLine;
using testing::line;
using testing::OutputTest;

constexpr const char* RunTitle = "Выполнение...";

// Adds the mark to the temporary string "RAN": which jobs ran, in order.
JobLine trace(const std::string& mark)
{
    // The inner T_ reads the marks so far, or '' when there are none, and the outer one stores
    // them with the new mark added: after "f", the mark "2" leaves "f2".
    return line("STRING", "B_3 := T_('RAN', T_('RAN', '') & '" + mark + "')", "N");
}

JobLine formula(const std::string& program)
{
    return line("STRING", program, "N");
}

// The jobs all go into group 0, subgroup 4, so job(2, ...) is the one with the key "0,4,2".
FixtureJob job(int number, const std::string& name, std::vector<JobLine> lines)
{
    return {0, 4, number, name, std::move(lines)};
}

// Reads job 0.4.number into the table's buffer; false when there is none.
bool readJob(rt::TableCopy& jobs, int number)
{
    // All three key parts must be set before the get, which looks the record up by them and
    // answers 0 when it is found.
    lib::setFieldNumber(jobs, "ZSQ:GR", 0);
    lib::setFieldNumber(jobs, "ZSQ:PGR", 4);
    lib::setFieldNumber(jobs, "ZSQ:NUM", number);
    return jobs.get(0) == 0;
}

// The job tables of a job file, opened as the executor opens tables of its own.
struct JobFileTables : OwnJobTables {
    // An empty text from open means success. The check is an EXPECT because a constructor cannot
    // use ASSERT; after a failed open the test is marked as failed but goes on.
    explicit JobFileTables(const std::string& file) { EXPECT_EQ(open(file), ""); }
    rt::TableCopy& jobs() { return *tables().jobs; }
};

// Gives each test its own job file names, store bases and editor programs, and puts the process
// globals back afterwards.
class JobStartTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        lib::clearRunLog();
        glo::ProcessGlobals& g = glo::process();
        // Copied before the first change, so that TearDown can restore the globals as a whole.
        saved = g;
        // Whichever editor a report's output kind selects, the recorder is started instead, and
        // recorderCalled() can tell that a result was opened.
        g.EDITNAME1 = g.EDITNAME2 = g.EDITNAME3 = g.EDITNAME4 = recorder;
        // The application's job file is the process's; the global store is beside it.
        lib::libraryTableFileName(lib::ZSQG) = jobFile + "\\!FMG";
        lib::libraryTableFileName(lib::ZSQGP) = jobFile + "\\!FMP";
        lib::libraryTableFileName(lib::ZSQL) = jobFile + "\\!FMS";
        // The global store's file is the first base with ".G" added, so globalFile below must
        // follow the same rule, or RunJobs would not find what writeGlobalJobs wrote.
        lib::setStoreBases(folder + "app", folder + "loc");
        globalFile = folder + "app.G";
    }
    void TearDown() override
    {
        // The handlers set by the tests hold references to the tests' local variables, so they
        // must not outlive the test.
        lib::setJobList({});
        lib::setStoreBases({}, {});
        glo::process() = saved;
        OutputTest::TearDown();
    }

    void writeGlobalJobs(const std::vector<FixtureJob>& fixtures)
    {
        // The group and subgroup records are written along with the jobs that belong to them. A
        // failed ASSERT leaves only the lambda; the test itself goes on.
        onThread([&] {
            ASSERT_EQ(
                jobs::testing::writeJobFile(globalFile, {{{0, "Группа"}}, {{0, 4, "Подгруппа"}}, fixtures}),
                0);
        });
    }

    // Runs body on a program thread of the driver to its end.
    void run(std::function<void()> body)
    {
        // Set only after body has returned, so a caller may read the variables body filled as soon
        // as run() comes back.
        bool done = false;
        driver.start([&] {
            body();
            done = true;
        });
        // The wait is limited, so a job that hangs fails the test instead of blocking it. The
        // ASSERT ends this method only, not the test that called it.
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 30000)) << "the thread did not end";
    }

    // The name of job 0.4.number in the job file, read through a table copy of a thread's own.
    std::string jobName(const std::string& file, int number)
    {
        // Stays empty when the file has no such job. The tables are opened anew for each call, so
        // the name comes from the file and not from a buffer the test changed.
        std::string name;
        onThread([&] {
            JobFileTables own(file);
            if (readJob(own.jobs(), number))
                name = lib::fieldText(own.jobs(), "ZSQ:NAME");
        });
        return name;
    }

    static bool logged(const std::string& text)
    {
        // Kept in a local so that begin and end belong to the same vector. The whole line must
        // match, not a part of it.
        const std::vector<std::string> log = lib::runLog();
        return std::find(log.begin(), log.end(), text) != log.end();
    }

    glo::ProcessGlobals saved;
    std::string globalFile;
};

// ---- Batch lists

// The first job leaves the batch list it finds in the temporary string "LIST".
const std::vector<FixtureJob>& batchJobs()
{
    // Jobs 1 and 6 are the starters and leave the marks f and g; the others leave their own
    // number. Job 4 stops the batch it runs in, and job 6 asks for the stop right after starting
    // its list.
    static const std::vector<FixtureJob> jobs = {
        job(1, "Первое", {trace("f"), formula("B_3 := StartBatch(T_('LIST', ''))")}),
        job(2, "Второе", {trace("2")}),
        job(3, "Третье", {trace("3")}),
        job(4, "Стоп", {trace("4"), formula("B_3 := StopBatch()")}),
        job(5, "Пятое", {trace("5")}),
        job(6, "Первое со стопом",
            {trace("g"), formula("B_3 := StartBatch(T_('LIST', ''))"), formula("B_3 := StopBatch()")}),
        job(7, "Без отчёта",
            {trace("7"), formula("M_1 := 'строка' ; Fadd('M_')"), formula("B_3 := StartBatch('0,4,2')")}),
    };
    return jobs;
}

// One run: list is put into "LIST", the job of key starts it, and ran is the expected content of
// "RAN", one character for each job that ran.
struct BatchCase {
    const char* name;
    const char* key; // of the first job
    const char* list;
    const char* ran;
};

TEST_F(JobStartTest, BatchListsRunTheirElementsByTheRules)
{
    const BatchCase cases[] = {
        {"a second element beginning with ! is skipped", "0,4,1", "0,4,2;   !0,4,3;0,4,5", "f25"},
        {"an empty second element ends the list", "0,4,1", "0,4,2;;0,4,3", "f2"},
        {"an element of blanks is empty", "0,4,1", "0,4,2;  ;0,4,3", "f2"},
        {"without CR LF", "0,4,1", "0,4,2;0,4,3;0,4,5", "f235"},
        {"CR LF between the elements", "0,4,1", "0,4,2;\r\n0,4,3\r\n;0,4,5", "f235"},
        {"leading blanks and lower case", "0,4,1", "  0,4,2,t;0,4,3", "f23"},
        {"a batch job's stop ends the batch after it", "0,4,1", "0,4,4;0,4,5", "f4"},
        {"the first job's stop stays for the first element", "0,4,6", "0,4,2;0,4,3", "g2"},
        {"a missing job runs nothing and the batch goes on", "0,4,1", "0,4,99;0,4,3", "f3"},
        {"no list", "0,4,1", "", "f"},
    };
    writeJobs(batchJobs());
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ran;
        // A value no run leaves, so the check below fails if the body does not get as far as
        // reading REQUEST.
        long request = -1;
        run([&] {
            lib::keepNamed("LIST", c.list);
            // Set to a known value before the list, so that a job that changes it without putting
            // it back is noticed.
            glo::thread().REQUEST = 2;
            JobFileTables own(jobFile);
            RunJobList("EXEC", c.key, own.tables());
            request = glo::thread().REQUEST;
            ran = lib::keepNamed("RAN", "");
        });
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(request, 2) << "GLO:REQUEST is the same after the list as before";
        EXPECT_TRUE(lib::runLog().empty());
    }
    EXPECT_TRUE(pages().empty()) << "no job had an output kind";
}

// From a fuzzer's input: the CR LF inside "\r\r\n\n" joined the CR and LF around it into another
// pair, which stayed in the element, and the list written back and read again lost it.
TEST(BatchList, NoLineEndIsLeftInAnElement)
{
    // Removing the inner pair of CR CR LF LF leaves CR LF, a new pair, and three nested pairs need
    // three rounds. A single pass would leave a line end in the element.
    EXPECT_EQ(batchElements("0,4,\r\r\n\n2;\r\r\r\n\n\n0,4,3"), (std::vector<std::string>{"0,4,2", "0,4,3"}));
    // The leading blank goes too, and the element beginning with ! is dropped, so only two of the
    // three elements are left.
    EXPECT_EQ(batchElements(" 0,\r\r\r\n\n\n1;!0,1\r\n;0,2"), (std::vector<std::string>{"0,1", "0,2"}));
}

TEST_F(JobStartTest, ABatchElementWithoutAnOutputKindRunsItsFormulasAndWritesNoReport)
{
    writeJobs(batchJobs());
    std::string ran, batchLeft, row;
    run([&] {
        // Job 1 starts this list, and its one element, job 7, starts a list of its own while the
        // batch is running.
        lib::keepNamed("LIST", "0,4,7");
        JobFileTables own(jobFile);
        RunJobList("", "0,4,1", own.tables());
        ran = lib::keepNamed("RAN", "");
        batchLeft = lib::keepNamed("_BATCH_", "");
        // The size is checked first because row(0) exists only when job 7 added its row; otherwise
        // row stays empty and the comparison below fails.
        if (lib::memoryTable(0).size() == 1)
            row = std::string(rt::clip(lib::memoryTable(0).row(0).text[0]));
    });
    // There is no 2 after the 7: the list job 7 started is kept, not run as part of the batch in
    // progress.
    EXPECT_EQ(ran, "f7");
    EXPECT_EQ(row, "строка");
    EXPECT_EQ(batchLeft, "0,4,2") << "the batch element's list stays for a later run";
    EXPECT_TRUE(pages().empty());
    EXPECT_FALSE(recorderCalled());
}

TEST_F(JobStartTest, AnOutputKindOfTheKeyOpensTheResultWithItsProgram)
{
    writeJobs({memoryJob(1, "Память")});
    run([&] {
        fillMemory(3);
        JobFileTables own(jobFile);
        // The fourth part of the key, H, is the output kind. The action is in lower case here and
        // works like "EXEC".
        RunJobList("exec", "0,4,1,H", own.tables());
    });
    // The recorder is a program of its own and may report after the job's thread has ended, so its
    // call is waited for.
    ASSERT_TRUE(driver.runUntil([&] { return recorderCalled(); }, 10000));
    EXPECT_EQ(pages().size(), 1u);
}

struct WindowCommandCase {
    const char* action;
    const char* key;
    const char* logLine; // '' when nothing is logged
};

// Without the job list's window, the commands that need it run nothing and say so once.
TEST_F(JobStartTest, CommandsThatNeedTheListsWindowRunNothingUntilItIsInstalled)
{
    // The number 0 names no single job, so even EXEC has to ask the window. " edit" is logged as
    // EDIT, with the blank cut and in capitals. ASP with the number of a job that is not stored
    // runs nothing and logs nothing.
    const WindowCommandCase cases[] = {
        {"SELEXEC", "0,4,0", "JobList SELEXEC,0,4,0: the job list's window is not installed"},
        {"SELPRIN", "0,4,0,H", "JobList SELPRIN,0,4,0,H: the job list's window is not installed"},
        {" edit", "0,0,0", "JobList EDIT,0,0,0: the job list's window is not installed"},
        {"EXEC", "0,4,0", "JobList EXEC,0,4,0: the job list's window is not installed"},
        {"ASP", "0,4,99", ""},
    };
    writeJobs(batchJobs());
    for (const WindowCommandCase& c : cases) {
        SCOPED_TRACE(c.action);
        // Emptied for each case, since the log is compared as a whole and must hold exactly one
        // line.
        lib::clearRunLog();
        std::string ran;
        run([&] {
            glo::thread().RESPONSE = 1; // a stale answer runs nothing
            JobFileTables own(jobFile);
            RunJobList(c.action, c.key, own.tables());
            ran = lib::keepNamed("RAN", "");
        });
        EXPECT_EQ(ran, "");
        if (*c.logLine)
            EXPECT_EQ(lib::runLog(), std::vector<std::string>{c.logLine});
        else
            EXPECT_TRUE(lib::runLog().empty());
    }
}

// The list's window gets the commands that need it; the job it leaves current in the tables runs.
TEST_F(JobStartTest, TheJobChosenInTheListsWindowRuns)
{
    writeJobs(batchJobs());
    std::vector<std::string> commands;
    lib::setJobList([&](std::string_view command, const lib::JobTables& tables) {
        commands.emplace_back(command);
        // The answer 1 lets the job now in the buffer run; 2 is given when job 2 could not be
        // read, and then its mark would be missing.
        glo::thread().RESPONSE = readJob(*tables.jobs, 2) ? 1 : 2;
        return std::string();
    });
    std::string ran;
    run([&] {
        JobFileTables own(jobFile);
        RunJobList("SELEXEC", "0,4,0", own.tables());
        // A full key needs no window, so job 3 runs at once and the handler sees only the first
        // command.
        RunJobList("EXEC", "0,4,3", own.tables());
        ran = lib::keepNamed("RAN", "");
    });
    EXPECT_EQ(ran, "23");
    EXPECT_EQ(commands, std::vector<std::string>{"SELEXEC,0,4,0"});
}

// ---- RunJobByKey

TEST_F(JobStartTest, RunJobByKeyRunsTheJobOfTheCurrentJobFile)
{
    writeJobs({memoryJob(1, "Память"), job(2, "Второе", {trace("2")})});
    std::string missing, existing, formulas, ran;
    run([&] {
        // The message repeats the key as it was given, with its blank and output kind.
        missing = RunJobByKey("0,4,99 ,H");
        existing = RunJobByKey("0,4,2");
        ran = lib::keepNamed("RAN", "");
        fillMemory(3);
        // The blank before the comma does no harm: job 1 is found and its report gives the one
        // page expected below.
        formulas = RunJobByKey("0,4,1 ,H");
    });
    EXPECT_EQ(missing, "Нет задания 0,4,99 ,H");
    EXPECT_EQ(existing, "");
    EXPECT_EQ(ran, "2");
    EXPECT_EQ(formulas, "");
    ASSERT_TRUE(driver.runUntil([&] { return recorderCalled(); }, 10000));
    EXPECT_EQ(pages().size(), 1u);
}

// The run window shows the failure, and the batch window gets its text.
TEST_F(JobStartTest, RunJobByKeyOfAFailingJobReturnsItsMessage)
{
    writeJobs({job(3, "Сбой",
                   {line("SELECT", "SELECT(NOSUCH)"), line("STRING", "1", "", "", "T"), line("END", "")})});
    const std::string text = "NOSUCH - такой таблицы нет в приложении \"" + lib::Work("APP") + "\"!";
    // The answer to the message box is arranged before the run, which would otherwise wait at the
    // box; verifyScriptDone then confirms that the box did appear.
    driver.expectMessage(text, "OK", "Ошибка RUNTIME");
    std::string answer;
    run([&] { answer = RunJobByKey("0,4,3,H"); });
    driver.verifyScriptDone();
    EXPECT_EQ(answer, text);
    EXPECT_FALSE(recorderCalled());
}

TEST_F(JobStartTest, RunJobByKeyWithoutAJobFileFindsNoJob)
{
    // With no file name there is nothing to open, and the caller gets the same text as for a job
    // that is not stored. SetUp sets the name again for the next test.
    lib::libraryTableFileName(lib::ZSQL).clear();
    std::string answer;
    run([&] { answer = RunJobByKey("0,4,1"); });
    EXPECT_EQ(answer, "Нет задания 0,4,1");
}

// ---- RunJobs

TEST_F(JobStartTest, RunJobsRunsTheGlobalStoresJobWhileOtherThreadsKeepTheApplicationsJobFile)
{
    // Both stores hold a job 0.4.1 under different names, so the name read shows which file it
    // came from.
    writeJobs({memoryJob(1, "Приложение")});
    writeGlobalJobs({memoryJob(1, "Глобальное")});
    bool done = false;
    std::string answer;
    driver.start([&] {
        // Enough rows to keep the job busy while the second thread does its reading.
        fillMemory(2000);
        answer = RunJobs("EXEC", "0,4,1,H");
        done = true;
    });
    auto window = driver.window(RunTitle);
    EXPECT_EQ(window.text("?TIT"), "0.4.1 Глобальное");
    // Waits until the run is well under way, so that the reading below falls in the middle of it.
    ASSERT_TRUE(driver.runUntil([&] { return window.text("?CYC") == "50"; }, 20000));

    // Meanwhile another thread reads the process's job tables.
    std::string seen, fileName;
    // run() drives the second thread to its end while the first job goes on.
    run([&] {
        lib::LibraryTableDirectory("", "ZSQL", 1);
        rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
        if (readJob(jobs, 1))
            seen = lib::fieldText(jobs, "ZSQ:NAME");
        fileName = lib::libraryTableFileName(lib::ZSQL);
        lib::LibraryTableDirectory("", "ZSQL", 0);
    });
    // Without this overlap the two checks after it would prove nothing about a running job.
    EXPECT_FALSE(done) << "the global job was still running";
    EXPECT_EQ(seen, "Приложение");
    EXPECT_EQ(fileName, jobFile + "\\!FMS");

    ASSERT_TRUE(driver.runUntil([&] { return done; }, 60000));
    EXPECT_EQ(answer, "");
    ASSERT_TRUE(driver.runUntil([&] { return recorderCalled(); }, 10000));
    // The application's file name is also unchanged once the global job has ended.
    EXPECT_EQ(lib::libraryTableFileName(lib::ZSQL), jobFile + "\\!FMS");
}

TEST_F(JobStartTest, EditHandsTheGlobalStoresJobTablesToTheJobList)
{
    writeJobs({job(1, "Приложение", {trace("a")})});
    writeGlobalJobs({job(1, "Глобальное", {trace("g")})});
    std::vector<std::string> commands;
    long request = -1;
    // The handler renames job 1 through the tables it is handed; reading both files afterwards
    // shows which store those tables belonged to.
    lib::setJobList([&](std::string_view command, const lib::JobTables& tables) {
        commands.emplace_back(command);
        request = glo::thread().REQUEST;
        rt::TableCopy& jobs = *tables.jobs;
        if (readJob(jobs, 1)) {
            lib::setField(jobs, "ZSQ:NAME", "Изменённое");
            EXPECT_EQ(jobs.put(), 0);
        }
        glo::thread().RESPONSE = 1; // an edit never runs a job, whatever the list answers
        // An output kind is returned on purpose: RunJobs still answers with an empty text and runs
        // nothing.
        return std::string("H");
    });
    std::string answer, ran;
    run([&] {
        answer = RunJobs("edit", "0,0,0");
        ran = lib::keepNamed("RAN", "");
    });
    EXPECT_EQ(answer, "");
    EXPECT_EQ(commands, std::vector<std::string>{"EDIT,0,0,0"});
    EXPECT_EQ(request, 0);
    EXPECT_EQ(ran, "");
    EXPECT_EQ(jobName(globalFile, 1), "Изменённое");
    EXPECT_EQ(jobName(jobFile, 1), "Приложение");
}

TEST_F(JobStartTest, AGlobalStoreWithAnOldJobTableIsConvertedBeforeItsJobRuns)
{
    {
        // The session and the table live in this inner block, so both are gone before RunJobs
        // opens and converts the file.
        rt::DataSession session;
        rt::TableCopy old(lib::previousJobLayout(), session);
        // Only the job table is created, in the previous layout; the groups are left out.
        ASSERT_EQ(old.create(globalFile, "FMS"), 0);
        old.record().clear();
        old.record().setText("ZSQ:GR", "0");
        old.record().setText("ZSQ:PGR", "4");
        old.record().setText("ZSQ:NUM", "1");
        old.record().setText("ZSQ:NAME", "Старое");
        old.record().setText("ZSQ:GRFUNC", std::string(4000, ' '));
        old.record().setText("ZSQ:FIELDS", jobs::encodeJobLines({trace("o")}));
        ASSERT_EQ(old.add(), 0);
        old.close();
    }
    std::string ran;
    run([&] {
        RunJobs("EXEC", "0,4,1");
        ran = lib::keepNamed("RAN", "");
    });
    // The mark shows that the job's lines came through the conversion in a form that still runs.
    EXPECT_EQ(ran, "o");
    EXPECT_EQ(jobName(globalFile, 1), "Старое");
    EXPECT_TRUE(std::filesystem::exists(globalFile + "o")) << "the backup copy of the converted file";
}

TEST_F(JobStartTest, RunJobsBeforeTheStoresAreKnownSaysSo)
{
    // Takes back the bases SetUp gave. The same line must be both returned to the caller and
    // logged.
    lib::setStoreBases({}, {});
    std::string answer;
    run([&] { answer = RunJobs("EXEC", "0,4,1"); });
    const std::string line = "RunJobs EXEC,0,4,1: the global store is not known";
    EXPECT_EQ(answer, line);
    EXPECT_TRUE(logged(line));
}

TEST_F(JobStartTest, AButtonsJobThatIsNotStoredIsNamedToTheUserAndNothingRuns)
{
    writeGlobalJobs({job(1, "Глобальное", {trace("g")})});
    // The key is tried without and with an output kind; job 1 is stored, so only the number is
    // wrong.
    for (const char* key : {"0,4,2", "0,4,2,H"}) {
        // Must come before the run, since the thread waits for the box to be answered.
        driver.expectMessage(std::string("Нет задания ") + key, "OK");
        std::string answer, ran;
        run([&] {
            answer = RunJobs("EXEC", key);
            ran = lib::keepNamed("RAN", "");
        });
        EXPECT_EQ(answer, std::string("Нет задания ") + key);
        EXPECT_EQ(ran, "");
        EXPECT_TRUE(logged(std::string("Нет задания ") + key));
    }
    std::string ran;
    run([&] {
        RunJobs("EXEC", "0,4,1");
        ran = lib::keepNamed("RAN", "");
    });
    EXPECT_EQ(ran, "g") << "a stored job still runs";
}

TEST_F(JobStartTest, OnlyTheGlobalStoresJobsAreFoundThere)
{
    writeJobs({memoryJob(2, "Приложение")});
    writeGlobalJobs({memoryJob(1, "Глобальное")});
    // Each variable starts with the opposite of the expected answer, so a call that is not reached
    // fails the test.
    bool stored = false, applications = true, missing = true;
    run([&] {
        stored = JobInGlobalStore("0,4,1");
        // Job 2 is stored in the application's file only, so a true here would mean the wrong
        // store was searched.
        applications = JobInGlobalStore("0,4,2");
        missing = JobInGlobalStore("0,5,1");
    });
    EXPECT_TRUE(stored);
    EXPECT_FALSE(applications);
    EXPECT_FALSE(missing);
    lib::setStoreBases({}, {});
    // stored is still true from the first run, so this call has to change it to false.
    run([&] { stored = JobInGlobalStore("0,4,1"); });
    EXPECT_FALSE(stored) << "no job is found before the global store is known";
}

} // namespace
} // namespace reports::executor
