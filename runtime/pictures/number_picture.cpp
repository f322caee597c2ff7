// N pictures: rounding, grouping, sign, fill and the overflow form.
#include <algorithm>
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

// A whole number as the decimal reading gives it, without its arithmetic (codes and counts are
// most of what lists show): blanks around, a sign, at most 18 digits. Its digits without leading
// zeros ("0" for zero) and its sign; false for any other text.
bool wholeNumber(std::string_view value, std::string& digits, bool& negative)
{
    std::size_t i = 0, n = value.size();
    while (i < n && value[i] == ' ')
        ++i;
    while (n > i && value[n - 1] == ' ')
        --n;
    negative = false;
    if (i < n && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i == n || n - i > 18)
        return false;
    for (std::size_t j = i; j < n; ++j)
        if (value[j] < '0' || value[j] > '9')
            return false;
    while (i + 1 < n && value[i] == '0')
        ++i;
    digits.assign(value.substr(i, n - i));
    if (digits == "0")
        negative = false;
    return true;
}

} // namespace

std::string formatNumber(std::string_view value, const NumberPicture& picture)
{
    std::string fixed;
    bool negative = false;
    if (wholeNumber(value, fixed, negative)) {
        if (fixed == "0" && picture.blankWhenZero)
            return {};
        if (picture.places > 0)
            fixed.append(1, '.').append(static_cast<std::size_t>(picture.places), '0');
    } else {
        std::optional<Decimal> read = Decimal::parseRounded(value);
        if (!read && readsAsNumber(value)) // a whole part of more digits than any width holds
            return std::string(static_cast<std::size_t>(picture.width), '#');
        Decimal number = read ? read->rounded(picture.places) : Decimal();
        if (number.isZero() && picture.blankWhenZero)
            return {};
        negative = number.isNegative() && !number.isZero();
        if (negative)
            number = -number;
        fixed = number.toFixed(picture.places);
    }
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
    std::string_view before; // sign characters placed left of the fill zeros
    std::string_view after;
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
    // The grouping only helps the reader: a number whose digits fit the width without it (a year
    // 2019 in "@n4") is shown without it, and only digits that do not fit become "#".
    if (used > width && picture.grouping != 0 && digits.size() > 3) {
        body.assign(digits);
        if (picture.places > 0) {
            body.push_back(picture.point);
            body.append(fraction);
        }
        used = before.size() + body.size() + after.size();
    }
    if (used > width)
        return std::string(width, '#');
    std::size_t pad = width - used;
    std::string out;
    out.reserve(width);
    if (picture.fill == '0') {
        out.append(before);
        out.append(pad, '0');
    } else {
        out.append(pad, picture.fill == '*' ? '*' : ' ');
        out.append(before);
    }
    out.append(body);
    out.append(after);
    return out;
}

namespace {

// Whether the commas of a text group its thousands as a picture shows them: digits in runs of one
// to three before the first comma, not beginning with 0, and of exactly three after each ("1,500",
// "-12,345,678"; not "0,125").
bool groupsThousands(std::string_view text)
{
    int run = 0;
    int groups = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (c == '0' && run == 0 && groups == 0)
                return false;
            ++run;
        } else if (c == ',') {
            if (run < 1 || run > 3 || (groups > 0 && run != 3))
                return false;
            ++groups;
            run = 0;
        }
    }
    return groups > 0 && run == 3;
}

// Whether a comma of the text is its decimal separator, in a picture whose own separator is the
// point: a user of the Russian locale types "1500,50" and "2,5". The one comma of a text without a
// point is the separator unless it groups thousands as the picture itself shows a whole number
// ("1,500" in "@n6"); a text with a point, or with several commas, keeps its commas as grouping.
bool commaIsPoint(std::string_view text, const NumberPicture& picture)
{
    if (picture.point != '.' || text.find('.') != std::string_view::npos)
        return false;
    const auto commas = std::count(text.begin(), text.end(), ',');
    if (commas != 1)
        return false;
    return picture.grouping != ',' || picture.places > 0 || !groupsThousands(text);
}

} // namespace

NumberRead readNumber(std::string_view text, const NumberPicture& picture, Decimal& number)
{
    const bool commaPoint = commaIsPoint(text, picture);
    std::string plain;
    bool negative = false;
    for (char c : text) {
        if (c == '-' || c == '(') {
            negative = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '*' || c == '+' || c == ')')
            continue;
        if (c == ',' && commaPoint) {
            plain.push_back('.');
            continue;
        }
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
    number = Decimal();
    if (plain.empty())
        return NumberRead::Number;
    auto read = Decimal::parseRounded(plain);
    if (!read)
        return readsAsNumber(plain) ? NumberRead::TooLarge : NumberRead::NotNumber;
    number = negative && !read->isZero() ? -*read : *read;
    return NumberRead::Number;
}

std::string deformatNumber(std::string_view text, const NumberPicture& picture)
{
    Decimal number;
    return readNumber(text, picture, number) == NumberRead::Number ? numberText(number) : "0";
}

TypedValue typedNumber(std::string_view text, const NumberPicture& picture, const NumberLimits& limits)
{
    Decimal number;
    switch (readNumber(text, picture, number)) {
    case NumberRead::NotNumber:
        return {{}, TypedFault::NotNumber};
    case NumberRead::TooLarge:
        return {{}, TypedFault::TooLarge};
    case NumberRead::Number:
        break;
    }
    const int places = limits.places < 0 ? picture.places : std::min(limits.places, picture.places);
    if (number.scale() > places)
        return {{}, TypedFault::TooManyPlaces, places};
    std::string value = numberText(number);
    if (formatNumber(value, picture).find('#') != std::string::npos)
        return {{}, TypedFault::TooLarge};
    const auto beyond = [&number](const std::string& bound, bool low) {
        if (bound.empty())
            return false;
        const auto b = Decimal::parse(bound);
        return b && (low ? number < *b : *b < number);
    };
    if (beyond(limits.low, true) || beyond(limits.high, false))
        return {{}, TypedFault::OutOfRange};
    return {std::move(value), TypedFault::None};
}

} // namespace rt::pictures
