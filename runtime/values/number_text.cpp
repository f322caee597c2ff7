#include "runtime/values/number_text.h"

#include <charconv>
#include <cmath>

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

} // namespace rt
