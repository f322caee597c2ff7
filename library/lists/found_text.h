// FindRTF: a rich-text file shown with every occurrence of a set of words marked, stepped through
// occurrence by occurrence and printed.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// FindRTF(file, words, options): words separated by blanks; options "B,size,display,print,flags":
// "B" also makes the occurrences bold, size the text's font size in points (0 or blank keeps it),
// display 1 shows the lines unwrapped (any other number wraps them at the window's edge), a
// non-blank print shows the print button and keeps the text from being edited, flags the find
// flags (2 whole words, 4 match case). Gives '' (nothing opens for a blank file name); in the
// formula editor's test modes nothing opens and the result is ERR.
std::string FindRTF(std::string_view file, std::string_view words, std::string_view options);

} // namespace lib
