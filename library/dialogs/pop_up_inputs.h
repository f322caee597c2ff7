// The pop-up inputs of report formulas, modal on the caller's thread: one line of text with an
// initial value (STpop) and a choice from a list or a drop combo (LCpop). In the formula editor's
// test modes that refuse them (RuntimeOnly kind 3) neither opens a window, and both return ''.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// A line of up to 255 characters holding the initial value; a title that is not blank becomes the
// caption. "Ok" returns the line, "Отменить" and closing the window otherwise ''; "Начальное
// значение" puts the initial value back.
std::string STpop(std::string_view initial, std::string_view title);

// A choice among the values ("|" between entries; each entry may be followed by "#" and its own
// value) from a list, or from a drop combo that also takes typing when the mode is "COMBO". The
// initial choice is chosen (the first row when it is blank). "Ok" leaves the chosen value in the
// named string "1", "Ok" in "0" and, when the values carry "#" values, in "2" the chosen entry's text
// (list) or its value (combo); it returns the chosen value. Cancel or closing returns ''.
std::string LCpop(std::string_view mode, std::string_view values, std::string_view initial,
                  std::string_view title);

} // namespace lib
