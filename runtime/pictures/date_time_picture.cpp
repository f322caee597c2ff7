// D and T pictures: the date forms, the time forms and the lenient reading back of both.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pictures/picture_parse.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "runtime/values/runtime_texts.h"

namespace rt::pictures {
namespace {

enum class Field { Day, Month, Year };

// Keeps the last two digits only, so 123 gives "23"; n must not be negative.
std::string twoDigits(int n)
{
    std::string out(2, '0');
    out[0] = static_cast<char>('0' + n / 10 % 10);
    out[1] = static_cast<char>('0' + n % 10);
    return out;
}

// The first field of a form: its leading zero is a blank unless the picture asks for zeros.
std::string firstField(int n, bool zero)
{
    // Hours can pass 99 and are then written whole: 120 gives "120", while 5 gives "05" or " 5".
    if (n >= 10 || zero)
        return n >= 100 ? std::to_string(n) : twoDigits(n);
    return " " + std::to_string(n);
}

// A value read as a whole number; 0 when it is no number.
std::int64_t wholeValue(std::string_view value)
{
    return textToNumber(value).toInt();
}

struct Token {
    bool word = false;
    std::string text;
};

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Runs of digits and runs of letters (a byte of a multi-byte character counts as a letter, so
// Cyrillic words stay whole); everything else separates.
std::vector<Token> tokens(std::string_view text)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative and fail
        // the letter test.
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool digit = c >= '0' && c <= '9';
        bool letter = isAsciiLetter(c) || c >= 0x80;
        if (!digit && !letter) {
            ++i;
            continue;
        }
        Token token;
        token.word = letter;
        // A run ends where its kind changes, so "5Mar24" gives 5, Mar and 24 with no separators
        // needed.
        while (i < text.size()) {
            unsigned char d = static_cast<unsigned char>(text[i]);
            bool same = letter ? (isAsciiLetter(d) || d >= 0x80) : (d >= '0' && d <= '9');
            if (!same)
                break;
            token.text.push_back(text[i]);
            ++i;
        }
        out.push_back(std::move(token));
    }
    return out;
}

// The number of a digit run; -1 when it is longer than the fields of a date or time can be.
int runValue(std::string_view digits)
{
    // Four digits are enough for a full year, and the limit also keeps the sum below far from
    // overflow.
    if (digits.empty() || digits.size() > 4)
        return -1;
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The month a word names: its full or short name, or the start of the full name of at least
// three letters, in any case; 0 when none.
int monthOfWord(std::string_view word)
{
    std::string upper = upperText(word);
    for (int m = 1; m <= 12; ++m) {
        std::string full = upperText(monthName(m));
        std::string brief = upperText(shortMonthName(m));
        if (upper == full || upper == brief)
            return m;
        // The sizes are in bytes, and the word must be at least as long as the short name. A word
        // longer than the full name fails the comparison.
        if (upper.size() >= brief.size() && full.compare(0, upper.size(), upper) == 0)
            return m;
    }
    return 0;
}

// The order in which deformatDate() hands out numbers, so it has to match the order formatDate()
// writes for the same form. Forms 13 to 16 have no day.
std::vector<Field> fieldsOf(int form)
{
    using F = Field;
    switch (form) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 18:
        return {F::Month, F::Day, F::Year};
    case 5:
    case 6:
    case 7:
    case 8:
    case 17:
        return {F::Day, F::Month, F::Year};
    case 9:
    case 10:
    case 11:
    case 12:
        return {F::Year, F::Month, F::Day};
    case 13:
    case 14:
        return {F::Month, F::Year};
    default:
        return {F::Year, F::Month};
    }
}

// The forms formatDate() writes with a month name. For the others, deformatDate() refuses any
// word.
bool namesMonth(int form)
{
    return form == 3 || form == 4 || form == 7 || form == 8 || form == 18;
}

} // namespace

std::string formatDate(std::string_view value, const DateTimePicture& picture)
{
    std::int64_t day = wholeValue(value);
    // Checked on the 64-bit value, before the narrowing below could turn a huge number into a
    // valid day.
    if (day < FirstDay || day > LastDay)
        return {};
    CivilDate date = civilDate(static_cast<std::int32_t>(day));
    if (date.year == 0)
        return {};
    // A list shows a date in every row it reads: the text is written field by field into one
    // string, without a text of its own for each field.
    const bool zero = picture.zeroFirst;
    const char sep = picture.separator ? picture.separator : '/';
    // Without a separator of its own the picture gets a slash between numbers but a blank around a
    // month name; form 17 falls back to a dot instead.
    const char blank = picture.separator ? picture.separator : ' ';
    std::string out;
    const auto two = [&out](int n) {
        out += static_cast<char>('0' + n / 10 % 10);
        out += static_cast<char>('0' + n % 10);
    };
    const auto yy = [&] { two(date.year % 100); };
    const auto yyyy = [&] {
        // The year is written as two pairs, 2024 as 20 and 24, which keeps it four digits wide.
        two(date.year / 100);
        two(date.year % 100);
    };
    const auto mm = [&] { two(date.month); };
    const auto dd = [&] { two(date.day); };
    const auto first = [&](int n) { out += firstField(n, zero); };
    // The first field, the second in two digits, the year: "mm/dd/yy", " 5.03.2024".
    const auto firstTwoYear = [&](int a, int b, bool shortYear) {
        first(a);
        out += sep;
        two(b);
        out += sep;
        shortYear ? yy() : yyyy();
    };
    // The month in words, the day, the year: "Март 5, 2024".
    const auto inWords = [&](const std::string& month) {
        out += month;
        out += ' ';
        // Inside the text the day gets no padding blank: 5 is written "5", or "05" when zeros are
        // asked for.
        if (zero)
            dd();
        else
            out += numberText(std::int64_t(date.day));
        out += ", ";
        yyyy();
    };
    switch (picture.form) {
    case 1:
    case 2:
        firstTwoYear(date.month, date.day, picture.form == 1);
        return out;
    case 3:
        inWords(shortMonthName(date.month));
        return out;
    case 4:
    case 18:
        inWords(monthName(date.month));
        return out;
    case 5:
    case 6:
        firstTwoYear(date.day, date.month, picture.form == 5);
        return out;
    case 7:
    case 8:
        first(date.day);
        out += blank;
        out += shortMonthName(date.month);
        out += blank;
        picture.form == 7 ? yy() : yyyy();
        return out;
    case 9:
    case 10:
        picture.form == 9 ? yy() : yyyy();
        out += sep;
        mm();
        out += sep;
        dd();
        return out;
    // No separators here: 5 March 2024 is "20240305" in form 12, which deformatDate() cuts apart
    // by field widths.
    case 11:
    case 12:
        picture.form == 11 ? yy() : yyyy();
        mm();
        dd();
        return out;
    case 13:
    case 14:
        first(date.month);
        out += sep;
        picture.form == 13 ? yy() : yyyy();
        return out;
    case 15:
    case 16:
        picture.form == 15 ? yy() : yyyy();
        out += sep;
        mm();
        return out;
    case 17: {
        // The day has two digits here whether or not the picture asks for zeros: "05.03.2024".
        const char dot = picture.separator ? picture.separator : '.';
        dd();
        out += dot;
        mm();
        out += dot;
        yyyy();
        return out;
    }
    default:
        return {};
    }
}

// Splits the text into numbers and words, gives them to the fields in the order of the form, and
// checks the result against the calendar. Text that cannot be read, empty text included, gives
// "0".
std::string deformatDate(std::string_view text, const DateTimePicture& picture)
{
    const std::vector<Field> fields = fieldsOf(picture.form);
    std::vector<Token> parts = tokens(text);
    if (parts.empty())
        return "0";

    // A form without a day stands for the first of the month: "03/2024" gives the number of 1
    // March 2024.
    int day = fields.size() == 2 ? 1 : 0;
    int month = 0;
    int year = -1;
    // The digits typed are kept because "24" and "0024" have the same value, but only the first is
    // a short year to be expanded.
    int yearDigits = 0;
    auto assign = [&](Field field, int value, int digits) {
        switch (field) {
        case Field::Day:
            day = value;
            break;
        case Field::Month:
            month = value;
            break;
        case Field::Year:
            year = value;
            yearDigits = digits;
            break;
        }
    };

    if (parts.size() == 1 && !parts[0].word && fields.size() > 1) {
        // Digits only: cut by the widths of the fields, the year taking 2 or 4 digits.
        const std::string& digits = parts[0].text;
        // In a day, month, year form "050324" leaves 6 - 4 = 2 digits for the year and "05032024"
        // leaves 4. For very short input the unsigned subtraction wraps round, and the length test
        // on the next line refuses it.
        std::size_t yearWidth = digits.size() - 2 * (fields.size() - 1);
        if (digits.size() < 2 * fields.size() || (yearWidth != 2 && yearWidth != 4))
            return "0";
        std::size_t pos = 0;
        for (Field field : fields) {
            std::size_t width = field == Field::Year ? yearWidth : 2;
            assign(field, runValue(std::string_view(digits).substr(pos, width)), static_cast<int>(width));
            pos += width;
        }
    } else {
        std::size_t next = 0;
        bool monthNamed = false;
        std::vector<Field> numbered;
        // Words are taken before numbers, since a month name anywhere in the text changes which
        // fields the numbers stand for. A second word is refused.
        for (const Token& part : parts) {
            if (part.word) {
                if (!namesMonth(picture.form) || monthNamed)
                    return "0";
                month = monthOfWord(part.text);
                if (month == 0)
                    return "0";
                monthNamed = true;
            }
        }
        // With form 4, "Март 5, 2024" leaves day and year for 5 and 2024. Without a name, "3 5
        // 2024" fills month, day and year.
        for (Field field : fields)
            if (!(monthNamed && field == Field::Month))
                numbered.push_back(field);
        for (const Token& part : parts) {
            if (part.word)
                continue;
            if (next == numbered.size())
                return "0";
            int value = runValue(part.text);
            if (value < 0)
                return "0";
            assign(numbered[next++], value, static_cast<int>(part.text.size()));
        }
        // Too few numbers are refused, as too many are above; a missing part is not filled in from
        // today's date.
        if (next != numbered.size())
            return "0";
    }

    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return "0";
    // Years typed with one or two digits are expanded relative to the current year, so the same
    // text can give another date in another year.
    if (yearDigits <= 2)
        year = expandYear(year, civilDate(today()).year);
    std::int32_t number = dayNumber(year, month, day);
    // A day up to 31 passes the range check in any month, so 31 April gets this far. Turning the
    // number back into a date and comparing the parts catches it.
    CivilDate check = civilDate(number);
    if (number == 0 || check.year != year || check.month != month || check.day != day)
        return "0";
    return std::to_string(number);
}

std::string formatTime(std::string_view value, const DateTimePicture& picture)
{
    std::int64_t time = wholeValue(value);
    if (time < 0 || (time == 0 && picture.blankWhenZero))
        return {};
    // Times count hundredths of a second with midnight as 1, so 360001 gives 3600 seconds, or one
    // hour. Zero, when it is shown at all, looks like midnight. Hundredths are dropped, not
    // rounded.
    std::int64_t seconds = (time > 0 ? time - 1 : 0) / 100;
    // Hours are not wrapped at 24, so 30 hours show as 30. The cap is applied before the cast, so
    // that a huge value still fits an int.
    int hours = static_cast<int>(seconds / 3600 > 999999 ? 999999 : seconds / 3600);
    const std::string mm = twoDigits(static_cast<int>(seconds / 60 % 60));
    const std::string ss = twoDigits(static_cast<int>(seconds % 60));
    const std::string sep(1, picture.separator ? picture.separator : ':');
    const bool zero = picture.zeroFirst;
    // The twelve-hour clock has no 0: hours 0 and 12 both show 12, and 13 shows 1.
    const int clockHour = hours % 12 == 0 ? 12 : hours % 12;
    const std::string xm = hours % 24 < 12 ? amDesignator() : pmDesignator();
    switch (picture.form) {
    case 1:
    case 7:
        return firstField(hours, zero) + sep + mm;
    case 2:
        return firstField(hours, zero) + mm;
    case 3:
        return firstField(clockHour, zero) + sep + mm + xm;
    case 4:
    case 8:
        return firstField(hours, zero) + sep + mm + sep + ss;
    case 5:
        return firstField(hours, zero) + mm + ss;
    case 6:
        return firstField(clockHour, zero) + sep + mm + sep + ss + xm;
    default:
        return {};
    }
}

// Takes up to three numbers as hours, minutes and seconds, with at most one morning or afternoon
// word, which may also stand before them. Parts left out stay zero, so "9" is nine o'clock;
// unreadable text gives "0".
std::string deformatTime(std::string_view text, const DateTimePicture& picture)
{
    std::vector<Token> parts = tokens(text);
    std::array<int, 3> values{0, 0, 0}; // hours, minutes, seconds
    std::size_t count = 0;
    bool afternoon = false;
    bool morning = false;
    std::size_t numbers = 0;
    // Counted ahead because a long run of digits is cut into fields only when it is the sole
    // number; beside others it has to be a single field.
    for (const Token& part : parts)
        numbers += part.word ? 0 : 1;
    for (const Token& part : parts) {
        if (part.word) {
            if (afternoon || morning)
                return "0";
            std::string word = upperText(part.text);
            // The first letter is enough, so "p" and "pm" both work beside the designator in use.
            if (word[0] == 'P' || word == upperText(pmDesignator()))
                afternoon = true;
            else if (word[0] == 'A' || word == upperText(amDesignator()))
                morning = true;
            else
                return "0";
            continue;
        }
        if (numbers == 1 && part.text.size() > 2) {
            // Digits only: hmm or hhmmss, cut from the right.
            const std::string& digits = part.text;
            if (digits.size() > 6)
                return "0";
            // "91530" makes 3 groups with 5 - 4 = 1 digit in the first: 9, 15, 30. "915" makes 2:
            // 9 and 15. Six digits at most give three groups, so the array cannot be overrun.
            std::size_t groups = (digits.size() + 1) / 2;
            std::size_t lead = digits.size() - 2 * (groups - 1);
            std::size_t pos = 0;
            for (std::size_t g = 0; g < groups; ++g) {
                std::size_t width = g == 0 ? lead : 2;
                values[count++] = runValue(std::string_view(digits).substr(pos, width));
                pos += width;
            }
            continue;
        }
        if (count == values.size())
            return "0";
        int value = runValue(part.text);
        if (value < 0)
            return "0";
        values[count++] = value;
    }
    if (count == 0)
        return "0";
    int hours = values[0];
    // 3 in the afternoon becomes 15 and 12 stays 12, while 12 in the morning becomes 0. This
    // undoes the clock hour of formatTime().
    if (afternoon && hours < 12)
        hours += 12;
    else if (morning && hours == 12)
        hours = 0;
    // Only times of one day are accepted, so hours above 23, which formatTime() can show, do not
    // read back.
    if (hours > 23 || values[1] > 59 || values[2] > 59)
        return "0";
    return std::to_string(timeNumber(hours, values[1], values[2]));
}

} // namespace rt::pictures
