// The label of a department's capacity level ("Максимум"): the highest capacity the level covers,
// a whole number right-aligned in four characters with leading blanks, or ">" for any capacity
// above the numbered levels. In this form the key order of the labels is their numeric order with
// ">" last, which every table of levels relies on.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// The label made from what the user typed: leading and trailing blanks are dropped; a whole number
// from 1 to 9999 becomes that number right-aligned in four characters; anything else counts by its
// first character, and only ">" makes a label. Returns an empty text when there is no label (0,
// numbers beyond four digits, signs, fractions, letters, nothing typed).
std::string capacityLabel(std::string_view typed);

} // namespace lib
