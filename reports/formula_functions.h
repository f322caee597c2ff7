// The formula functions of the language that work on texts, numbers, temporary values, data
// handles, program texts and searches, callable from C++ as well as from formulas. Every parameter
// and every result is a text; an omitted parameter is ''.
#pragma once

#include <string>
#include <string_view>

#include "library/dialogs/job_state.h"
#include "library/functions/shared_functions.h"

namespace reports {

// The library's functions that the windows call directly, bound into the vocabulary as they are.
using lib::CarCdr;
using lib::ChWord;
using lib::DelLF;
using lib::ERR_;
using lib::MkEXP;
using lib::NewID;
using lib::RecToTS;
using lib::SMonth;
using lib::SQLData;
using lib::T_;
using lib::TmpERR;
using lib::TS_;

// ---- Expressions and the error text
std::string CALC(std::string_view expr, std::string_view quiet);
std::string Filtr(std::string_view expr);
std::string BreakPRG(std::string_view flag);

// ---- Texts
std::string SinS(std::string_view text, std::string_view quote);
// A part of a file path ("DIR", "FILE", "FILE1", "EXT", "TAB"); not bound for formulas.
std::string PathPart(std::string_view mode, std::string_view path);

// ---- Numbers, dates and identifiers
std::string CvtHB(std::string_view mode, std::string_view value);
std::string Money(std::string_view amount, std::string_view unit, std::string_view subunit);

// ---- Dialogs and the current folder
std::string COLORDIAL(std::string_view title, std::string_view numeric);
std::string FILEDIAL(std::string_view title, std::string_view filter, std::string_view kind,
                     std::string_view file, std::string_view index);
std::string SPATH(std::string_view path);

// ---- Temporary values
std::string TT_(std::string_view op, std::string_view key1, std::string_view key2, std::string_view value);
std::string TAS(std::string_view name, std::string_view index, std::string_view value);
std::string TASD(std::string_view name, std::string_view index);
std::string TUNAS(std::string_view name, std::string_view index);

// ---- Data handles and field access
std::string GetVal(std::string_view handle, std::string_view field);
std::string SetVal(std::string_view handle, std::string_view field, std::string_view value);
std::string FieVal(std::string_view field, std::string_view op);

// ---- Token scanning and program texts
// Scans the next token of text from position (see tokens.cpp); position is updated.
std::string NextToken(long& position, std::string_view text, std::string_view separator,
                      std::string_view quote);
std::string ScanSTR(std::string_view name, std::string_view text, std::string_view separator,
                    std::string_view quote);
std::string PRG(std::string_view program);

// ---- Search expressions
std::string CompileFind(std::string_view search, std::string_view fields, std::string_view mode);
std::string Find1(std::string_view pattern, std::string_view text);
std::string Find(std::string_view pattern, std::string_view text, std::string_view exact);

} // namespace reports
