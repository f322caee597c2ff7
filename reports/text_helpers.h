// The formula functions' small text helpers, as the formula language's sources name them.
#pragma once

#include "library/functions/text_helpers.h"

namespace reports {

using lib::texts::blank;
using lib::texts::leftJustified;
using lib::texts::numberText;
using lib::texts::trimmed;
using lib::texts::upperTrimmed;
using lib::texts::wholeNumber;

} // namespace reports
