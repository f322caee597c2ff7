#include "shell/exchange/device_use_cleanup.h"

#include <vector>

#include "data/tables/AA156.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/period_rule.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/values/text.h"

namespace shell {
namespace {

struct Period {
    std::string position; // in file order, for the writer
    std::string device;
    rt::Period period;
};

Period periodOf(const rt::TableCopy& t)
{
    const rt::Record& r = t.record();
    Period p;
    p.position = t.position(-1);
    p.device = std::string(rt::clip(r.slot(AA156::IDMT.index).s));
    p.period.reason = std::string(rt::clip(r.slot(AA156::PRICHINA.index).s));
    p.period.marked = !rt::clip(r.slot(AA156::RNR.index).s).empty();
    p.period.start = r.slot(AA156::DT.index).i;
    p.period.end = r.slot(AA156::DK.index).i;
    return p;
}

class Tidy {
public:
    Tidy(rt::TableCopy& writer, const std::function<void()>& step) : writer_(writer), step_(step) {}

    // The periods of one device in ascending start order: each is judged by the one after it.
    void device(const std::vector<Period>& periods)
    {
        for (std::size_t i = 0; i + 1 < periods.size(); ++i)
            judge(periods[i], periods[i + 1]);
    }

    CleanupCounts counts;

private:
    void judge(const Period& current, const Period& later)
    {
        const rt::PeriodVerdict v = rt::judgePeriod(current.period, later.period);
        if (v.fate == rt::PeriodVerdict::Goes)
            erase(current);
        else if (v.fate == rt::PeriodVerdict::Closes)
            close(current, v);
    }

    void erase(const Period& p)
    {
        if (writer_.getAt(p.position) == 0 && writer_.erase() == 0)
            ++counts.deleted;
        else
            refused();
        step();
    }

    // The marked period given the end and the count of days of its verdict.
    void close(const Period& p, const rt::PeriodVerdict& v)
    {
        if (writer_.getAt(p.position) != 0) {
            refused();
            step();
            return;
        }
        rt::Record& r = writer_.record();
        r.setInteger(AA156::DK.index, v.end);
        r.setInteger(AA156::NSM.index, v.days);
        if (writer_.put() == 0)
            ++counts.closed;
        else
            refused();
        step();
    }

    void refused()
    {
        if (counts.unwritten++ == 0)
            counts.firstError = writer_.lastError().code;
    }

    void step()
    {
        if (step_)
            step_();
    }

    rt::TableCopy& writer_;
    const std::function<void()>& step_;
};

} // namespace

CleanupCounts tidyDeviceUse(rt::TableCopy& reader, rt::TableCopy& writer, const std::function<void()>& step)
{
    // In statements when they give the walk's outcome, which they do unless a closed period's new
    // key values meet another's; otherwise (or on any failure, nothing written) the walk.
    rt::PeriodChanges changes;
    if (rt::TableTransfer(reader).tidyPeriods({AA156::KMDT.index, AA156::IDMT.index, AA156::DT.index,
                                               AA156::DK.index, AA156::NSM.index, AA156::RNR.index,
                                               AA156::PRICHINA.index},
                                              &changes) == 0) {
        CleanupCounts counts;
        counts.deleted = changes.deleted;
        counts.closed = changes.closed;
        for (std::int64_t i = 0; i < changes.deleted + changes.closed; ++i)
            if (step)
                step();
        return counts;
    }
    return walkDeviceUse(reader, writer, step);
}

CleanupCounts walkDeviceUse(rt::TableCopy& reader, rt::TableCopy& writer, const std::function<void()>& step)
{
    Tidy tidy(writer, step);
    // Backwards in AA156:KMDT: devices descending, and within a device the start date ascending.
    int e = reader.setEnd(AA156::KMDT.index);
    std::vector<Period> periods;
    while (e == 0 && (e = reader.previous()) == 0) {
        Period p = periodOf(reader);
        if (!periods.empty() && periods.back().device != p.device) {
            tidy.device(periods);
            periods.clear();
        }
        periods.push_back(std::move(p));
    }
    tidy.device(periods);
    if (e != rt::DataErr::RecordNotAvailable)
        tidy.counts.readError = e;
    return tidy.counts;
}

} // namespace shell
