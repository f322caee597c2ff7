/*
 * Turns picture texts such as "@N-_10.3b" into a Picture and routes values through it, for showing
 * and for reading back. formatValue, deformatValue and readTyped get their Picture from
 * parsedPicture, a small per-thread store in front of parsePicture, then switch on its kind to
 * reach the string, number, date or time code. The parsers move one position along the text, take
 * the optional parts in a fixed order and refuse a picture with characters left over. For a
 * refused picture those three hand the text back as it came.
 */
#include "runtime/pictures/picture.h"

#include "runtime/pictures/picture_parse.h"
#include "runtime/values/text.h"

#include <array>
#include <cstdint>

namespace rt {
namespace pictures {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an unsigned number of at most `maxDigits` digits at `pos`; -1 when there is none or it is
// longer.
int readNumber(std::string_view text, std::size_t& pos, int maxDigits)
{
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // The cap also keeps value within int: the calls here allow 6 digits at most, so it ends
        // at 999999. After -1 the position may have moved, so a caller has to give up and not read
        // on.
        if (static_cast<int>(pos - start) == maxDigits)
            return -1;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos == start ? -1 : value;
}

char separatorOf(char c)
{
    switch (c) {
    case '.':
        return '.';
    case '-':
        return '-';
    case '_':
        return ' ';
    case '`':
        return ',';
    default:
        return 0;
    }
}

std::optional<NumberPicture> parseNumber(std::string_view p)
{
    NumberPicture n;
    std::size_t pos = 0;
    // Reads as NUL past the end, so the tests below can look one character ahead without a bounds
    // check.
    auto at = [&](std::size_t i) { return i < p.size() ? p[i] : '\0'; };
    if (at(pos) == '-') {
        n.sign = Sign::Leading;
        ++pos;
    } else if (at(pos) == '(') {
        n.sign = Sign::Parentheses;
        ++pos;
    }
    // The fill comes before the width: "n02" is zero fill in width 2, and "N0" is refused because
    // no width follows.
    switch (at(pos)) {
    case '0':
        n.fill = '0';
        ++pos;
        break;
    case '_':
        n.fill = ' ';
        ++pos;
        break;
    case '*':
        n.fill = '*';
        ++pos;
        break;
    default:
        break;
    }
    n.width = readNumber(p, pos, 3);
    if (n.width < 1 || n.width > 255)
        return std::nullopt;
    // A point groups only when no digit follows it: in "N10..2" the first point is the grouping
    // and ".2" the places, while in "N10.2" the point already starts the places.
    if (at(pos) == '_') {
        n.grouping = ' ';
        ++pos;
    } else if (at(pos) == '.' && !isDigit(at(pos + 1))) {
        n.grouping = '.';
        ++pos;
    }
    if ((at(pos) == '.' || at(pos) == '`') && isDigit(at(pos + 1))) {
        n.point = at(pos) == '.' ? '.' : ',';
        ++pos;
        n.places = readNumber(p, pos, 2);
        if (n.places < 0 || n.places > 31)
            return std::nullopt;
    }
    // A minus here counts only when no sign came before the width; in "N-10.2-" it stays unread
    // and the length test below refuses the picture.
    if (n.sign == Sign::None && at(pos) == '-') {
        n.sign = Sign::Trailing;
        ++pos;
    } else if (n.sign == Sign::Parentheses && at(pos) == ')') {
        ++pos;
    }
    if (at(pos) == 'b' || at(pos) == 'B') {
        n.blankWhenZero = true;
        ++pos;
    }
    if (pos != p.size())
        return std::nullopt;
    // Has to wait until the point is known: "N10`2" gets "." as its grouping, "N10.2" gets ",",
    // and "N_10`2" gets none because of its fill.
    if (n.fill == 0 && n.grouping == 0)
        n.grouping = n.point == ',' ? '.' : ',';
    return n;
}

std::optional<DateTimePicture> parseDateTime(std::string_view p, int lastForm)
{
    DateTimePicture d;
    std::size_t pos = 0;
    // A leading 0 is the flag and not part of the form: "D06" is form 6 with the flag, and "D0"
    // fails because no form follows.
    if (!p.empty() && p[0] == '0') {
        d.zeroFirst = true;
        ++pos;
    }
    d.form = readNumber(p, pos, 2);
    if (d.form < 1 || d.form > lastForm)
        return std::nullopt;
    if (pos < p.size() && separatorOf(p[pos]) != 0) {
        d.separator = separatorOf(p[pos]);
        ++pos;
    }
    if (pos < p.size() && (p[pos] == 'b' || p[pos] == 'B')) {
        d.blankWhenZero = true;
        ++pos;
    }
    if (pos != p.size())
        return std::nullopt;
    return d;
}

} // namespace

std::optional<Picture> parsePicture(std::string_view text)
{
    text = rt::trimBlanksAndTabs(text);
    if (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    Picture picture;
    std::string_view rest = text.substr(1);
    switch (text.front()) {
    case 'S':
    case 's': {
        std::size_t pos = 0;
        picture.kind = Kind::String;
        picture.length = readNumber(rest, pos, 6);
        if (picture.length < 1 || pos != rest.size())
            return std::nullopt;
        return picture;
    }
    case 'N':
    case 'n': {
        auto number = parseNumber(rest);
        if (!number)
            return std::nullopt;
        picture.kind = Kind::Number;
        picture.number = *number;
        return picture;
    }
    case 'D':
    case 'd': {
        auto date = parseDateTime(rest, 18);
        if (!date)
            return std::nullopt;
        picture.kind = Kind::Date;
        picture.dateTime = *date;
        return picture;
    }
    case 'T':
    case 't': {
        auto time = parseDateTime(rest, 8);
        if (!time)
            return std::nullopt;
        picture.kind = Kind::Time;
        picture.dateTime = *time;
        return picture;
    }
    default:
        return std::nullopt;
    }
}

} // namespace pictures

namespace {

// A list or a report formats value after value in the same few pictures: the picture parsed last
// at each of a few places is kept, the place chosen by where the picture's text lies and the kept
// one taken only when its text is the same.
const std::optional<pictures::Picture>& parsedPicture(std::string_view picture)
{
    struct Kept {
        bool used = false;
        std::string text;
        std::optional<pictures::Picture> parsed;
    };
    // One store per thread needs no lock, but the returned reference lasts only until a later call
    // on the same thread refills that place, so use it before asking for another picture. A text
    // that is no picture is kept too, with its nullopt.
    thread_local std::array<Kept, 64> kept;
    const auto place =
        ((reinterpret_cast<std::uintptr_t>(picture.data()) >> 3) ^ picture.size()) % kept.size();
    Kept& k = kept[place];
    // Comparing the text keeps the answer right when a buffer is reused for another picture or two
    // texts meet in one place; either just causes a new parse.
    if (!k.used || k.text != picture) {
        k.text.assign(picture);
        k.parsed = pictures::parsePicture(picture);
        k.used = true;
    }
    return k.parsed;
}

} // namespace

std::string formatValue(std::string_view value, std::string_view picture)
{
    using namespace pictures;
    const auto& parsed = parsedPicture(picture);
    if (!parsed)
        return std::string(value);
    switch (parsed->kind) {
    case Kind::String:
        return firstChars(value, static_cast<std::size_t>(parsed->length));
    case Kind::Number:
        return formatNumber(value, parsed->number);
    case Kind::Date:
        return formatDate(value, parsed->dateTime);
    case Kind::Time:
        return formatTime(value, parsed->dateTime);
    }
    return std::string(value);
}

// An S text comes back whole, even past the picture's length, and an N, D or T text that cannot be
// read gives "0", the same as a blank one; readTyped tells these apart.
std::string deformatValue(std::string_view text, std::string_view picture)
{
    using namespace pictures;
    const auto& parsed = parsedPicture(picture);
    if (!parsed)
        return std::string(text);
    switch (parsed->kind) {
    case Kind::String:
        return std::string(text);
    case Kind::Number:
        return deformatNumber(text, parsed->number);
    case Kind::Date:
        return deformatDate(text, parsed->dateTime);
    case Kind::Time:
        return deformatTime(text, parsed->dateTime);
    }
    return std::string(text);
}

TypedValue readTyped(std::string_view text, std::string_view picture, const NumberLimits& limits)
{
    using namespace pictures;
    const auto& parsed = parsedPicture(picture);
    if (!parsed)
        return {std::string(text), TypedFault::None};
    // The date and time readers answer "0" both for a blank entry and for an unreadable one, so
    // this flag decides between no value and a fault. Midnight is not caught by it, as it reads as
    // "1".
    const bool blank = rt::trimBlanksAndTabs(text).empty();
    switch (parsed->kind) {
    case Kind::String:
        if (charCount(text) > static_cast<std::size_t>(parsed->length))
            return {{}, TypedFault::TooLong, parsed->length};
        return {std::string(text), TypedFault::None};
    case Kind::Number:
        return typedNumber(text, parsed->number, limits);
    case Kind::Date: {
        std::string day = deformatDate(text, parsed->dateTime);
        if (day == "0" && !blank)
            return {{}, TypedFault::NoDate};
        return {std::move(day), TypedFault::None};
    }
    case Kind::Time: {
        std::string time = deformatTime(text, parsed->dateTime);
        if (time == "0" && !blank)
            return {{}, TypedFault::NoTime};
        return {std::move(time), TypedFault::None};
    }
    }
    return {std::string(text), TypedFault::None};
}

bool validPicture(std::string_view picture)
{
    return pictures::parsePicture(picture).has_value();
}

} // namespace rt
