// The parts of a picture, shared by the number, date and time formatters. Internal to the pictures
// module.
#pragma once

#include "runtime/pictures/picture.h"
#include "runtime/values/decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace rt::pictures {

enum class Kind { String, Number, Date, Time };

enum class Sign { None, Leading, Trailing, Parentheses };

struct NumberPicture {
    Sign sign = Sign::None;
    char fill = 0; // 0 none (blanks), '0', ' ' (from "_") or '*'
    int width = 0;
    char grouping = 0; // 0 none, ',', '.' or ' '
    int places = 0;
    char point = '.'; // '.' or ','
    bool blankWhenZero = false;
};

struct DateTimePicture {
    int form = 0;
    bool zeroFirst = false;
    char separator = 0; // 0 the form's own
    bool blankWhenZero = false;
};

struct Picture {
    Kind kind = Kind::String;
    int length = 0; // S pictures
    NumberPicture number;
    DateTimePicture dateTime;
};

// nullopt when the text is no picture.
std::optional<Picture> parsePicture(std::string_view text);

std::string formatNumber(std::string_view value, const NumberPicture& picture);
std::string deformatNumber(std::string_view text, const NumberPicture& picture);
// The number a text reads as under the picture (0 for an empty text); NotNumber or TooLarge (a
// whole part of more digits than a Decimal holds) leave it 0.
enum class NumberRead { Number, NotNumber, TooLarge };
NumberRead readNumber(std::string_view text, const NumberPicture& picture, Decimal& number);
// readTyped for an N picture.
TypedValue typedNumber(std::string_view text, const NumberPicture& picture, const NumberLimits& limits);
std::string formatDate(std::string_view value, const DateTimePicture& picture);
std::string deformatDate(std::string_view text, const DateTimePicture& picture);
std::string formatTime(std::string_view value, const DateTimePicture& picture);
std::string deformatTime(std::string_view text, const DateTimePicture& picture);

} // namespace rt::pictures
