// The formula functions of the language that work on texts, numbers, temporary values, data
// handles, program texts and searches, callable from C++ as well as from formulas. Every parameter
// and every result is a text; an omitted parameter is ''.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class BoundRecord;
}

namespace reports {

// ---- Expressions and the error text
std::string CALC(std::string_view expr, std::string_view quiet);
std::string Filtr(std::string_view expr);
std::string ERR_(std::string_view clear);
std::string TmpERR(std::string_view reset);
std::string BreakPRG(std::string_view flag);

// ---- Texts
std::string SinS(std::string_view text, std::string_view quote);
std::string ChWord(std::string_view text, std::string_view what, std::string_view with,
                   std::string_view mode);
std::string DelLF(std::string_view text);
std::string CarCdr(std::string_view n, std::string_view text, std::string_view delimiters);
// A part of a file path ("DIR", "FILE", "FILE1", "EXT", "TAB"); not bound for formulas.
std::string PathPart(std::string_view mode, std::string_view path);

// ---- Numbers, dates and identifiers
std::string CvtHB(std::string_view mode, std::string_view value);
std::string Money(std::string_view amount, std::string_view unit, std::string_view subunit);
std::string SMonth(std::string_view month, std::string_view form);
std::string SQLData(std::string_view date, std::string_view form);
std::string NewID(std::string_view mode);

// ---- Dialogs and the current folder
std::string COLORDIAL(std::string_view title, std::string_view numeric);
std::string FILEDIAL(std::string_view title, std::string_view filter, std::string_view kind,
                     std::string_view file, std::string_view index);
std::string SPATH(std::string_view path);

// ---- Temporary values
std::string TS_(std::string_view name, std::string_view value);
std::string T_(std::string_view name, std::string_view value);
std::string TT_(std::string_view op, std::string_view key1, std::string_view key2, std::string_view value);
std::string TAS(std::string_view name, std::string_view index, std::string_view value);
std::string TASD(std::string_view name, std::string_view index);
std::string TUNAS(std::string_view name, std::string_view index);
// Spreads the record's fields (those whose label begins with prefix, when given) over the
// temporary strings "1", "2", ... after clearing the numbered entries; record may be null.
std::string RecToTS(rt::BoundRecord* record, std::string_view prefix);

// ---- Data handles and field access
std::string GetVal(std::string_view handle, std::string_view field);
std::string SetVal(std::string_view handle, std::string_view field, std::string_view value);
std::string FieVal(std::string_view field, std::string_view op);

// ---- Token scanning, expression building and program texts
// Scans the next token of text from position (see tokens.cpp); position is updated.
std::string NextToken(long& position, std::string_view text, std::string_view separator,
                      std::string_view quote);
std::string ScanSTR(std::string_view name, std::string_view text, std::string_view separator,
                    std::string_view quote);
std::string MkEXP(std::string_view left, std::string_view mode, std::string_view right);
std::string PRG(std::string_view program);

// ---- Search expressions
std::string CompileFind(std::string_view search, std::string_view fields, std::string_view mode);
std::string Find1(std::string_view pattern, std::string_view text);
std::string Find(std::string_view pattern, std::string_view text, std::string_view exact);

} // namespace reports
