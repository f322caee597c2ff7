// The rules of a usage log entry as tables: the derived values, the refresh and its labels, a new
// entry's defaults, the checks of OK with the collisions, and the device's running total.
#include "hospital/usage_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/values/date_time.h"

namespace {

using namespace hospital::usage;

// Every date in these tables is a day of March 2026, so a case can give plain day numbers that
// still compare in calendar order.
std::int32_t march(int day)
{
    return rt::dayNumber(2026, 3, day);
}

// The defaults pass the checks of OK: one application and an operating time of 10. A case that
// wants a refusal spoils just the one value it is about.
Entry usage(int from, int to, int shift, const char* time = "10")
{
    Entry e;
    // Zero is kept as zero and not passed through march, because a date of 0 means no date; an end
    // of 0 is what makes an entry an open period.
    e.dt = from ? march(from) : 0;
    e.dk = to ? march(to) : 0;
    e.nsm = shift;
    e.kol = 1;
    e.sumCli = time;
    return e;
}

// Starts from a usage entry and turns it into a valid downtime: no applications, no operating
// time, and a reason, since OK refuses a downtime without one.
Entry downtime(int from, int to, int shift = 1)
{
    Entry e = usage(from, to, shift, "0");
    e.downtime = true;
    e.kol = 0;
    e.prichina = "Ремонт";
    return e;
}

// ---- Derived values ---------------------------------------------------------------------------

TEST(UsageRules, ApplicationCountOfASingleDayAndAPeriod)
{
    // On a single day the third argument is the shift's number, not a count, so shift 3 leaves the
    // 20 applications as they are.
    EXPECT_EQ(applicationCount(march(1), march(1), 3, 20), 20);
    // In a period the same argument is the number of worked shifts and multiplies: 5 x 20 = 100.
    EXPECT_EQ(applicationCount(march(1), march(10), 5, 20), 100);
    // A period with no shifts entered yet falls back to the plain count, so the product does not
    // drop to 0.
    EXPECT_EQ(applicationCount(march(1), march(10), 0, 20), 20);
    EXPECT_EQ(applicationCount(march(5), 0, 4, 3), 12); // an open period counts its shifts
}

TEST(UsageRules, AverageTimesApplicationsThenMoreShifts)
{
    // 3 applications of 20 on a single shift give 60; 5 worked shifts of a period give 300.
    Entry e = usage(1, 1, 1, "");
    // The order is shift first, then applications: shift 1, 3 applications.
    Spins spins{1, 3};
    e.minCli = "20";
    // The spin values win over the entry's own: kol was 1 from the helper and becomes 3, and 20 x
    // 3 gives 60.
    fromCounts(e, spins);
    EXPECT_EQ(e.sumCli, "60");
    EXPECT_EQ(e.kol, 3);
    // Moving the end past the start turns the entry into a period, so the next call multiplies by
    // the shifts as well: 20 x 3 x 5 = 300.
    e.dk = march(5);
    fromCounts(e, Spins{5, 3});
    EXPECT_EQ(e.sumCli, "300");
    EXPECT_EQ(e.nsm, 5);
    EXPECT_EQ(e.tek, ""); // R5 leaves the readings alone
}

// One row of the counter rule: the entry before the call, then the values expected after it. kol
// serves as input and also as the value the spins must show.
struct CounterCase {
    const char* name;
    const char* pred;
    const char* tek;
    // The average before the call. It matters just when there is no counter; with readings present
    // it is overwritten, as the row "below" shows by turning 7 into 0.
    const char* minCli;
    int kol;
    const char* sumCli; // after R2
    const char* tekAfter;
    const char* minCliAfter;
};

class Counter : public ::testing::TestWithParam<CounterCase> {};

// The entry is a single day of shift 1, so the shift count never multiplies and the rows depend on
// the readings, the average and the applications alone.
TEST_P(Counter, DerivesTheOperatingTime)
{
    const CounterCase& c = GetParam();
    Entry e = usage(1, 1, 1, "");
    e.pred = c.pred;
    e.tek = c.tek;
    e.minCli = c.minCli;
    e.kol = c.kol;
    Spins spins;
    fromCounter(e, spins);
    EXPECT_EQ(e.sumCli, c.sumCli);
    EXPECT_EQ(e.tek, c.tekAfter);
    EXPECT_EQ(e.minCli, c.minCliAfter);
    // The rule also copies the entry's count and shift into the spins, so that the controls and
    // the entry agree afterwards.
    EXPECT_EQ(spins.kol, c.kol);
    EXPECT_EQ(spins.nsm, 1);
}

// In "difference" 1560.5 - 1500 = 60.5, and over 2 applications the average is 30.25. With no
// applications the average is 0, which avoids a division by zero, while the time of 10 is still
// kept. Negative readings count as no progress: -3 is above -5, yet the time is 0 and the current
// reading goes back to -5.
INSTANTIATE_TEST_SUITE_P(UsageRules, Counter,
                         ::testing::Values(
                             // a reading below the previous one becomes it, and the time is 0
                             CounterCase{"below", "1500", "1400", "7", 2, "0", "1500", "0"},
                             CounterCase{"difference", "1500", "1560.5", "0", 2, "60.5", "1560.5", "30.25"},
                             // exact decimal difference, no binary noise
                             CounterCase{"exact", "0.1", "0.3", "0", 1, "0.2", "0.3", "0.2"},
                             // without a counter the time comes from the average
                             CounterCase{"noCounter", "", "", "12.5", 4, "50", "", "12.5"},
                             // the average of a third is kept to three decimals, rounded half away from zero
                             CounterCase{"third", "0", "10", "0", 3, "10", "10", "3.333"},
                             CounterCase{"half", "0", "0.002", "0", 4, "0.002", "0.002", "0.001"},
                             CounterCase{"noApplications", "100", "110", "5", 0, "10", "110", "0"},
                             CounterCase{"negativeReadings", "-5", "-3", "0", 1, "0", "-5", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A typed total is spread both ways: 1000 + 80 gives the current reading 1080, and 80 over 4
// applications gives the average 20.
TEST(UsageRules, TotalTypedMovesTheCurrentReading)
{
    Entry e = usage(1, 1, 1, "80");
    e.kol = 4;
    e.pred = "1000";
    e.tek = "1010";
    fromTotal(e);
    EXPECT_EQ(e.tek, "1080");
    EXPECT_EQ(e.minCli, "20");
    // A current reading of 0 is taken as no counter in use, so it stays 0 and does not become 1000
    // + 40; the average still follows, 40 / 4 = 10.
    e.tek = "0";
    e.sumCli = "40";
    fromTotal(e);
    EXPECT_EQ(e.tek, "0");
    EXPECT_EQ(e.minCli, "10");
}

// The average goes first into the total, 20 x 3 = 60, and the total then into the reading, 100 +
// 60 = 160. The earlier reading of 120 is replaced and has no say in the result.
TEST(UsageRules, AverageTypedMovesTheTotalAndTheReading)
{
    Entry e = usage(1, 1, 1, "");
    e.kol = 3;
    e.minCli = "20";
    e.pred = "100";
    e.tek = "120";
    fromAverage(e);
    EXPECT_EQ(e.sumCli, "60");
    EXPECT_EQ(e.tek, "160");
}

TEST(UsageRules, CopyStartsCountingFromTheDeviceTotal)
{
    // The device's total is the sum of two stored texts; a blank one counts as 0, so two blanks
    // give "0" and not an empty text.
    EXPECT_EQ(deviceTotal("100.5", "20"), "120.5");
    EXPECT_EQ(deviceTotal("", ""), "0");
    Entry e = usage(1, 1, 1, "33");
    e.minCli = "11";
    e.kol = 3;
    Spins spins;
    // Both readings receive the same total, so their difference is 0, and the earlier time of 33
    // and average of 11 must go with it.
    copyTotal(e, spins, "120.5");
    EXPECT_EQ(e.pred, "120.5");
    EXPECT_EQ(e.tek, "120.5");
    EXPECT_EQ(e.sumCli, "0");
    EXPECT_EQ(e.minCli, "0");
}

// ---- Refresh and labels -----------------------------------------------------------------------

struct LabelCase {
    const char* name;
    Entry entry;
    const char* kol;
    const char* sumCli;
    const char* nsm;
    // The highest value the shift control may take: 4 when it holds a shift's number, 99999 when
    // it holds a count of shifts.
    std::int32_t bound;
    // The shift after the refresh, which may differ from the one given because a number above the
    // bound is reset.
    std::int32_t shiftAfter;
};

class Refresh : public ::testing::TestWithParam<LabelCase> {};

// The shift is checked in the entry and in the spins, because a reset that reached just one of
// them would leave the control and the record apart.
TEST_P(Refresh, LabelsAndBoundByTheKindOfEntry)
{
    const LabelCase& c = GetParam();
    // A copy, because the refresh changes the entry and the case is const.
    Entry e = c.entry;
    Spins spins;
    const Labels labels = refresh(e, spins);
    EXPECT_EQ(labels.kol, c.kol);
    EXPECT_EQ(labels.sumCli, c.sumCli);
    EXPECT_EQ(labels.nsm, c.nsm);
    EXPECT_EQ(labels.nsmMax, c.bound);
    EXPECT_EQ(e.nsm, c.shiftAfter);
    EXPECT_EQ(spins.nsm, c.shiftAfter);
}

// The two wordings for a period and the two for a single day. Usage and downtime share them; the
// kinds differ just in the shift label of a period.
const char* const PeriodKol = "Среднее количество применений за смену:";
const char* const PeriodSum = "Суммарная наработка за период:";
const char* const DayKol = "Количество применений за смену:";
const char* const DaySum = "Суммарная наработка за смену*:";

// An entry takes the period labels when its end is after its start. An open period and an end
// before the start are labelled as a single day, with the bound 4: shift 7 becomes 1, while shift
// 2 is within the bound and stays. This differs from applicationCount, where an open period does
// multiply by its shifts.
INSTANTIATE_TEST_SUITE_P(
    UsageRules, Refresh,
    ::testing::Values(LabelCase{"usagePeriod", usage(1, 10, 12), PeriodKol, PeriodSum,
                                "Количество отработанных смен за период:", 99999, 12},
                      LabelCase{"downtimePeriod", downtime(1, 10, 12), PeriodKol, PeriodSum,
                                "Количество смен простоя:", 99999, 12},
                      LabelCase{"singleDay", usage(1, 1, 3), DayKol, DaySum, "Номер смены:", 4, 3},
                      // shift 5 left after the end was moved back to the start becomes 1
                      LabelCase{"shiftFive", usage(1, 1, 5), DayKol, DaySum, "Номер смены:", 4, 1},
                      LabelCase{"openPeriod", downtime(5, 0, 7), DayKol, DaySum, "Номер смены:", 4, 1},
                      LabelCase{"endBeforeStart", usage(5, 3, 2), DayKol, DaySum, "Номер смены:", 4, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each kind of entry loses the other's values: a downtime its applications and average, a usage
// entry its reason and the reason's code. Otherwise switching the kind on the form would store
// leftovers of the previous one.
TEST(UsageRules, RefreshClearsWhatTheKindOfEntryDoesNotUse)
{
    Entry d = downtime(1, 3);
    d.kol = 4;
    d.minCli = "9";
    d.ini = 2;
    Spins spins;
    refresh(d, spins);
    EXPECT_EQ(d.kol, 0);
    EXPECT_EQ(d.minCli, "0");
    // The code and the text of the reason belong to a downtime, so here the refresh must leave
    // them as they are.
    EXPECT_EQ(d.ini, 2);
    EXPECT_EQ(d.prichina, "Ремонт");

    Entry u = usage(1, 1, 1);
    u.ini = 3;
    u.prichina = "Ремонт";
    refresh(u, spins);
    EXPECT_EQ(u.ini, 0);
    EXPECT_EQ(u.prichina, "");
}

TEST(UsageRules, OpenPeriodNotice)
{
    EXPECT_EQ(openPeriodNotice(march(5)), "Есть неоконченный период простоя от 05.03.2026 !");
}

// ---- A new entry ------------------------------------------------------------------------------

TEST(UsageRules, FirstEntryOfADeviceIsTodayShiftOne)
{
    // With an empty log there is no last end to go on from, so today, passed in as the second
    // argument, serves as the start and the end.
    const History h = scanHistory({}, march(20));
    const Entry e = newEntry(h);
    EXPECT_EQ(e.dt, march(20));
    EXPECT_EQ(e.dk, march(20));
    EXPECT_EQ(e.nsm, 1);
    EXPECT_EQ(e.kol, 1);
    EXPECT_EQ(e.pred, "");
    EXPECT_EQ(e.tek, "");
    // Zero stands for no unfinished period.
    EXPECT_EQ(h.openStart, 0);
}

TEST(UsageRules, NextEntryStartsOnTheLastEndWithTheLastReading)
{
    Entry last = usage(1, 10, 5);
    last.tek = "1500";
    Entry earlier = usage(1, 1, 1);
    earlier.tek = "900";
    // The newest start must come first, the order in which the form reads the log. The open
    // downtime has no end, so the last end and the last reading come from the entry behind it: 10
    // March and 1500, not 900.
    std::vector<Entry> newestFirst{downtime(12, 0), last, earlier};
    const History h = scanHistory(newestFirst, march(20));
    EXPECT_EQ(h.lastEnd, march(10));
    EXPECT_EQ(h.lastReading, "1500");
    EXPECT_EQ(h.openStart, march(12));
    const Entry e = newEntry(h);
    EXPECT_EQ(e.dt, march(10));
    EXPECT_EQ(e.dk, march(10));
    EXPECT_EQ(e.pred, "1500");
    EXPECT_EQ(e.tek, "1500");
    // Previous and current reading are both 1500, so refreshing a new entry derives a time of 0
    // until the user enters a higher reading.
    Entry shown = e;
    Spins spins;
    refresh(shown, spins);
    EXPECT_EQ(shown.sumCli, "0");
}

// When no entry has an end, the last end falls back to today, 20 March. Of several open entries
// the newest start is reported, the 3rd and not the 1st.
TEST(UsageRules, OnlyOpenEntriesGiveNoEndDate)
{
    const std::vector<Entry> open{downtime(3, 0), downtime(1, 0)};
    const History h = scanHistory(open, march(20));
    EXPECT_EQ(h.lastEnd, march(20));
    EXPECT_EQ(h.openStart, march(3));
}

// ---- OK and collisions ------------------------------------------------------------------------

struct OkCase {
    const char* name;
    Entry entry;
    // The device's log as the check sees it. When an entry is being changed, its stored form is
    // among these.
    std::vector<Entry> others;
    OkContext ctx;
    // An empty text is not the same as nullptr: it means a refusal without a message, where just
    // the focus tells the user what to fill in.
    const char* message; // nullptr: accepted
    // Compared for refusals alone; in accepted cases it is a filler.
    Focus focus;
};

class Ok : public ::testing::TestWithParam<OkCase> {};

TEST_P(Ok, ChecksInOrder)
{
    const OkCase& c = GetParam();
    // checkOk may write to the entry, as it blanks the worker's number, so it gets a copy.
    Entry e = c.entry;
    const auto refusal = checkOk(e, c.others, c.ctx);
    if (!c.message) {
        // The message is read just when the expectation has failed, that is when a refusal exists.
        EXPECT_FALSE(refusal) << refusal->message;
        return;
    }
    // ASSERT leaves the test here if there is no refusal, which keeps the lines below from reading
    // an empty optional.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, c.message);
    EXPECT_EQ(refusal->focus, c.focus);
}

// Blanks instead of an empty text, to show that a reason made of spaces counts as none.
Entry withoutReason(Entry e)
{
    e.prichina = "  ";
    return e;
}

// Equal readings with a time of 0. Having a counter is what sends the focus to the current reading
// and not to the average.
Entry withCounter(Entry e)
{
    e.sumCli = "0";
    e.pred = "1500";
    e.tek = "1500";
    return e;
}

// The fields are the request, the start of the open downtime, and the start and end the entry had
// when the form opened.
const OkContext Insert{Request::Insert, 0, 0, 0};
// Opening dates of 0 match none of the listed entries, so nothing is skipped. In
// "downtimeSameShiftOnChange" the acceptance therefore comes from the request being a change.
const OkContext ChangeAnywhere{Request::Change, 0, 0, 0};

OkContext changeOf(int from, int to)
{
    return {Request::Change, 0, march(from), march(to)};
}

OkContext insertWhileOpen(int from)
{
    return {Request::Insert, march(from), 0, 0};
}

// Usage entries may share a day if their shifts differ and are at most 4; a period may not touch
// any other usage day. A downtime may lie wholly inside a usage period but not inside another
// downtime or partly across a period's edge. While a downtime from the 5th is open, a new entry
// must have an end strictly before it: the 4th passes, the 5th does not. In
// "changeMovedOntoAnother" the entry of 1 to 10 is skipped as its own, and the collision is with 9
// to 12.
INSTANTIATE_TEST_SUITE_P(
    UsageRules, Ok,
    ::testing::Values(
        OkCase{"endBeforeStart",
               usage(5, 3, 1),
               {},
               Insert,
               "Дата окончания меньше даты начала!",
               Focus::EndButton},
        OkCase{"noReason", withoutReason(downtime(1, 2)), {}, Insert, "Нет причины!", Focus::Reason},
        OkCase{"noTimeNoCounter", usage(1, 1, 1, "0"), {}, Insert, "", Focus::Average},
        OkCase{"noTimeWithCounter", withCounter(usage(1, 1, 1)), {}, Insert, "", Focus::CurrentReading},
        OkCase{"negativeTime", usage(1, 1, 1, "-3"), {}, Insert, "", Focus::Average},
        OkCase{"firstEntry", usage(1, 1, 1), {}, Insert, nullptr, Focus::Unchanged},
        // two shifts of one day
        OkCase{"secondShift", usage(5, 5, 2), {usage(5, 5, 1)}, Insert, nullptr, Focus::Unchanged},
        OkCase{"sameShift",
               usage(5, 5, 2),
               {usage(5, 5, 1), usage(5, 5, 2)},
               Insert,
               "Пересечение рабочих смен!",
               Focus::EndButton},
        OkCase{"shiftAboveFour",
               usage(5, 5, 5),
               {usage(5, 5, 1)},
               Insert,
               "Пересечение рабочих смен!",
               Focus::EndButton},
        OkCase{"periodOverADay",
               usage(1, 10, 3),
               {usage(5, 5, 1)},
               Insert,
               "Пересечение рабочего периода!",
               Focus::EndButton},
        OkCase{"dayInAPeriod",
               usage(5, 5, 1),
               {usage(1, 10, 3)},
               Insert,
               "Пересечение рабочего периода!",
               Focus::EndButton},
        OkCase{"periodsApart", usage(11, 20, 3), {usage(1, 10, 3)}, Insert, nullptr, Focus::Unchanged},
        // a change skips the entries with its opening dates
        OkCase{"changeSkipsItself",
               usage(1, 10, 4),
               {usage(1, 10, 3)},
               changeOf(1, 10),
               nullptr,
               Focus::Unchanged},
        OkCase{"changeMovedOntoAnother",
               usage(9, 12, 4),
               {usage(1, 10, 3), usage(9, 12, 1)},
               changeOf(1, 10),
               "Пересечение рабочего периода!",
               Focus::EndButton},
        // downtimes
        OkCase{"downtimeInUsage", downtime(3, 4), {usage(1, 10, 5)}, Insert, nullptr, Focus::Unchanged},
        OkCase{"downtimeInDowntime",
               downtime(3, 4),
               {downtime(1, 10)},
               Insert,
               "2 Пересечение периода",
               Focus::Unchanged},
        OkCase{"downtimeSameShift",
               downtime(3, 3),
               {usage(3, 3, 1)},
               Insert,
               "1 Пересечение периода",
               Focus::Unchanged},
        OkCase{"downtimeSameShiftOnChange",
               downtime(3, 3),
               {usage(3, 3, 1)},
               ChangeAnywhere,
               nullptr,
               Focus::Unchanged},
        OkCase{"downtimeOtherShift", downtime(3, 3, 2), {usage(3, 3, 1)}, Insert, nullptr, Focus::Unchanged},
        OkCase{"downtimeOverlap",
               downtime(8, 12),
               {usage(1, 10, 5)},
               Insert,
               "3 Пересечение периода",
               Focus::Unchanged},
        OkCase{"openBeforeLater",
               downtime(1, 0),
               {usage(10, 10, 1)},
               Insert,
               "4 Пересечение периода",
               Focus::Unchanged},
        OkCase{"openAfterEarlier", downtime(12, 0), {usage(10, 10, 1)}, Insert, nullptr, Focus::Unchanged},
        // while a downtime from the 5th is open
        OkCase{"openNeedsEnd",
               downtime(1, 0),
               {},
               insertWhileOpen(5),
               "Дата окончания обязательна!",
               Focus::EndButton},
        OkCase{"usageOpenNeedsEnd",
               usage(1, 0, 1),
               {},
               insertWhileOpen(5),
               "Дата окончания обязательна!",
               Focus::EndButton},
        OkCase{"endOnOpenStart",
               downtime(1, 5),
               {},
               insertWhileOpen(5),
               "Дата окончания больше даты начала неоконченного простоя!",
               Focus::EndButton},
        OkCase{"endBeforeOpenStart", usage(1, 4, 3), {}, insertWhileOpen(5), nullptr, Focus::Unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is handled after the time check, so a refused entry keeps its number although its name
// is blank as well.
TEST(UsageRules, BlankNameBlanksTheNumberOnlyPastTheTimeCheck)
{
    Entry refused = usage(1, 1, 1, "0");
    refused.idv = "77";
    ASSERT_TRUE(checkOk(refused, {}, Insert));
    EXPECT_EQ(refused.idv, "77");

    Entry blank = usage(1, 1, 1);
    blank.fio = "   ";
    blank.idv = "77";
    EXPECT_FALSE(checkOk(blank, {}, Insert));
    EXPECT_EQ(blank.idv, "");

    Entry named = usage(1, 1, 1);
    named.fio = "Иванов И.П.";
    named.idv = "77";
    // With a name present the number stays, so the blanking depends on the name alone.
    EXPECT_FALSE(checkOk(named, {}, Insert));
    EXPECT_EQ(named.idv, "77");
}

// ---- The device's running total ---------------------------------------------------------------

struct TotalCase {
    const char* name;
    const char* sumAll;
    const char* newTime;
    // The time the entry had before the form; empty for an insert, where the total holds nothing
    // of it yet.
    const char* openingTime;
    bool deleted;
    const char* total;
};

class Total : public ::testing::TestWithParam<TotalCase> {};

// The total moves by new time minus opening time, so saving an unchanged entry leaves it as it
// was.
TEST_P(Total, MovesByTheDifference)
{
    const TotalCase& c = GetParam();
    EXPECT_EQ(newDeviceTotal(c.sumAll, c.newTime, c.openingTime, c.deleted).toString(), c.total);
}

// A change gives 100 + 30 - 50 = 80. A deletion takes off the opening time and ignores the new
// one: 100 - 50 = 50, and not 100 + 50 - 50. Where 30 - 50 would be negative the total stops at 0.
INSTANTIATE_TEST_SUITE_P(UsageRules, Total,
                         ::testing::Values(TotalCase{"insert", "100", "20.5", "", false, "120.5"},
                                           TotalCase{"change", "100", "30", "50", false, "80"},
                                           TotalCase{"delete", "100", "50", "50", true, "50"},
                                           TotalCase{"deleteBelowZero", "30", "50", "50", true, "0"},
                                           TotalCase{"exact", "0.1", "0.2", "", false, "0.3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The log's figures ------------------------------------------------------------------------

TEST(UsageRules, LogLineCountsUsageShiftsOnly)
{
    LogTotals totals;
    // Without shifts the average is 0, not a division by zero.
    EXPECT_EQ(totals.line(), "0 / 0 = 0");
    Entry day = usage(1, 1, 2, "30");
    day.kol = 3;
    Entry period = usage(2, 5, 4, "80.5");
    period.kol = 5;
    Entry down = downtime(6, 7, 3);
    down.sumCli = "9.5";
    for (const Entry& e : {day, period, down})
        totals.add(e);
    // The single day adds 3 applications and one shift, its 2 being a shift number. The period
    // adds 5 x 4 = 20 applications and 4 shifts. That makes 23 over 5, and the downtime adds to
    // neither figure.
    EXPECT_EQ(totals.line(), "23 / 5 = 4.6");
    // The time does include the downtime's: 30 + 80.5 + 9.5 = 120.
    EXPECT_EQ(totals.time.toString(), "120");
    // A new device total is offered just when the log's time is above the stored one; at 120 or
    // 150.25 there is nothing to raise and the result is empty.
    EXPECT_EQ(totals.raisedDeviceTotal("100")->toString(), "120");
    EXPECT_FALSE(totals.raisedDeviceTotal("120"));
    EXPECT_FALSE(totals.raisedDeviceTotal("150.25"));
}

TEST(UsageRules, LogAverageRoundsHalfUp)
{
    LogTotals totals;
    Entry a = usage(1, 1, 1);
    a.kol = 1;
    Entry b = usage(2, 2, 1);
    b.kol = 2;
    Entry c = usage(3, 6, 2);
    // A period without applications still adds its 2 shifts, which gives 1 + 2 = 3 applications
    // over 1 + 1 + 2 = 4 shifts.
    c.kol = 0;
    for (const Entry& e : {a, b, c})
        totals.add(e);
    EXPECT_EQ(totals.line(), "3 / 4 = 0.8"); // 0.75 rounds up

    LogTotals downtimeOnly;
    downtimeOnly.add(downtime(1, 2));
    EXPECT_EQ(downtimeOnly.line(), "0 / 0 = 0");
}

} // namespace
