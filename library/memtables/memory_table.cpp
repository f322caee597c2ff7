#include "library/memtables/memory_table.h"

#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/decimal.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <charconv>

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

struct Before {
    const MemoryOrder& order;
    bool operator()(const std::unique_ptr<MemoryRow>& a, const MemoryRow& b) const
    {
        return compareRows(*a, b, order) < 0;
    }
    bool operator()(const MemoryRow& a, const std::unique_ptr<MemoryRow>& b) const
    {
        return compareRows(a, *b, order) < 0;
    }
};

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
    for (const MemoryOrderTerm& t : order) {
        int c;
        if (t.field < 30) {
            c = rt::compareText(a.text[t.field], b.text[t.field]);
        } else {
            const std::int32_t x = a.integer[t.field - 30], y = b.integer[t.field - 30];
            c = x < y ? -1 : x > y ? 1 : 0;
        }
        if (c != 0)
            return t.descending ? -c : c;
    }
    return 0;
}

void MemoryTable::append(const MemoryRow& row)
{
    rows_.push_back(std::make_unique<MemoryRow>(row));
}

void MemoryTable::insertAt(std::size_t index, const MemoryRow& row)
{
    rows_.insert(rows_.begin() + long(std::min(index, rows_.size())), std::make_unique<MemoryRow>(row));
}

std::size_t MemoryTable::insertInOrder(const MemoryRow& row, const MemoryOrder& order)
{
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), row, Before{order});
    const std::size_t index = std::size_t(at - rows_.begin());
    rows_.insert(at, std::make_unique<MemoryRow>(row));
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
                     [&](const auto& a, const auto& b) { return compareRows(*a, *b, order) < 0; });
}

std::optional<std::size_t> MemoryTable::find(const MemoryRow& key, const MemoryOrder& order) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, Before{order});
    if (at == rows_.end() || compareRows(**at, key, order) != 0)
        return std::nullopt;
    return std::size_t(at - rows_.begin());
}

std::size_t MemoryTable::moveToOrder(std::size_t index, const MemoryOrder& order)
{
    std::unique_ptr<MemoryRow> row = std::move(rows_[index]);
    rows_.erase(rows_.begin() + long(index));
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), *row, Before{order});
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
    MemoryRow& row = *rows_[*found];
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
