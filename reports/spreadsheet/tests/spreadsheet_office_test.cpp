// The spreadsheet functions against the real office process. The cases share the test program's
// one spreadsheet application (its main stack's), made once and ended by the last case; each case
// makes its workbook through the bridge.
#include "reports/spreadsheet/office_connection.h"
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"
#include "library/testing/data_folder.h"
#include "reports/executor/job_run.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/number_text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reports::spreadsheet {
namespace {

struct Cell {
    int row, column;
    std::string text;
};

class SpreadsheetOffice : public ::testing::Test, protected testdata::DataFolder {
protected:
    static void SetUpTestSuite() { supplySpreadsheetFunctions(true); }
    static void TearDownTestSuite()
    {
        closeThreadApplication();
        supplySpreadsheetFunctions(false);
    }
    void SetUp() override
    {
        setUp();
        scope = std::make_unique<rt::Bindings>();
        installed = std::make_unique<rt::CurrentBindingsScope>(*scope);
        BindAll("ALL");
        lib::jobState().XLSCHANGE = 0;
    }
    void TearDown() override
    {
        releaseFormulaBindings(formulaState());
        installed.reset();
        scope.reset();
        tearDown();
    }

    // A workbook of the cells saved as name in the test's folder, then opened with "OPEN".
    std::string open(const std::string& name, const std::vector<Cell>& cells)
    {
        const std::string file = folder + name;
        OfficeConnection* app = openThreadApplication();
        EXPECT_NE(app, nullptr) << "no office process (LibreOffice Calc and python3-uno)";
        if (!app)
            return {};
        EXPECT_TRUE(app->call("Application.Workbooks.Add"));
        std::vector<OfficeRequest> writes;
        for (const Cell& c : cells)
            writes.push_back(
                {OfficeRequest::Set,
                 "Application.Cells(" + std::to_string(c.row) + "," + std::to_string(c.column) + ").Value",
                 c.text});
        EXPECT_EQ(app->batch(writes), 0);
        EXPECT_TRUE(app->call("Application.ActiveWorkbook.SaveAs(\"" + file + "\")"));
        EXPECT_TRUE(app->call("Application.ActiveWorkbook.Close"));
        return XLSwork("OPEN", file, "", "", "");
    }
    // Runs body on a program thread with the vocabulary bound, to its end.
    static void onFormulaThread(const std::function<void()>& body)
    {
        lib::WindowDriver driver;
        bool done = false;
        driver.start([&] {
            rt::Bindings scope;
            rt::CurrentBindingsScope installed{scope};
            BindAll("ALL");
            body();
            releaseFormulaBindings(formulaState());
            done = true;
        });
        EXPECT_TRUE(driver.runUntil([&] { return done; }, 120000));
    }
    static std::string at(int row, int column) { return E_(std::to_string(row), std::to_string(column), ""); }

    std::unique_ptr<rt::Bindings> scope;
    std::unique_ptr<rt::CurrentBindingsScope> installed;
};

TEST_F(SpreadsheetOffice, CellsAreReadClearedAndWritten)
{
    EXPECT_EQ(open("cells.xls", {{2, 3, "abc"}, {1, 1, "12.5"}}), "2");
    EXPECT_EQ(lib::jobState().XLSCHANGE, 0);
    EXPECT_EQ(E_("2", "3", ""), "abc");
    EXPECT_EQ(at(1, 1), "12.5");
    EXPECT_EQ(E_("2", "3", "clear"), "");
    EXPECT_EQ(at(2, 3), "");
    EXPECT_EQ(E_("2", "3", "x"), "x");
    EXPECT_EQ(at(2, 3), "x");
    EXPECT_EQ(lib::jobState().XLSCHANGE, 1);
    // CR LF becomes one line break inside the cell
    EXPECT_EQ(EP_("4", "1", "первая\r\nвторая"), "первая\r\nвторая");
    EXPECT_EQ(at(4, 1), "первая\nвторая");
    EXPECT_EQ(at(9, 9), "");
    EXPECT_EQ(lib::ERR(), "");
}

TEST_F(SpreadsheetOffice, CopiedRowsGoBelowTheRowAndTheCountComesBack)
{
    std::vector<Cell> cells;
    for (int r = 1; r <= 6; ++r)
        cells.push_back({r, 1, "r" + std::to_string(r)});
    cells.push_back({5, 2, "b5"});
    ASSERT_EQ(open("copy.xls", cells), "6");
    EXPECT_EQ(XLScopy("5", "0"), "0");
    EXPECT_EQ(at(6, 1), "r6");
    EXPECT_EQ(XLScopy("5", "2"), "2");
    const char* expected[][2] = {{"r4", ""}, {"r5", "b5"}, {"r5", "b5"}, {"r5", "b5"}, {"r6", ""}};
    for (int r = 4; r <= 8; ++r) {
        EXPECT_EQ(at(r, 1), expected[r - 4][0]) << r;
        EXPECT_EQ(at(r, 2), expected[r - 4][1]) << r;
    }
}

TEST_F(SpreadsheetOffice, FindWritesTheNextMarkedCellAndLeavesItsPlace)
{
    ASSERT_EQ(open("find.xls", {{2, 1, "{NAME}"}, {4, 2, "Имя: {NAME}"}, {5, 5, "конец"}}), "5");
    EXPECT_EQ(XLSfind("{NAME}", "Иванов"), "2");
    EXPECT_EQ(lib::keepNamed("ROW", ""), "2");
    EXPECT_EQ(lib::keepNamed("COL", ""), "1");
    EXPECT_EQ(at(2, 1), "Иванов");
    EXPECT_EQ(XLSfind("{name}", "Петров"), "4");
    EXPECT_EQ(T_("COL", ""), "2");
    EXPECT_EQ(at(4, 2), "Петров");
    EXPECT_EQ(XLSfind("{NAME}", "Сидоров"), "");
    EXPECT_FALSE(lib::runState().named.contains("ROW"));
}

TEST_F(SpreadsheetOffice, SheetsRowHeightsFittingAndFreeRequests)
{
    ASSERT_EQ(open("sheets.xls", {{1, 1, "a"}, {2, 1, "длинный текст в ячейке"}}), "2");
    OfficeConnection* app = threadApplication();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->call("Application.Sheets.Add"));
    EXPECT_EQ(XLSwork("SEL", "2", "", "", ""), "");
    EXPECT_EQ(app->get("Application.ActiveSheet.Name").value_or(""), "Sheet2");
    EXPECT_EQ(XLSwork("SEL", "3", "", "", ""), "");
    EXPECT_EQ(app->get("Application.ActiveSheet.Name").value_or(""), "Sheet2");
    EXPECT_EQ(XLSwork("SEL", "1", "", "", ""), "");
    EXPECT_EQ(at(1, 1), "a");

    const auto height = [app] {
        return rt::leadingDouble(app->get("Rows(\"1:2\").RowHeight").value_or("0"));
    };
    const double before = height();
    EXPECT_EQ(XLSwork("ROWH", "1:2", "1", "", ""), "");
    EXPECT_NEAR(height(), before, 0.1);
    EXPECT_EQ(XLSwork("ROWH", "1:2", "2", "", ""), "");
    EXPECT_NEAR(height(), before * 2, 0.5);

    for (const char* fit : {"COLFIT", "ROWFIT", "AUTOFIT"})
        EXPECT_EQ(XLSwork(fit, fit[0] == 'C' ? "A:B" : "1", "", "", ""), "") << fit;

    EXPECT_EQ(XLSwork("OPER", "Application.Cells(3,3).Value", "z", "", ""), "");
    EXPECT_EQ(at(3, 3), "z");
    EXPECT_EQ(XLSwork("OPER", "Application.ActiveSheet.Range(\"B4\").Select", "", "", ""), "");
    EXPECT_EQ(app->get("Application.Selection.Row").value_or(""), "4");
    // a request the spreadsheet does not know fails without a message
    EXPECT_EQ(XLSwork("OPER", "Application.Run(\"MACRO.XLS!NoSuchMacro\")", "", "", ""), "");
    EXPECT_EQ(lib::ERR(), "");
}

// Formulas in cells are computed on a program thread, where formulas run: its own application,
// waited for as program threads wait.
TEST_F(SpreadsheetOffice, FormulaCellsAreComputedOnAProgramThread)
{
    const int running = runningConnections();
    onFormulaThread([this, running] {
        // a search with CALC computes the marked formula texts; a failing one is marked
        ASSERT_EQ(open("calc.xls", {{1, 1, "('{SUM}' = '{SUM}') + 4"}, {3, 2, "{SUM} +"}, {3, 3, "2*3"}}),
                  "3");
        EXPECT_EQ(XLSfindALL("{SUM}", "CALC"), "");
        EXPECT_EQ(at(1, 1), "5");
        EXPECT_EQ(at(3, 2), "Error FORMULA!");
        EXPECT_EQ(at(3, 3), "2*3");
        EXPECT_EQ(T_("ERR", ""), "Была ошибка при заполнении EXCEL!");
        EXPECT_EQ(lib::ERR(), "");

        // searches whose action leaves the text in the cell end after one round
        ASSERT_EQ(open("ends.xls", {{1, 1, "{X}"}, {2, 2, "{X}"}}), "2");
        EXPECT_EQ(XLSfindALL("{X}", ""), "");
        EXPECT_EQ(at(1, 1), "{X}");
        EXPECT_EQ(XLSfindALL("{X}", "а{X}"), "");
        EXPECT_EQ(at(1, 1), "а{X}");
        EXPECT_EQ(at(2, 2), "а{X}");
        EXPECT_EQ(XLSfindALL("{X}", "clear"), "");
        EXPECT_EQ(at(2, 2), "");

        // CALC evaluates text cells; numbers, blanks and failing formulas stay
        ASSERT_EQ(open("calcall.xls", {{1, 1, "2*3"}, {1, 2, "7"}, {2, 2, "'a' &"}, {3, 3, "'x' & 'y'"}}),
                  "3");
        EXPECT_EQ(XLScalc("0", "0"), "xy");
        EXPECT_EQ(at(1, 1), "6");
        EXPECT_EQ(at(1, 2), "7");
        EXPECT_EQ(at(2, 1), "");
        EXPECT_EQ(at(2, 2), "'a' &");
        EXPECT_EQ(at(3, 3), "xy");
        EXPECT_EQ(lib::ERR(), "");
        EXPECT_EQ(E_("4", "1", "1+1"), "1+1");
        EXPECT_EQ(XLScalcROW("4", "2"), ""); // the last cell handled, (4, 2), is blank
        EXPECT_EQ(at(4, 1), "2");

        // a run window's STOP ends a computation and a search; its timer shows the row
        ASSERT_EQ(open("stop.xls", {{1, 1, "1+1"}, {2, 1, "{A}"}, {3, 1, "{A}"}}), "3");
        {
            rt::Window window("Выполнение...");
            executor::RunDisplay& d = executor::jobRun().display;
            d = executor::RunDisplay{};
            d.window = &window;
            d.work = window.addLabel("", "?WORK");
            d.time = window.addLabel("", "?TIM");
            d.stop = window.addButton("СТОП", "?STOP");
            rt::Event opened;
            window.next(opened);
            lib::jobState().STOPPROCESS = 0;
            window.post(rt::event::Timer);
            window.post(rt::event::Accepted, d.stop);
            EXPECT_EQ(XLScalc("0", "0"), "");
            EXPECT_EQ(lib::jobState().STOPPROCESS, 1);
            EXPECT_EQ(window.text(d.work), "Вывод в Excel : 1");
            EXPECT_FALSE(window.text(d.time).empty());
            EXPECT_EQ(at(1, 1), "1+1");
            // the search handles the cell it found, then stops with its value
            EXPECT_EQ(XLSfindALL("{A}", "найдено"), "найдено");
            EXPECT_EQ(at(2, 1), "найдено");
            EXPECT_EQ(at(3, 1), "{A}");
            lib::jobState().STOPPROCESS = 0;
            d = executor::RunDisplay{};
        }

        // chart series, values and title
        ASSERT_EQ(open("chart.xls", {{1, 1, "1"}, {2, 1, "2"}, {1, 2, "10"}, {2, 2, "20"}}), "2");
        OfficeConnection* app = threadApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->call("Application.ActiveSheet.ChartObjects.Add(10,10,300,200)"));
        const std::string series = "Application.Worksheets(1).ChartObjects(1).Chart.SeriesCollection";
        const std::string before = app->get(series + ".Count").value_or("");
        EXPECT_EQ(DiagS("1", "1"), "");
        EXPECT_EQ(app->get(series + ".Count").value_or(""), std::to_string(std::stoi(before) + 1));
        const std::string added = series + "(" + app->get(series + ".Count").value_or("") + ")";
        EXPECT_EQ(DiagV("1", "1", added.substr(added.rfind('(') + 1, 1), DiagR("Sheet1", "1", "2", "2", "2")),
                  "");
        EXPECT_EQ(app->get(added + ".Values").value_or(""), "$Sheet1.$B$1:$B$2");
        EXPECT_EQ(DiagXV("1", "1", "1", DiagR("Sheet1", "1", "1", "2", "1")), "");
        EXPECT_EQ(DiagN("1", "1", "1", "Ряд"), "");
        EXPECT_EQ(DiagT("1", "1", "Заголовок"), "");
        EXPECT_EQ(app->get("Application.Worksheets(1).ChartObjects(1).Chart.ChartTitle.Text").value_or(""),
                  "Заголовок");
        // a chart that is not there: the answer is not looked at
        EXPECT_EQ(DiagT("1", "9", "Нет"), "");
        EXPECT_EQ(lib::ERR(), "");

        EXPECT_EQ(XLSwork("OPENF", "", "", "", ""), "");
        EXPECT_EQ(lib::ERR(), "Файл EXCEL не задан!");
        // outside a run there is no template to open
        EXPECT_EQ(XLSwork("OPEN", " ", "", "", ""), "");
        EXPECT_EQ(lib::ERR(), "Нет шаблона!");
        EXPECT_EQ(runningConnections(), running + 1);
    });
    // the thread's end ended its application
    EXPECT_EQ(runningConnections(), running);
}

// A request without an answer in time fails and ends the office process; the next opening
// starts a fresh one.
TEST_F(SpreadsheetOffice, ARequestWithoutAnAnswerInTimeEndsTheApplication)
{
    ASSERT_EQ(open("slow.xls", {{1, 1, "a"}}), "1");
    OfficeConnection* app = threadApplication();
    ASSERT_NE(app, nullptr);
    std::vector<OfficeRequest> many;
    for (int r = 1; r <= 3000; ++r)
        many.push_back({OfficeRequest::Set, "Application.Cells(" + std::to_string(r) + ",2).Value", "x"});
    setRequestTimeout(20);
    EXPECT_EQ(app->batch(many), -1);
    setRequestTimeout(60000);
    EXPECT_FALSE(app->alive());
    EXPECT_EQ(threadApplication(), nullptr);
    EXPECT_EQ(at(1, 1), "");
    EXPECT_EQ(XLSwork("OPEN", folder + "slow.xls", "", "", ""), "1");
    EXPECT_EQ(at(1, 1), "a");
}

// Last: it ends the shared application.
TEST_F(SpreadsheetOffice, CloseAfterOnlyReadingQuitsWithoutSaving)
{
    const std::string file = folder + "read.xls";
    ASSERT_EQ(open("read.xls", {{1, 1, "a"}}), "1");
    const auto before = std::filesystem::last_write_time(file);
    EXPECT_EQ(at(1, 1), "a");
    EXPECT_EQ(XLSwork("close", "", "", "", ""), "");
    EXPECT_EQ(lib::jobState().THAND, 0);
    EXPECT_EQ(threadApplication(), nullptr);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_EQ(at(1, 1), "");
}

} // namespace
} // namespace reports::spreadsheet
