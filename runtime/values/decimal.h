// DECIMAL(n,p): exact fixed point of up to 31 digits.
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
    // Nearest decimal of at most `places` digits after the point.
    static Decimal fromDouble(double v, int places = 15);
    // "-12.5", "+3", ".25", "7." with optional blanks around; nullopt when it is no number or
    // has more than MaxDigits digits.
    static std::optional<Decimal> parse(std::string_view text);

    // Canonical text: no trailing zeros after the point, no trailing point, "0" for zero, "-" sign.
    std::string toString() const;
    // Text with exactly `places` digits after the point (rounded half away from zero).
    std::string toFixed(int places) const;
    double toDouble() const;
    // Whole part, truncated toward zero (saturates at the int64 range).
    std::int64_t toInt() const;

    // Rounded half away from zero to `places` digits after the point.
    Decimal rounded(int places) const;
    // Cut (toward zero) to `places` digits after the point.
    Decimal truncated(int places) const;
    // Whether it fits DECIMAL(digits, places) after rounding to `places`.
    bool fits(int digits, int places) const;

    bool isZero() const;
    bool isNegative() const;
    int scale() const { return scale_; }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    // Quotient rounded half away from zero to `places` digits; nullopt on division by zero.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places = 15);

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }

private:
    __int128 units_ = 0; // value * 10^scale_
    int scale_ = 0;      // digits after the point, 0..MaxDigits
};

} // namespace rt
