// The formula functions of a running job: the group and row functions (GrCount, CountNS, PrnNO,
// LF) and the job-time names, which read the run's column values, its SQL recordsets and queue
// lines for its output. Every parameter and result is a text.
#pragma once

#include <string>
#include <string_view>

namespace reports::executor {

std::string GrCount(std::string_view n);
std::string CountNS(std::string_view n);
std::string PrnNO(std::string_view n);
std::string LF();

std::string TD(std::string_view column);
std::string TDN(std::string_view column);
std::string TDF(std::string_view column);
std::string GrTS(std::string_view column, std::string_view level);
// A field of SQL recordset 1 to 9: property "Value", "Name" or "Type" without an operation,
// "GET" reads it as long data, "PUT" writes value.
std::string RecordsetField(std::string_view recordset, std::string_view field, std::string_view property,
                           std::string_view operation, std::string_view value);
std::string Writeln(std::string_view kind, std::string_view mode, std::string_view text);
std::string SETPAR(std::string_view name, std::string_view value);
std::string MakeTAB(std::string_view flag);

} // namespace reports::executor
