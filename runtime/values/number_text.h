// Numbers as texts, as formulas and pictures read and write them.
#pragma once

#include <cstdint>
#include <optional>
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

// Doubles read and written alike whatever the process locale: the C library's strtod and printf
// follow the user's locale, whose decimal separator may be a comma, and Qt sets that locale from
// the environment. These always use the point.

// The number at the start of a text as strtod reads it in the "C" locale: blanks before it are
// skipped, then an optional sign, digits with an optional point and an optional exponent ("12.5",
// "-.5e3", "7kg" reads 7); 0 when the text does not start with a number. A value beyond a double's
// range gives an infinity, one too small for it 0. Hexadecimal forms are not read.
double leadingDouble(std::string_view text);
// The double that a whole text reads as (the forms leadingDouble reads, blanks around allowed);
// nothing when anything else is in the text, when it is not a number or when its value is beyond
// a double's range. Infinities and NaN are not numbers here.
std::optional<double> textToDouble(std::string_view text);
// The double with a fixed number of decimals, as printf's "%.<decimals>f" writes it in the "C"
// locale: 1500.5 with 2 gives "1500.50".
std::string fixedText(double v, int decimals);
// The double to at most the given significant digits, as printf's "%.<digits>g" writes it in the
// "C" locale: trailing zeros dropped, an exponent where the value is very large or small.
std::string significantText(double v, int digits);

} // namespace rt
