// The call by name: code that knows a procedure only by its name (report formulas, job lines, the
// library's generic browses, the batch run) opens it with an action word and learns whether it
// completed. Every argument and the result are texts, as formula functions take them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// action: "SEL" (select, request 4), "INS" (1), "CHA" (2), "DEL" (3) by its first three letters
// after leading blanks, any case; anything else views (0). name: leading blanks removed,
// upper-cased. Runs the procedure on the calling thread and returns "OK" when it left
// GLO:RESPONSE 1, '' otherwise; "LOADLPU" and "SETPATH" take the first two arguments and return
// their own result. A name outside the call-by-name table, or one whose procedure is not built
// yet, returns "Er: НЕТ " followed by the name as given. In the formula editor's test modes
// nothing runs and the result is the thread's message text.
std::string ExeProc(std::string_view action, std::string_view name, std::string_view first = {},
                    std::string_view second = {}, std::string_view third = {}, std::string_view fourth = {});

// The names of the call-by-name table, in the order they are compared: "LOADLPU", "SETPATH",
// then the 141 window procedures.
const std::vector<std::string>& callByNameTable();

// The names of the table whose procedure is not registered yet (LOADLPU: no loader installed).
std::vector<std::string> unbuiltCallByNames();

// The loader behind "LOADLPU" (kind "R" region file, '' or "L" hospital file; replace "1"
// replaces); supplied by the exchange code once it exists.
using Loader = std::function<std::string(std::string_view kind, std::string_view replace)>;
void setLoader(Loader loader);

} // namespace shell
