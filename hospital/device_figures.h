// The figures the device card computes from a device's record and shows without storing them: the
// check of the year of release and the calendar day it opens on, the wear and residual value, the
// usage shares of the resource, the estimate of usage by averages, the total usage and the line of
// statistical form 30. Pure functions of their values, in decimal arithmetic; a blank or unreadable
// number counts as 0.
#pragma once

#include "runtime/values/decimal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hospital::figures {

// A number typed into a text field ("1.5", " 12 "); 0 when blank or unreadable.
rt::Decimal numberOf(std::string_view text);

// ---- Year of release ------------------------------------------------------------------------------

// How many times "Неправильный год выпуска!" is shown for the text of AA15:GODVYP (0, 1 or 2):
// once when a text that is not blank names a year below 1800 or after `currentYear` (the third
// part of a day.month.year text, else the number the text begins with), once more when it holds
// any character but digits and ".".
int releaseYearFaults(std::string_view text, int currentYear);
// The day the calendar of the year of release opens on: the text read as a day.month.year date
// when it holds "."; else 1 January of the year it holds; else 1 January of today's year.
std::int32_t releaseCalendarDay(std::string_view text, std::int32_t today);
// A day chosen in that calendar as AA15:GODVYP stores it: "05.03.2024"; blank for no day.
std::string releaseDateText(std::int32_t day);

// ---- Wear and residual value -------------------------------------------------------------------

// The share of the depreciation period already used, 0 to 1: months since the accounting date
// (with the prior wear `priorYears`) over the period's months; 0 without an accounting date
// (`accounted` 0), without a period, or before the accounting date.
rt::Decimal wearFraction(std::string_view priorYears, const rt::Decimal& periodYears, std::int32_t accounted,
                         std::int32_t today);
struct Wear {
    std::string percent;  // "Начисленный износ:", two decimals
    std::string residual; // "Остаточная стоимость:", two decimals
    bool operator==(const Wear&) const = default;
};
Wear wear(std::string_view priorYears, const rt::Decimal& periodYears, std::int32_t accounted,
          const rt::Decimal& value, std::int32_t today);

// ---- Usage --------------------------------------------------------------------------------------

// The usage a device has had by averages since its commissioning: working days of a six-day week
// times the shifts, the uses per shift and the average duration of a use. 0 without a
// commissioning date.
rt::Decimal usageEstimate(std::int32_t commissioned, std::int32_t today, std::string_view perShift,
                          std::string_view shifts, std::string_view duration);

// What the card shows of the device's usage, one decimal each.
struct UsageShares {
    std::string byActual;  // ?PR1: prior actual usage and the log's total over the resource, in %
    std::string byAverage; // ?PR2: prior usage by averages and the estimate over the resource, in %
    std::string total;     // ?SUMALL: prior actual usage and the log's total
    bool operator==(const UsageShares&) const = default;
};
struct UsageFigures {
    std::string resource;     // AA15:ED
    long extensions = 0;      // the sum of the device's service-life extensions
    std::string priorActual;  // AA15:VYRF
    std::string logTotal;     // AA15:SUMALL
    std::string priorAverage; // AA15:VYRS
    rt::Decimal estimate;     // usageEstimate
};
// A resource of 0 gives both shares as 0.
UsageShares usageShares(const UsageFigures& figures);

// The line of statistical form 30: its code without trailing blanks, a blank and its name.
std::string form30Line(std::string_view code, std::string_view name);

} // namespace hospital::figures
