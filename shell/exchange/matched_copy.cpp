#include "shell/exchange/matched_copy.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "runtime/data/data_errors.h"
#include "runtime/data/data_result.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace shell {
namespace {

constexpr std::int64_t ReadStep = 2000;

bool sameValue(const rt::Record& a, const rt::Record& b, int field, rt::Case textCase)
{
    const rt::FieldType t = a.type(field);
    if (rt::isText(t))
        return rt::compareText(a.slot(field).s, b.slot(field).s, textCase) == 0;
    if (t == rt::FieldType::Real)
        return a.slot(field).r == b.slot(field).r;
    if (t == rt::FieldType::Decimal)
        return a.slot(field).d == b.slot(field).d;
    return a.slot(field).i == b.slot(field).i;
}

bool sameKey(const rt::Record& a, const rt::Record& b, const rt::KeyDescription& key)
{
    const rt::Case textCase = key.caseInsensitive ? rt::Case::Insensitive : rt::Case::Sensitive;
    for (const rt::KeyComponent& c : key.components)
        if (!sameValue(a, b, c.field, textCase))
            return false;
    return true;
}

// A blank text or a zero number.
bool emptyValue(const rt::Record& r, int field)
{
    const rt::Record::Slot& s = r.slot(field);
    const rt::FieldType t = r.type(field);
    if (rt::isText(t))
        return rt::clip(s.s).empty();
    if (t == rt::FieldType::Real)
        return s.r == 0;
    if (t == rt::FieldType::Decimal)
        return s.d == rt::Decimal();
    return s.i == 0;
}

bool emptyKey(const rt::Record& r, const rt::KeyDescription& key)
{
    for (const rt::KeyComponent& c : key.components)
        if (!emptyValue(r, c.field))
            return false;
    return true;
}

void copyFields(rt::Record& to, const rt::Record& from)
{
    for (int f = 0; f < to.fieldCount(); ++f)
        to.slot(f) = from.slot(f);
}

struct Stored {
    rt::Record record;
    std::int64_t id = 0;
    std::string position; // in file order, for getAt
    bool taken = false;
};

// The stored records, by rowid, that one copy has written, added or found equal to one of its
// records: a bit each, in blocks of neighbouring rowids, so that a whole table's worth stays small.
class RowMarks {
public:
    void mark(std::int64_t id) { blocks_[id >> BlockShift][word(id)] |= bit(id); }
    bool marked(std::int64_t id) const
    {
        const auto it = blocks_.find(id >> BlockShift);
        return it != blocks_.end() && (it->second[word(id)] & bit(id)) != 0;
    }

private:
    static constexpr int BlockShift = 12;
    using Block = std::array<std::uint64_t, (1 << BlockShift) / 64>;
    static std::size_t word(std::int64_t id) { return std::size_t(id & ((1 << BlockShift) - 1)) >> 6; }
    static std::uint64_t bit(std::int64_t id) { return std::uint64_t(1) << (id & 63); }
    std::unordered_map<std::int64_t, Block> blocks_;
};

class Copier {
public:
    Copier(rt::TableCopy& source, rt::TableCopy& target, const CopyOptions& options)
        : source_(source), target_(target), options_(options)
    {
    }

    CopyCounts run()
    {
        // Into an empty table matching finds nothing: every record is added, as adding does, without
        // a look-up each.
        const bool match = options_.way == CopyWay::Match && options_.key >= 0 && !targetEmpty();
        // The statements over whole tables take the stored values as they are: a source with values
        // that do not fit is read record by record instead.
        const bool whole = !options_.leaveOutUnfit;
        if (!match)
            return whole && bulkAdd() ? counts_ : addAll();
        if (whole && allUnchanged())
            return counts_;
        const rt::KeyDescription& key = target_.description().keys[std::size_t(options_.key)];
        if (key.unique)
            return matchUnique(key);
        return matchGroups(key);
    }

private:
    // Adding every record in one statement, when the target refuses none of them; the counts and
    // the progress calls are those of adding them one by one. False (nothing added) otherwise.
    bool bulkAdd()
    {
        std::int64_t added = 0;
        if (rt::TableTransfer(target_).appendRowsOf(source_, &added, options_.textsFit) != 0) {
            // No room for them: no room record by record either.
            if (target_.lastError().diskFull) {
                counts_.failure = target_.lastError();
                return true;
            }
            return false;
        }
        stepAll(added);
        counts_.written = added;
        return true;
    }

    // A source whose every record equals a stored one of the same key values, no two alike, leaves
    // every record unchanged: found in one statement instead of a look-up each.
    bool allUnchanged()
    {
        bool holds = false;
        if (rt::TableTransfer(target_).holdsRowsOf(source_, options_.key, &holds) != 0 || !holds)
            return false;
        const rt::DataResult<std::int64_t> n = source_.count();
        if (!n)
            return false;
        stepAll(*n);
        counts_.unchanged = *n;
        return true;
    }

    // The progress calls of n records read and each then written or found unchanged.
    void stepAll(std::int64_t n)
    {
        counts_.read = n;
        for (std::int64_t i = 1; i <= n; ++i) {
            if (i % ReadStep == 0)
                step();
            step();
        }
    }

    // Adding reads in file order: nothing is left out, and records of equal key values keep the
    // source's order among themselves.
    CopyCounts addAll()
    {
        if (int e = source_.setStart(-1)) {
            counts_.readError = e;
            return counts_;
        }
        while (next())
            add(source_.record());
        return counts_;
    }

    // With a unique key each incoming record has at most one stored match, whatever the order: the
    // source is read in file order, the cheapest.
    CopyCounts matchUnique(const rt::KeyDescription& key)
    {
        if (int e = source_.setStart(-1)) {
            counts_.readError = e;
            return counts_;
        }
        std::vector<rt::Record> one, leftOut;
        while (next()) {
            if (key.excludeEmpty && emptyKey(source_.record(), key)) {
                leftOut.push_back(source_.record());
                continue;
            }
            if (one.empty())
                one.push_back(source_.record());
            else
                one.front() = source_.record();
            matchGroup(one, key);
        }
        if (counts_.readError == 0)
            matchLeftOut(leftOut, key);
        return counts_;
    }

    // Records of equal key values come together in the key's order.
    CopyCounts matchGroups(const rt::KeyDescription& key)
    {
        if (int e = source_.setStart(options_.key)) {
            counts_.readError = e;
            return counts_;
        }
        std::vector<rt::Record> group;
        rt::Record pending(source_.description());
        bool havePending = false;
        for (;;) {
            group.clear();
            if (havePending) {
                group.push_back(pending);
                havePending = false;
            } else if (!read(group)) {
                break;
            }
            while (read(group)) {
                if (!sameKey(group.front(), group.back(), key)) {
                    pending = group.back();
                    group.pop_back();
                    havePending = true;
                    break;
                }
            }
            matchGroup(group, key);
        }
        if (counts_.readError == 0 && key.excludeEmpty)
            copyLeftOut(key);
        return counts_;
    }

    bool targetEmpty()
    {
        target_.setReadAhead(1);
        const bool empty = target_.setStart(-1) == 0 && target_.next() == rt::DataErr::RecordNotAvailable;
        target_.setReadAhead(0);
        return empty;
    }

    // Reads the next source record that fits; false at the end (or on a read error, kept).
    bool next()
    {
        if (counts_.failure)
            return false;
        for (;;) {
            const int e = source_.next();
            if (e != 0) {
                if (e != rt::DataErr::RecordNotAvailable)
                    counts_.readError = e;
                return false;
            }
            if (++counts_.read % ReadStep == 0)
                step();
            if (fits())
                return true;
        }
    }

    // Whether the source record just read may be copied.
    bool fits() const { return !options_.leaveOutUnfit || source_.readFits(); }

    // Appends the next source record to group.
    bool read(std::vector<rt::Record>& group)
    {
        if (!next())
            return false;
        group.push_back(source_.record());
        return true;
    }

    void step()
    {
        if (options_.progress)
            options_.progress();
    }

    // The target did not take a record: a duplicate key refuses that record alone; any other error
    // is the file's, and the copy stops.
    void refused()
    {
        const rt::DataError& e = target_.lastError();
        if (e.code != rt::DataErr::DuplicateKey) {
            if (!counts_.failure)
                counts_.failure = e.code ? e : rt::DataError{rt::DataErr::DriverError, target_.path()};
            return;
        }
        if (counts_.unwritten++ == 0) {
            counts_.firstError = e.code;
            counts_.firstErrorText = rt::dataErrorText(counts_.firstError);
        }
    }

    void add(const rt::Record& incoming)
    {
        copyFields(target_.record(), incoming);
        if (target_.add() == 0) {
            ++counts_.written;
            claimed_.mark(target_.recordId());
        } else {
            refused();
        }
        step();
    }

    // The target's current record (a stored record of the group) takes incoming and is written.
    void overwrite(const rt::Record& incoming)
    {
        rt::Record& stored = target_.record();
        const std::int64_t id = target_.recordId();
        if (options_.merge) {
            const rt::Record before = stored;
            options_.merge(stored, incoming);
            if (sameRecord(before, stored)) {
                ++counts_.unchanged;
                claimed_.mark(id);
                step();
                return;
            }
        } else {
            copyFields(stored, incoming);
        }
        if (target_.put() == 0) {
            ++counts_.written;
            claimed_.mark(id);
        } else {
            refused();
        }
        step();
    }

    // The stored records whose key values equal those of incoming, in stored order, but for those
    // that an earlier record of this source has taken: a second record of one file with the same
    // stored key values is added as the whole-table path adds it, and a unique key refuses it.
    // (The file may tell them apart where the stored values cannot: a NUL inside a text cuts it,
    // a key may ignore letter case.)
    int storedGroup(const rt::Record& incoming, const rt::KeyDescription& key)
    {
        stored_.clear();
        copyFields(target_.record(), incoming);
        if (key.unique) {
            const int e = target_.get(options_.key);
            if (e == 0 && !claimed_.marked(target_.recordId()))
                stored_.push_back({target_.record(), target_.recordId(), {}, false});
            return e == rt::DataErr::RecordNotFound ? 0 : e;
        }
        if (int e = target_.setAtBuffer(options_.key))
            return e;
        int e;
        while ((e = target_.next()) == 0 && sameKey(target_.record(), incoming, key))
            if (!claimed_.marked(target_.recordId()))
                stored_.push_back({target_.record(), target_.recordId(), target_.position(-1), false});
        return e == rt::DataErr::RecordNotAvailable ? 0 : e;
    }

    void matchGroup(const std::vector<rt::Record>& group, const rt::KeyDescription& key)
    {
        if (storedGroup(group.front(), key) != 0) {
            for (std::size_t i = 0; i < group.size(); ++i) {
                refused();
                step();
            }
            return;
        }
        // An incoming record equal to a stored one is that record.
        std::vector<bool> done(group.size(), false);
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (Stored& s : stored_) {
                if (!s.taken && sameRecord(s.record, group[i])) {
                    s.taken = done[i] = true;
                    claimed_.mark(s.id);
                    ++counts_.unchanged;
                    step();
                    break;
                }
            }
        }
        std::size_t next = 0;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (done[i])
                continue;
            while (next < stored_.size() && stored_[next].taken)
                ++next;
            if (next == stored_.size()) {
                add(group[i]);
                continue;
            }
            Stored& s = stored_[next];
            s.taken = true;
            // With a unique key the target still stands on the one stored record it found.
            if (!key.unique && target_.getAt(s.position) != 0) {
                refused();
                step();
                continue;
            }
            overwrite(group[i]);
        }
    }

    // A key that leaves empty values out does not read the records whose key values are all empty:
    // they come in file order, and each is added unless a stored one of them equals it.
    void copyLeftOut(const rt::KeyDescription& key)
    {
        std::vector<rt::Record> incoming;
        int e = source_.setStart(-1);
        std::int64_t read = 0;
        while (e == 0 && (e = source_.next()) == 0)
            if (emptyKey(source_.record(), key)) {
                ++read;
                if (fits())
                    incoming.push_back(source_.record());
            }
        if (e != rt::DataErr::RecordNotAvailable) {
            counts_.readError = e;
            return;
        }
        counts_.read += read;
        matchLeftOut(incoming, key);
    }

    void matchLeftOut(const std::vector<rt::Record>& incoming, const rt::KeyDescription& key)
    {
        if (incoming.empty())
            return;
        stored_.clear();
        int e = target_.setStart(-1);
        while (e == 0 && (e = target_.next()) == 0)
            if (emptyKey(target_.record(), key) && !claimed_.marked(target_.recordId()))
                stored_.push_back({target_.record(), target_.recordId(), {}, false});
        if (e != rt::DataErr::RecordNotAvailable) {
            refused();
            return;
        }
        for (const rt::Record& r : incoming) {
            bool found = false;
            for (Stored& s : stored_)
                if (!s.taken && sameRecord(s.record, r)) {
                    s.taken = found = true;
                    claimed_.mark(s.id);
                    break;
                }
            if (found) {
                ++counts_.unchanged;
                step();
            } else {
                add(r);
            }
        }
    }

    rt::TableCopy& source_;
    rt::TableCopy& target_;
    const CopyOptions& options_;
    CopyCounts counts_;
    std::vector<Stored> stored_;
    RowMarks claimed_;
};

} // namespace

CopyCounts copyRecords(rt::TableCopy& source, rt::TableCopy& target, const CopyOptions& options)
{
    return Copier(source, target, options).run();
}

bool sameRecord(const rt::Record& a, const rt::Record& b)
{
    for (int f = 0; f < a.fieldCount(); ++f)
        if (!sameValue(a, b, f, rt::Case::Sensitive))
            return false;
    return true;
}

void fillEmptyFields(rt::Record& stored, const rt::Record& incoming)
{
    for (int f = 0; f < stored.fieldCount(); ++f)
        if (emptyValue(stored, f))
            stored.slot(f) = incoming.slot(f);
}

} // namespace shell
