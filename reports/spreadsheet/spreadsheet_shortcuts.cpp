// The shortcuts of XLSwork, the chart functions and their supply to the vocabulary.
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"
#include "reports/blob_functions.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/spreadsheet/macro_output.h"
#include "reports/spreadsheet/office_connection.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"

namespace reports::spreadsheet {
namespace {

// Turns short formula names into requests to the thread's spreadsheet application. The cell and
// file functions only rearrange their parameters into one XLSwork call, while the chart functions
// build an object path such as Application.Worksheets(1).ChartObjects(2).Chart. and send it
// straight to the connection that threadApplication gives. Sheet and chart texts enter the path
// unchanged, so a name has to arrive already in its double quotes. supplySpreadsheetFunctions ties
// the names to the functions, or unties them and then ends the connections.
std::string chart(std::string_view sheet, std::string_view chart)
{
    return "Application.Worksheets(" + std::string(sheet) + ").ChartObjects(" + std::string(chart) +
           ").Chart.";
}

// The path from chart() ends in a dot, so the series can follow directly: "1", "2", "3" give
// Application.Worksheets(1).ChartObjects(2).Chart.SeriesCollection(3).
std::string series(std::string_view sheet, std::string_view c, std::string_view number)
{
    return chart(sheet, c) + "SeriesCollection(" + std::string(number) + ")";
}

// A chart request's answer is not looked at: the function gives ''.
std::string setChart(const std::string& path, std::string_view value)
{
    if (RuntimeOnly(0))
        return lib::ERR();
    // Without an application the request is skipped, and the caller gets the same '' as after a
    // request that was sent.
    if (OfficeConnection* app = threadApplication())
        app->set(path, value);
    lib::ERR_("1");
    return "";
}

} // namespace

std::string XLSfindALL(std::string_view text, std::string_view action)
{
    return XLSwork("FIND", text, action, "", "");
}

std::string XLSfind(std::string_view text, std::string_view action)
{
    return XLSwork("FIND1", text, action, "", "");
}

std::string XLScopy(std::string_view row, std::string_view count)
{
    return XLSwork("COPY", row, count, "", "");
}

// The row is both the first and the last one: XLScalcROW("5", "8") sends CALC with 5, 0, 5, 8.
std::string XLScalcROW(std::string_view row, std::string_view lastColumn)
{
    return XLSwork("CALC", row, "0", row, lastColumn);
}

std::string XLScalc(std::string_view lastRow, std::string_view lastColumn)
{
    return XLSwork("CALC", "0", "0", lastRow, lastColumn);
}

// There is no blank test here, unlike in E_: an empty value is sent as a PUT and so does what
// "CLEAR" does there.
std::string EP_(std::string_view row, std::string_view column, std::string_view value)
{
    return XLSwork("PUT", row, column, value, "");
}

std::string E_(std::string_view row, std::string_view column, std::string_view value)
{
    // Blank has to be tested first, because a PUT with an empty value empties the cell instead of
    // reading it.
    if (value.empty() || blank(value))
        return XLSwork("GET", row, column, "", "");
    if (isClearWord(value))
        return XLSwork("PUT", row, column, "", "");
    return XLSwork("PUT", row, column, value, "");
}

std::string OutXLS(std::string_view file)
{
    return XLSwork("OUTXLS", file, "", "", "");
}

std::string SavXLS(std::string_view file)
{
    return XLSwork("SAVXLS", file, "", "", "");
}

std::string FormXLS(std::string_view file, std::string_view sheet, std::string_view c, std::string_view d)
{
    return XLSwork("FORM", file, sheet, c, d);
}

std::string DiagN(std::string_view sheet, std::string_view c, std::string_view number, std::string_view value)
{
    return setChart(series(sheet, c, number) + ".Name", value);
}

std::string DiagV(std::string_view sheet, std::string_view c, std::string_view number, std::string_view value)
{
    return setChart(series(sheet, c, number) + ".Values", value);
}

std::string DiagXV(std::string_view sheet, std::string_view c, std::string_view number,
                   std::string_view value)
{
    return setChart(series(sheet, c, number) + ".XValues", value);
}

std::string DiagS(std::string_view sheet, std::string_view c)
{
    // NewSeries is a method and not a property, so this goes through call instead of setChart and
    // repeats its guard and its ending.
    if (RuntimeOnly(0))
        return lib::ERR();
    if (OfficeConnection* app = threadApplication())
        app->call(chart(sheet, c) + "SeriesCollection.NewSeries");
    lib::ERR_("1");
    return "";
}

std::string DiagT(std::string_view sheet, std::string_view c, std::string_view text)
{
    return setChart(chart(sheet, c) + "ChartTitle.Text", text);
}

std::string DiagR(std::string_view sheet, std::string_view r1, std::string_view c1, std::string_view r2,
                  std::string_view c2)
{
    // The double quotes belong to the result: "Data", "2", "1", "10", "1" give
    // "='Data'!R2C1:R10C1" with the quotes around it, ready to be a parameter of DiagV.
    std::string reference = "\"='" + std::string(sheet) + "'!R" + std::string(r1) + "C" + std::string(c1);
    // Only r2 decides on the second corner; with r2 blank a given c2 is ignored and the reference
    // names one cell.
    if (!blank(r2))
        reference += ":R" + std::string(r2) + "C" + std::string(c2);
    return reference + "\"";
}

void supplySpreadsheetFunctions(bool supply)
{
    struct Named {
        const char* name;
        FormulaFunction function;
    };
    // The index into p is the parameter's place in the formula, so changing a function's parameter
    // order means changing its entry here too.
    const Named functions[] = {
        {"XLSwork", [](Params p) { return XLSwork(p[0], p[1], p[2], p[3], p[4]); }},
        {"XLSfindALL", [](Params p) { return XLSfindALL(p[0], p[1]); }},
        {"XLSfind", [](Params p) { return XLSfind(p[0], p[1]); }},
        {"XLScopy", [](Params p) { return XLScopy(p[0], p[1]); }},
        {"XLScalcROW", [](Params p) { return XLScalcROW(p[0], p[1]); }},
        {"XLScalc", [](Params p) { return XLScalc(p[0], p[1]); }},
        {"EP_", [](Params p) { return EP_(p[0], p[1], p[2]); }},
        {"E_", [](Params p) { return E_(p[0], p[1], p[2]); }},
        {"OutXLS", [](Params p) { return OutXLS(p[0]); }},
        {"SavXLS", [](Params p) { return SavXLS(p[0]); }},
        {"FormXLS", [](Params p) { return FormXLS(p[0], p[1], p[2], p[3]); }},
        {"DiagN", [](Params p) { return DiagN(p[0], p[1], p[2], p[3]); }},
        {"DiagV", [](Params p) { return DiagV(p[0], p[1], p[2], p[3]); }},
        {"DiagXV", [](Params p) { return DiagXV(p[0], p[1], p[2], p[3]); }},
        {"DiagS", [](Params p) { return DiagS(p[0], p[1]); }},
        {"DiagT", [](Params p) { return DiagT(p[0], p[1], p[2]); }},
        {"DiagR", [](Params p) { return DiagR(p[0], p[1], p[2], p[3], p[4]); }},
        {"XlsEX", [](Params p) { return XlsEX(p[0], p[1], p[2], p[3]); }},
    };
    // One table serves both directions, so a name added to it is also taken back; an empty
    // FormulaFunction does that.
    for (const Named& f : functions)
        setFormulaFunction(f.name, supply ? f.function : FormulaFunction());
    // The formats are read when the output runs, not when the hook is set, so each run passes its
    // own.
    executor::setExcelMacroOutput(supply ? std::function<std::string()>([] {
        return ExcelMacroOutput(executor::runOutput().excelFormats);
    })
                                         : std::function<std::string()>());
    // The connections end last, when the names and the output hook are already withdrawn.
    if (!supply)
        endAllConnections();
}

} // namespace reports::spreadsheet
