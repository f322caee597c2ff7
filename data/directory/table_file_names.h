// The tables' physical names: one process-wide name variable per table, which the file driver
// opens (folder, file name, "\!" and the table's name inside the file). An alias has no variable
// of its own: it reads and writes that of the table it declares again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {
struct TableInFile;
}

namespace data {

// Longest physical name a name variable holds.
inline constexpr std::size_t TableFileNameLength = 260;

// The name variable of table number 1..191 (for an alias, that of its table).
std::string& tableFileName(int number);

// Blanks every name variable (program start).
void clearTableFileNames();

// Gives every table of the kind its physical name in folder; returns an empty text.
//   "DICT": BASE_MT.TPS and USER_MT.TPS;  "BASE": LPU_MT.TPS, REG_MT.TPS and INV_MT.TPS;
//   "TEMP": XTEMP.TPS, TMP.TPS and TDOS1.BIN.
// The kind is upper-cased; any other kind does nothing. The folder is used exactly as given and
// ends with its separator. Nothing is opened or closed: a table takes its new name at its next open.
std::string SETPATH(std::string_view folder, std::string_view kind);

// The name inside its file of table number 1..191 ("\!AA1okv"), or empty for a table that is a
// whole file of its own (XTEMP, TDOS1).
std::string tableNameInFile(int number);

// Every table that the data file of this name declares ("LPU_MT.TPS"), aliases aside, with its name
// inside the file; in LPU_MT.TPS and REG_MT.TPS, which carry the data version, the table VERSIA too.
std::vector<rt::TableInFile> declaredTables(std::string_view file);

} // namespace data
