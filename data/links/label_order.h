// The order in which the integrity routines run child links, name the tables of a transaction and
// open tables: labels compared character by character, the underscore before the digits and the
// digits before the letters, and a label that is the beginning of another before it
// ("AA_RO1VD" < "AA1" < "AA10" < "AA1L" < "AAA1").
#pragma once

#include <string_view>

namespace data {

// Negative, zero or positive as a stands before, with or after b.
int compareLabels(std::string_view a, std::string_view b);

inline bool labelBefore(std::string_view a, std::string_view b)
{
    return compareLabels(a, b) < 0;
}

} // namespace data
