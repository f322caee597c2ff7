// The rule that tidies periods (a device's periods of use, say), apart from any table: each period
// is judged by the next one of its group in the walk that reads them backwards. Pure, so that the
// statements of TableTransfer::tidyPeriods and the walk record by record judge alike, and a test
// states the rule case by case without a data file.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// A period as the rule sees it: from start to end (0 while it is open), marked as out of use when
// marked is set, for reason.
struct Period {
    std::int64_t start = 0, end = 0;
    bool marked = false;
    std::string reason;
};

// What becomes of a period: it stays, goes, or is closed with the end and count of days given (as
// computed: a record cuts them to its fields).
struct PeriodVerdict {
    enum Fate { Stays, Goes, Closes };
    Fate fate = Stays;
    std::int64_t end = 0, days = 0;
    bool operator==(const PeriodVerdict&) const = default;
};

// The verdict on current judged by later, the next period of its group. An open marked period goes
// when later is marked too for the same reason, stays when the reason differs, and otherwise is
// closed the day before later starts, its days counted to that day and its end raised to its start
// when it would fall before it. Any other period goes when later starts before it ends, or both
// start the same day with different ends.
PeriodVerdict judgePeriod(const Period& current, const Period& later);

// The marks (marked and reason) the verdict reads: current's only while it is open, later's only
// when current is an open marked period. A reader may look them up then alone.
inline bool currentMarksCount(const Period& current)
{
    return current.end == 0;
}
inline bool laterMarksCount(const Period& current)
{
    return current.end == 0 && current.marked;
}

} // namespace rt
