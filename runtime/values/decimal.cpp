/*
 * Does exact decimal arithmetic on values held as a signed 128-bit count of units with a decimal
 * scale, the magnitude staying below 10^31. The operations take a 128-bit path where the result
 * surely fits; sums and products otherwise go through U256 and DecimalAccess::normalize, which
 * gives up decimal places, rounding half away from zero, before it reports overflow. The named
 * operations return nullopt when the whole part has too many digits, whereas the operators +, -
 * and * saturate at the largest value. Text and doubles both enter through DecimalAccess::parse,
 * and zero is stored without sign or scale.
 */
#include "runtime/values/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace rt {

using u128 = unsigned __int128;
using u64 = std::uint64_t;

namespace {

// Powers 10^0 to 10^38, the largest that 128 unsigned bits hold.
constexpr std::array<u128, 39> makePowers()
{
    std::array<u128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<u128, 39> Pow10 = makePowers();
constexpr u128 Limit = Pow10[Decimal::MaxDigits]; // magnitudes stay below 10^31

// Negates in unsigned arithmetic, which stays defined even for the most negative 128-bit value.
u128 magnitude(__int128 v)
{
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

// Counts decimal digits; zero counts as one digit. The bound of 39 keeps the index inside Pow10.
int digitCount(u128 v)
{
    int n = 1;
    while (n < 39 && v >= Pow10[n])
        ++n;
    return n;
}

// Unsigned 256-bit integer, enough for a product of two 31-digit magnitudes and for operands
// aligned to 31 places.
struct U256 {
    std::array<u64, 4> w{}; // least significant first

    static U256 from(u128 v)
    {
        U256 r;
        r.w[0] = u64(v);
        r.w[1] = u64(v >> 64);
        return r;
    }
    bool fits128() const { return w[2] == 0 && w[3] == 0; }
    u128 low128() const { return (u128(w[1]) << 64) | w[0]; }

    static U256 mul(u128 a, u128 b)
    {
        const u64 a0 = u64(a), a1 = u64(a >> 64), b0 = u64(b), b1 = u64(b >> 64);
        U256 r;
        const u128 p00 = u128(a0) * b0;
        const u128 p01 = u128(a0) * b1;
        const u128 p10 = u128(a1) * b0;
        const u128 p11 = u128(a1) * b1;
        r.w[0] = u64(p00);
        // Sums three values below 2^64, so the 128-bit total cannot overflow; what exceeds 64 bits
        // carries into the next limb.
        u128 mid = (p00 >> 64) + u64(p01) + u64(p10);
        r.w[1] = u64(mid);
        u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + u64(p11);
        r.w[2] = u64(high);
        r.w[3] = u64((high >> 64) + u64(p11 >> 64));
        return r;
    }
    // Multiplies by m; the values handled here never pass 2^256.
    void mulSmall(u64 m)
    {
        u128 carry = 0;
        for (auto& limb : w) {
            // The largest limb times the largest m plus a 64-bit carry still fits in 128 bits.
            const u128 t = u128(limb) * m + carry;
            limb = u64(t);
            carry = t >> 64;
        }
    }
    // Divides by d and gives the remainder.
    u64 divSmall(u64 d)
    {
        u128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            // Long division from the top limb down: rem is below d, so each partial quotient fits
            // in one limb. d must not be zero.
            const u128 cur = (rem << 64) | w[i];
            w[i] = u64(cur / d);
            rem = cur % d;
        }
        return u64(rem);
    }
    void add(const U256& o)
    {
        u128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 t = u128(w[i]) + o.w[i] + carry;
            w[i] = u64(t);
            carry = t >> 64;
        }
    }
    // this - o, for this >= o.
    void sub(const U256& o)
    {
        u64 borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const u64 a = w[i];
            const u64 t = a - o.w[i] - borrow;
            // A borrow is due when the limb is smaller, or when the limbs are equal and the lower
            // limb has already borrowed.
            borrow = (a < o.w[i] || (a == o.w[i] && borrow)) ? 1 : 0;
            w[i] = t;
        }
    }
    friend int cmp(const U256& a, const U256& b)
    {
        for (int i = 3; i >= 0; --i) {
            if (a.w[i] != b.w[i])
                return a.w[i] < b.w[i] ? -1 : 1;
        }
        return 0;
    }
};

// Multiplies by 10^places in steps of at most 19, since 10^19 is the largest power of ten in 64
// bits; 31 places take the steps 19 and 12.
U256 scaledUp(u128 mag, int places)
{
    U256 r = U256::from(mag);
    while (places > 0) {
        const int step = places > 19 ? 19 : places;
        r.mulSmall(u64(Pow10[step]));
        places -= step;
    }
    return r;
}

} // namespace

// Builds values from magnitudes; the only way units_ and scale_ are set outside the class.
struct DecimalAccess {
    static Decimal make(u128 mag, int scale, bool negative)
    {
        Decimal d;
        d.units_ = negative && mag != 0 ? -__int128(mag) : __int128(mag);
        // Zero always gets scale 0 and no sign, so 0.00 and -0 have the same representation as 0.
        d.scale_ = mag == 0 ? 0 : scale;
        return d;
    }
    static u128 mag(const Decimal& d) { return magnitude(d.units_); }
    static int scale(const Decimal& d) { return d.scale_; }
    static bool negative(const Decimal& d) { return d.units_ < 0; }

    // The value mag / 10^scale with its sign, rounded half away from zero to at most MaxDigits
    // significant digits and MaxDigits places; nullopt when the whole part has too many digits.
    static std::optional<Decimal> normalize(U256 mag, int scale, bool negative)
    {
        u64 guard = 0;
        while (scale > 0 && (scale > Decimal::MaxDigits || !mag.fits128() || mag.low128() >= Limit)) {
            // The last digit removed is the highest of those dropped, and it alone decides
            // rounding half away from zero. Rounding at every step instead would round twice:
            // 0.449 would go to 0.45 and then to 0.5.
            guard = mag.divSmall(10);
            --scale;
        }
        // Here scale is 0 and no fraction is left to drop, so the whole part itself is too long.
        if (!mag.fits128() || mag.low128() >= Limit)
            return std::nullopt;
        u128 m = mag.low128();
        if (guard >= 5) {
            ++m;
            // Rounding up 31 nines gives 10^31, one digit too many. It ends in zero, so one
            // decimal place can be given up without loss, if there is one.
            if (m == Limit) {
                if (scale == 0)
                    return std::nullopt;
                m /= 10;
                --scale;
            }
        }
        return make(m, scale, negative);
    }

    static std::optional<Decimal> addSigned(const Decimal& a, bool negateB, const Decimal& b)
    {
        const bool na = a.units_ < 0;
        const bool nb = (b.units_ < 0) != negateB;
        const int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
        U256 ma = scaledUp(magnitude(a.units_), scale - a.scale_);
        U256 mb = scaledUp(magnitude(b.units_), scale - b.scale_);
        if (na == nb) {
            ma.add(mb);
            return normalize(ma, scale, na);
        }
        // With opposite signs the smaller magnitude is taken from the larger, whose sign the
        // result keeps; U256 cannot go below zero. Equal magnitudes leave zero, from which make
        // drops the sign.
        if (cmp(ma, mb) >= 0) {
            ma.sub(mb);
            return normalize(ma, scale, na);
        }
        mb.sub(ma);
        return normalize(mb, scale, nb);
    }

    static std::optional<Decimal> parse(std::string_view text, bool roundExtra);
};

// Accepts outer blanks, one sign directly before the number, and digits with an optional point.
// "5." and ".5" are valid; "", "." and "1e5" are not. With roundExtra unset, a fraction that does
// not fit is refused instead of rounded.
std::optional<Decimal> DecimalAccess::parse(std::string_view text, bool roundExtra)
{
    std::size_t i = 0;
    std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t wholeBegin = i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i;
    const std::size_t wholeEnd = i;
    std::size_t fracBegin = i, fracEnd = i;
    if (i < n && text[i] == '.') {
        fracBegin = ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        fracEnd = i;
    }
    if (i != n || (wholeEnd == wholeBegin && fracEnd == fracBegin))
        return std::nullopt;

    // Leading zeros of the whole part and trailing zeros of the fraction do not use up digits, so
    // "1.5" followed by forty zeros still parses exactly.
    std::size_t w = wholeBegin;
    while (w < wholeEnd && text[w] == '0')
        ++w;
    while (fracEnd > fracBegin && text[fracEnd - 1] == '0')
        --fracEnd;
    const int wholeDigits = int(wholeEnd - w);
    int fracDigits = int(fracEnd - fracBegin);
    if (wholeDigits > Decimal::MaxDigits)
        return std::nullopt;
    // Whole and fractional digits share the 31 places: 29 whole digits leave room for two
    // decimals, and the third decides the rounding.
    const int room = Decimal::MaxDigits - wholeDigits;
    int guard = 0;
    if (fracDigits > room) {
        if (!roundExtra)
            return std::nullopt;
        guard = text[fracBegin + room] - '0';
        fracDigits = room;
    }
    u128 m = 0;
    for (std::size_t k = w; k < wholeEnd; ++k)
        m = m * 10 + u128(text[k] - '0');
    for (int k = 0; k < fracDigits; ++k)
        m = m * 10 + u128(text[fracBegin + k] - '0');
    // Adding the rounding unit may produce 10^31; normalize then drops a decimal place, or returns
    // nullopt when there is none.
    return normalize(U256::from(m + (guard >= 5 ? 1 : 0)), fracDigits, negative);
}

Decimal Decimal::fromInt(std::int64_t v)
{
    // The value is widened before it is negated, so the smallest 64-bit integer works too.
    const u128 mag = v < 0 ? u128(0) - u128(__int128(v)) : u128(v);
    return DecimalAccess::make(mag, 0, v < 0);
}

Decimal Decimal::maxValue()
{
    return DecimalAccess::make(Limit - 1, 0, false);
}

// Goes through fixed-notation text with the places clamped to 0..MaxDigits. NaN and infinities
// give a default value; a finite value whose whole part is too long, such as 1e40, saturates with
// its sign.
Decimal Decimal::fromDouble(double v, int places)
{
    if (!std::isfinite(v))
        return {};
    if (places < 0)
        places = 0;
    if (places > MaxDigits)
        places = MaxDigits;
    // to_chars, not printf: the text must not follow the process locale's decimal separator.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    if (written.ec != std::errc())
        return v < 0 ? -maxValue() : maxValue();
    if (auto d = DecimalAccess::parse(std::string_view(buf, std::size_t(written.ptr - buf)), true))
        return *d;
    return v < 0 ? -maxValue() : maxValue();
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    return DecimalAccess::parse(text, false);
}

std::optional<Decimal> Decimal::parseRounded(std::string_view text)
{
    return DecimalAccess::parse(text, true);
}

namespace {

std::string digitsOf(u128 v)
{
    char buf[48];
    int n = 0;
    // The digits come out lowest first and are reversed below; the loop runs at least once so that
    // zero yields "0".
    do {
        buf[n++] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    std::string s;
    s.reserve(n);
    while (n > 0)
        s += buf[--n];
    return s;
}

// Text of mag / 10^scale with exactly `places` (>= scale) digits after the point.
std::string formatFixed(u128 mag, int scale, int places, bool negative)
{
    std::string digits = digitsOf(mag);
    // Pads so that at least one digit precedes the point: magnitude 5 at scale 3 becomes "0005",
    // which is then split into "0" and "005".
    if (int(digits.size()) <= scale)
        digits.insert(0, std::size_t(scale - int(digits.size()) + 1), '0');
    std::string out = negative ? "-" : "";
    out.append(digits, 0, digits.size() - std::size_t(scale));
    if (places > 0) {
        out += '.';
        out.append(digits, digits.size() - std::size_t(scale), std::string::npos);
        out.append(std::size_t(places - scale), '0');
    }
    return out;
}

} // namespace

std::string Decimal::toString() const
{
    u128 mag = magnitude(units_);
    int scale = scale_;
    // Arithmetic may leave trailing zeros in the units, so 1500 at scale 2 prints as "15".
    while (scale > 0 && mag % 10 == 0) {
        mag /= 10;
        --scale;
    }
    return formatFixed(mag, scale, scale, units_ < 0);
}

std::string Decimal::toFixed(int places) const
{
    if (places < 0)
        places = 0;
    // rounded never returns a scale above places, as formatFixed requires. A value such as -0.004
    // at two places becomes plain zero and prints "0.00" without a sign.
    const Decimal r = rounded(places);
    return formatFixed(magnitude(r.units_), r.scale_, places, r.units_ < 0);
}

double Decimal::toDouble() const
{
    const std::string s = toString();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v); // locale-independent, correctly rounded
    return v;
}

std::int64_t Decimal::toInt() const
{
    // The division drops the fraction toward zero, so -2.9 gives -2; values beyond 64 bits
    // saturate.
    const __int128 whole = units_ / __int128(Pow10[scale_]);
    if (whole > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (whole < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(whole);
}

Decimal Decimal::rounded(int places) const
{
    if (places < 0)
        places = 0;
    if (places >= scale_)
        return *this;
    const u128 div = Pow10[scale_ - places];
    const u128 mag = magnitude(units_);
    u128 q = mag / div;
    // div is at least 10 and thus even, so its half is exact: 2.345 at two places leaves remainder
    // 5 of 10 and becomes 2.35.
    if (mag % div >= div / 2)
        ++q; // cannot reach 10^31: q has fewer digits than mag
    return DecimalAccess::make(q, places, units_ < 0);
}

Decimal Decimal::truncated(int places) const
{
    if (places < 0)
        places = 0;
    if (places >= scale_)
        return *this;
    return DecimalAccess::make(magnitude(units_) / Pow10[scale_ - places], places, units_ < 0);
}

bool Decimal::fits(int digits, int places) const
{
    if (digits < 1 || digits > MaxDigits || places < 0 || places > digits)
        return false;
    // Rounding comes first because it can add a whole digit: 99.995 with four digits and two
    // places becomes 100.00 and does not fit, while 99.994 does.
    const Decimal r = rounded(places);
    const u128 whole = magnitude(r.units_) / Pow10[r.scale_];
    return whole < Pow10[digits - places];
}

bool Decimal::isZero() const
{
    return units_ == 0;
}

bool Decimal::isNegative() const
{
    return units_ < 0;
}

std::optional<Decimal> Decimal::add(const Decimal& a, const Decimal& b)
{
    if (a.scale_ == b.scale_) {
        const __int128 sum = a.units_ + b.units_; // both below 10^31: no overflow
        // A sum at or past the limit goes on to addSigned, which may still save it by rounding off
        // a decimal place.
        if (magnitude(sum) < Limit)
            return DecimalAccess::make(magnitude(sum), a.scale_, sum < 0);
    }
    return DecimalAccess::addSigned(a, false, b);
}

std::optional<Decimal> Decimal::subtract(const Decimal& a, const Decimal& b)
{
    if (a.scale_ == b.scale_) {
        const __int128 diff = a.units_ - b.units_;
        if (magnitude(diff) < Limit)
            return DecimalAccess::make(magnitude(diff), a.scale_, diff < 0);
    }
    return DecimalAccess::addSigned(a, true, b);
}

std::optional<Decimal> Decimal::multiply(const Decimal& a, const Decimal& b)
{
    const bool negative = (a.units_ < 0) != (b.units_ < 0);
    const u128 ma = magnitude(a.units_);
    const u128 mb = magnitude(b.units_);
    const int scale = a.scale_ + b.scale_;
    u128 product;
    // A product that fits in 128 bits may still have too many digits or places; it is then formed
    // again in 256 bits and rounded.
    if (!__builtin_mul_overflow(ma, mb, &product) && product < Limit && scale <= MaxDigits)
        return DecimalAccess::make(product, scale, negative);
    return DecimalAccess::normalize(U256::mul(ma, mb), scale, negative);
}

namespace {

Decimal saturate(const std::optional<Decimal>& r, bool negative)
{
    if (r)
        return *r;
    return negative ? -Decimal::maxValue() : Decimal::maxValue();
}

} // namespace

Decimal operator+(const Decimal& a, const Decimal& b)
{
    // A sum overflows only when both operands have the same sign, so the sign of a is the sign of
    // the result; in a difference the same holds for a and the negated b.
    return saturate(Decimal::add(a, b), a.isNegative());
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return saturate(Decimal::subtract(a, b), a.isNegative());
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return saturate(Decimal::multiply(a, b), a.isNegative() != b.isNegative());
}

Decimal Decimal::operator-() const
{
    Decimal r = *this;
    r.units_ = -units_;
    return r;
}

// Works out how many places fit in 31 digits, produces just those quotient digits, and rounds on
// the next one. For 2 / 3 at two places it gathers 66, sees guard digit 6 and returns 0.67.
// Division by zero and a whole part that is too long both give nullopt.
std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int places)
{
    const u128 ub = magnitude(b.units_);
    if (ub == 0)
        return std::nullopt;
    const u128 ua = magnitude(a.units_);
    if (ua == 0)
        return Decimal{};
    const bool negative = (a.units_ < 0) != (b.units_ < 0);
    if (places < 0)
        places = 0;
    if (places > MaxDigits)
        places = MaxDigits;

    // The quotient is (ua / ub) * 10^e; its digits come from the long division of ua by ub.
    const int e = b.scale_ - a.scale_;
    const u128 q0 = ua / ub;
    const u128 r0 = ua % ub;
    int lead; // power of ten of the leading digit of ua / ub
    if (q0 > 0) {
        lead = digitCount(q0) - 1;
    } else {
        int k = 0;
        u128 t = r0;
        // r0 is not zero here because ua is not, so the loop ends; t stays below ten times ub and
        // cannot overflow.
        do {
            t *= 10;
            ++k;
        } while (t < ub);
        lead = -k;
    }
    const int leadPower = lead + e;
    int target = places;
    // A leading digit at power p with t places takes p + t + 1 digits, so t may be at most 30 - p;
    // a negative result means the whole part alone exceeds 31 digits.
    if (MaxDigits - 1 - leadPower < target)
        target = MaxDigits - 1 - leadPower;
    if (target < 0)
        return std::nullopt;

    const int m = e + target; // digits of ua / ub after the point that the result keeps
    u128 mant;
    u128 guard;
    if (m >= 0) {
        mant = q0;
        u128 r = r0;
        // Each turn brings down one digit; the remainder stays below ub, so ten times it fits
        // easily in 128 bits.
        for (int i = 0; i < m; ++i) {
            r *= 10;
            mant = mant * 10 + r / ub;
            r %= ub;
        }
        guard = (r * 10) / ub;
    } else {
        // The scales put the cut inside the integer quotient. For 1.234 / 1 at one place, q0 is
        // 1234 and m is -2, so mant is 12, guard is 3 and the result is 1.2.
        mant = q0 / Pow10[-m];
        guard = (q0 / Pow10[-m - 1]) % 10;
    }
    if (guard >= 5) {
        ++mant;
        if (mant == Limit) {
            if (target == 0)
                return std::nullopt;
            mant /= 10;
            --target;
        }
    }
    return DecimalAccess::make(mant, target, negative);
}

// Compares by value, so 1.5 equals 1.50. Whole parts are compared before fractions, because
// aligning complete magnitudes could need up to 62 digits, more than 128 bits hold.
int compare(const Decimal& a, const Decimal& b)
{
    const bool na = a.units_ < 0;
    const bool nb = b.units_ < 0;
    if (na != nb)
        return na ? -1 : 1;
    if (a.scale_ == b.scale_)
        return a.units_ < b.units_ ? -1 : (a.units_ > b.units_ ? 1 : 0);
    const u128 ma = magnitude(a.units_);
    const u128 mb = magnitude(b.units_);
    const u128 wa = ma / Pow10[a.scale_];
    const u128 wb = mb / Pow10[b.scale_];
    int c = 0;
    if (wa != wb) {
        c = wa < wb ? -1 : 1;
    } else {
        // Fractions aligned to the larger scale stay below 10^31.
        const int scale = a.scale_ > b.scale_ ? a.scale_ : b.scale_;
        // For 1.5 against 1.45 the fractions become 50 and 45, so the first is larger.
        const u128 fa = (ma % Pow10[a.scale_]) * Pow10[scale - a.scale_];
        const u128 fb = (mb % Pow10[b.scale_]) * Pow10[scale - b.scale_];
        c = fa < fb ? -1 : (fa > fb ? 1 : 0);
    }
    // The comparison so far was of magnitudes, and between two negative values the larger
    // magnitude is the smaller value.
    return na ? -c : c;
}

} // namespace rt
