// The message that tells why an entry refuses what the user typed, naming the field.
#pragma once

#include "runtime/pictures/picture.h"

#include <string>

namespace rt {

// `shown` is the typed text as the message quotes it, `field` the field as the user knows it; empty
// when the typed value has no fault.
std::string typedRefusal(const TypedValue& typed, const std::string& shown, const std::string& field,
                         const NumberLimits& limits = {});

} // namespace rt
