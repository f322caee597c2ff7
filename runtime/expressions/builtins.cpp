// The built-in functions of the expression language (README.md lists them with their rules).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "runtime/expressions/expression.h"
#include "runtime/expressions/program.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace rt::expr {

namespace {

constexpr int TooLong = ExprErr::BadExpression;

// An argument as text; a number is turned into its canonical text in place.
std::string_view textOf(Value& v)
{
    if (v.kind != Value::Kind::Text) {
        v.text.clear();
        appendValueText(v.text, v);
        v.kind = Value::Kind::Text;
    }
    return v.text;
}

// An argument as a number (a text that is no number counts as 0).
Value numOf(const Value& v)
{
    return numberOf(v);
}

// An argument as a whole number, cut toward zero and held within the int range, which is all that
// counts, lengths and date parts need.
int intOf(const Value& v)
{
    const Value n = numberOf(v);
    std::int64_t i = n.kind == Value::Kind::Integer ? n.integer : n.decimal.toInt();
    return int(std::clamp<std::int64_t>(i, INT_MIN, INT_MAX));
}

Decimal decimalOf(const Value& n)
{
    return n.kind == Value::Kind::Integer ? Decimal::fromInt(n.integer) : n.decimal;
}

// A character count asked for by a function: the texts it makes must stay within the limit.
bool lengthFits(std::int64_t chars)
{
    return chars <= std::int64_t(Expression::MaxTextLength);
}

int fClip(std::span<Value> a, Value& out)
{
    out.setText(clip(textOf(a[0])));
    return 0;
}

int fChr(std::span<Value> a, Value& out)
{
    const int code = intOf(a[0]);
    out.setText({});
    if (code >= 0 && code <= 255)
        utf8::append(out.text, cp1251Char((unsigned char)code));
    return 0;
}

int fVal(std::span<Value> a, Value& out)
{
    const std::string_view t = textOf(a[0]);
    if (t.empty()) {
        out.setInteger(0);
        return 0;
    }
    std::size_t pos = 0;
    const char32_t c = utf8::next(t, pos);
    const int code = c == utf8::Malformed ? -1 : cp1251Code(c);
    out.setInteger(code < 0 ? '?' : code);
    return 0;
}

int fDate(std::span<Value> a, Value& out)
{
    out.setInteger(dayNumber(intOf(a[2]), intOf(a[0]), intOf(a[1])));
    return 0;
}

int fUpper(std::span<Value> a, Value& out)
{
    out.setText(upperText(textOf(a[0])));
    return 0;
}

int fLower(std::span<Value> a, Value& out)
{
    out.setText(lowerText(textOf(a[0])));
    return 0;
}

int fSub(std::span<Value> a, Value& out)
{
    const std::string_view t = textOf(a[0]);
    const std::int64_t count = std::int64_t(charCount(t));
    std::int64_t start = intOf(a[1]);
    if (start < 0)
        start = count + start + 1; // -1 is the last character
    if (start < 1)
        start = 1;
    std::int64_t length = a.size() > 2 ? intOf(a[2]) : count;
    if (length <= 0 || start > count) {
        out.setText({});
        return 0;
    }
    out.setText(charSlice(t, std::size_t(start - 1), std::size_t(length)));
    return 0;
}

int fLen(std::span<Value> a, Value& out)
{
    out.setInteger(std::int64_t(charCount(textOf(a[0]))));
    return 0;
}

// Byte offsets of the characters of a text, and its size at the end.
std::vector<std::size_t> charStarts(std::string_view t)
{
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (pos < t.size()) {
        starts.push_back(pos);
        utf8::next(t, pos);
    }
    starts.push_back(t.size());
    return starts;
}

// One pass over the text (Knuth-Morris-Pratt), so that no pair of texts makes the search slow.
int fInstring(std::span<Value> a, Value& out)
{
    const std::string needle(textOf(a[0]));
    const std::string_view hay = textOf(a[1]);
    const std::int64_t step = a.size() > 2 ? std::max(1, intOf(a[2])) : 1;
    const std::int64_t start = a.size() > 3 ? std::max(1, intOf(a[3])) : 1;
    out.setInteger(0);
    const std::size_t m = needle.size();
    if (m == 0 || m > hay.size())
        return 0;
    // Character number (from 1) of each byte that starts a character, 0 for the others.
    std::vector<std::int64_t> charAt(hay.size(), 0);
    {
        std::size_t pos = 0;
        std::int64_t n = 0;
        while (pos < hay.size()) {
            charAt[pos] = ++n;
            utf8::next(hay, pos);
        }
    }
    std::vector<std::size_t> border(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        border[i] = k;
    }
    for (std::size_t i = 0, k = 0; i < hay.size(); ++i) {
        while (k > 0 && hay[i] != needle[k])
            k = border[k - 1];
        if (hay[i] == needle[k])
            ++k;
        if (k == m) {
            const std::int64_t p = charAt[i + 1 - m];
            if (p >= start && (p - start) % step == 0) {
                out.setInteger(p);
                return 0;
            }
            k = border[k - 1];
        }
    }
    return 0;
}

// left(t[, n]): leading blanks moved to the end; right(t[, n]): trailing blanks moved to the front.
// With n the result is n characters: cut at the far end, or padded with blanks.
int justify(std::span<Value> a, Value& out, bool toLeft)
{
    const std::string_view t = textOf(a[0]);
    std::int64_t width = a.size() > 1 ? intOf(a[1]) : std::int64_t(charCount(t));
    if (width < 0)
        width = 0;
    if (!lengthFits(width))
        return TooLong;
    std::string_view core = t;
    const std::size_t first = core.find_first_not_of(' ');
    core = first == std::string_view::npos ? std::string_view() : core.substr(first);
    core = clip(core);
    const std::int64_t n = std::int64_t(charCount(core));
    out.setText({});
    if (toLeft) {
        if (n >= width) {
            out.text = firstChars(core, std::size_t(width));
        } else {
            out.text.assign(core);
            out.text.append(std::size_t(width - n), ' ');
        }
    } else if (n >= width) {
        out.text = charSlice(core, std::size_t(n - width), std::size_t(width));
    } else {
        out.text.assign(std::size_t(width - n), ' ');
        out.text.append(core);
    }
    return 0;
}

int fLeft(std::span<Value> a, Value& out)
{
    return justify(a, out, true);
}

int fRight(std::span<Value> a, Value& out)
{
    return justify(a, out, false);
}

int fAll(std::span<Value> a, Value& out)
{
    const std::string_view t = textOf(a[0]);
    const std::int64_t width = a.size() > 1 ? intOf(a[1]) : 255;
    out.setText({});
    if (t.empty() || width <= 0)
        return 0;
    if (!lengthFits(width))
        return TooLong;
    const std::vector<std::size_t> at = charStarts(t);
    const std::size_t chars = at.size() - 1;
    for (std::int64_t i = 0; i < width; ++i) {
        const std::size_t c = std::size_t(i) % chars;
        out.text.append(t.substr(at[c], at[c + 1] - at[c]));
        if (out.text.size() > Expression::MaxTextLength)
            return TooLong;
    }
    return 0;
}

int fFormat(std::span<Value> a, Value& out)
{
    std::string picture(textOf(a[1]));
    out.setText(formatValue(textOf(a[0]), picture));
    return 0;
}

int fDeformat(std::span<Value> a, Value& out)
{
    std::string picture(textOf(a[1]));
    out.setText(deformatValue(textOf(a[0]), picture));
    return 0;
}

int fToday(std::span<Value>, Value& out)
{
    out.setInteger(today());
    return 0;
}

int fClock(std::span<Value>, Value& out)
{
    out.setInteger(clockNow());
    return 0;
}

int fInt(std::span<Value> a, Value& out)
{
    const Value n = numOf(a[0]);
    if (n.kind == Value::Kind::Integer)
        out.setInteger(n.integer);
    else
        out.setDecimal(n.decimal.truncated(0));
    return 0;
}

int fRound(std::span<Value> a, Value& out)
{
    const Value n = numOf(a[0]);
    Decimal step = a.size() > 1 ? decimalOf(numOf(a[1])) : Decimal::fromInt(1);
    if (step.isNegative())
        step = -step;
    if (step.isZero()) {
        out = n;
        return 0;
    }
    // The nearest multiple of step, halves away from zero.
    const auto q = Decimal::divide(decimalOf(n), step, Decimal::MaxDigits);
    if (!q)
        return ExprErr::BadExpression;
    const auto r = Decimal::multiply(q->rounded(0), step);
    if (!r)
        return ExprErr::BadExpression;
    out.setDecimal(*r);
    return 0;
}

int fAbs(std::span<Value> a, Value& out)
{
    const Value n = numOf(a[0]);
    if (n.kind == Value::Kind::Integer && n.integer != INT64_MIN)
        out.setInteger(n.integer < 0 ? -n.integer : n.integer);
    else
        out.setDecimal(decimalOf(n).isNegative() ? -decimalOf(n) : decimalOf(n));
    return 0;
}

int fNumeric(std::span<Value> a, Value& out)
{
    out.setInteger(readsAsNumber(a[0]) ? 1 : 0);
    return 0;
}

int fInlist(std::span<Value> a, Value& out)
{
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (compareValues(a[0], a[i]) == 0) {
            out.setInteger(std::int64_t(i));
            return 0;
        }
    }
    out.setInteger(0);
    return 0;
}

int datePart(std::span<Value> a, Value& out, int CivilDate::*part)
{
    const int day = intOf(a[0]);
    out.setInteger(civilDate(day).*part);
    return 0;
}

int fYear(std::span<Value> a, Value& out)
{
    return datePart(a, out, &CivilDate::year);
}

int fMonth(std::span<Value> a, Value& out)
{
    return datePart(a, out, &CivilDate::month);
}

int fDay(std::span<Value> a, Value& out)
{
    return datePart(a, out, &CivilDate::day);
}

// The functions of real analysis, in radians, computed in floating point and kept to 15 places
// after the point as a power with a fractional exponent is. An argument outside the function's
// domain gives no finite value (a root or logarithm of a negative number, the logarithm of 0, the
// arc sine of 2) and fails the evaluation, as does a result too large to hold. The functions come
// as lambdas: the standard library's own may not have their address taken.
template <double (*F)(double)> int fReal(std::span<Value> a, Value& out)
{
    const double v = F(decimalOf(numOf(a[0])).toDouble());
    if (!std::isfinite(v) || std::fabs(v) >= 1e30)
        return ExprErr::BadExpression;
    out.setDecimal(Decimal::fromDouble(v, 15));
    return 0;
}

constexpr int MaxList = 25; // values of inlist and choose

// Sorted by name for the lookup.
constexpr std::array<Builtin, 34> Table{{
    {"ABS", 1, 1, fAbs},
    {"ACOS", 1, 1, fReal<[](double x) { return std::acos(x); }>},
    {"ALL", 1, 2, fAll},
    {"ASIN", 1, 1, fReal<[](double x) { return std::asin(x); }>},
    {"ATAN", 1, 1, fReal<[](double x) { return std::atan(x); }>},
    {"CHOOSE", 3, MaxList + 1, nullptr},
    {"CHR", 1, 1, fChr},
    {"CLIP", 1, 1, fClip},
    {"CLOCK", 0, 0, fClock},
    {"COS", 1, 1, fReal<[](double x) { return std::cos(x); }>},
    {"DATE", 3, 3, fDate},
    {"DAY", 1, 1, fDay},
    {"DEFORMAT", 2, 2, fDeformat},
    {"FORMAT", 2, 2, fFormat},
    {"INLIST", 2, MaxList + 1, fInlist},
    {"INSTRING", 2, 4, fInstring},
    {"INT", 1, 1, fInt},
    {"LEFT", 1, 2, fLeft},
    {"LEN", 1, 1, fLen},
    {"LOG10", 1, 1, fReal<[](double x) { return std::log10(x); }>},
    {"LOGE", 1, 1, fReal<[](double x) { return std::log(x); }>},
    {"LOWER", 1, 1, fLower},
    {"MONTH", 1, 1, fMonth},
    {"NUMERIC", 1, 1, fNumeric},
    {"RIGHT", 1, 2, fRight},
    {"ROUND", 1, 2, fRound},
    {"SIN", 1, 1, fReal<[](double x) { return std::sin(x); }>},
    {"SQRT", 1, 1, fReal<[](double x) { return std::sqrt(x); }>},
    {"SUB", 2, 3, fSub},
    {"TAN", 1, 1, fReal<[](double x) { return std::tan(x); }>},
    {"TODAY", 0, 0, fToday},
    {"UPPER", 1, 1, fUpper},
    {"VAL", 1, 1, fVal},
    {"YEAR", 1, 1, fYear},
}};

} // namespace

std::span<const Builtin> builtins()
{
    return Table;
}

int findBuiltin(std::string_view upperName)
{
    const auto all = builtins();
    auto it = std::lower_bound(all.begin(), all.end(), upperName,
                               [](const Builtin& b, std::string_view n) { return b.name < n; });
    return it != all.end() && it->name == upperName ? int(it - all.begin()) : -1;
}

const Builtin& builtin(int id)
{
    return Table[std::size_t(id)];
}

} // namespace rt::expr
