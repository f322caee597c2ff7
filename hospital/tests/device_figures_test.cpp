// The device card's computed figures as tables of cases: the year of release, the calendar day of
// the year of release, the wear and residual value, the usage shares and the estimate by averages.
#include "hospital/device_figures.h"

#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace hospital::figures {
namespace {

// A fixed day keeps the expected months and years from changing with the real date.
const std::int32_t Today = rt::dayNumber(2026, 3, 10);

TEST(ReleaseYear, FaultsCountedAsTheMessagesShown)
{
    struct Case {
        const char* text;
        // The number of faults found, not a yes or no: "abc" and "15-06-2010" give two each.
        int faults;
    };
    // An empty text and leading blanks are accepted. The given year 2026 is itself allowed and
    // 2027 is not; 1799 and the year 1700 in a full date are too early.
    for (const Case c :
         {Case{"2010", 0}, Case{"15.06.2010", 0}, Case{"", 0}, Case{"  2026", 0}, Case{"1799", 1},
          Case{"2027", 1}, Case{"2010a", 1}, Case{"15-06-2010", 2}, Case{"01.01.1700", 1}, Case{"abc", 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(releaseYearFaults(c.text, 2026), c.faults);
    }
}

TEST(ReleaseYear, CalendarOpensOnTheTextsDayOrItsYear)
{
    struct Case {
        const char* text;
        std::int32_t day;
    };
    // A bare year opens on its 1 January. Text without a usable date falls back to 1 January of
    // today's year, not to today.
    for (const Case c :
         {Case{"15.06.2010", rt::dayNumber(2010, 6, 15)}, Case{"2010", rt::dayNumber(2010, 1, 1)},
          Case{"", rt::dayNumber(2026, 1, 1)}, Case{"abc", rt::dayNumber(2026, 1, 1)}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(releaseCalendarDay(c.text, Today), c.day);
    }
    EXPECT_EQ(releaseDateText(rt::dayNumber(2024, 3, 5)), "05.03.2024");
    // Day 0 stands for no date and gives an empty text.
    EXPECT_EQ(releaseDateText(0), "");
}

TEST(Wear, FractionOfThePeriodSinceTheAccountingDate)
{
    struct Case {
        const char* name;
        const char* prior;
        const char* period;
        std::int32_t accounted;
        const char* value;
        Wear shown;
    };
    // July 2024 to March 2026 is 20 months of 60: 33.33 percent, leaving 400.00 of 600. The
    // rounded percentage would leave 400.02. Prior wear is in years: 12 + 12 months of 60 make
    // 40.00. Wear stops at 100 and does not go below 0, and a period of 0 gives none.
    for (const Case& c : {
             Case{"20 months", "", "5", rt::dayNumber(2024, 7, 1), "600", {"33.33", "400.00"}},
             Case{"70 months", "", "5", rt::dayNumber(2020, 5, 1), "600", {"100.00", "0.00"}},
             Case{"prior wear counts", "1", "5", rt::dayNumber(2025, 3, 1), "600", {"40.00", "360.00"}},
             Case{"no accounting date", "", "5", 0, "600", {"0.00", "600.00"}},
             Case{"no period", "", "0", rt::dayNumber(2024, 7, 1), "600", {"0.00", "600.00"}},
             Case{"accounted later", "", "5", rt::dayNumber(2027, 1, 1), "600", {"0.00", "600.00"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wear(c.prior, numberOf(c.period), c.accounted, numberOf(c.value), Today), c.shown);
    }
}

TEST(Usage, SharesOfTheResourceAndTheTotal)
{
    struct Case {
        const char* name;
        UsageFigures figures;
        UsageShares shown;
    };
    const rt::Decimal none = rt::Decimal::fromInt(0);
    // (100 + 150) / 1000 is 25.0 percent; an extension of 500 makes it 250 / 1500, or 16.7. The
    // averages add 46 + 54 for 10.0. Without a resource both shares are 0.0, but the total of
    // 250.0 remains.
    for (const Case& c : {
             Case{"by actual figures", {"1000", 0, "100", "150", "", none}, {"25.0", "0.0", "250.0"}},
             Case{"with an extension", {"1000", 500, "100", "150", "", none}, {"16.7", "0.0", "250.0"}},
             Case{"by averages", {"1000", 0, "", "", "46", rt::Decimal::fromInt(54)}, {"0.0", "10.0", "0.0"}},
             Case{"no resource", {"", 0, "100", "150", "20", none}, {"0.0", "0.0", "250.0"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usageShares(c.figures), c.shown);
    }
}

TEST(Usage, EstimateByAveragesSinceCommissioning)
{
    struct Case {
        const char* name;
        std::int32_t commissioned;
        const char* perShift;
        const char* shifts;
        const char* duration;
        const char* estimate;
    };
    // 3 * 2 * 1.5 is 9, and a date seven days back yields 54, six times that. A missing date or a
    // blank figure gives 0.
    for (const Case c : {Case{"a week", Today - 7, "3", "2", "1.5", "54"},
                         Case{"no commissioning date", 0, "3", "2", "1.5", "0"},
                         Case{"blank figures", Today - 7, "", "2", "1.5", "0"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usageEstimate(c.commissioned, Today, c.perShift, c.shifts, c.duration).toString(),
                  c.estimate);
    }
}

TEST(Form30, CodeBlankAndName)
{
    // The code's trailing blanks shrink to the single one before the name.
    EXPECT_EQ(form30Line("1234  ", "Аппараты ИВЛ"), "1234 Аппараты ИВЛ");
}

} // namespace
} // namespace hospital::figures
