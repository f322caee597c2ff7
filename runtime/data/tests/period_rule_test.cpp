#include "runtime/data/period_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace rt {
namespace {

using V = PeriodVerdict;

struct PeriodCase {
    const char* what;
    Period current, later;
    PeriodVerdict verdict;
};

// Days as day numbers: 100 is the first day of a period, 0 as its end an open one.
const std::vector<PeriodCase> cases = {
    {"closed, later starts after it ends", {100, 120, false, ""}, {121, 0, false, ""}, {}},
    {"closed, later starts the day it ends", {100, 120, false, ""}, {120, 130, false, ""}, {}},
    {"closed, later starts before it ends", {100, 120, false, ""}, {119, 0, false, ""}, {V::Goes}},
    {"closed, same start, other end", {100, 120, false, ""}, {100, 130, false, ""}, {V::Goes}},
    {"closed, the same period again", {100, 120, false, ""}, {100, 120, false, ""}, {V::Goes}},
    {"open unmarked, later starts the same day", {100, 0, false, ""}, {100, 130, false, ""}, {V::Goes}},
    {"open unmarked, same start, also open", {100, 0, false, ""}, {100, 0, false, ""}, {}},
    {"open unmarked, later starts after it", {100, 0, false, ""}, {150, 0, false, ""}, {}},
    {"open marked, later marked for the same reason",
     {100, 0, true, "ремонт"},
     {150, 0, true, "ремонт"},
     {V::Goes}},
    {"open marked, later marked for another reason", {100, 0, true, "ремонт"}, {150, 0, true, "списан"}, {}},
    {"open marked, later unmarked: closed the day before",
     {100, 0, true, "ремонт"},
     {150, 0, false, ""},
     {V::Closes, 149, 50}},
    {"open marked, later starts the same day: the end stays at the start",
     {100, 0, true, "ремонт"},
     {100, 0, false, ""},
     {V::Closes, 100, 0}},
    {"open marked, later starts before it: end raised, days as counted",
     {100, 0, true, "ремонт"},
     {90, 95, false, ""},
     {V::Closes, 100, -10}},
    // A closed period is judged by its dates alone, marks aside.
    {"closed marked, later marked for the same reason",
     {100, 120, true, "ремонт"},
     {130, 0, true, "ремонт"},
     {}},
};

TEST(PeriodRule, JudgesEachPeriodByTheNextOfItsGroup)
{
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PeriodVerdict v = judgePeriod(c.current, c.later);
        EXPECT_EQ(v.fate, c.verdict.fate);
        EXPECT_EQ(v.end, c.verdict.end);
        EXPECT_EQ(v.days, c.verdict.days);
    }
}

// The marks a reader must look up before the verdict: whatever marks it leaves unread, the verdict
// is the same as with every mark known.
TEST(PeriodRule, ReadsTheMarksItSaysItReads)
{
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        Period current = c.current, later = c.later;
        if (!currentMarksCount(current))
            current.marked = !current.marked, current.reason = "?";
        if (!laterMarksCount(c.current))
            later.marked = !later.marked, later.reason = "?";
        EXPECT_EQ(judgePeriod(current, later), c.verdict);
    }
}

} // namespace
} // namespace rt
