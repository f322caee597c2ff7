// SelMEM: the window in which the user chooses rows of a memory table and puts them in an order
// (the formulas use it to choose and order fields).
#pragma once

#include <string>
#include <string_view>

namespace lib {

// SelMEM(title, header layout, font layout, memory table, initial rows): the rows of the memory
// table (the thread's _MEMORY_ when the name is no memory table) on the left, the chosen rows on
// the right, filled first from the initial rows text (split as EqSQ "SQ" splits). "Ok" leaves
// exactly the chosen rows in the memory table, in the chosen order, "Ok" in the named string "0",
// and gives their number; cancelling or closing empties the memory table and gives ''. In the
// formula editor's test modes nothing opens and the result is ERR.
std::string SelMEM(std::string_view title, std::string_view header, std::string_view font,
                   std::string_view table, std::string_view initial);

} // namespace lib
