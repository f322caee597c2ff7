/*
 * Keeps the figures of a usage entry in step with each other, checks an entry against the rest of
 * the log and sums the log up. Figures travel as decimal text and dates as day numbers, where an
 * end of 0 marks an entry still open. With equal dates the shift field is a shift number,
 * otherwise a count of shifts, and the calculations branch on that. An edit of one figure
 * recomputes those depending on it, with Spins carrying the counts between calls.
 */
#include "hospital/usage_rules.h"

#include <cstdio>

#include "runtime/values/date_time.h"

namespace hospital::usage {

namespace {

constexpr int StoredPlaces = 3;

// A floating-point result as stored text; first to six places, so that a value a binary fraction
// holds just under a half still rounds away from zero in the third.
std::string floatText(double v)
{
    return numberText(rt::Decimal::fromDouble(v, 6));
}

bool nonZero(std::string_view text)
{
    return !number(text).isZero();
}

bool within(std::int32_t day, std::int32_t first, std::int32_t last)
{
    return day >= first && day <= last;
}

} // namespace

rt::Decimal number(std::string_view text)
{
    // Text that does not parse counts as zero, so callers need no check of their own.
    return rt::Decimal::parseRounded(text).value_or(rt::Decimal{});
}

std::string numberText(const rt::Decimal& value)
{
    return value.rounded(StoredPlaces).toString();
}

bool isPeriod(const Entry& e)
{
    return e.dk - e.dt > 0;
}

std::int64_t applicationCount(std::int32_t dt, std::int32_t dk, std::int32_t nsm, std::int32_t kol)
{
    // Five applications a shift over 3 shifts make 15; on a single day nsm is the shift's number
    // and must not multiply. Widening before the product keeps it from overflowing 32 bits.
    if (dt != dk && nsm != 0)
        return std::int64_t{kol} * nsm;
    return kol;
}

void average(Entry& e)
{
    const std::int64_t m = applicationCount(e.dt, e.dk, e.nsm, e.kol);
    // Guards the division: with no applications the average is zero, whatever the time.
    if (e.kol == 0 || m == 0) {
        e.minCli = "0";
        return;
    }
    e.minCli = floatText(number(e.sumCli).toDouble() / static_cast<double>(m));
}

// Derives the time from the two counter readings and then the average from the time. The counts
// are copied to `spins` first, the opposite direction to fromCounts.
void fromCounter(Entry& e, Spins& spins)
{
    spins.kol = e.kol;
    spins.nsm = e.nsm;
    const rt::Decimal pred = number(e.pred);
    rt::Decimal tek = number(e.tek);
    const auto magnitude = [](const rt::Decimal& d) { return d.isNegative() ? -d : d; };
    // A current reading below the previous one is lifted to it: 120 before and 90 now gives 120,
    // hence a time of 0 and not -30.
    if (magnitude(tek) < magnitude(pred)) {
        tek = pred;
        e.tek = numberText(tek);
    }
    // A zero here means both readings are zero, since the step above lifts the current one
    // otherwise. No counter is in use then, and the time comes from the average.
    if (!tek.isZero()) {
        e.sumCli = numberText(tek - pred);
        average(e);
    } else {
        fromAverage(e);
    }
}

void fromAverage(Entry& e)
{
    const std::int64_t m = applicationCount(e.dt, e.dk, e.nsm, e.kol);
    e.sumCli = floatText(number(e.minCli).toDouble() * static_cast<double>(m));
    // Built on the already rounded time, so that the readings differ by exactly the stored sumCli.
    // A zero reading stays zero, which keeps the entry marked as having no counter.
    if (nonZero(e.tek))
        e.tek = numberText(number(e.sumCli) + number(e.pred));
}

void fromTotal(Entry& e)
{
    if (nonZero(e.tek))
        e.tek = numberText(number(e.sumCli) + number(e.pred));
    average(e);
}

void fromCounts(Entry& e, const Spins& spins)
{
    // Counts come from `spins`, as the entry still holds the old ones until the end. At 0.5 per
    // application, going from 10 to 12 applications in a single shift moves the time from 5 to 6;
    // a count of zero leaves the time alone.
    const std::int64_t m = applicationCount(e.dt, e.dk, spins.nsm, spins.kol);
    if (m != 0)
        e.sumCli = floatText(number(e.minCli).toDouble() * static_cast<double>(m));
    e.kol = spins.kol;
    e.nsm = spins.nsm;
}

void copyTotal(Entry& e, Spins& spins, std::string_view total)
{
    e.pred = std::string(total);
    e.tek = std::string(total);
    // Both readings are now equal, so a nonzero total gives a time and an average of zero until
    // the current reading is moved on.
    fromCounter(e, spins);
}

std::string deviceTotal(std::string_view vyrf, std::string_view sumAll)
{
    return numberText(number(vyrf) + number(sumAll));
}

Labels labelsFor(const Entry& e)
{
    if (isPeriod(e))
        return {"Среднее количество применений за смену:", "Суммарная наработка за период:",
                e.downtime ? "Количество смен простоя:" : "Количество отработанных смен за период:", 99999};
    return {"Количество применений за смену:", "Суммарная наработка за смену*:", "Номер смены:", 4};
}

Labels refresh(Entry& e, Spins& spins)
{
    // The count must be settled before fromCounter runs below, because that both copies it to
    // `spins` and divides by it.
    if (e.downtime) {
        e.kol = 0;
    } else {
        e.ini = 0;
        e.prichina.clear();
    }
    Labels labels = labelsFor(e);
    // Catches a count left over when a period becomes a single day: 12 shifts exceed the limit of
    // 4 and fall back to shift 1.
    if (e.nsm > labels.nsmMax)
        e.nsm = 1;
    if (e.downtime)
        e.minCli = "0";
    fromCounter(e, spins);
    return labels;
}

std::string openPeriodNotice(std::int32_t start)
{
    const rt::CivilDate d = rt::civilDate(start);
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", d.day, d.month, d.year);
    return std::string("Есть неоконченный период простоя от ") + date + " !";
}

History scanHistory(std::span<const Entry> entries, std::int32_t today)
{
    History h;
    bool seen = false;
    for (const Entry& e : entries) {
        // `seen` lets the first entry set the reading even if its end is 0. Later ones must end
        // strictly later, so among equal ends the earliest in the span wins and its order matters.
        if (!seen || e.dk > h.lastEnd) {
            h.lastEnd = e.dk;
            h.lastReading = e.tek;
            seen = true;
        }
        if (e.downtime && e.dk == 0 && e.dt > h.openStart)
            h.openStart = e.dt;
    }
    // A latest end of 0, as when the log holds only open entries, gives no date to start a new
    // entry from, so today is used.
    if (h.lastEnd == 0)
        h.lastEnd = today;
    return h;
}

Entry newEntry(const History& history)
{
    Entry e;
    e.dt = history.lastEnd;
    e.dk = history.lastEnd;
    e.nsm = 1;
    e.kol = 1;
    // The new entry carries on from the last reading with no time run yet; without a counter both
    // readings are left as they are.
    if (nonZero(history.lastReading)) {
        e.pred = numberText(number(history.lastReading));
        e.tek = e.pred;
    }
    return e;
}

namespace {

// A usage entry against one other entry.
std::optional<Refusal> usageCollision(const Entry& e, const Entry& o)
{
    // Entries of the same single day are told apart by shift: 1 beside 2 passes, 2 beside 2 is
    // refused.
    if (e.dt == e.dk && o.dt == e.dt && o.dk == e.dk) {
        if (o.nsm == e.nsm || e.nsm > 4)
            return Refusal{"Пересечение рабочих смен!", Focus::EndButton};
        return std::nullopt;
    }
    // Bounds are inclusive. Against an entry of days 10 to 15, 12 to 20 is caught by its start, 5
    // to 12 by its end, and 5 to 20 by the last test, as neither of its ends lies inside.
    if (within(e.dt, o.dt, o.dk) || within(e.dk, o.dt, o.dk) || (e.dt < o.dt && e.dk > o.dk))
        return Refusal{"Пересечение рабочего периода!", Focus::EndButton};
    return std::nullopt;
}

// A downtime entry against one other entry: the case number that collides, or 0.
int downtimeCase(const Entry& e, const Entry& o, Request request)
{
    if (e.dt == e.dk && o.dt == e.dt && o.dk == e.dk)
        return o.nsm == e.nsm && request != Request::Change ? 1 : 0;
    // Downtime strictly inside a usage period is allowed: 12 to 15 within 10 to 20 passes. Sharing
    // a border day, as 10 to 15 does, falls through to case 3.
    if (e.dt > o.dt && e.dk < o.dk)
        return o.downtime && e.dk != 0 ? 2 : 0;
    if (e.dk != 0 && (within(e.dt, o.dt, o.dk) || within(e.dk, o.dt, o.dk)))
        return 3;
    // Open downtime has no end to compare, so an entry that starts after it collides.
    if (e.dk == 0 && o.dt > e.dt)
        return 4;
    return 0;
}

} // namespace

std::optional<Refusal> collision(const Entry& e, std::span<const Entry> others, const OkContext& ctx)
{
    for (const Entry& o : others) {
        // During a change, entries bearing the dates this one was opened with are passed over, so
        // that it does not collide with its own stored form.
        if (ctx.request == Request::Change && o.dt == ctx.openingDt && o.dk == ctx.openingDk)
            continue;
        if (!e.downtime) {
            if (auto r = usageCollision(e, o))
                return r;
        } else if (const int c = downtimeCase(e, o, ctx.request)) {
            std::optional<Refusal> r(std::in_place);
            r->message = " Пересечение периода";
            r->message.insert(r->message.begin(), static_cast<char>('0' + c)); // cases 1 to 4
            return r;
        }
    }
    return std::nullopt;
}

std::optional<Refusal> checkOk(Entry& e, std::span<const Entry> others, const OkContext& ctx)
{
    if (e.dk != 0 && e.dk < e.dt)
        return Refusal{"Дата окончания меньше даты начала!", Focus::EndButton};
    if (e.downtime && e.prichina.find_first_not_of(' ') == std::string::npos)
        return Refusal{"Нет причины!", Focus::Reason};
    // Usage needs a time above zero. The refusal has no message and only points to the figure to
    // fill in: the reading if a counter is in use, otherwise the average.
    if (!e.downtime && !(rt::Decimal{} < number(e.sumCli)))
        return Refusal{"", nonZero(e.tek) ? Focus::CurrentReading : Focus::Average};
    if (e.fio.find_first_not_of(' ') == std::string::npos)
        e.idv.clear();
    // While a downtime is open, a new entry must end before it starts: with a start on day 100, an
    // end on 99 passes and 100 is refused.
    if (ctx.request == Request::Insert && ctx.openStart != 0) {
        if (e.dk == 0)
            return Refusal{"Дата окончания обязательна!", Focus::EndButton};
        if (e.dk >= ctx.openStart)
            return Refusal{"Дата окончания больше даты начала неоконченного простоя!", Focus::EndButton};
    }
    return collision(e, others, ctx);
}

rt::Decimal newDeviceTotal(std::string_view sumAll, std::string_view newTime, std::string_view openingTime,
                           bool deleted)
{
    // The time the entry had on opening is taken out before the new one goes in, so a change is
    // not counted twice: total 100 with an entry going from 5 to 7 gives 102, and deleting it
    // gives 95.
    rt::Decimal total = number(sumAll) - number(openingTime);
    if (!deleted)
        total = total + number(newTime);
    return total.isNegative() ? rt::Decimal{} : total;
}

void LogTotals::add(const Entry& e)
{
    // Added before the downtime return, so the operating time covers all entries while
    // applications and shifts cover usage alone.
    time = time + number(e.sumCli);
    if (e.downtime)
        return;
    // Weights each entry by its shifts: a period of 3 shifts at 4 applications and a single shift
    // with 2 give 14 over 4, an average of 3.5.
    const rt::Decimal s = rt::Decimal::fromInt(e.dt == e.dk ? 1 : e.nsm);
    applications = applications + s * rt::Decimal::fromInt(e.kol);
    shifts = shifts + s;
}

rt::Decimal LogTotals::average() const
{
    if (shifts.isZero())
        return {};
    return rt::Decimal::divide(applications, shifts, 1).value_or(rt::Decimal{});
}

std::string LogTotals::line() const
{
    return applications.toString() + " / " + shifts.toString() + " = " + average().toString();
}

std::optional<rt::Decimal> LogTotals::raisedDeviceTotal(std::string_view sumAll) const
{
    // An equal total yields nothing, which spares the caller a needless write.
    if (number(sumAll) < time)
        return time;
    return std::nullopt;
}

} // namespace hospital::usage
