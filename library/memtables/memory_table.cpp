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
    if (ec != std::errc() || end != rest.data() + rest.size())
        return -1;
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

template <class A, class B> int compareFields(const A& a, const B& b, const MemoryOrder& order)
{
    for (const MemoryOrderTerm& t : order) {
        int c;
        if (t.field < 30) {
            c = rt::compareText(a.text(t.field), b.text(t.field));
        } else {
            const std::int32_t x = a.integer(t.field - 30), y = b.integer(t.field - 30);
            c = x < y ? -1 : x > y ? 1 : 0;
        }
        if (c != 0)
            return t.descending ? -c : c;
    }
    return 0;
}

constexpr int Texts = 30, Integers = 10;
constexpr std::size_t IntegersSize = Integers * sizeof(std::int32_t);
constexpr std::size_t EndsSize = Texts * sizeof(std::uint32_t);

} // namespace

MemoryOrder parseMemoryOrder(std::string_view list, std::string_view prefix, int* error)
{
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

// ---- PackedRow

PackedRow::PackedRow(const MemoryRow& row)
{
    std::size_t chars = 0;
    for (const std::string& t : row.text)
        chars += t.size();
    data_ = std::make_unique_for_overwrite<std::byte[]>(IntegersSize + EndsSize + chars);
    std::byte* p = data_.get();
    std::memcpy(p, row.integer, IntegersSize);
    std::byte* ends = p + IntegersSize;
    char* texts = reinterpret_cast<char*>(ends + EndsSize);
    std::uint32_t end = 0;
    for (int f = 0; f < Texts; ++f) {
        const std::string& t = row.text[f];
        std::memcpy(texts + end, t.data(), t.size());
        end += std::uint32_t(t.size());
        std::memcpy(ends + std::size_t(f) * sizeof end, &end, sizeof end);
    }
}

std::string_view PackedRow::text(int field) const
{
    const std::byte* ends = data_.get() + IntegersSize;
    std::uint32_t begin = 0, end;
    if (field > 0)
        std::memcpy(&begin, ends + std::size_t(field - 1) * sizeof begin, sizeof begin);
    std::memcpy(&end, ends + std::size_t(field) * sizeof end, sizeof end);
    return {reinterpret_cast<const char*>(ends + EndsSize) + begin, end - begin};
}

std::int32_t PackedRow::integer(int field) const
{
    std::int32_t value;
    std::memcpy(&value, data_.get() + std::size_t(field) * sizeof value, sizeof value);
    return value;
}

void PackedRow::unpackInto(MemoryRow& row) const
{
    std::memcpy(row.integer, data_.get(), IntegersSize);
    for (int f = 0; f < Texts; ++f) {
        const std::string_view t = text(f);
        row.text[f].assign(t.data(), t.size());
    }
}

// ---- MemoryTable

MemoryRow& MemoryTable::Entry::full() const
{
    if (!full_) {
        full_ = std::make_unique<MemoryRow>();
        packed_.unpackInto(*full_);
        packed_ = PackedRow();
    }
    return *full_;
}

void MemoryTable::Entry::copyInto(MemoryRow& out) const
{
    if (full_)
        out = *full_;
    else
        packed_.unpackInto(out);
}

void MemoryTable::copyRow(std::size_t index, MemoryRow& out) const
{
    rows_[index].copyInto(out);
}

namespace {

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
    rows_.emplace_back(row);
}

void MemoryTable::insertAt(std::size_t index, const MemoryRow& row)
{
    rows_.emplace(rows_.begin() + long(std::min(index, rows_.size())), row);
}

std::size_t MemoryTable::insertInOrder(const MemoryRow& row, const MemoryOrder& order)
{
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, Before{order});
    const std::size_t index = std::size_t(at - rows_.begin());
    rows_.emplace(at, row);
    return index;
}

void MemoryTable::erase(std::size_t index)
{
    if (index < rows_.size())
        rows_.erase(rows_.begin() + long(index));
}

void MemoryTable::sort(const MemoryOrder& order)
{
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const Entry& a, const Entry& b) { return compareFields(a, b, order) < 0; });
}

std::optional<std::size_t> MemoryTable::find(const MemoryRow& key, const MemoryOrder& order) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, Before{order});
    if (at == rows_.end() || compareFields(*at, RowFields{key}, order) != 0)
        return std::nullopt;
    return std::size_t(at - rows_.begin());
}

std::size_t MemoryTable::moveToOrder(std::size_t index, const MemoryOrder& order)
{
    Entry row = std::move(rows_[index]);
    rows_.erase(rows_.begin() + long(index));
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, Before{order});
    const std::size_t moved = std::size_t(at - rows_.begin());
    rows_.insert(at, std::move(row));
    return moved;
}

std::optional<std::size_t> MemoryTable::sum(const MemoryRow& values, const MemoryOrder& key,
                                            const std::vector<int>& fields, bool addMissing)
{
    const auto found = find(values, key);
    if (!found)
        return addMissing ? std::optional<std::size_t>(insertInOrder(values, key)) : std::nullopt;
    MemoryRow& row = rows_[*found].full();
    for (const int f : fields) {
        if (f < 0 || f >= 40)
            continue;
        if (f < 30)
            row.text[f] = rt::numberText(rt::textToNumber(row.text[f]).toDouble() +
                                         rt::textToNumber(values.text[f]).toDouble());
        else
            row.integer[f - 30] = std::int32_t(double(row.integer[f - 30]) + double(values.integer[f - 30]));
    }
    // The row keeps its place unless a field of the key was summed.
    for (const int f : fields)
        for (const MemoryOrderTerm& t : key)
            if (t.field == f)
                return moveToOrder(*found, key);
    return found;
}

MemoryTable& memoryTable(int number)
{
    return rt::threadLocal<std::array<MemoryTable, 3>>()[std::size_t(number)];
}

} // namespace lib
