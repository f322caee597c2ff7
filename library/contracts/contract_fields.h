// The terms of a service contract (AA17) as its forms show them: the number, the start and the end
// of validity with their calendar buttons "?BDN" and "?BDK", the cost and the content.
#pragma once

#include "library/forms/record_form.h"

#include <vector>

namespace lib {

std::vector<FormField> contractTermsFields();
std::vector<FormDateButton> contractDateButtons();

} // namespace lib
