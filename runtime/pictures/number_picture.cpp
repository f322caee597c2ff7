// N pictures: rounding, grouping, sign, fill and the overflow form.
#include <optional>
#include <string>

#include "runtime/pictures/picture_parse.h"
#include "runtime/values/decimal.h"
#include "runtime/values/number_text.h"

namespace rt::pictures {
namespace {

std::string grouped(std::string_view digits, char grouping)
{
    if (grouping == 0 || digits.size() <= 3)
        return std::string(digits);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    std::size_t lead = digits.size() % 3;
    if (lead == 0)
        lead = 3;
    out.append(digits.substr(0, lead));
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out.push_back(grouping);
        out.append(digits.substr(i, 3));
    }
    return out;
}

} // namespace

std::string formatNumber(std::string_view value, const NumberPicture& picture)
{
    std::optional<Decimal> read = Decimal::parseRounded(value);
    if (!read && readsAsNumber(value)) // a whole part of more digits than any width holds
        return std::string(static_cast<std::size_t>(picture.width), '#');
    Decimal number = read ? read->rounded(picture.places) : Decimal();
    if (number.isZero() && picture.blankWhenZero)
        return {};
    bool negative = number.isNegative() && !number.isZero();
    if (negative)
        number = -number;

    std::string fixed = number.toFixed(picture.places);
    std::string_view digits = fixed;
    std::string_view fraction;
    if (auto point = digits.find('.'); point != std::string_view::npos) {
        fraction = digits.substr(point + 1);
        digits = digits.substr(0, point);
    }
    if (digits.empty())
        digits = "0";

    std::string body = grouped(digits, picture.grouping);
    if (picture.places > 0) {
        body.push_back(picture.point);
        body.append(fraction);
    }

    std::string before; // sign characters placed left of the fill zeros
    std::string after;
    switch (picture.sign) {
    case Sign::None:
    case Sign::Leading:
        if (negative)
            before = "-";
        break;
    case Sign::Trailing:
        after = negative ? "-" : " ";
        break;
    case Sign::Parentheses:
        before = negative ? "(" : "";
        after = negative ? ")" : " ";
        break;
    }

    std::size_t width = static_cast<std::size_t>(picture.width);
    std::size_t used = before.size() + body.size() + after.size();
    if (used > width)
        return std::string(width, '#');
    std::size_t pad = width - used;
    if (picture.fill == '0')
        return before + std::string(pad, '0') + body + after;
    char fill = picture.fill == '*' ? '*' : ' ';
    return std::string(pad, fill) + before + body + after;
}

std::string deformatNumber(std::string_view text, const NumberPicture& picture)
{
    std::string plain;
    bool negative = false;
    for (char c : text) {
        if (c == '-' || c == '(') {
            negative = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '*' || c == '+' || c == ')')
            continue;
        if (c == picture.point || c == '.') {
            // A picture with a decimal comma still takes a typed point, unless the point groups.
            if (c == '.' && picture.point == ',' && picture.grouping == '.')
                continue;
            plain.push_back('.');
            continue;
        }
        if (c == picture.grouping)
            continue;
        plain.push_back(c);
    }
    if (plain.empty())
        return "0";
    auto number = Decimal::parseRounded(plain);
    if (!number)
        return "0";
    if (negative && !number->isZero())
        *number = -*number;
    return numberText(*number);
}

} // namespace rt::pictures
