// The group definitions of a SELECT block: one for the whole SELECT, then one per key component,
// read by the line preparation from the fixed layout of the SELECT line and used by the subtotal
// and total rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports::jobs {

struct GroupDefinition {
    std::string NUMCOL;    // STRING(2): the output column of the total row's label; 0 or blank is 1
    std::string NOTOT;     // STRING(1), kept with the definition, not read by the rows
    std::string NOTOTHIDE; // STRING(1), likewise
    std::string ITOGO;     // STRING(100): formula of the total row's label
    std::string EXPITOGO;  // STRING(250): NOST and NOAB separated by ";"
    std::string NOST;      // not 0: the total row is not written
    std::string NOAB;      // not 0: the rows before and after the total row are not written
};

inline constexpr std::string_view DefaultGroupCondition = "GrCount(STS+1)=1";
inline constexpr std::string_view DefaultSelectCondition = "CountNS(NS)<2";

// The block's QIT: entry 0 the whole SELECT, entry k key component k.
struct GroupDefinitions {
    std::vector<GroupDefinition> entries;
};

// A definition from its fixed layout (NUMCOL 2, NOTOT 1, NOTOTHIDE 1, ITOGO 100, EXPITOGO 250),
// with the default conditions where a part is blank; wholeSelect turns the default into
// "CountNS(NS)<2" for both conditions.
GroupDefinition readGroupDefinition(std::string_view text, bool wholeSelect);

} // namespace reports::jobs
