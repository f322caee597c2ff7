// The output of a job's text into the job's spreadsheet template through the macro workbook
// MACRO.XLS, and the formula function XlsEX over the macro workbook MACRO1.XLS. The macro
// workbooks are the objects "MACRO" and "MACRO1" of the system store; their macros are routines of
// the bridge program (calc_macros.py, see the README).
#pragma once

#include <string>
#include <string_view>

namespace reports::spreadsheet {

// At the end of a run with text output and YESXLS: the job's template written beside the run's
// text output with ".XLS", MACRO.XLS into the temporary folder, an office process of its own
// filling the workbook through the macros, one block per timer event of the run window, until
// the macros report "STOP", a read or a macro fails, or the user presses STOP. Then the workbook
// is saved and shown in the spreadsheet program; the data file and MACRO.XLS are deleted unless
// the sixth character of SHEET_XLS is set; the run's output file name is emptied. Result ''.
std::string ExcelMacroOutput(std::string_view columnFormats);

// "INIT" (value1 the workbook made from the job's template), "SET", "FIL", "VAL" (value1 and
// value2 to the macro of that name), "KILL" (saved, ended, shown); the operation in any case,
// anything else does nothing. The connection belongs to the calling thread. Result ''.
std::string XlsEX(std::string_view operation, std::string_view value1, std::string_view value2,
                  std::string_view fourth);
// The calling thread has a live XlsEX connection.
bool threadHasExConnection();

} // namespace reports::spreadsheet
