// Numbers as texts, as formulas and pictures read and write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/values/decimal.h"

namespace rt {

// Canonical text of a number: no trailing zeros, no trailing point, "0" for zero.
std::string numberText(std::int64_t v);
std::string numberText(double v);
std::string numberText(const Decimal& v);

// Whether the text reads as a number (blanks around allowed, an empty or blank text does not).
bool readsAsNumber(std::string_view text);
// The number a text reads as; 0 when it is not a number.
Decimal textToNumber(std::string_view text);

} // namespace rt
