// Formula functions that the windows of every subsystem call directly as well: taking lists apart,
// replacing words, joining filter expressions, new identifiers, month names and dates for SQL. The
// formula language binds them under the same names. Every parameter and every result is a text.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// Element n (counted from 1) of the text split at any of the delimiter characters (blanks when
// none are given); "-n" gives the text after element n, "+n" the text from the start through it.
std::string CarCdr(std::string_view n, std::string_view text, std::string_view delimiters);
// The text with what (found without regard to case) replaced by with; mode "count,first" limits
// how many are replaced and from which occurrence on.
std::string ChWord(std::string_view text, std::string_view what, std::string_view with,
                   std::string_view mode);
// The text with each CR LF made a blank and trailing blanks cut.
std::string DelLF(std::string_view text);
// A text as a literal of the formulas and of SQL: between apostrophes, an apostrophe inside doubled.
std::string textLiteral(std::string_view text);
// Joins two filter expressions with a connector ("and", "or", ...); "", "1", "2" and "3" choose
// between them instead.
std::string MkEXP(std::string_view left, std::string_view mode, std::string_view right);
// With a blank mode a new GUID as 32 hexadecimal digits; otherwise 32 random hexadecimal digits.
std::string NewID(std::string_view mode);
// The month's name (a day number names its month): form '' nominative, "1" genitive, "2" or
// "SQL" the English abbreviation.
std::string SMonth(std::string_view month, std::string_view form);
// A day number written as SQL text in one of the forms "1", "2", "3", "4", "11"; any other form
// reads a stored DATE field's bytes back into a day number.
std::string SQLData(std::string_view date, std::string_view form);

} // namespace lib
