// The rights check of record forms: whether the current user's group may edit an area.
#pragma once

#include <string_view>

namespace lib {

// area "DICT", "CLAS" or "SERT" (the first four characters count, in any letter case): the
// group's switch of that area (glo::currentGroup().DICT, CL, SERT) decides; its first character
// not blank grants. Granted, or any other area: the request stays and the result is 1. Not
// granted: an insert (1) or delete (3) request becomes 0 and the result is 0, upon which the form
// ends at once; any other request becomes 0 (view) and the result is 1.
long CHECKRIGHT(std::string_view area, long& request);

} // namespace lib
