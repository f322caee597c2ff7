// The spreadsheet functions that need no office process: the chart range reference and the
// guard of the editors' test mode.
#include "reports/spreadsheet/spreadsheet_functions.h"

#include "library/dialogs/job_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace reports::spreadsheet {
namespace {

TEST(SpreadsheetChartRange, IsTheSheetAndCornersInR1C1FormBetweenDoubleQuotes)
{
    struct Case {
        const char* sheet;
        const char* r1;
        const char* c1;
        const char* r2;
        const char* c2;
        const char* expected;
    };
    // The second corner depends on r2: the last case passes 7 as c2 but leaves r2 empty, and gets
    // a single cell, as the first case does.
    const Case cases[] = {
        {"Data", "2", "1", "", "", "\"='Data'!R2C1\""},
        {"Data", "2", "1", "10", "1", "\"='Data'!R2C1:R10C1\""},
        {"Лист 1", "3", "2", "3", "9", "\"='Лист 1'!R3C2:R3C9\""},
        // the parameters go in as passed
        {"S", " 4", "5 ", "", "7", "\"='S'!R 4C5 \""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiagR(c.sheet, c.r1, c.c1, c.r2, c.c2), c.expected) << c.sheet << " " << c.r1;
}

TEST(SpreadsheetTestMode, RefusesEverySpreadsheetFunctionButTheRangeReference)
{
    // Wrapped in lambdas so that each call runs in the loop below, after the test mode is switched
    // on, and not while the array is built.
    const std::function<std::string()> calls[] = {
        [] { return XLSwork("OPEN", "x.xls", "", "", ""); },
        [] { return XLSwork("CLOSE", "", "", "", ""); },
        [] { return XLSfindALL("{A}", ""); },
        [] { return XLSfind("{A}", "v"); },
        [] { return XLScopy("1", "1"); },
        [] { return XLScalcROW("1", "1"); },
        [] { return XLScalc("0", "0"); },
        [] { return EP_("1", "1", "v"); },
        [] { return E_("1", "1", ""); },
        [] { return OutXLS(""); },
        [] { return SavXLS("x.xls"); },
        [] { return FormXLS("x.xls", "", "", ""); },
        [] { return DiagN("1", "1", "1", "v"); },
        [] { return DiagV("1", "1", "1", "v"); },
        [] { return DiagXV("1", "1", "1", "v"); },
        [] { return DiagS("1", "1"); },
        [] { return DiagT("1", "1", "v"); },
    };
    lib::setTestMode(1);
    for (const auto& call : calls)
        EXPECT_EQ(call(), "Runtime only !");
    EXPECT_EQ(DiagR("Data", "2", "1", "", ""), "\"='Data'!R2C1\"");
    // The checks above are EXPECT, which carry on after a failure, so this reset is still reached
    // and the next test does not start in test mode.
    lib::setTestMode(0);
    // OPEN is among the refused calls, so THAND must still be 0 after them.
    EXPECT_EQ(lib::jobState().THAND, 0);
}

TEST(SpreadsheetWithoutApplication, OperationsFailQuietly)
{
    // Sets the starting state here, so the result does not depend on which tests ran before in
    // this process.
    lib::jobState().THAND = 0;
    EXPECT_EQ(XLSwork("GET", "1", "1", "", ""), "");
    // PUT hands back the value it was given although there is no workbook to write to, so its
    // answer alone does not prove that a cell was written.
    EXPECT_EQ(XLSwork("PUT", "1", "1", "v", ""), "v");
    EXPECT_EQ(XLSwork("FIND1", "{A}", "v", "", ""), "");
    EXPECT_EQ(XLSwork("CLOSE", "", "", "", ""), "");
    EXPECT_EQ(XLSwork("NOSUCH", "", "", "", ""), "");
    EXPECT_EQ(lib::ERR(), "");
}

} // namespace
} // namespace reports::spreadsheet
