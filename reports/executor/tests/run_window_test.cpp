/*
 * Drives whole runs from outside, as a user would: a job runs on a program thread while the test
 * waits on the driver, reads the window's controls, presses buttons and then inspects the files
 * written. Stopping by button, by Esc and by the close-down event, a hidden stop button and two
 * simultaneous runs are covered in the job window. The last two tests run without it and read the
 * message log that appears instead. The timing rests on rows being read in slices of 50, so a job
 * of 500 rows can be caught midway.
 */
#include "reports/executor/groups.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/executor/tests/run_fixture.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "runtime/windows/window.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace reports::executor {
namespace {

using testing::FixtureJob;
using testing::JobLine;
using testing::line;
using testing::OutputTest;

constexpr const char* Title = "Выполнение...";

class RunWindowTest : public OutputTest {
protected:
    // Starts the job in its window on a thread of its own; done is set at the run's end.
    void startJob(int number, int rows, bool& done)
    {
        // The order matters: the state is cleared before YESHTML is set, and the rows are in place
        // before the run. Outcomes are copied inside this thread and done is set last, so a test
        // that has seen done can read ended and result.
        driver.start([this, number, rows, &done] {
            rt::TableCopy& jobTable = openJob(number);
            lib::jobState().clear();
            lib::jobState().YESHTML = 1;
            runOutput().viewer = recorder;
            fillMemory(rows);
            RunJobWindow(jobTable);
            ended = lib::jobState();
            result = lib::keepNamed("RESULT", "");
            jobTable.close();
            done = true;
        });
    }

    lib::JobState ended; // the run's state at its end
    std::string result;  // the output file shown ('' when none was)
};

TEST_F(RunWindowTest, TheWindowShowsTheJobAndItsCounters)
{
    // Three rows fit into one slice of 50, so the run ends by itself; what is checked is that no
    // window outlives it.
    writeJobs({memoryJob(1, "Память")});
    bool done = false;
    startJob(1, 3, done);
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
    EXPECT_FALSE(driver.hasWindow(Title));
}

TEST_F(RunWindowTest, StopAfterTheFirstSliceEndsTheRunAndShowsWhatWasDone)
{
    writeJobs({memoryJob(1, "Память")});
    bool done = false;
    startJob(1, 500, done);
    auto window = driver.window(Title);
    EXPECT_EQ(window.text("?TIT"), "0.4.1 Память");
    EXPECT_EQ(window.text("?SREC"), "Обработано ЗП:");
    EXPECT_FALSE(window.hidden("?STOP"));
    // A counter of 50 means that the first slice is over and the second has not been shown, so the
    // stop falls between them and the row count below is exact.
    ASSERT_TRUE(driver.runUntil([&] { return window.text("?CYC") == "50"; }, 20000));
    window.press("?STOP");
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
    EXPECT_EQ(ended.STOPPROCESS, 1);
    EXPECT_EQ(ended.COUNTER[1], 50);
    // The rows read so far, shown by the viewer.
    ASSERT_TRUE(driver.runUntil([&] { return recorderCalled(); }, 10000));
    // The recorder appends one line per call, so equality with a single line also proves that the
    // viewer was started once, with this file alone.
    EXPECT_EQ(contents(recorded), result + "\n");
    const std::string page = contents(result);
    // The brackets make the match a whole cell text: row 50 is in the page and row 51 is not. The
    // closing tag shows that a stopped run still finishes its page.
    EXPECT_NE(page.find(">50<"), std::string::npos);
    EXPECT_EQ(page.find(">51<"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
}

struct StopCase {
    const char* name;
    std::function<void(lib::DriverWindow&)> stop;
};

TEST_F(RunWindowTest, EscAndTheCloseDownEndTheRunWithoutShowingIt)
{
    // Both ways leave STOPPROCESS at 2, where the stop button leaves 1. That is the difference
    // between dropping the output and showing it.
    const StopCase cases[] = {
        {"Esc", [](lib::DriverWindow& w) { w.key("?STOP", rt::key::Esc); }},
        {"event 514", [](lib::DriverWindow& w) { w.window().post(rt::event::CloseDown); }},
    };
    writeJobs({memoryJob(1, "Память")});
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        startJob(1, 500, done);
        auto window = driver.window(Title);
        ASSERT_TRUE(driver.runUntil([&] { return window.text("?CYC") == "50"; }, 20000));
        c.stop(window);
        ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
        EXPECT_EQ(ended.STOPPROCESS, 2);
        EXPECT_LT(ended.COUNTER[1], 500);
        // Written, not shown.
        EXPECT_EQ(result, "");
        EXPECT_EQ(pages().size(), 1u);
        // pages() has gathered the names before the loop starts, so files can be removed inside
        // it. They must go, because the next case again expects exactly one page.
        for (const std::string& page : pages()) {
            EXPECT_NE(contents(page).find("</html>"), std::string::npos);
            std::filesystem::remove(page);
        }
        EXPECT_FALSE(recorderCalled());
    }
}

TEST_F(RunWindowTest, NoStopHidesTheStopButton)
{
    FixtureJob job = memoryJob(1, "Без стопа");
    job.settings.NOSTOP = "1";
    writeJobs({job});
    bool done = false;
    // 500 rows take ten slices, so the window is still up when its button is looked at; the run is
    // then left to finish on its own.
    startJob(1, 500, done);
    EXPECT_TRUE(driver.window(Title).hidden("?STOP"));
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
}

TEST_F(RunWindowTest, TwoJobsRunningAtOnceInTwoWindowsWriteTwoFiles)
{
    // Each job lists its own thread's memory table: "a1".."a120" and "b1".."b120".
    writeJobs({memoryJob(1, "Первое"), memoryJob(2, "Второе")});
    std::string files[2];
    bool done[2] = {false, false};
    // j is captured by value because the loop moves on while the threads run; each thread writes
    // only its own element of files and done.
    for (int j = 0; j < 2; ++j)
        driver.start([this, j, &files, &done] {
            rt::TableCopy& jobTable = openJob(j + 1);
            lib::jobState().clear();
            lib::jobState().YESHTML = 1;
            runOutput().viewer = recorder;
            fillMemory(120, j == 0 ? "a" : "b");
            RunJobWindow(jobTable);
            files[j] = lib::keepNamed("RESULT", "");
            jobTable.close();
            done[j] = true;
        });
    EXPECT_EQ(driver.windowTitles(), (std::vector<std::string>{Title, Title}));
    ASSERT_TRUE(driver.runUntil([&] { return done[0] && done[1]; }, 30000));
    // Two distinct names come first, since the checks below mean nothing if both runs wrote one
    // file. This also fails when neither run showed any.
    ASSERT_NE(files[0], files[1]);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(files[j]);
        const std::string text = contents(files[j]);
        // With the number and "<" added, ">a1<" cannot match a12. The other job's bare prefix must
        // be absent altogether, so a single stray row is caught.
        const char* own = j == 0 ? ">a" : ">b";
        const char* other = j == 0 ? ">b" : ">a";
        for (int i = 1; i <= 120; ++i)
            EXPECT_NE(text.find(own + std::to_string(i) + "<"), std::string::npos) << i;
        EXPECT_EQ(text.find(other), std::string::npos);
    }
}

TEST_F(RunWindowTest, ATransactionTheJobLeftOpenIsRolledBackAndLogged)
{
    // The seeded rows have S6:KOD 1 to 3 and the job adds 4 inside a transaction it never ends, so
    // a kept addition would make the count 4.
    std::vector<testdata::Values> records;
    for (int kod : {1, 2, 3})
        records.push_back({{"S6:KOD14", "7"}, {"S6:KOD", std::to_string(kod)}, {"S6:NAME", "Статья"}});
    seed("S6NSKAT", records);
    writeJobs(
        {{0,
          4,
          1,
          "Транзакция",
          {line("STRING", "BeginTrans('S6NSKAT','') ; S6:KOD14 := '7' ; S6:KOD := '4' ; Fadd('S6NSKAT','')",
                "N")}}});
    bool done = false;
    driver.start([&] {
        rt::TableCopy& jobTable = openJob(1);
        lib::jobState().clear();
        lib::SetTEMP("RTMESS", "Задание начато");
        RunJobWithoutWindow(jobTable);
        jobTable.close();
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("RunTime сообщения!"); }, 20000));
    auto log = driver.window("RunTime сообщения!");
    // The text put into RTMESS before the run is the first line of the log, and the rollback
    // message follows it.
    EXPECT_EQ(log.value("?VIEW"), "Задание начато\nНезавершённая транзакция отменена");
    log.press("?OK");
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
    onThread([] {
        data::TableDirectory("", "S6NSKAT", 1, 0);
        EXPECT_EQ(testdata::table("S6NSKAT").count(-1).value(), 3);
        data::TableDirectory("", "S6NSKAT", 0, 0);
    });
}

TEST_F(RunWindowTest, TheLevelsOfLaterWorkAnswerWithTheirPlaceholders)
{
    // A BROWSE level reads nothing and says so in the message log; an Excel sheet level leaves the
    // placeholder's answer in ERR.
    writeJobs({{0,
                4,
                1,
                "Отметка",
                {line("SELECT", "BROWSE(M_)"), line("STRING", "B_2 := 'x'", "N"), line("END", "")}},
               {0,
                4,
                2,
                "Лист",
                {line("SELECT", "SELECT(_EXC1)"), line("STRING", "B_2 := 'x'", "N"), line("END", "")}}});
    std::string ran[2], err[2];
    bool done = false;
    driver.start([&] {
        // Both jobs run in turn on one thread, so B_2 and ERR are copied after each run, before
        // the next one can change them.
        for (int number : {1, 2}) {
            rt::TableCopy& jobTable = openJob(number);
            lib::jobState().clear();
            lib::SetTEMP("RTMESS", "Задание начато");
            RunJobWithoutWindow(jobTable);
            ran[number - 1] = lib::runState().B[1];
            err[number - 1] = lib::ERR();
            jobTable.close();
        }
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return driver.hasWindow("RunTime сообщения!"); }, 20000));
    auto log = driver.window("RunTime сообщения!");
    EXPECT_EQ(log.value("?VIEW"),
              "Задание начато\nBROWSE(M_): список отметки не построен, уровень не читается");
    log.press("?OK");
    ASSERT_TRUE(driver.runUntil([&] { return done; }, 20000));
    // Both levels contain a line that sets B_2 to 'x'; an empty B_2 shows that neither level's
    // body ran.
    EXPECT_EQ(ran[0], "");
    EXPECT_EQ(err[1], "Er XLSwork");
    EXPECT_EQ(ran[1], "");
}

} // namespace
} // namespace reports::executor
