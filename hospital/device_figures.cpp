// The device card's computed figures: year of release, wear, usage shares and the form-30 line.
#include "hospital/device_figures.h"

#include "library/equipment/release_year.h"

#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <cctype>
#include <cstdlib>

namespace hospital::figures {

namespace {

const rt::Decimal Zero = rt::Decimal::fromInt(0);
const rt::Decimal One = rt::Decimal::fromInt(1);
const rt::Decimal Hundred = rt::Decimal::fromInt(100);

// a / b, 0 when b is 0.
rt::Decimal quotient(const rt::Decimal& a, const rt::Decimal& b)
{
    if (b == Zero)
        return Zero;
    // A division that yields no value also counts as 0, so callers always get a usable number.
    return rt::Decimal::divide(a, b).value_or(Zero);
}

} // namespace

rt::Decimal numberOf(std::string_view text)
{
    std::string t(rt::clip(text));
    // For a text of blanks only, the search returns npos and the erase empties the string.
    t.erase(0, t.find_first_not_of(' '));
    return rt::Decimal::parse(t).value_or(Zero);
}

int releaseYearFaults(std::string_view text, int currentYear)
{
    std::string t(rt::clip(text));
    t.erase(0, t.find_first_not_of(' '));
    int faults = 0;
    const long year = lib::releaseYear(t);
    // A blank text skips the year check and has no characters to test below, so it gives 0.
    // "1799a" gives 2: the year is too early and the letter adds one.
    if (!t.empty() && (year < 1800 || year > currentYear))
        ++faults;
    for (const char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') {
            // Stops at the first bad character, so several still add only one fault.
            ++faults;
            break;
        }
    return faults;
}

std::int32_t releaseCalendarDay(std::string_view text, std::int32_t today)
{
    std::string t(rt::clip(text));
    t.erase(0, t.find_first_not_of(' '));
    // A dot alone decides for the date reading; a result that is no number becomes day 0 through
    // atol, without falling back to the year.
    if (t.find('.') != std::string::npos)
        return std::int32_t(std::atol(rt::deformatValue(t, "@D06.b").c_str()));
    const long year = lib::releaseYear(t);
    if (year > 0)
        return rt::dayNumber(int(year), 1, 1);
    return rt::dayNumber(rt::civilDate(today).year, 1, 1);
}

std::string releaseDateText(std::int32_t day)
{
    if (day <= 0)
        return {};
    return rt::formatValue(std::to_string(day), "@D06.b");
}

rt::Decimal wearFraction(std::string_view priorYears, const rt::Decimal& periodYears, std::int32_t accounted,
                         std::int32_t today)
{
    if (accounted <= 0 || periodYears == Zero)
        return Zero;
    const rt::CivilDate now = rt::civilDate(today);
    const rt::CivilDate from = rt::civilDate(accounted);
    // Counts calendar months and ignores the day of the month. With 2 prior years, accounted in
    // September 2020 and today in March 2024: (2 + 4) * 12 - 6 = 66.
    const rt::Decimal months =
        (numberOf(priorYears) + rt::Decimal::fromInt(now.year - from.year)) * rt::Decimal::fromInt(12) +
        rt::Decimal::fromInt(now.month - from.month);
    if (months < Zero)
        return Zero;
    const rt::Decimal fraction = quotient(months, periodYears * rt::Decimal::fromInt(12));
    // Capped at 1 so that a device past its period keeps a residual of 0, not a negative one. 66
    // months of a 10-year period give 66 / 120 = 0.55.
    return One < fraction ? One : fraction;
}

Wear wear(std::string_view priorYears, const rt::Decimal& periodYears, std::int32_t accounted,
          const rt::Decimal& value, std::int32_t today)
{
    const rt::Decimal fraction = wearFraction(priorYears, periodYears, accounted, today);
    // The residual uses the unrounded fraction, not the printed percent: 0.55 of a value of 12000
    // shows "55.00" and "5400.00".
    return {(fraction * Hundred).toFixed(2), ((One - fraction) * value).toFixed(2)};
}

rt::Decimal usageEstimate(std::int32_t commissioned, std::int32_t today, std::string_view perShift,
                          std::string_view shifts, std::string_view duration)
{
    if (commissioned <= 0)
        return Zero;
    // Six sevenths of the calendar days, fractions kept: 70 days give 60.
    const rt::Decimal workingDays = quotient(
        rt::Decimal::fromInt(today - commissioned) * rt::Decimal::fromInt(6), rt::Decimal::fromInt(7));
    // One blank or unreadable factor makes the whole estimate 0.
    return workingDays * numberOf(perShift) * numberOf(shifts) * numberOf(duration);
}

UsageShares usageShares(const UsageFigures& f)
{
    const rt::Decimal resource = numberOf(f.resource) + rt::Decimal::fromInt(f.extensions);
    const rt::Decimal actual = numberOf(f.priorActual) + numberOf(f.logTotal);
    const rt::Decimal average = numberOf(f.priorAverage) + f.estimate;
    // Unlike wear, the shares are not capped and pass 100 once usage exceeds the resource.
    // Resource 900 with extensions 100 and actual usage 200 + 50 gives "25.0" and total "250.0".
    return {(quotient(actual, resource) * Hundred).toFixed(1),
            (quotient(average, resource) * Hundred).toFixed(1), actual.toFixed(1)};
}

std::string form30Line(std::string_view code, std::string_view name)
{
    return std::string(rt::clip(code)) + " " + std::string(rt::clip(name));
}

} // namespace hospital::figures
