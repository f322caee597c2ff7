// The code of a hospital type as lists and cards show it: the four two-digit parts of B2:COD as
// dotted numbers, the parts that are 0 left out ("01020300" is "1.2.3", "01000005" is "1.05").
#pragma once

#include <string>
#include <string_view>

namespace lib {

// The first part as a number, then "." and each further part that is above 0, the middle ones as
// numbers and the last with two digits. A part that is not a number counts as 0.
std::string hospitalTypeCode(std::string_view code);

// A hospital type as the lists of types name it: its dotted code, a blank and its name without
// trailing blanks.
std::string hospitalTypeNumberedName(std::string_view code, std::string_view name);

} // namespace lib
