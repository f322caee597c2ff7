#include "runtime/values/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

std::string numberText(std::int64_t v)
{
    return std::to_string(v);
}

std::string numberText(double v)
{
    if (!std::isfinite(v) || v == 0)
        return "0";
    // 15 significant digits in exponent form, then written out without the exponent.
    // to_chars, not printf: the text must not follow the process locale's decimal separator.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string text(buf, written.ptr);
    const std::size_t ePos = text.find('e');
    int exponent = 0;
    const char* expBegin = text.data() + ePos + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.')
            digits += text[i];
    }
    // digits is d.ddd... times 10^exponent: the point goes after exponent + 1 digits.
    const int pointAt = exponent + 1;
    std::string whole;
    std::string fraction;
    if (pointAt <= 0) {
        whole = "0";
        fraction = std::string(std::size_t(-pointAt), '0') + digits;
    } else if (pointAt >= int(digits.size())) {
        whole = digits + std::string(std::size_t(pointAt - int(digits.size())), '0');
    } else {
        whole = digits.substr(0, std::size_t(pointAt));
        fraction = digits.substr(std::size_t(pointAt));
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty())
        out += '.' + fraction;
    return out == "-0" ? "0" : out;
}

std::string numberText(const Decimal& v)
{
    return v.toString();
}

namespace {

bool numberSyntax(std::string_view text)
{
    std::size_t i = 0;
    std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

} // namespace

bool readsAsNumber(std::string_view text)
{
    return numberSyntax(text);
}

Decimal textToNumber(std::string_view text)
{
    if (!numberSyntax(text))
        return {};
    if (auto d = Decimal::parseRounded(text))
        return *d;
    return text.find('-') != std::string_view::npos ? -Decimal::maxValue() : Decimal::maxValue();
}

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number that from_chars found beyond a double's range, at [p, end): an infinity when it
// is too large, 0 when it is too small. Which one follows from where its first non-zero digit
// stands against the point, moved by the exponent.
double beyondRange(const char* p, const char* end)
{
    long long magnitude = 0;
    bool point = false;
    bool digit = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.')
            point = true;
        else if (*p != '0' || digit)
            digit = true, magnitude += point ? 0 : 1;
        else if (point)
            --magnitude;
    }
    long long exponent = 0;
    if (p < end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        if (std::from_chars(p, end, exponent).ec == std::errc::result_out_of_range)
            exponent = std::numeric_limits<long long>::max() / 2;
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

struct DoubleRead {
    double value = 0;
    const char* end = nullptr; // where the number ends; the start when there is none
    bool inRange = true;
};

// The number at p as strtod reads it in the "C" locale, blanks before it left to the caller.
DoubleRead readDouble(const char* p, const char* last)
{
    const char* start = p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '+' || *p == '-'))
        ++p;
    // from_chars reads a minus of its own: a second sign is no number.
    if (p < last && (*p == '+' || *p == '-'))
        return {0.0, start};
    DoubleRead read;
    const auto [end, ec] = std::from_chars(p, last, read.value, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return {0.0, start};
    if (ec == std::errc::result_out_of_range) {
        read.value = beyondRange(p, end);
        read.inRange = false;
    }
    read.end = end;
    if (negative)
        read.value = -read.value;
    return read;
}

} // namespace

double leadingDouble(std::string_view text)
{
    const char* p = text.data();
    const char* last = p + text.size();
    while (p < last && blank(*p))
        ++p;
    return readDouble(p, last).value;
}

std::optional<double> textToDouble(std::string_view text)
{
    const char* p = text.data();
    const char* last = p + text.size();
    while (p < last && blank(*p))
        ++p;
    while (last > p && blank(last[-1]))
        --last;
    const DoubleRead read = readDouble(p, last);
    if (p == last || read.end != last || !read.inRange || !std::isfinite(read.value))
        return std::nullopt;
    return read.value;
}

namespace {

// The double as to_chars writes it in a format to a precision, as printf does in the "C" locale.
std::string charsText(double v, std::chars_format format, int precision)
{
    precision = std::max(precision, 0);
    // Room for the precision, the 309 digits of the largest double, a sign and an exponent.
    std::string out(std::size_t(precision) + 340, '\0');
    const auto written = std::to_chars(out.data(), out.data() + out.size(), v, format, precision);
    out.resize(std::size_t(written.ptr - out.data()));
    return out;
}

} // namespace

std::string fixedText(double v, int decimals)
{
    return charsText(v, std::chars_format::fixed, decimals);
}

std::string significantText(double v, int digits)
{
    return charsText(v, std::chars_format::general, digits);
}

} // namespace rt
