// How the window benchmarks' plain sides format the values they read for their toolkit list, as a
// plain program would: by hand, independent of the locale, none of it the program's own pictures.
// A date is its stored day number (28 December 1800 is day 0), a number an integer.
#pragma once

#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The days from 1 March of year 0 to the date (proleptic Gregorian).
constexpr std::int64_t daysFromMarchOfYearZero(std::int64_t year, int month, int day)
{
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const int m = month <= 2 ? month + 9 : month - 3;
    return y * 365 + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1;
}

// The stored day number as "dd.mm.yyyy"; the day padded with `dayPad` ('0' or a blank); an empty text
// for day 0 (no date).
inline std::string plainDate(std::int64_t stored, char dayPad = ' ')
{
    if (stored == 0)
        return {};
    // Days from 1 March of year 0, then the year of 365.2425 days split by hand.
    const std::int64_t days = stored + daysFromMarchOfYearZero(1800, 12, 28);
    const std::int64_t era = days / 146097, ofEra = days % 146097;
    const std::int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const std::int64_t dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
    std::string text(10, '0');
    text[0] = day < 10 ? dayPad : char('0' + day / 10);
    text[1] = char('0' + day % 10);
    text[2] = '.';
    text[3] = char('0' + month / 10);
    text[4] = char('0' + month % 10);
    text[5] = '.';
    for (int i = 9, y = int(year); i >= 6; --i, y /= 10)
        text[std::size_t(i)] = char('0' + y % 10);
    return text;
}

// The integer right-aligned in `width` characters, its thousands separated by commas where `grouped`.
inline std::string plainNumber(std::int64_t value, int width, bool grouped = false)
{
    char digits[32];
    int n = 0;
    std::uint64_t rest = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    do {
        if (grouped && n % 4 == 3)
            digits[n++] = ',';
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[n++] = '-';
    std::string text(std::size_t(width > n ? width - n : 0), ' ');
    while (n > 0)
        text += digits[--n];
    return text;
}

// The integer padded with zeros to `width` digits.
inline std::string zeroPadded(std::int64_t value, int width)
{
    std::string text = plainNumber(value, width);
    for (char& c : text)
        if (c == ' ')
            c = '0';
    return text;
}

// A UTF-8 text as a list cell.
inline QString cell(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A column of a list that shows a field of a table: the field's name, how it shows (a benchmark's own
// kinds) and where the field stands among the table's columns in a statement (found once).
template <class Shown> struct FieldColumn {
    const char* field;
    Shown shown;
    int offset = -1;
};

// Finds each column's field among the statement's columns from `from` on (where the table's columns
// start), once: every statement of the side reads the table's columns in the same order.
template <class Shown> void findFields(std::vector<FieldColumn<Shown>>& columns, sqlite3_stmt* st, int from)
{
    if (columns.empty() || columns.front().offset >= 0)
        return;
    for (FieldColumn<Shown>& c : columns)
        for (int i = from; i < sqlite3_column_count(st) && c.offset < 0; ++i)
            if (std::string_view(sqlite3_column_name(st, i)) == c.field)
                c.offset = i - from;
}

// A text column of the current row without its trailing blanks, as a list cell.
inline QString textCell(sqlite3_stmt* st, int column)
{
    std::string_view t(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                       std::size_t(sqlite3_column_bytes(st, column)));
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return cell(t);
}

// A date column of the current row as a list cell ("d.mm.yyyy", blank for no date).
inline QString dateCell(sqlite3_stmt* st, int column)
{
    return cell(plainDate(sqlite3_column_int64(st, column)));
}

// The current row of the statement, whose table's columns start at `from`, as a list's row: each
// column's field shown as a text (Shown::Text), a date (Shown::Date) or by show(how, the field's
// column in the statement).
template <class Shown, class Show>
QStringList shownRow(std::vector<FieldColumn<Shown>>& columns, sqlite3_stmt* st, int from, Show&& show)
{
    findFields(columns, st, from);
    QStringList row;
    row.reserve(qsizetype(columns.size()));
    for (const FieldColumn<Shown>& c : columns) {
        const int i = from + c.offset;
        row << (c.shown == Shown::Text   ? textCell(st, i)
                : c.shown == Shown::Date ? dateCell(st, i)
                                         : show(c.shown, i));
    }
    return row;
}

} // namespace bench
