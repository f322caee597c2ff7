// Display pictures: how a value is shown in a field, a list column or a report cell, and how a shown
// text is read back into the value.
//
// A picture is written with or without its leading "@", its letter in either case, and may carry
// blanks around it (pictures come from blank-padded fields): "@N-_10.3b", "n4b", "D6.b", "@d12",
// "T04b", "s20" are all pictures. Values travel as texts: a number, a day number for D, a time
// number for T, any text for S.
//
// S pictures: S<n>
//   The first n characters of the text (characters, not bytes); a shorter text stays as it is.
//   Read back: the text unchanged.
//
// N pictures: N [sign] [fill] width [grouping] [point places] [trailing sign] [b]
//   sign      "-" a leading minus, "(" parentheses (with ")" after the places). A negative
//             number is shown with a leading "-" even when the picture has no sign.
//   fill      "0" leading zeros (after the sign), "_" leading blanks, "*" leading asterisks. A
//             fill switches off the default grouping; without a fill the number is
//             right-aligned in blanks and grouped in thousands by "," ("." with a decimal comma).
//   width     the whole width of the shown text, sign, grouping and point included.
//   grouping  "." or "_" (a blank) right after the width groups the thousands with that
//             character, with or without a fill.
//   places    "." followed by the number of digits after the point (0 to 31); "`" followed by
//             the number of places shows a decimal comma instead of the point.
//   trailing  "-" after the places puts the minus after the number (a blank for a positive one).
//   b         blank when zero: a number that rounds to zero shows as an empty text.
//   A value that is not a number counts as 0. The number is rounded half away from zero to the
//   places; a rounded zero has no sign. The text is exactly `width` characters, right-aligned; a
//   number that fits only without its grouping characters is shown without them ("2019" in "@n4",
//   "1,234" in "@n5"); a number whose digits do not fit becomes `width` characters "#".
//   Read back: blanks, the grouping character, the fill "*", "+", "-", "(" and ")" are dropped
//   (a "-" or "(" makes the number negative); the decimal comma of a "`" picture is read as the
//   point, and so is a typed point unless it groups; the rest must read as a number ("12abc"
//   does not), else the result is "0". The result is the canonical number text, not rounded to
//   the picture's places; an empty text reads as "0". In a picture whose decimal separator is the
//   point, a comma typed as the decimal separator reads as the point: the one comma of a text
//   without a point, unless it groups thousands as the picture shows a whole number ("1500,50"
//   and "2,5" read 1500.5 and 2.5 in "@n-14.2"; "1,500" reads 1500 in "@n6" but 1.5 in "@n6.2";
//   "1,500.50" and "1,234,567" keep their commas as grouping).
//
// D pictures: D [0] form [separator] [b]   (forms 1 to 18; the day number's date)
//    1 mm/dd/yy      2 mm/dd/yyyy      3 mmm dd, yyyy    4 mmmm dd, yyyy (full month name)
//    5 dd/mm/yy      6 dd/mm/yyyy      7 dd mmm yy       8 dd mmm yyyy
//    9 yy/mm/dd     10 yyyy/mm/dd     11 yymmdd         12 yyyymmdd
//   13 mm/yy        14 mm/yyyy        15 yy/mm          16 yyyy/mm
//   17 dd.mm.yyyy (the Russian short date)             18 as 4 (the long date)
//   mmm is the short month name ("Мар"), mmmm the full one ("Март"), from the runtime's texts.
//   The separator "." "-" "_" (a blank) or "`" (a comma) replaces "/" (and the blanks of forms
//   7 and 8); forms 3, 4, 11, 12 and 18 keep their own. Day and month are two digits, except
//   the first field of the form, whose leading zero is a blank unless the picture has the "0"
//   (D6.b shows " 5.03.2024", D06.b "05.03.2024"); the day of forms 3, 4 and 18 has no
//   leading zero unless the picture has the "0" ("Март 5, 2024"). A day number outside
//   1 January 1801 .. 31 December 9999, 0 included, shows as an empty text; "b" changes nothing
//   beyond that.
//   Read back: the numbers (and for forms 3, 4, 7, 8 and 18 the month's name or short name in
//   any case, or its number) in the form's order, separated by anything that is not a digit or
//   a letter; a text of digits only is cut by the form's field widths (a year of 2 or 4 digits).
//   A two-digit year is expanded into the hundred years around the current year. The result is
//   the day number as text; a text that is empty, has the wrong number of fields, or names a
//   date that does not exist (31.02, month 13) or lies outside the range reads as "0".
//
// T pictures: T [0] form [separator] [b]   (forms 1 to 8; a time number: hundredths + 1)
//   1 hh:mm   2 hhmm   3 hh:mmXM   4 hh:mm:ss   5 hhmmss   6 hh:mm:ssXM   7 as 1   8 as 4
//   XM is the runtime's before-noon or after-noon designator, "ут" or "вч" (hours 1 to 12). The
//   separator replaces ":" as for dates. The hour's leading zero is a blank unless the picture
//   has the "0" (T4 " 9:05:00", T04 "09:05:00"). Time 0 shows as midnight, or as an empty text
//   with "b"; a negative time shows as an empty text. Hours past 23 are not wrapped (an elapsed
//   time of 25 hours shows 25:00:00), except by forms 3 and 6. Hundredths are not shown.
//   Read back: hours, minutes and seconds in that order, as for dates (digits only: h, hmm or
//   hhmmss, cut from the right); "вч" or a word beginning with "P" after the numbers reads an
//   afternoon hour, "ут" or a word beginning with "A" a morning one. The result is the time
//   number as text; an empty text, any other word, more than three numbers, hours past 23,
//   minutes or seconds past 59 read as "0".
//
// An empty picture or one that is not a valid picture leaves the value unchanged both ways.
#pragma once

#include <string>
#include <string_view>

namespace rt {

std::string formatValue(std::string_view value, std::string_view picture);
std::string deformatValue(std::string_view text, std::string_view picture);
bool validPicture(std::string_view picture);

// A text as a user typed it into an entry of the picture: the value it reads as (deformatValue's),
// or why the entry cannot take it as typed. An entry shows what it holds through its picture, so
// it takes no number the picture cannot show (wider than its width, more digits after the point
// than its places), no date or time that does not exist and no text longer than an S picture.
// An empty or blank text is no value ("0" for N, D and T pictures). A number entry may hold to
// narrower limits of its own (those of the field behind it). An empty or invalid picture takes
// any text as it is.
enum class TypedFault {
    None,
    NotNumber,     // N: no number ("12abc", "1.2.3")
    TooLarge,      // N: wider than the picture (it would show "#"), or beyond any number
    OutOfRange,    // N: below the limits' low or above their high
    TooManyPlaces, // N: more digits after the point than the picture or the limits take
    NoDate,        // D: no date, or one that does not exist (31.02.2025, month 13)
    NoTime,        // T: no time, or one that does not exist (25:00)
    TooLong,       // S: more characters than the picture's width
};
struct NumberLimits {
    std::string low, high; // number texts; empty: no bound
    int places = -1;       // the most digits after the point; -1: as many as the picture shows
};
struct TypedValue {
    std::string value; // when the fault is None
    TypedFault fault = TypedFault::None;
    int most = 0; // TooManyPlaces: the most digits after the point taken; TooLong: the most characters
};
TypedValue readTyped(std::string_view text, std::string_view picture, const NumberLimits& limits = {});

} // namespace rt
