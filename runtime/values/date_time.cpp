/*
 * Converts between civil dates, time parts and the integer day and time numbers, and supplies the
 * current day and time. Dates pass through a 400-year-cycle calendar count that is shifted by
 * DayZero, so dayNumber and civilDate are inverses over the valid days. today and clockNow read
 * the local clock unless setFixedNow has stored a pair in the process-wide atomics, which then
 * answers until clearFixedNow.
 */
#include "runtime/values/date_time.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace rt {

namespace {

// Days from 1 March of year 0 style counting (proleptic Gregorian) to the given date, with
// 64-bit arithmetic so that any int arguments stay defined.
constexpr std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end of its year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Months from March follow a 153-days-per-five-months pattern: 1 May has month index 2, so
    // (306 + 2) / 5 = 61, the days of March and April.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

constexpr std::int64_t DayZero = daysFromCivil(1800, 12, 28);

CivilDate civilFromDays(std::int64_t z)
{
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The subtracted terms take out the leap days of the 400-year cycle, so that dividing by 365
    // gives the exact year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    return CivilDate{int(y), int(m), int(d)};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::atomic<bool> fixedNow{false};
std::atomic<std::int32_t> fixedDay{0};
std::atomic<std::int32_t> fixedTime{0};

} // namespace

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool validDay(std::int32_t day)
{
    return day >= FirstDay && day <= LastDay;
}

std::int32_t dayNumber(int year, int month, int day)
{
    const std::int64_t m0 = std::int64_t(month) - 1;
    const std::int64_t y = std::int64_t(year) + floorDiv(m0, 12);
    // Month 14 of 2023 has m0 = 13, which becomes February 2024; month 0 has m0 = -1, which
    // floorDiv carries to December of the year before.
    const std::int64_t m = m0 - floorDiv(m0, 12) * 12 + 1;
    const std::int64_t n = daysFromCivil(y, m, 1) + (std::int64_t(day) - 1) - DayZero;
    return n >= FirstDay && n <= LastDay ? std::int32_t(n) : 0;
}

CivilDate civilDate(std::int32_t day)
{
    if (!validDay(day))
        return {};
    return civilFromDays(DayZero + day);
}

int weekday(std::int32_t day)
{
    const int w = day % 7;
    return w < 0 ? w + 7 : w;
}

int expandYear(int twoDigitYear, int currentYear)
{
    if (twoDigitYear < 0 || twoDigitYear > 99)
        return twoDigitYear;
    const int first = currentYear - 80;
    // With current year 2024 the window starts at 1944: 44 has offset 0 and stays 1944, while 30
    // has offset 86 and becomes 2030.
    int offset = (twoDigitYear - first) % 100;
    if (offset < 0)
        offset += 100;
    return first + offset;
}

std::int32_t timeNumber(int hours, int minutes, int seconds, int hundredths)
{
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
        hundredths < 0 || hundredths > 99)
        return 0;
    return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

bool validTime(std::int32_t time)
{
    return time >= 1 && time <= 8640000;
}

TimeParts timeParts(std::int32_t time)
{
    if (!validTime(time))
        return {};
    const std::int32_t t = time - 1;
    return TimeParts{t / 360000, t / 6000 % 60, t / 100 % 60, t % 100};
}

namespace {

struct Now {
    std::int32_t day;
    std::int32_t time;
};

Now systemNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000 / 10;
    // A leap second, reported as 60, is held at 59, because timeNumber would turn it into 0, no
    // time.
    return Now{dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
               timeNumber(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                          int(centis < 0 ? 0 : centis))};
}

} // namespace

std::int32_t today()
{
    if (fixedNow.load())
        return fixedDay.load();
    return systemNow().day;
}

std::int32_t clockNow()
{
    if (fixedNow.load())
        return fixedTime.load();
    return systemNow().time;
}

void setFixedNow(std::int32_t day, std::int32_t time)
{
    fixedDay.store(day);
    fixedTime.store(time);
    // The flag is set last, so a reader that sees it set also finds the day and time stored before
    // it.
    fixedNow.store(true);
}

void clearFixedNow()
{
    fixedNow.store(false);
}

} // namespace rt
