// A job with a workbook template and "Использовать заготовку" run to its end with the output "E":
// the run's text output goes through the macro workbook into a copy of the template, which is read
// back through the office process.
#include "reports/executor/job_run.h"
#include "reports/executor/run_jobs.h"
#include "reports/executor/tests/run_fixture.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/blob_store.h"
#include "library/stores/object_store.h"
#include "library/stores/settings_store.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace reports::spreadsheet {
namespace {

const std::string MacroWorkbooks = YARVEN_MACRO_WORKBOOK_FOLDER;

std::string templateFileBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A 30-character cell format with only the bold switch set, or none.
std::string boldOrPlain(bool bold)
{
    std::string f(30, ' ');
    if (bold)
        f[12] = '1';
    return f;
}

class MacroJobRun : public executor::testing::OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        supplySpreadsheetFunctions(true);
        lib::setStoreBases(folder + "yarven", folder + "yarven");
        // The spreadsheet program of the output "E": a recorder under a name this layer drives.
        spreadsheetProgram = folder + "localc-recorder.sh";
        std::filesystem::copy_file(recorder, spreadsheetProgram);
        glo::process().EDITNAME1 = spreadsheetProgram;
    }
    void TearDown() override
    {
        glo::process().EDITNAME1.clear();
        lib::setStoreBases("", "");
        supplySpreadsheetFunctions(false);
        OutputTest::TearDown();
    }

    // The job: a column of names in bold and a column of quantities with a total, over _MEMORY_.
    static executor::testing::FixtureJob deviceJob()
    {
        using executor::testing::line;
        executor::testing::FixtureJob job{0, 4, 1, "Приборы", {}};
        lib::JobLine name = line("", "M_1");
        name.DESCR = "'Прибор'";
        name._XLS = boldOrPlain(true) + boldOrPlain(false) + boldOrPlain(true);
        lib::JobLine count = line("", "M_2", "", "", "T");
        count.DESCR = "'Количество'";
        job.lines = {line("SELECT", "SELECT(M_)"), name, count, line("END", "")};
        job.settings.YESXLS = "1";
        job.settings.NAME_XLS = "1";
        job.settings.SHEET_XLS = "1";
        return job;
    }

    // The template: a heading of two rows made through the office process; its bytes.
    static std::string makeTemplate(const std::string& file)
    {
        OfficeConnection* app = openThreadApplication();
        EXPECT_NE(app, nullptr) << "no office process (LibreOffice Calc and python3-uno)";
        if (!app)
            return {};
        EXPECT_TRUE(app->call("Application.Workbooks.Add"));
        EXPECT_TRUE(app->set("Application.Cells(1,1).Value", "Оснащение отделений"));
        EXPECT_TRUE(app->set("Application.Cells(2,1).Value", "по состоянию на конец года"));
        EXPECT_TRUE(app->call("Application.ActiveWorkbook.SaveAs(" + requestQuoted(file) + ")"));
        closeThreadApplication();
        return templateFileBytes(file);
    }

    // The workbooks the run left in the temporary folder, but the template.
    std::vector<std::string> workbooks() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".XLS" && entry.path().filename() != "MACRO.XLS")
                found.push_back(entry.path().string());
        return found;
    }

    std::string spreadsheetProgram;
};

TEST_F(MacroJobRun, TheRowsOfTheRunFillTheTemplateUnderItsHeading)
{
    writeJobs({deviceJob()});
    using Rows = std::vector<std::vector<std::string>>;
    Rows read;
    std::vector<std::string> bold;
    std::vector<std::string> left;
    bool ended = false;
    driver.start([&] {
        const std::string templateBytes = makeTemplate(folder + "template.xls");
        ASSERT_FALSE(templateBytes.empty());
        EXPECT_FALSE(lib::Obj("SYSSET", "MACRO", MacroWorkbooks + "/MACRO.XLS").empty());
        lib::keepNamed("_MEM_", "Yes");
        for (const auto& [n, k] : {std::pair{"Аппарат ИВЛ", "3"}, {"Монитор", "4"}}) {
            lib::MemoryRow row;
            row.text[0] = n;
            row.text[1] = k;
            lib::memoryTable(0).append(row);
        }
        rt::TableCopy& jobTable = openJob(1);
        ASSERT_EQ(lib::writeBlob(jobTable, 2, templateBytes), 0);
        // What the job list does with the chosen job and the output kind "E".
        executor::runOutput().settings = deviceJob().settings;
        executor::SetOutputKind("E");
        EXPECT_EQ(lib::jobState().YESHTML, 0);
        executor::RunJobWithoutWindow(jobTable);
        jobTable.close();
        EXPECT_EQ(lib::ERR(), "");
        EXPECT_EQ(runningConnections(), 0);

        left = workbooks();
        ASSERT_EQ(left.size(), 1u);
        OfficeConnection* app = openThreadApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->call("Application.Workbooks.Open(" + requestQuoted(left[0]) + ")"));
        auto cell = [&](int r, int c, const std::string& what) {
            return app->get("Application.Cells(" + std::to_string(r) + "," + std::to_string(c) + ")." + what)
                .value_or("failed");
        };
        for (int r = 1; r <= 7; ++r) {
            read.push_back({cell(r, 1, "Value"), cell(r, 2, "Value")});
            bold.push_back(cell(r, 1, "Font.Bold"));
        }
        closeThreadApplication();
        ended = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return ended; }, 200000)) << "the job's thread did not end";
    const Rows expected = {{"Оснащение отделений", ""},
                           {"по состоянию на конец года", ""},
                           {"Прибор", "Количество"},
                           {"Аппарат ИВЛ", "3"},
                           {"Монитор", "4"},
                           {" ", "7"}, // the total row: no label, the column's total
                           {"", ""}};
    EXPECT_EQ(read, expected);
    // The records take the name column's format; the heading and the titles keep the template's.
    EXPECT_EQ(bold, (std::vector<std::string>{"False", "False", "False", "True", "True", "False", "False"}));
    // The data file and the macro workbook are gone; the workbook went to the spreadsheet program.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".TXT") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(folder + "MACRO.XLS"));
    for (int i = 0; i < 100 && !recorderCalled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(left.empty());
    EXPECT_NE(contents(recorded).find(left[0]), std::string::npos) << contents(recorded);
}

} // namespace
} // namespace reports::spreadsheet
