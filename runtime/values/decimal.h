// DECIMAL(n,p): exact fixed point of up to 31 digits.
//
// A value holds at most MaxDigits significant digits and at most MaxDigits digits after the point.
// Arithmetic is exact while the result fits; a result with more digits than that is rounded half
// away from zero in its last kept place after the point. A result whose whole part needs more
// than MaxDigits digits overflows: the checked forms (add, subtract, multiply, divide) give
// nullopt, and the operators give the nearest representable value, +-(10^31 - 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Decimal {
public:
    static constexpr int MaxDigits = 31;

    Decimal() = default;
    static Decimal fromInt(std::int64_t v);
    // Nearest decimal of at most `places` (0..MaxDigits) digits after the point; 0 for NaN and
    // infinities; +-maxValue() when the whole part is too large.
    static Decimal fromDouble(double v, int places = 15);
    // "-12.5", "+3", ".25", "7." with optional blanks around; nullopt when it is no number or
    // has more than MaxDigits digits (leading zeros of the whole part and trailing zeros after the
    // point do not count, and the value keeps no trailing zeros after the point).
    static std::optional<Decimal> parse(std::string_view text);
    // As parse, but digits after the point beyond what fits are rounded half away from zero;
    // nullopt only when it is no number or its whole part has more than MaxDigits digits.
    static std::optional<Decimal> parseRounded(std::string_view text);
    // Largest value, 10^31 - 1.
    static Decimal maxValue();

    // Canonical text: no trailing zeros after the point, no trailing point, "0" for zero, "-" sign.
    std::string toString() const;
    // Text with exactly `places` digits after the point (rounded half away from zero; no point
    // when `places` is 0 or less).
    std::string toFixed(int places) const;
    double toDouble() const;
    // Whole part, truncated toward zero (saturates at the int64 range).
    std::int64_t toInt() const;

    // Rounded half away from zero to `places` digits after the point (a negative `places` counts
    // as 0; more places than the value has change nothing).
    Decimal rounded(int places) const;
    // Cut (toward zero) to `places` digits after the point (same rules for `places`).
    Decimal truncated(int places) const;
    // Whether it fits DECIMAL(digits, places) after rounding to `places`: its whole part has at
    // most digits - places digits. False for a declaration outside 1 <= digits <= MaxDigits,
    // 0 <= places <= digits.
    bool fits(int digits, int places) const;

    bool isZero() const;
    bool isNegative() const;
    int scale() const { return scale_; }

    // Exact results, or nullopt when the whole part overflows.
    static std::optional<Decimal> add(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> subtract(const Decimal& a, const Decimal& b);
    static std::optional<Decimal> multiply(const Decimal& a, const Decimal& b);

    // As add, subtract and multiply, saturating at +-maxValue() on overflow.
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    // Quotient rounded half away from zero to `places` (0..MaxDigits) digits after the point, or
    // fewer when the whole part leaves no room; nullopt on division by zero and on overflow.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places = 15);

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

private:
    friend struct DecimalAccess;
    __int128 units_ = 0; // value * 10^scale_
    int scale_ = 0;      // digits after the point, 0..MaxDigits
};

} // namespace rt
