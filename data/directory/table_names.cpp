/*
 * Brings a table name to one normal form and looks it up, first as a number, then as a label or
 * prefix. The index stores its keys in upper case because find compares the normal form.
 */
#include "data/directory/table_names.h"

#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace data {

std::string normaliseTableName(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    name.remove_prefix(first);
    name = rt::clip(name);
    // Cutting can leave a blank at the end, hence the second clip.
    const std::string cut = rt::firstChars(rt::upperText(name), TableNameLength);
    return std::string(rt::clip(cut));
}

int tableNumberOfName(std::string_view normalised, int count)
{
    // Nine digits at most keep the sum below within an int. "66" gives 6, then 66; "066" gives 0.
    if (normalised.empty() || normalised.size() > 9 || normalised.front() == '0')
        return 0;
    int number = 0;
    for (char c : normalised) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number <= count ? number : 0;
}

TableNameIndex::TableNameIndex(const std::vector<TableNames>& entries) : count_(int(entries.size()))
{
    for (int i = 0; i < count_; ++i) {
        const TableNames& e = entries[i];
        // emplace keeps an existing key, so the earlier entry would win.
        byName_.emplace(rt::upperText(e.label), i + 1);
        byName_.emplace(rt::upperText(e.prefix) + ":", i + 1);
    }
}

int TableNameIndex::find(std::string_view name) const
{
    const std::string normalised = normaliseTableName(name);
    if (normalised.empty())
        return 0;
    if (int number = tableNumberOfName(normalised, count_))
        return number;
    const auto it = byName_.find(normalised);
    return it == byName_.end() ? 0 : it->second;
}

} // namespace data
