// The job shipped for loading an agency's norm: registered under its key, and run on a small norm
// workbook made through the office process, it writes the department's items.
#include "reports/spreadsheet/norm_job.h"

#include "reports/executor/job_run.h"
#include "reports/executor/tests/run_fixture.h"
#include "reports/library_bindings.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/stores/library_tables.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace reports::spreadsheet {
namespace {

// Checks the job that loads a norm, first as a shipped source and then by running it. The first
// test looks it up by key among the shipped jobs and sees it disappear again. The second stores
// the same job under a test key, makes a small workbook, answers the file dialog with it, prepares
// the department record and compares the items the run wrote. The two constants are the numbers by
// which threadTable finds the tables opened as F12 and F13.
constexpr int F12 = 100, F13 = 101;

TEST(NormJob, IsShippedUnderItsKeyWithoutReportOutput)
{
    shipNormJob(true);
    // The iterator found below points into this copy, so the copy has to stay alive through the
    // checks.
    const std::vector<lib::JobSource> jobs = lib::shippedJobs();
    const auto job = std::find_if(jobs.begin(), jobs.end(), [](const lib::JobSource& j) {
        return j.GR == 0 && j.PGR == 201 && j.NUM == 10;
    });
    ASSERT_NE(job, jobs.end());
    // No column of its output can carry a field's unescaped value: it writes no report, and every
    // line is a control line or one that computes without output.
    EXPECT_EQ(job->settings.NOREPORT, "1");
    for (const lib::JobLine& line : job->lines)
        EXPECT_TRUE(line.NNO == "N" || line.TYP.starts_with("IF") || line.TYP.starts_with("END"))
            << line.PROG;
    // Taking the job back also keeps it from staying registered for later tests.
    shipNormJob(false);
    EXPECT_TRUE(std::none_of(lib::shippedJobs().begin(), lib::shippedJobs().end(),
                             [](const lib::JobSource& j) { return j.PGR == 201 && j.NUM == 10; }));
}

// The job's formulas need both the spreadsheet and the library functions; they are withdrawn in
// reverse order.
class NormJobRun : public executor::testing::RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        supplySpreadsheetFunctions(true);
        supplyLibraryFunctions(true);
        glo::process().PATHTEMP = folder;
        glo::process().EDITNAME1.clear();
    }
    void TearDown() override
    {
        glo::process().PATHTEMP.clear();
        supplyLibraryFunctions(false);
        supplySpreadsheetFunctions(false);
        RunTest::TearDown();
    }
};

TEST_F(NormJobRun, LoadsTheHeadingAndTheItemsIntoTheDepartment)
{
    lib::JobSource job = normJob();
    // Only the key changes, from 0.201.10 to 0.4.1, where openJob(1) finds it; the lines that run
    // are the shipped ones.
    job.PGR = 4;
    job.NUM = 1;
    writeJobs({job});
    const std::string norm = folder + "norm.xls";
    using Item = std::tuple<std::string, std::string, std::string, short>; // code, name, quantity, NS
    std::vector<Item> loaded;
    bool ended = false;
    // The answer is registered before the thread starts, because the job asks for its file in the
    // middle of the run.
    driver.expectFileDialog(norm);
    driver.start([&] {
        // the norm workbook, made through the office process
        OfficeConnection* app = openThreadApplication();
        // A failed ASSERT leaves the lambda before ended is set, so the wait at the end of the
        // test then fails as well.
        ASSERT_NE(app, nullptr) << "no office process (LibreOffice Calc and python3-uno)";
        ASSERT_TRUE(app->call("Application.Workbooks.Add"));
        // One row of each kind: a title that must not become an item, a section, and two items
        // with code, name, unit and quantity.
        const std::vector<std::vector<std::string>> rows = {
            {"Норма оснащения", "", "", ""},
            {"1. Аппараты и приборы", "", "", ""},
            {"1.1 (5)", "Аппарат для искусственного дыхания ручной с отсасывателем", "шт.", "1"},
            {"1.2 (7)", "Светильник", "шт.", "2"}};
        // Cells count from 1, hence the + 1, and empty texts are not sent, so those cells stay
        // untouched.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty())
                    ASSERT_TRUE(app->set("Application.Cells(" + std::to_string(r + 1) + "," +
                                             std::to_string(c + 1) + ").Value",
                                         rows[r][c]));
        ASSERT_TRUE(app->call("Application.ActiveWorkbook.SaveAs(" + requestQuoted(norm) + ")"));
        // This clears THAND, so the job starts without an application and has to open its own.
        closeThreadApplication();

        // the department in the F12 buffer, its items' table open, as the department's window has them
        data::TableDirectory("", "F12", 1, 0);
        data::TableDirectory("", "F13", 1, 0);
        rt::TableCopy& department = data::threadTable(F12);
        // The buffer is emptied first, so that nothing but the three key fields set here can reach
        // the items.
        department.record().clear();
        lib::setFieldNumber(department, "F12:R", 13250);
        lib::setFieldNumber(department, "F12:T", 2);
        lib::setFieldNumber(department, "F12:D", 3);
        rt::TableCopy& jobTable = openJob(1);
        executor::RunJobWithoutWindow(jobTable);
        jobTable.close();

        rt::TableCopy& items = data::threadTable(F13);
        EXPECT_EQ(items.setStart(), 0);
        // Each item must carry the department's key, 13250, 2, 3, and an ID of 32 characters.
        while (items.next() == 0) {
            EXPECT_EQ(lib::fieldText(items, "F13:R"), "13250");
            EXPECT_EQ(lib::fieldText(items, "F13:T"), "2");
            EXPECT_EQ(lib::fieldText(items, "F13:D"), "3");
            EXPECT_EQ(lib::fieldText(items, "F13:ID").size(), 32u);
            loaded.emplace_back(lib::fieldText(items, "F13:VV"), lib::fieldText(items, "F13:NAMEV"),
                                lib::fieldText(items, "F13:KOL"),
                                short(std::stoi(lib::fieldText(items, "F13:NS"))));
        }
        data::TableDirectory("", "F13", 0, 0);
        data::TableDirectory("", "F12", 0, 0);
        ended = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return ended; }, 120000)) << "the job's thread did not end";
    // Sorting by code makes the comparison independent of the order in which the table gives its
    // records.
    std::sort(loaded.begin(), loaded.end());
    // The section row arrives as an item of its own, with its number split off as the code, no
    // quantity and NS 1; the items have NS 0.
    const std::vector<Item> expected = {
        {"1.", "Аппараты и приборы", "", 1},
        {"1.1 (5)", "Аппарат для искусственного дыхания ручной с отсасывателем", "1", 0},
        {"1.2 (7)", "Светильник", "2", 0}};
    EXPECT_EQ(loaded, expected);
    // The job must have closed the application it opened.
    EXPECT_EQ(runningConnections(), 0);
}

} // namespace
} // namespace reports::spreadsheet
