/*
 * Pins the numbering of dates and times with literal values and round trips. A date is a day
 * number that runs from 4 for 1 January 1801 to 2994626 for 31 December 9999, and a time is the
 * count of hundredths since midnight plus one, so 0 is free to mean no date or no time.
 * Parameterised suites send rows through a conversion and its inverse, while the plain tests cover
 * leap years, bad input and the clock. The fixed clock value outlives the call that sets it and
 * has to be cleared after use.
 */
#include <gtest/gtest.h>

#include "runtime/values/date_time.h"

namespace rt {
namespace {

struct DayRow {
    std::int32_t day;
    int year;
    int month;
    int dayOfMonth;
    int weekday; // 0 Sunday
};

class DayNumberTest : public ::testing::TestWithParam<DayRow> {};

TEST_P(DayNumberTest, CivilDateAndWeekday)
{
    const DayRow& row = GetParam();
    EXPECT_EQ(dayNumber(row.year, row.month, row.dayOfMonth), row.day);
    const CivilDate c = civilDate(row.day);
    EXPECT_EQ(c.year, row.year);
    EXPECT_EQ(c.month, row.month);
    EXPECT_EQ(c.day, row.dayOfMonth);
    EXPECT_EQ(weekday(row.day), row.weekday);
    EXPECT_TRUE(validDay(row.day));
}

// The weekday is the day number modulo 7: 36162 is 7 * 5166, hence 0, a Sunday. From there to 1
// March 1900 is 31 + 28 + 1 = 60 days, which would be 61 if 1900 were taken for a leap year.
INSTANTIATE_TEST_SUITE_P(Calendar, DayNumberTest,
                         ::testing::Values(DayRow{4, 1801, 1, 1, 4},         // a Thursday
                                           DayRow{2994626, 9999, 12, 31, 5}, // a Friday
                                           DayRow{36162, 1899, 12, 31, 0},   // a Sunday
                                           DayRow{36222, 1900, 3, 1, 4},     // after 28 February 1900
                                           DayRow{72686, 1999, 12, 31, 5}, DayRow{72746, 2000, 2, 29, 2},
                                           DayRow{81527, 2024, 3, 15, 5})); // a Friday

TEST(DateTest, LeapYears)
{
    EXPECT_FALSE(leapYear(1900));
    EXPECT_TRUE(leapYear(2000));
    EXPECT_TRUE(leapYear(2024));
    EXPECT_FALSE(leapYear(2023));
    EXPECT_EQ(dayNumber(1900, 3, 1) - dayNumber(1900, 2, 28), 1);
    EXPECT_EQ(dayNumber(2000, 3, 1) - dayNumber(2000, 2, 28), 2);
}

TEST(DateTest, EveryDayRoundTrips)
{
    // A step of 97 keeps the loop to about 31,000 of the nearly three million days.
    for (std::int32_t day = FirstDay; day <= LastDay; day += 97) {
        const CivilDate c = civilDate(day);
        ASSERT_EQ(dayNumber(c.year, c.month, c.day), day) << day;
    }
}

struct CarryRow {
    int year;
    int month;
    int day;
    std::int32_t expected; // as a day number of a plain date, or 0
};

class DateCarryTest : public ::testing::TestWithParam<CarryRow> {};

TEST_P(DateCarryTest, CarriesOverLikeTheDateFunction)
{
    EXPECT_EQ(dayNumber(GetParam().year, GetParam().month, GetParam().day), GetParam().expected);
}

// Month and day are carried, not rejected: month 25 of 2024 is January 2026, month 0 is the
// December before, and day 0 is the last day of the month before. The range applies to the carried
// date, so day 0 of January 1801 gives 0. The extreme ints must end in 0 too, whatever the carry
// adds to them.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateCarryTest,
    ::testing::Values(
        CarryRow{2023, 13, 1, dayNumber(2024, 1, 1)}, CarryRow{2024, 2, 30, dayNumber(2024, 3, 1)},
        CarryRow{2023, 2, 29, dayNumber(2023, 3, 1)}, CarryRow{2024, 1, 0, dayNumber(2023, 12, 31)},
        CarryRow{2024, 0, 15, dayNumber(2023, 12, 15)}, CarryRow{2024, 25, 1, dayNumber(2026, 1, 1)},
        CarryRow{2024, 1, 366, dayNumber(2024, 12, 31)}, CarryRow{2024, -11, 1, dayNumber(2023, 1, 1)},
        // Out of range.
        CarryRow{1800, 12, 31, 0}, CarryRow{1801, 1, 0, 0}, CarryRow{10000, 1, 1, 0},
        CarryRow{9999, 12, 32, 0}, CarryRow{0, 0, 0, 0}, CarryRow{2147483647, 2147483647, 2147483647, 0},
        CarryRow{-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 0}));

TEST(DateTest, OutOfRangeDaysHaveNoCivilDate)
{
    for (std::int32_t day :
         {0, 3, -1, LastDay + 1, std::int32_t(-2147483647 - 1), std::int32_t(2147483647)}) {
        const CivilDate c = civilDate(day);
        EXPECT_EQ(c.year, 0) << day;
        EXPECT_EQ(c.month, 0) << day;
        EXPECT_EQ(c.day, 0) << day;
        EXPECT_FALSE(validDay(day));
    }
    // The weekday stays within 0 to 6 below zero, where the plain C++ remainder of -1 by 7 would
    // be -1.
    EXPECT_EQ(weekday(-1), 6);
}

struct YearRow {
    int twoDigit;
    int current;
    int expected;
};

class ExpandYearTest : public ::testing::TestWithParam<YearRow> {};

TEST_P(ExpandYearTest, WindowOfAHundredYears)
{
    EXPECT_EQ(expandYear(GetParam().twoDigit, GetParam().current), GetParam().expected);
}

// The window runs from 80 years before the current year to 19 after it: for 2024 that is 1944 to
// 2043, so 43 becomes 2043 and 44 becomes 1944. A full year such as 1985 and a negative one come
// back unchanged.
INSTANTIATE_TEST_SUITE_P(Years, ExpandYearTest,
                         ::testing::Values(YearRow{24, 2024, 2024}, YearRow{43, 2024, 2043},
                                           YearRow{44, 2024, 1944}, YearRow{0, 2024, 2000},
                                           YearRow{99, 2024, 1999}, YearRow{80, 2000, 1980},
                                           YearRow{19, 2000, 2019}, YearRow{20, 2000, 1920},
                                           YearRow{1985, 2024, 1985}, YearRow{-1, 2024, -1}));

struct TimeRow {
    int h, m, s, cs;
    std::int32_t expected;
};

class TimeNumberTest : public ::testing::TestWithParam<TimeRow> {};

TEST_P(TimeNumberTest, HundredthsSinceMidnightPlusOne)
{
    const TimeRow& row = GetParam();
    EXPECT_EQ(timeNumber(row.h, row.m, row.s, row.cs), row.expected);
    // An expected 0 marks a rejected time, which has no parts to compare with the row.
    if (row.expected != 0) {
        const TimeParts p = timeParts(row.expected);
        EXPECT_EQ(p.hours, row.h);
        EXPECT_EQ(p.minutes, row.m);
        EXPECT_EQ(p.seconds, row.s);
        EXPECT_EQ(p.hundredths, row.cs);
    }
}

// 12:30:15.50 is 45015 seconds, so 4501500 + 50 + 1 = 4501551. Unlike dates, times do not carry:
// 60 minutes or 100 hundredths give 0.
INSTANTIATE_TEST_SUITE_P(Times, TimeNumberTest,
                         ::testing::Values(TimeRow{0, 0, 0, 0, 1}, TimeRow{23, 59, 59, 99, 8640000},
                                           TimeRow{12, 30, 15, 50, 4501551}, TimeRow{24, 0, 0, 0, 0},
                                           TimeRow{0, 60, 0, 0, 0}, TimeRow{0, 0, 60, 0, 0},
                                           TimeRow{0, 0, 0, 100, 0}, TimeRow{-1, 0, 0, 0, 0}));

TEST(TimeTest, InvalidTimesHaveNoParts)
{
    EXPECT_FALSE(validTime(0));
    EXPECT_FALSE(validTime(8640001));
    EXPECT_EQ(timeParts(0).hours, 0);
    EXPECT_EQ(timeParts(8640001).minutes, 0);
}

TEST(ClockTest, FixedNowAndSystemNow)
{
    setFixedNow(81527, timeNumber(10, 0, 0));
    EXPECT_EQ(today(), 81527);
    EXPECT_EQ(clockNow(), 3600001);
    // Without this the later checks, and any later test in the process, would still see the fixed
    // day and time.
    clearFixedNow();
    EXPECT_TRUE(validDay(today()));
    EXPECT_TRUE(validTime(clockNow()));
    EXPECT_GT(today(), dayNumber(2020, 1, 1));
}

} // namespace
} // namespace rt
