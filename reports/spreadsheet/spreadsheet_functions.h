// The formula functions over the thread's spreadsheet application: XLSwork, which opens a
// workbook (or a copy of the running job's template), reads, writes, copies, searches and computes
// cells, fits rows and columns, saves and closes, by an operation word; its shortcuts; and the
// chart functions.
//
// Each program thread has at most one spreadsheet application (an OfficeConnection), named by
// the job state's THAND (0: none). The opening operations set THAND; "CLOSE" saves when
// XLSCHANGE is 1, ends the application and clears THAND; every other operation fails quietly
// without one. The thread's end ends its application, as does the program's end.
//
// Every parameter and every result is a text; an omitted parameter is ''.
#pragma once

#include <string>
#include <string_view>

namespace reports::spreadsheet {

class OfficeConnection;

std::string XLSwork(std::string_view op, std::string_view a, std::string_view b, std::string_view c,
                    std::string_view d);

// ---- Shortcuts of XLSwork
std::string XLSfindALL(std::string_view text, std::string_view action);
std::string XLSfind(std::string_view text, std::string_view action);
std::string XLScopy(std::string_view row, std::string_view count);
std::string XLScalcROW(std::string_view row, std::string_view lastColumn);
std::string XLScalc(std::string_view lastRow, std::string_view lastColumn);
std::string EP_(std::string_view row, std::string_view column, std::string_view value);
// value blank reads the cell, "CLEAR" (any case) empties it, any other value is written.
std::string E_(std::string_view row, std::string_view column, std::string_view value);
std::string OutXLS(std::string_view file);
std::string SavXLS(std::string_view file);
std::string FormXLS(std::string_view file, std::string_view sheet, std::string_view c, std::string_view d);

// ---- Charts of the open workbook (sheet and chart by number, or by name in double quotes)
std::string DiagN(std::string_view sheet, std::string_view chart, std::string_view series,
                  std::string_view value);
std::string DiagV(std::string_view sheet, std::string_view chart, std::string_view series,
                  std::string_view value);
std::string DiagXV(std::string_view sheet, std::string_view chart, std::string_view series,
                   std::string_view value);
std::string DiagS(std::string_view sheet, std::string_view chart);
std::string DiagT(std::string_view sheet, std::string_view chart, std::string_view text);
// A range reference for DiagV and DiagXV: "='Data'!R2C1:R10C1" in double quotes (the second
// corner only when r2 is given).
std::string DiagR(std::string_view sheet, std::string_view r1, std::string_view c1, std::string_view r2,
                  std::string_view c2);

// The thread's spreadsheet application when THAND names a live one, else null. For the output
// through macros, which sends its own requests to the same application.
OfficeConnection* threadApplication();
// Opens the thread's application when none is live (THAND is set to its number): null when it
// cannot start.
OfficeConnection* openThreadApplication();
// Ends the thread's application and clears THAND.
void closeThreadApplication();

// Supplies these functions to the formula vocabulary; with false takes them back and ends every
// spreadsheet application still running.
void supplySpreadsheetFunctions(bool supply);

} // namespace reports::spreadsheet
