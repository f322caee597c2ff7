// Numbers as texts, as formulas and pictures read and write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/values/decimal.h"

namespace rt {

// Canonical text of a number: no trailing zeros, no trailing point, "0" for zero, "-" sign, never
// an exponent. A double is shown with 15 significant digits (so 0.1 + 0.2 shows "0.3"); NaN and
// infinities show "0".
std::string numberText(std::int64_t v);
std::string numberText(double v);
std::string numberText(const Decimal& v);

// Whether the text reads as a number: an optional sign, digits with at most one point and at least
// one digit ("-12.5", "+3", ".25", "7."), blanks around allowed; an empty or blank text does not.
bool readsAsNumber(std::string_view text);
// The number a text reads as; 0 when it is not a number. Digits after the point beyond what a
// Decimal holds are rounded; a whole part of more than 31 digits gives +-Decimal::maxValue().
Decimal textToNumber(std::string_view text);

} // namespace rt
