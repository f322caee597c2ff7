/*
 * Settles the fate of one period from its neighbour's dates and marks alone.
 */
#include "runtime/data/period_rule.h"

namespace rt {

PeriodVerdict judgePeriod(const Period& current, const Period& later)
{
    if (current.marked && current.end == 0) {
        if (later.marked)
            return {current.reason == later.reason ? PeriodVerdict::Goes : PeriodVerdict::Stays};
        const std::int64_t end = later.start - 1;
        // Start 10 before a later start of 15 closes at 14 with 5 days.
        return {PeriodVerdict::Closes, end < current.start ? current.start : end, end - current.start + 1};
    }
    if (later.start < current.end || (later.start == current.start && later.end != current.end))
        return {PeriodVerdict::Goes};
    return {};
}

} // namespace rt
