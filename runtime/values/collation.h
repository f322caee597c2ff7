// The one comparison of texts for keys, sorts, locators and formula comparisons: blank-padded,
// in the system's Russian collation, case-sensitive or case-insensitive.
#pragma once

#include <string>
#include <string_view>

namespace rt {

enum class Case { Sensitive, Insensitive };

// < 0, 0 or > 0. Trailing blanks do not count ("АБ" equals "АБ  ").
int compareText(std::string_view a, std::string_view b, Case mode = Case::Sensitive);

// Upper and lower case of Latin and Cyrillic letters (Ё/ё included); other characters unchanged.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

} // namespace rt
