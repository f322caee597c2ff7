// The stored texts the operation and SQL dialogs edit.
//
// Operation text (PROG of an operation line), parts separated by "·":
//   1  OPER "(" name [ "<" browse settings ">" ] ")" and 30 blanks
//   2  the SQL formula, or the sheet of a spreadsheet handle
//   3  the search filter "‡" the browse search
//   4  the filter after a lookup      5  the exit condition of a SELECT
//   6  the grand-total group          7  empty
//   8, 10, ..  a field entry's key part (102)      9, 11, ..  its total part (354)
// The whole text is built in 6,000 characters.
//
// SQL text, eight elements separated by "‡": statement, connect string, blank,
// "cursor,lock,command", cursor location, "1" for a transaction on update, a blank, filter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports::opdlg {

inline constexpr std::string_view PartSeparator = "·";
inline constexpr std::string_view ElementSeparator = "‡";
inline constexpr std::size_t OperationChars = 6000;
inline constexpr std::size_t MaxEntries = 10;
inline constexpr std::string_view DefaultItogo = "'Итого:'";
inline constexpr std::string_view DefaultTotal = "'ИТОГО:'";

// The parts of text between separators (each as stored, not trimmed).
std::vector<std::string> splitParts(std::string_view text, std::string_view separator);

// The browse settings of a "BROWSE" (88 characters), each field clipped.
struct BrowseSettings {
    std::string VID, ROWMAX, COLMAX, XDCF, YDCF, XFIX, YFIX, BLD, NOLC, UPDID, FG, BG, SFG, SBG;
    bool blank() const;
};
BrowseSettings readBrowseSettings(std::string_view text);
std::string writeBrowseSettings(const BrowseSettings& s); // 88 characters

// A total group (354 characters): the grand total BCE and every field entry's GRIT.
struct TotalGroup {
    std::string NUMCOL, NOTOT, NOTOTHIDE, ITOGO, EXPITOGO;
};
TotalGroup readTotalGroup(std::string_view text);
std::string writeTotalGroup(const TotalGroup& g);

// A field entry: GRKEY (GRUP, ASC, FFORMULA; 102 characters) and GRIT.
struct FieldEntry {
    std::string GRUP, ASC = "+", FFORMULA;
    TotalGroup GRIT;
};
// A typed entry: leading blanks removed, a leading "+" or "-" becomes ASC ("+" otherwise), ITOGO the
// default caption and the condition blank.
FieldEntry newEntry(std::string_view typed);

struct OperationText {
    std::string OPER, NAME;
    BrowseSettings settings;
    std::string SQLF;     // part 2
    std::string FILTER;   // part 3, first element
    std::string BRSEARCH; // part 3, second element
    std::string LOOKFLT;  // part 4
    std::string EXITCOND; // part 5
    TotalGroup BCE;       // part 6
    std::vector<FieldEntry> entries;
};
OperationText readOperation(std::string_view prog);
std::string writeOperation(const OperationText& op);

struct SqlText {
    std::string statement, connect;
    std::string cursorType, lockType, commandType, location; // decimal numbers as typed
    bool beginTrans = false;
    std::string filter;
};
SqlText readSqlText(std::string_view text);
// All four options 0 (or blank) are the "Default Select" ones.
std::string writeSqlText(SqlText sql);
void defaultSelect(SqlText& sql); // 3, 1, 1, 3
void defaultUpdate(SqlText& sql); // 1, 3, 1, 3

} // namespace reports::opdlg
