/*
 * Converts expression values between text, integer and decimal, and decides how a text counts as a
 * number or as a truth. A text goes first to the fast integer reader and, when that refuses it, to
 * the Decimal route. Results of that route pass through setDecimal, so a whole number ends up as
 * Kind::Integer on either path. A setter changes kind and its own member and leaves the other
 * members stale, which is why readers look at kind first.
 */
#include "runtime/expressions/value.h"

#include <charconv>

#include "runtime/values/number_text.h"

namespace rt {

namespace {

// Most texts that read as numbers are short whole numbers (field values, counters): read those
// without going through Decimal. Accepts exactly what readsAsNumber accepts, restricted to at most
// 18 digits and no point.
bool fastInteger(std::string_view t, std::int64_t& out)
{
    std::size_t i = 0;
    std::size_t n = t.size();
    while (i < n && t[i] == ' ')
        ++i;
    while (n > i && t[n - 1] == ' ')
        --n;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // Stops an empty or blank text and a lone sign, as well as more than 18 characters after the
    // sign. With 18 digits v stays below 10^18, so the loop cannot overflow an int64.
    if (i == n || n - i > 18)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

bool readsAsWholeNumber(std::string_view text, std::int64_t& out)
{
    return fastInteger(text, out);
}

bool addToDigits(std::string& text, std::int64_t n)
{
    const std::size_t size = text.size();
    if (n < 0 || n > 9 || size == 0 || size > 18 || (text[0] == '0' && size > 1))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    int carry = int(n);
    // Runs from the last digit leftward until nothing is carried: "199" plus 5 makes 14, 10 and 2,
    // so the text becomes "204".
    for (std::size_t i = size; carry != 0 && i-- > 0;) {
        const int digit = text[i] - '0' + carry;
        text[i] = char('0' + digit % 10);
        carry = digit / 10;
    }
    // A carry left over means every digit wrapped, as in "99" plus 1, and the text grows by one
    // digit.
    if (carry != 0)
        text.insert(text.begin(), char('0' + carry));
    return true;
}

void Value::setDecimal(const Decimal& d)
{
    const std::int64_t whole = d.toInt();
    // toInt saturates, so a value at the int64 limits stays a decimal.
    if (whole > INT64_MIN && whole < INT64_MAX && Decimal::fromInt(whole) == d) {
        setInteger(whole);
        return;
    }
    kind = Kind::Decimal;
    decimal = d;
}

void appendValueText(std::string& out, const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Text:
        out += v.text;
        break;
    case Value::Kind::Integer: {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.integer);
        out.append(buf, end);
        break;
    }
    case Value::Kind::Decimal:
        out += numberText(v.decimal);
        break;
    }
}

std::string valueText(const Value& v)
{
    if (v.kind == Value::Kind::Text)
        return v.text;
    std::string out;
    appendValueText(out, v);
    return out;
}

// The view points into v.text or into scratch, so it holds only until that string changes or dies.
std::string_view valueView(const Value& v, std::string& scratch)
{
    if (v.kind == Value::Kind::Text)
        return v.text;
    scratch.clear();
    appendValueText(scratch, v);
    return scratch;
}

bool readsAsNumber(const Value& v)
{
    if (v.isNumber())
        return true;
    std::int64_t ignored;
    return fastInteger(v.text, ignored) || readsAsNumber(std::string_view(v.text));
}

Value numberOf(const Value& v)
{
    if (v.isNumber())
        return v;
    Value out;
    std::int64_t i;
    if (fastInteger(v.text, i))
        out.setInteger(i);
    else
        out.setDecimal(textToNumber(v.text));
    return out;
}

bool isTrue(const Value& v)
{
    switch (v.kind) {
    case Value::Kind::Integer:
        return v.integer != 0;
    case Value::Kind::Decimal:
        return !v.decimal.isZero();
    case Value::Kind::Text:
        break;
    }
    std::int64_t i;
    if (fastInteger(v.text, i))
        return i != 0;
    // fastInteger refuses a blank text too, so blank is told apart here from words such as "abc",
    // which count as true.
    if (v.text.find_first_not_of(' ') == std::string::npos)
        return false;
    if (readsAsNumber(std::string_view(v.text)))
        return !textToNumber(v.text).isZero();
    return true;
}

} // namespace rt
