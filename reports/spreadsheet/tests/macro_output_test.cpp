// The output of a job's text through the macro workbook into its template, and XlsEX over the
// second macro workbook, against the real office process. The macro workbooks are the ones the
// build writes into the system store.
#include "reports/spreadsheet/macro_output.h"

#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/executor/tests/run_fixture.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/blob_store.h"
#include "library/stores/object_store.h"
#include "library/stores/settings_store.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace reports::spreadsheet {
namespace {

// Runs ExcelMacroOutput and XlsEX on program threads, then opens the saved workbooks again through
// the thread's own application and compares cells and formats. The fixture sets the temporary
// folder, the store bases and one job; withTemplate loads the macro workbooks, gives that job its
// template and runs the test's body. Input lines are put together by cellFormat and dataLine. The
// bodies count running connections, so an application opened for reading back has to be closed
// again before the body ends.
const std::string Workbooks = YARVEN_MACRO_WORKBOOK_FOLDER;

// Binary mode keeps the workbook's bytes unchanged for the blob. A file that cannot be opened
// gives ''.
std::string bytesOfFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One 30-character cell format from its fields by position (1-based) and value.
std::string cellFormat(std::initializer_list<std::pair<int, std::string>> fields)
{
    // The fields overwrite a row of 30 blanks in place, so the length stays 30 as long as each
    // field ends within it: {8, " 6"} fills positions 8 and 9.
    std::string f(30, ' ');
    for (const auto& [at, value] : fields)
        f.replace(std::size_t(at - 1), value.size(), value);
    return f;
}

// A line of the text output that feeds the spreadsheet: kind, formats, "|" and the cells.
std::string dataLine(const std::string& kind, const std::string& formats, const std::string& cells)
{
    // The kind takes 2 characters and the formats 90, which puts the bar at index 92 and the first
    // cell at 93. Further bars in cells divide the columns.
    return rt::fixedString(kind, 2) + rt::fixedString(formats, 90) + "|" + cells + "\r\n";
}

class MacroOutput : public executor::testing::RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        supplySpreadsheetFunctions(true);
        glo::process().PATHTEMP = folder;
        glo::process().EDITNAME1.clear();
        lib::setStoreBases(folder + "yarven", folder + "yarven");
        // The job has nothing but an END line: it is not run here, and its record only carries the
        // template blob.
        writeJobs({{0, 4, 1, "Шаблон", {executor::testing::line("END", "")}}});
    }
    void TearDown() override
    {
        lib::setStoreBases("", "");
        glo::process().PATHTEMP.clear();
        // This also ends an application that a failed test left running, before the base fixture
        // is torn down.
        supplySpreadsheetFunctions(false);
        RunTest::TearDown();
    }
    // On a program thread: the macro workbooks into the system store and the job 0.4.1 running
    // with an empty workbook as its template, then body.
    void withTemplate(std::function<void()> body)
    {
        // Set as the last step on the program thread. The body works on locals of the test and of
        // this function, so runUntil has to wait for it before they go out of scope.
        bool ended = false;
        driver.start([&] {
            rt::TableCopy& jobTable = openJob(1);
            EXPECT_FALSE(lib::Obj("SYSSET", "MACRO", Workbooks + "/MACRO.XLS").empty());
            EXPECT_FALSE(lib::Obj("SYSSET", "MACRO1", Workbooks + "/MACRO1.XLS").empty());
            EXPECT_EQ(lib::writeBlob(jobTable, 2, bytesOfFile(Workbooks + "/MACRO1.XLS")), 0);
            executor::jobRun().job = &jobTable;
            executor::runOutput().settings.NAME_XLS = "1";
            // A failed ASSERT inside the body returns from the body only, so the steps after it
            // still run.
            body();
            // The run state points at a table copy owned by this thread, so the pointer is cleared
            // before the copy is closed.
            executor::jobRun().job = nullptr;
            jobTable.close();
            ended = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return ended; }, 200000)) << "the job's thread did not end";
    }
};

TEST_F(MacroOutput, FillsTheTemplateWithTheRowsAndTheirFormats)
{
    const std::string bold = cellFormat({{13, "1"}});
    const std::string yellow = cellFormat({{8, " 6"}});
    const std::string merged = cellFormat({{1, "1"}, {4, " 1"}, {6, " 2"}, {13, "1"}});
    // Three groups, each ended by a semicolon, which the data lines name by number: "1;2;" gives
    // the first cell group 1 and the second cell group 2, and the heading uses group 3. Within a
    // group the first format is for plain rows, the second for SS rows and the third for TT rows.
    // So "Sub" turns yellow in both columns, while "Total" is bold in the first.
    const std::string columnFormats =
        bold + yellow + bold + ";" + cellFormat({}) + yellow + cellFormat({}) + ";" + merged + ";";
    const std::string data = folder + "out_1.TXT";
    const std::string workbook = folder + "out_1.XLS";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the output reads it.
    std::ofstream(data, std::ios::binary)
        << dataLine("H", "3;", "Report") << dataLine("", "1;2;", "Ivanov|12.5")
        << dataLine("", "1;2;", "Petrov|3") << dataLine("SS", "1;2;", "Sub|15.5")
        << dataLine("TT", "1;2;", "Total|15.5");
    withTemplate([&] {
        executor::runOutput().fileName = data;
        executor::runOutput().settings.SHEET_XLS = "1";
        // An empty result means success. The output also clears the run's file name and ends its
        // own connection, so the workbook is read back below through a new one.
        EXPECT_EQ(ExcelMacroOutput(columnFormats), "");
        EXPECT_EQ(executor::runOutput().fileName, "");
        EXPECT_EQ(runningConnections(), 0);

        OfficeConnection* app = openThreadApplication();
        ASSERT_NE(app, nullptr) << "no office process (LibreOffice Calc and python3-uno)";
        ASSERT_TRUE(app->call("Application.Workbooks.Open(" + requestQuoted(workbook) + ")"));
        // A request that fails reads as "failed", which cannot be mistaken for an empty cell.
        auto cell = [&](int r, int c, const std::string& what = "Value") {
            return app->get("Application.Cells(" + std::to_string(r) + "," + std::to_string(c) + ")." + what)
                .value_or("failed");
        };
        const std::vector<std::pair<std::string, std::string>> rows = {
            {"Report", ""}, {"Ivanov", "12.5"}, {"Petrov", "3"}, {"Sub", "15.5"}, {"Total", "15.5"}};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(cell(int(r) + 1, 1), rows[r].first) << r;
            EXPECT_EQ(cell(int(r) + 1, 2), rows[r].second) << r;
        }
        EXPECT_EQ(cell(1, 1, "MergeCells"), "True");
        EXPECT_EQ(cell(2, 1, "MergeCells"), "False");
        EXPECT_EQ(cell(1, 1, "Font.Bold"), "True");
        EXPECT_EQ(cell(2, 1, "Font.Bold"), "True");
        EXPECT_EQ(cell(2, 2, "Font.Bold"), "False");
        EXPECT_EQ(cell(4, 1, "Interior.Color"), std::to_string(0xFFFF00)); // subtotal rows: yellow
        EXPECT_EQ(cell(4, 2, "Interior.Color"), std::to_string(0xFFFF00));
        // A plain row takes the bold format, which sets no fill; the connection reports that as
        // -1.
        EXPECT_EQ(cell(2, 1, "Interior.Color"), "-1");
        EXPECT_EQ(cell(5, 1, "Font.Bold"), "True"); // totals: the third format
        closeThreadApplication();
    });
    // With SHEET_XLS "1" the data file and the macro workbook are removed after the run; the next
    // test covers the setting that keeps them.
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(folder + "MACRO.XLS"));
}

TEST_F(MacroOutput, AnEmptyDataFileEndsAtOnceAndTheDebugFlagKeepsTheFiles)
{
    const std::string data = folder + "out_2.TXT";
    std::ofstream(data, std::ios::binary) << "";
    withTemplate([&] {
        executor::runOutput().fileName = data;
        // The 1 stands in the sixth position here, after five blanks, and this is the flag that
        // keeps the working files.
        executor::runOutput().settings.SHEET_XLS = "     1";
        EXPECT_EQ(ExcelMacroOutput(""), "");
        EXPECT_EQ(runningConnections(), 0);
    });
    EXPECT_TRUE(std::filesystem::exists(data));
    EXPECT_TRUE(std::filesystem::exists(folder + "MACRO.XLS"));
    // The result workbook is there even though the data file had no rows.
    EXPECT_TRUE(std::filesystem::exists(folder + "out_2.XLS"));
}

TEST_F(MacroOutput, XlsExBelongsToItsThreadAndFillsTheWorkbook)
{
    const std::string mine = folder + "mine.xls";
    const std::string other = folder + "other.xls";
    // The stages force the order: the first thread opens its connection, the second opens and ends
    // its own, and only then does the first go on.
    int stage = 0; // 1: the first thread's connection is open; 2: the second thread is done
    bool secondEnded = false;
    // a second program thread's INIT and KILL leave the first thread's connection alone
    driver.start([&] {
        while (stage != 1)
            rt::sleep(50);
        EXPECT_FALSE(threadHasExConnection());
        EXPECT_EQ(XlsEX("INIT", other, "", ""), "");
        EXPECT_TRUE(threadHasExConnection());
        // Both connections are alive at this point, one for each thread.
        EXPECT_EQ(runningConnections(), 2);
        EXPECT_EQ(XlsEX("KILL", "", "", ""), "");
        EXPECT_FALSE(threadHasExConnection());
        stage = 2;
        secondEnded = true;
    });
    withTemplate([&] {
        // The spellings "init", "set" and "Kill" check that the operation word is accepted in any
        // case.
        EXPECT_EQ(XlsEX("init", mine, "", ""), "");
        ASSERT_TRUE(threadHasExConnection()) << "no office process (LibreOffice Calc and python3-uno)";
        stage = 1;
        EXPECT_EQ(XlsEX("set", "B2", "41", ""), "");
        EXPECT_EQ(XlsEX("SET", "A1", "{NAME} и {NAME}", ""), "");
        // FIL replaces every occurrence in the cell, so both {NAME} marks in A1 become the given
        // text.
        EXPECT_EQ(XlsEX("FIL", "{NAME}", "Иванов", ""), "");
        // VAL computes the expression and stores its result, with or without the leading equals
        // sign: B2 holds 41, so C3 gets 42 and D3 gets 82.
        EXPECT_EQ(XlsEX("VAL", "C3", "=B2+1", ""), "");
        EXPECT_EQ(XlsEX("VAL", "D3", "B2*2", ""), "");
        // An unknown operation answers '' and must leave C4 untouched.
        EXPECT_EQ(XlsEX("OTHER", "C4", "x", ""), "");
        while (stage != 2)
            rt::sleep(50);
        EXPECT_TRUE(threadHasExConnection());
        EXPECT_EQ(runningConnections(), 1);
        EXPECT_EQ(XlsEX("Kill", "", "", ""), "");
        EXPECT_FALSE(threadHasExConnection());
        EXPECT_FALSE(std::filesystem::exists(folder + "MACRO1.XLS"));

        OfficeConnection* app = openThreadApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->call("Application.Workbooks.Open(" + requestQuoted(mine) + ")"));
        EXPECT_EQ(app->get("Application.Cells(2,2).Value").value_or(""), "41");
        EXPECT_EQ(app->get("Application.Cells(1,1).Value").value_or(""), "Иванов и Иванов");
        EXPECT_EQ(app->get("Application.Cells(3,3).Value").value_or(""), "42");
        EXPECT_EQ(app->get("Application.Cells(3,3).Formula").value_or(""), "42"); // a value, not a formula
        EXPECT_EQ(app->get("Application.Cells(3,4).Value").value_or(""), "82");
        // The fallback "x" tells a failed read from the empty cell that is expected.
        EXPECT_EQ(app->get("Application.Cells(4,3).Value").value_or("x"), "");
        closeThreadApplication();
    });
    // withTemplate waits for the first thread only, so the second one's end is checked separately.
    EXPECT_TRUE(secondEnded);
}

} // namespace
} // namespace reports::spreadsheet
