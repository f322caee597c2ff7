/*
 * Checks two helpers behind the frame's status display against tables of rows: the date text made
 * from a day number, and the interval accepted for its timer. Each row runs as its own test case,
 * so a failure points to one date or interval.
 */
#include "shell/frame_status.h"

#include <gtest/gtest.h>

#include "runtime/values/date_time.h"

namespace {

struct StatusRow {
    int year, month, day;
    const char* text;
};

class FrameStatusText : public ::testing::TestWithParam<StatusRow> {};

TEST_P(FrameStatusText, IsTheWeekdayAndTheLongDate)
{
    const StatusRow& r = GetParam();
    // The date passes through rt::dayNumber first, so a wrong day number fails here too.
    EXPECT_EQ(shell::frameStatusText(rt::dayNumber(r.year, r.month, r.day)), r.text);
}

// The seven rows cover each weekday once, with a leap day and a year's first and last days.
INSTANTIATE_TEST_SUITE_P(Days, FrameStatusText,
                         ::testing::Values(StatusRow{2024, 3, 15, "Пятница, Март 15, 2024"},
                                           StatusRow{2024, 3, 17, "Воскресенье, Март 17, 2024"},
                                           StatusRow{2024, 3, 18, "Понедельник, Март 18, 2024"},
                                           StatusRow{2025, 1, 1, "Среда, Январь 1, 2025"},
                                           StatusRow{2024, 2, 29, "Четверг, Февраль 29, 2024"},
                                           StatusRow{2024, 12, 31, "Вторник, Декабрь 31, 2024"},
                                           StatusRow{2024, 11, 30, "Суббота, Ноябрь 30, 2024"}));

struct TimerRow {
    int given, used;
};

class FrameTimer : public ::testing::TestWithParam<TimerRow> {};

TEST_P(FrameTimer, KeepsOneToAHundredHundredthsElseOneSecond)
{
    EXPECT_EQ(shell::normalisedTimerInterval(GetParam().given), GetParam().used);
}

// Out-of-range values fall back to 100 instead of the nearest limit: -1 gives 100, not 1.
INSTANTIATE_TEST_SUITE_P(Intervals, FrameTimer,
                         ::testing::Values(TimerRow{0, 100}, TimerRow{1, 1}, TimerRow{50, 50},
                                           TimerRow{100, 100}, TimerRow{101, 100}, TimerRow{-1, 100},
                                           TimerRow{6000, 100}));

} // namespace
