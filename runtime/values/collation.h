// The one comparison of texts for keys, sorts, locators and formula comparisons: blank-padded,
// in the system's Russian collation, case-sensitive or case-insensitive.
#pragma once

#include <string>
#include <string_view>

namespace rt {

enum class Case { Sensitive, Insensitive };

// -1, 0 or 1. Characters order by their Windows-1251 codes (so Ё and ё come before А and а, and in
// the case-sensitive order every capital letter before the small ones); characters outside
// Windows-1251 come after, by code point. Trailing blanks do not count ("АБ" equals "АБ  ").
// Case-insensitive compares the upper case of both (upperText). No allocation.
int compareText(std::string_view a, std::string_view b, Case mode = Case::Sensitive);

// Upper and lower case of Latin and Cyrillic letters (Ё/ё included); other characters unchanged.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

} // namespace rt
