// The running job's spreadsheet template: written out to a file, opened, filled, saved under its
// own name, and stored back into the job record, against the real office process.
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/executor/tests/run_fixture.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/blob_store.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "runtime/expressions/bindings.h"

#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace reports::spreadsheet {
namespace {

std::string fileBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SpreadsheetTemplate : public executor::testing::RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        supplySpreadsheetFunctions(true);
        glo::process().PATHTEMP = folder;
        recorder = folder + "recorder.sh";
        recorded = folder + "recorded.txt";
        std::ofstream(recorder) << "#!/bin/sh\necho \"$@\" >> '" << recorded << "'\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
        glo::process().EDITNAME1 = recorder;
    }
    void TearDown() override
    {
        glo::process().EDITNAME1.clear();
        glo::process().PATHTEMP.clear();
        supplySpreadsheetFunctions(false);
        RunTest::TearDown();
    }
    // What the spreadsheet program was started with, waiting for it to write its whole line (the
    // shell creates the file before echo writes into it).
    std::string shown() const
    {
        QElapsedTimer clock;
        clock.start();
        std::string written = fileBytes(recorded);
        while ((written.empty() || written.back() != '\n') && clock.elapsed() < 20000) {
            QThread::msleep(20);
            written = fileBytes(recorded);
        }
        return written;
    }

    std::string recorder, recorded;
};

TEST_F(SpreadsheetTemplate, GoesOutToAFileAndComesBackIntoTheJobRecord)
{
    executor::testing::FixtureJob job{0, 4, 1, "Шаблон", {executor::testing::line("END", "")}};
    job.settings.NAME_XLS = "1";
    writeJobs({job});
    withJob(1, [&](rt::TableCopy& jobTable) {
        rt::Bindings scope;
        rt::CurrentBindingsScope installed{scope};
        BindAll("ALL");
        // the template, made through the bridge, into the job record
        const std::string made = folder + "made.xls";
        OfficeConnection* app = openThreadApplication();
        ASSERT_NE(app, nullptr) << "no office process (LibreOffice Calc and python3-uno)";
        ASSERT_TRUE(app->call("Application.Workbooks.Add"));
        ASSERT_TRUE(app->set("Application.Cells(1,1).Value", "{TITLE}"));
        ASSERT_TRUE(app->call("Application.ActiveWorkbook.SaveAs(\"" + made + "\")"));
        ASSERT_TRUE(app->call("Application.ActiveWorkbook.Close"));
        const std::string bytes = fileBytes(made);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(lib::writeBlob(jobTable, 2, bytes), 0);
        executor::jobRun().job = &jobTable;
        executor::runOutput().settings.NAME_XLS = "1";
        lib::jobState().NFM = "0.4.1";

        const std::string out = OutXLS("");
        EXPECT_TRUE(out.starts_with(folder) && out.ends_with("_0_4_1.XLS")) << out;
        EXPECT_EQ(fileBytes(out), bytes);
        EXPECT_EQ(T_("SAVEXLS", ""), out);
        EXPECT_EQ(OutXLS("other.xls"), "other.xls");

        // opened, filled and closed: saved under its own name and shown
        EXPECT_EQ(XLSwork("OPEN", out, "", "", ""), "1");
        EXPECT_EQ(XLSfind("{TITLE}", "Отчёт за год"), "1");
        EXPECT_EQ(XLSwork("CLOSE", "", "", "", ""), out);
        EXPECT_EQ(lib::jobState().THAND, 0);
        EXPECT_FALSE(lib::runState().named.contains("SAVEXLS"));
        EXPECT_EQ(shown(), out + "\n");
        const std::string filled = fileBytes(out);
        EXPECT_NE(filled, bytes);

        // stored back as the job's template
        EXPECT_EQ(XLSwork("SAVXLS", out, "unchanged", "1", ""), out);
        std::string stored;
        ASSERT_EQ(lib::readBlob(jobTable, 2, stored), 0);
        EXPECT_EQ(stored, bytes);
        EXPECT_EQ(SavXLS(out), "");
        ASSERT_EQ(jobTable.get(0), 0);
        ASSERT_EQ(lib::readBlob(jobTable, 2, stored), 0);
        EXPECT_EQ(stored, filled);
        EXPECT_EQ(executor::runOutput().settings.NAME_XLS, std::to_string(filled.size()));

        // a blank file opens a fresh copy of the template
        EXPECT_EQ(XLSwork("OPEN", "", "", "", ""), "1");
        EXPECT_EQ(E_("1", "1", ""), "Отчёт за год");
        EXPECT_TRUE(lib::runState().named.contains("SAVEXLS"));
        T_("SAVEXLS", "CLEAR"); // that copy is left unsaved

        // FORM computes the workbook's formula cells and saves it as the run's next output
        const std::string form = folder + "form.xls";
        app = threadApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->call("Application.Workbooks.Add"));
        ASSERT_TRUE(app->set("Application.Cells(2,2).Value", "6*7"));
        ASSERT_TRUE(app->call("Application.ActiveWorkbook.SaveAs(\"" + form + "\")"));
        std::filesystem::remove(recorded);
        EXPECT_EQ(FormXLS(form, "", "", ""), "");
        EXPECT_EQ(lib::jobState().THAND, 0);
        const std::string saved = shown();
        ASSERT_TRUE(saved.ends_with("_0_4_1.XLS\n")) << saved;
        EXPECT_EQ(XLSwork("OPEN", saved.substr(0, saved.size() - 1), "", "", ""), "2");
        EXPECT_EQ(E_("2", "2", ""), "42");
        closeThreadApplication();
        executor::jobRun().job = nullptr;
        releaseFormulaBindings(formulaState());
    });
}

} // namespace
} // namespace reports::spreadsheet
