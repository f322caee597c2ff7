/*
 * Stores rows as one-word handles, parses order lists, and compares, searches, sums and moves rows
 * by them. New rows go through Entry::packed() and insertEntry(), so they start as one block of
 * bytes; full() swaps that block for a MemoryRow when a caller needs a reference or a text is
 * summed. compareFields() is the one comparison behind sorting and searching, and works on either
 * form. find(), insertInOrder(), sum() and moveToOrder() search by halves, so the rows must
 * already stand in the order passed to them.
 */
#include "library/memtables/memory_table.h"

#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/decimal.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <utility>

namespace lib {

namespace {

// The field of a name without its prefix: "3" is text 3, "I1" integer 1; -1 when none.
int fieldOfName(std::string_view rest)
{
    bool integer = false;
    if (!rest.empty() && (rest[0] == 'I' || rest[0] == 'i')) {
        integer = true;
        rest.remove_prefix(1);
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The whole rest must be a number: "3x" stops early at the x and an empty rest has nothing to
    // convert, and both give -1.
    if (ec != std::errc() || end != rest.data() + rest.size())
        return -1;
    // Texts take 0..29 and integers 30..39, so "I1" gives 30 and "I10" gives 39, while "3" gives
    // 2.
    if (integer)
        return n >= 1 && n <= 10 ? 29 + n : -1;
    return n >= 1 && n <= 30 ? n - 1 : -1;
}

// The fields a comparison reads, from a row or from an entry of the list.
struct RowFields {
    const MemoryRow& row;
    std::string_view text(int field) const { return row.text[field]; }
    std::int32_t integer(int field) const { return row.integer[field]; }
};

// The first term that tells the rows apart decides; later terms count only among equals. With no
// terms all rows compare equal, so an empty order makes insertInOrder() append and find() return
// the first row.
template <class A, class B> int compareFields(const A& a, const B& b, const MemoryOrder& order)
{
    for (const MemoryOrderTerm& t : order) {
        int c;
        if (t.field < 30) {
            c = rt::compareText(a.text(t.field), b.text(t.field));
        } else {
            const std::int32_t x = a.integer(t.field - 30), y = b.integer(t.field - 30);
            // Compared rather than subtracted, since the difference of two 32-bit integers can
            // overflow.
            c = x < y ? -1 : x > y ? 1 : 0;
        }
        if (c != 0)
            return t.descending ? -c : c;
    }
    return 0;
}

constexpr int Texts = 30, Integers = 10;
constexpr std::size_t IntegersSize = Integers * sizeof(std::int32_t);

} // namespace

MemoryOrder parseMemoryOrder(std::string_view list, std::string_view prefix, int* error)
{
    // With the prefix "M_", the list "m_3, -M_I1" gives the terms 2 ascending and 30 descending.
    MemoryOrder order;
    const std::string upperPrefix = rt::upperText(prefix);
    std::size_t pos = 0;
    while (pos < list.size() && order.size() < MaxMemoryOrderNames) {
        const std::size_t start = list.find_first_not_of(", ", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = list.find_first_of(", ", start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view name = list.substr(start, end - start);
        pos = end;
        MemoryOrderTerm term;
        if (name[0] == '+' || name[0] == '-') {
            term.descending = name[0] == '-';
            name.remove_prefix(1);
        }
        // A sign with no name after it leaves an empty name, which ends as -1 below like any
        // unknown field.
        const std::string upper = rt::upperText(name);
        term.field = upper.starts_with(upperPrefix)
                         ? fieldOfName(std::string_view(upper).substr(upperPrefix.size()))
                         : -1;
        if (term.field < 0) {
            if (error)
                *error = MemoryOrderError;
            return {};
        }
        order.push_back(term);
    }
    if (error)
        *error = 0;
    return order;
}

int compareRows(const MemoryRow& a, const MemoryRow& b, const MemoryOrder& order)
{
    return compareFields(RowFields{a}, RowFields{b}, order);
}

// ---- Packed rows

namespace {

// A packed row: the integers, how many texts follow (those after the last that holds something are
// left out: most rows fill a few of the 30), where each of them ends, and their characters.
std::byte* packRow(const MemoryRow& row)
{
    std::uint32_t held = Texts;
    while (held > 0 && row.text[held - 1].empty())
        --held;
    std::size_t chars = 0;
    for (std::uint32_t f = 0; f < held; ++f)
        chars += row.text[f].size();
    // The texts "ab", "" and "c" give held 3, ends 2, 2, 3 and 3 characters: 40 + 4 + 12 + 3 = 59
    // bytes.
    std::byte* p = new std::byte[IntegersSize + sizeof held + held * sizeof(std::uint32_t) + chars];
    std::memcpy(p, row.integer, IntegersSize);
    std::memcpy(p + IntegersSize, &held, sizeof held);
    std::byte* ends = p + IntegersSize + sizeof held;
    char* texts = reinterpret_cast<char*>(ends + held * sizeof(std::uint32_t));
    std::uint32_t end = 0;
    for (std::uint32_t f = 0; f < held; ++f) {
        const std::string& t = row.text[f];
        std::memcpy(texts + end, t.data(), t.size());
        end += std::uint32_t(t.size());
        std::memcpy(ends + f * sizeof end, &end, sizeof end);
    }
    return p;
}

// The view points into the packed block and lasts only until the entry is released or turned full.
std::string_view packedText(const std::byte* p, int field)
{
    std::uint32_t held;
    std::memcpy(&held, p + IntegersSize, sizeof held);
    // packRow() left out the empty texts from held on, so they read as empty here.
    if (std::uint32_t(field) >= held)
        return {};
    const std::byte* ends = p + IntegersSize + sizeof held;
    // A text starts where the one before it ends, so only ends are stored: with ends 2, 2, 3 the
    // third text runs from 2 to 3.
    std::uint32_t begin = 0, end;
    if (field > 0)
        std::memcpy(&begin, ends + std::size_t(field - 1) * sizeof begin, sizeof begin);
    std::memcpy(&end, ends + std::size_t(field) * sizeof end, sizeof end);
    return {reinterpret_cast<const char*>(ends + held * sizeof end) + begin, end - begin};
}

std::int32_t packedInteger(const std::byte* p, int field)
{
    std::int32_t value;
    std::memcpy(&value, p + std::size_t(field) * sizeof value, sizeof value);
    return value;
}

void unpackInto(const std::byte* p, MemoryRow& row)
{
    std::memcpy(row.integer, p, IntegersSize);
    for (int f = 0; f < Texts; ++f) {
        const std::string_view t = packedText(p, f);
        row.text[f].assign(t.data(), t.size());
    }
}

} // namespace

// ---- MemoryTable

static_assert(std::is_trivially_copyable_v<MemoryTable::Entry>, "entries move as bare handles");
static_assert(alignof(MemoryRow) > 1, "the lowest bit of a row's address marks a full row");

MemoryTable::Entry MemoryTable::Entry::packed(const MemoryRow& row)
{
    Entry e;
    e.bits_ = reinterpret_cast<std::uintptr_t>(packRow(row));
    return e;
}

void MemoryTable::Entry::release()
{
    // The two forms come from different allocations, new MemoryRow and new std::byte[], and each
    // has to be freed by its own kind of delete.
    if (bits_ & 1)
        delete reinterpret_cast<MemoryRow*>(bits_ & ~std::uintptr_t(1));
    else
        delete[] reinterpret_cast<std::byte*>(bits_);
    bits_ = 0;
}

// Const because only the form changes, not the row's content, with bits_ mutable for it. Views
// taken earlier through text() point into the freed block and must not be used afterwards.
MemoryRow& MemoryTable::Entry::full() const
{
    if (!(bits_ & 1)) {
        // The new row is complete before bits_ changes, so an exception while unpacking leaves the
        // packed entry as it was.
        auto row = std::make_unique<MemoryRow>();
        auto* p = reinterpret_cast<std::byte*>(bits_);
        unpackInto(p, *row);
        bits_ = reinterpret_cast<std::uintptr_t>(row.release()) | 1;
        delete[] p;
    }
    return *reinterpret_cast<MemoryRow*>(bits_ & ~std::uintptr_t(1));
}

std::string_view MemoryTable::Entry::text(int field) const
{
    if (bits_ & 1)
        return reinterpret_cast<const MemoryRow*>(bits_ & ~std::uintptr_t(1))->text[field];
    return packedText(reinterpret_cast<const std::byte*>(bits_), field);
}

std::int32_t MemoryTable::Entry::integer(int field) const
{
    if (bits_ & 1)
        return reinterpret_cast<const MemoryRow*>(bits_ & ~std::uintptr_t(1))->integer[field];
    return packedInteger(reinterpret_cast<const std::byte*>(bits_), field);
}

void MemoryTable::Entry::setInteger(int field, std::int32_t value)
{
    if (bits_ & 1)
        reinterpret_cast<MemoryRow*>(bits_ & ~std::uintptr_t(1))->integer[field] = value;
    else
        std::memcpy(reinterpret_cast<std::byte*>(bits_) + std::size_t(field) * sizeof value, &value,
                    sizeof value);
}

void MemoryTable::Entry::copyInto(MemoryRow& out) const
{
    if (bits_ & 1)
        out = *reinterpret_cast<const MemoryRow*>(bits_ & ~std::uintptr_t(1));
    else
        unpackInto(reinterpret_cast<const std::byte*>(bits_), out);
}

std::string_view MemoryTable::text(std::size_t index, int field) const
{
    return rows_[index].text(field);
}

std::int32_t MemoryTable::integer(std::size_t index, int field) const
{
    return rows_[index].integer(field);
}

MemoryTable::MemoryTable(MemoryTable&& other) noexcept
    : current(other.current), rows_(std::exchange(other.rows_, {}))
{
}

MemoryTable& MemoryTable::operator=(MemoryTable&& other) noexcept
{
    // Moving a table onto itself would otherwise free its own rows in clear().
    if (this != &other) {
        clear();
        rows_ = std::exchange(other.rows_, {});
        current = other.current;
    }
    return *this;
}

void MemoryTable::clear()
{
    // Entries have no destructor, so dropping them from the list without release() would leak
    // their rows.
    for (Entry& e : rows_)
        e.release();
    rows_.clear();
    current = 0;
}

void MemoryTable::insertEntry(std::vector<Entry>::iterator at, const MemoryRow& row)
{
    // Packed before the list is touched, so row may be a reference into this same table.
    Entry e = Entry::packed(row);
    try {
        rows_.insert(at, e);
    } catch (...) {
        e.release();
        throw;
    }
}

void MemoryTable::copyRow(std::size_t index, MemoryRow& out) const
{
    rows_[index].copyInto(out);
}

namespace {

// std::lower_bound asks with the entry first, std::upper_bound with the searched row first, and
// moveToOrder() searches for an entry among entries.
struct Before {
    const MemoryOrder& order;
    bool operator()(const MemoryTable::Entry& a, const MemoryRow& b) const
    {
        return compareFields(a, RowFields{b}, order) < 0;
    }
    bool operator()(const MemoryRow& a, const MemoryTable::Entry& b) const
    {
        return compareFields(RowFields{a}, b, order) < 0;
    }
    bool operator()(const MemoryTable::Entry& a, const MemoryTable::Entry& b) const
    {
        return compareFields(a, b, order) < 0;
    }
};

} // namespace

void MemoryTable::append(const MemoryRow& row)
{
    insertEntry(rows_.end(), row);
}

void MemoryTable::insertAt(std::size_t index, const MemoryRow& row)
{
    insertEntry(rows_.begin() + long(std::min(index, rows_.size())), row);
}

std::size_t MemoryTable::insertInOrder(const MemoryRow& row, const MemoryOrder& order)
{
    // Past the last equal row: for keys 1, 2, 2, 3 a new 2 goes in at index 3.
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, Before{order});
    const std::size_t index = std::size_t(at - rows_.begin());
    insertEntry(at, row);
    return index;
}

void MemoryTable::erase(std::size_t index)
{
    if (index < rows_.size()) {
        rows_[index].release();
        rows_.erase(rows_.begin() + long(index));
    }
}

void MemoryTable::sort(const MemoryOrder& order)
{
    // Only the handles move, so references from row() still hold the same rows after sorting.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const Entry& a, const Entry& b) { return compareFields(a, b, order) < 0; });
}

std::optional<std::size_t> MemoryTable::find(const MemoryRow& key, const MemoryOrder& order) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, Before{order});
    // The search gives the first row not before the key, which may be a greater one, hence the
    // check for equality.
    if (at == rows_.end() || compareFields(*at, RowFields{key}, order) != 0)
        return std::nullopt;
    return std::size_t(at - rows_.begin());
}

std::size_t MemoryTable::moveToOrder(std::size_t index, const MemoryOrder& order)
{
    // The handle is kept here while it is out of the list, so the row is neither freed nor copied.
    // The index returned is counted without the old place: moving the first of 5, 2, 7 gives 1.
    const Entry row = rows_[index];
    rows_.erase(rows_.begin() + long(index));
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, Before{order});
    const std::size_t moved = std::size_t(at - rows_.begin());
    rows_.insert(at, row); // cannot grow: one entry was taken out
    return moved;
}

std::optional<std::size_t> MemoryTable::sum(const MemoryRow& values, const MemoryOrder& key,
                                            const std::vector<int>& fields, bool addMissing)
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), values, Before{key});
    if (at == rows_.end() || compareFields(*at, RowFields{values}, key) != 0) {
        if (!addMissing)
            return std::nullopt;
        // No row equals it in the key, so its place after its equals is where the search stopped.
        const std::size_t index = std::size_t(at - rows_.begin());
        insertEntry(at, values);
        return index;
    }
    const std::size_t found = std::size_t(at - rows_.begin());
    Entry& entry = rows_[found];
    // Fields outside 0..39 are passed over, and one listed twice is added twice.
    for (const int f : fields) {
        if (f < 0 || f >= 40)
            continue;
        if (f < 30) {
            // A packed text cannot grow in its block, so the row becomes full before its sum is
            // written.
            MemoryRow& row = entry.full();
            row.text[f] = rt::numberText(rt::textToNumber(row.text[f]).toDouble() +
                                         rt::textToNumber(values.text[f]).toDouble());
        } else {
            // An integer is added where it is kept: a packed row stays packed.
            entry.setInteger(f - 30,
                             std::int32_t(double(entry.integer(f - 30)) + double(values.integer[f - 30])));
        }
    }
    // The row keeps its place unless a field of the key was summed.
    for (const int f : fields)
        for (const MemoryOrderTerm& t : key)
            if (t.field == f)
                return moveToOrder(found, key);
    return found;
}

MemoryTable& memoryTable(int number)
{
    // The index goes straight into the array, so number must be 0, 1 or 2.
    return rt::threadLocal<std::array<MemoryTable, 3>>()[std::size_t(number)];
}

} // namespace lib
