// Capacity levels: the upper bound of a department's size stored as text whose key order is the
// numeric order, a whole number right-aligned in four positions ("   5", "  10") or ">" for the open
// top level, which sorts after every number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standards {

// The stored text of a level typed by the user, read from its first non-blank character: a whole
// number 1 to 9999 gives the number right-aligned in four positions; a text that is no number keeps
// its first character, which must be ">". Anything else (0, a negative number, a fraction, a number
// above 9999, a word, nothing) is no level: nullopt.
std::optional<std::string> capacityLevel(std::string_view typed);

// A stored level as it is shown: its leading blanks removed.
std::string shownLevel(std::string_view stored);

} // namespace standards
