// Dates as day numbers (28 December 1800 is day 0; valid days 4..2994626, 1 January 1801 to
// 31 December 9999; 0 is no date) and times as hundredths of a second since midnight plus one
// (1 is 00:00:00.00, 8640000 is 23:59:59.99; 0 is no time).
#pragma once

#include <cstdint>

namespace rt {

constexpr std::int32_t FirstDay = 4;
constexpr std::int32_t LastDay = 2994626;

struct CivilDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
};

// Day number of a civil date; 0 when the date is out of range. A month past 12 or a day past the
// month's end carries over, as the runtime's DATE(m,d,y) does, and so does a month or day below 1
// backwards (month 0 is December of the year before, day 0 the last day of the month before).
// The year is taken as written: a two-digit year goes through expandYear first.
std::int32_t dayNumber(int year, int month, int day);
// Civil date of a day number; {0,0,0} when out of range.
CivilDate civilDate(std::int32_t day);
bool validDay(std::int32_t day);
// 0 Sunday .. 6 Saturday (the day number modulo 7).
int weekday(std::int32_t day);
bool leapYear(int year);

// A two-digit year in the hundred years from 80 years before currentYear to 19 years after it;
// a year outside 0..99 comes back unchanged.
int expandYear(int twoDigitYear, int currentYear);

// Time of day from its parts; 0 when out of range.
std::int32_t timeNumber(int hours, int minutes, int seconds, int hundredths = 0);

struct TimeParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};
// Parts of a time number; all 0 when it is not a valid time (outside 1..8640000).
TimeParts timeParts(std::int32_t time);
bool validTime(std::int32_t time);

// Today and the clock of the local time zone; a test may fix both (process-wide).
std::int32_t today();
std::int32_t clockNow();
void setFixedNow(std::int32_t day, std::int32_t time);
void clearFixedNow();

} // namespace rt
