/*
 * Answers which table, field or key a label or number means, from declarations compiled in as flat
 * row arrays. describe() and its helpers turn those rows into rt::TableDescription objects, and a
 * single Registry keeps them together with upper-case indexes of labels and prefixes. Library
 * tables are described when the registry is built, an application table at the first look at it,
 * and the old layouts in a separate list at the first request. Table numbers start at 1 and run
 * through the application tables, then on through the library tables, so 0 can mean "none".
 */
#include "data/application_tables.h"

#include "runtime/values/collation.h"

#include <array>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace data {
namespace {

struct FieldRow {
    const char* name; // after the colon
    rt::FieldType type;
    std::uint16_t size;
    std::uint8_t places;
};

// Bits that combine in KeyRow::flags: 3 is a key both primary and unique.
enum : std::uint8_t { kPrimary = 1, kUnique = 2, kNoCase = 4, kSkipEmpty = 8 };

// A key's components are a run in the array shared by the whole source: firstComponent 10 with a
// count of 2 means rows 10 and 11.
struct KeyRow {
    const char* name;
    std::uint8_t flags;
    std::uint16_t firstComponent;
    std::uint8_t componentCount;
};

struct ComponentRow {
    std::uint16_t field;
    bool descending;
};

enum : std::uint8_t { kPerThread = 1, kCreate = 2, kReuse = 4 };

// The first/count pairs select the table's runs in the shared field and key arrays. The options do
// not go into rt::TableDescription; driverOptions() reads them from here.
struct TableRow {
    const char* label;
    const char* prefix;
    const char* file;
    const char* nameInFile;
    const char* aliasOf;
    rt::FileDriver driver;
    const char* options;
    std::uint8_t flags;
    std::uint16_t firstField;
    std::uint16_t fieldCount;
    std::uint16_t firstKey;
    std::uint16_t keyCount;
};

namespace application_rows {
#include "data/application_table_rows.inc"
// The count sizes the registry's arrays and marks where library numbers begin, so a row added
// without changing it has to stop the build.
static_assert(std::size(kTableRows) == kApplicationTableCount);
} // namespace application_rows

namespace library_rows {
#include "data/library_table_rows.inc"
static_assert(std::size(kTableRows) == kLibraryTableCount);
} // namespace library_rows

namespace old_layout_rows {
#include "data/old_layout_rows.inc"
} // namespace old_layout_rows

// The rows of one declaration source.
struct Rows {
    std::span<const TableRow> tables;
    std::span<const FieldRow> fields;
    std::span<const KeyRow> keys;
    std::span<const ComponentRow> components;
};

// A table's names, file, driver and switches.
rt::TableDescription describeHeader(const TableRow& row)
{
    rt::TableDescription t;
    t.label = row.label;
    t.prefix = row.prefix;
    t.file = row.file;
    t.nameInFile = row.nameInFile;
    t.aliasOf = row.aliasOf;
    t.driver = row.driver;
    t.perThread = (row.flags & kPerThread) != 0;
    t.createWhenMissing = (row.flags & kCreate) != 0;
    t.reuseDeletedSpace = (row.flags & kReuse) != 0;
    return t;
}

// A table's fields and keys, added to its header.
void describeColumns(const Rows& source, const TableRow& row, rt::TableDescription& t)
{
    // Reads the prefix from the description, so describeHeader() must have filled it first. Prefix
    // "RG" and name "ID" give the label "RG:ID".
    const std::string prefix = t.prefix + ":";
    t.fields.reserve(row.fieldCount);
    for (int i = 0; i < row.fieldCount; ++i) {
        const FieldRow& f = source.fields[row.firstField + i];
        t.fields.push_back({prefix + f.name, f.type, f.size, f.places});
    }
    t.keys.reserve(row.keyCount);
    for (int i = 0; i < row.keyCount; ++i) {
        const KeyRow& k = source.keys[row.firstKey + i];
        rt::KeyDescription& key = t.keys.emplace_back();
        key.label = prefix + k.name;
        key.primary = (k.flags & kPrimary) != 0;
        key.unique = (k.flags & kUnique) != 0;
        key.caseInsensitive = (k.flags & kNoCase) != 0;
        key.excludeEmpty = (k.flags & kSkipEmpty) != 0;
        for (int c = 0; c < k.componentCount; ++c) {
            const ComponentRow& component = source.components[k.firstComponent + c];
            // The field number is passed on as it stands, without adding firstField, unlike the
            // positions of the rows themselves.
            key.components.push_back({component.field, component.descending});
        }
    }
}

std::vector<rt::TableDescription> describe(const Rows& source)
{
    std::vector<rt::TableDescription> tables;
    tables.reserve(source.tables.size());
    for (const TableRow& row : source.tables)
        describeColumns(source, row, tables.emplace_back(describeHeader(row)));
    return tables;
}

std::string upper(std::string_view text)
{
    return rt::upperText(text);
}

constexpr Rows applicationRows{application_rows::kTableRows, application_rows::kFieldRows,
                               application_rows::kKeyRows, application_rows::kComponentRows};

// Owns the descriptions and the name indexes. References to its elements are handed out, so its
// vectors must not grow or shrink once it is built.
class Registry {
public:
    std::vector<rt::TableDescription> library;     // by ordinal - 1
    std::unordered_map<std::string, int> byLabel;  // upper-case label -> number
    std::unordered_map<std::string, int> byPrefix; // upper-case prefix, no colon -> number

    Registry()
        : library(describe({library_rows::kTableRows, library_rows::kFieldRows, library_rows::kKeyRows,
                            library_rows::kComponentRows}))
    {
        byLabel.reserve(applicationRows.tables.size());
        byPrefix.reserve(applicationRows.tables.size());
        // Indexes the raw rows, so no application table has to be described for a name to be
        // found. emplace() keeps the first entry, so of two equal names the lower number wins.
        for (std::size_t i = 0; i < applicationRows.tables.size(); ++i) {
            byLabel.emplace(upper(applicationRows.tables[i].label), static_cast<int>(i + 1));
            byPrefix.emplace(upper(applicationRows.tables[i].prefix), static_cast<int>(i + 1));
        }
    }

    // The application table of number 1..191, whole.
    const rt::TableDescription& table(int number)
    {
        const auto index = static_cast<std::size_t>(number - 1);
        // at() comes before the flag is touched: number 0 wraps to a huge index and throws here,
        // where described_[index] would not check.
        rt::TableDescription& t = tables_.at(index);
        // Threads that meet at the first look wait until one has filled the table. If describing
        // throws, the flag stays unset and the next call starts again from a fresh header.
        std::call_once(described_[index], [&] {
            const TableRow& row = applicationRows.tables[index];
            t = describeHeader(row);
            describeColumns(applicationRows, row, t);
        });
        return t;
    }

    // Looks at every table first, since the vector holds empty descriptions until then.
    const std::vector<rt::TableDescription>& tables()
    {
        for (int number = 1; number <= kApplicationTableCount; ++number)
            table(number);
        return tables_;
    }

private:
    // A start looks at a handful of the tables: each table is described at the first look at it.
    // The vector never changes size, so what was handed out stays where it is.
    std::vector<rt::TableDescription> tables_{kApplicationTableCount};
    // A std::once_flag can be neither copied nor moved, hence a fixed array and not a vector.
    std::array<std::once_flag, kApplicationTableCount> described_;
};

// Built at the first call, and by one thread even when several arrive together, as the language
// guarantees for a local static.
Registry& registry()
{
    static Registry instance;
    return instance;
}

int lookup(const std::unordered_map<std::string, int>& map, std::string_view name)
{
    auto it = map.find(upper(name));
    return it == map.end() ? 0 : it->second;
}

// The table whose prefix leads the label, and the name after the colon; number 0 when none.
std::pair<int, std::string> splitLabel(std::string_view label)
{
    const auto colon = label.find(':');
    if (colon == std::string_view::npos)
        return {0, {}};
    // The second part is the whole label in upper case, prefix included, because the callers
    // compare it with whole field and key labels: "rg:id" gives the table of RG and "RG:ID".
    return {lookup(registry().byPrefix, label.substr(0, colon)), upper(label)};
}

} // namespace

const std::vector<rt::TableDescription>& applicationTables()
{
    return registry().tables();
}

// Answers from the raw row and so does not cause the table's fields and keys to be described.
std::optional<TableHeader> tableHeader(int number)
{
    if (number < 1 || number > kApplicationTableCount)
        return std::nullopt;
    const TableRow& row = applicationRows.tables[static_cast<std::size_t>(number - 1)];
    return TableHeader{row.label, row.prefix, row.file, row.nameInFile, row.aliasOf, row.driver};
}

const std::vector<rt::TableDescription>& libraryTables()
{
    return registry().library;
}

// Library tables are numbered after the application ones: with 191 of those, ordinal 1 becomes
// 192. The ordinal is not checked here.
TableHandle libraryTableHandle(int ordinal)
{
    return {static_cast<std::uint16_t>(kApplicationTableCount + ordinal)};
}

// The reverse of libraryTableHandle(): 192 gives 1 again, and an application table gives 0.
int libraryOrdinal(TableHandle table)
{
    return table.number > kApplicationTableCount ? table.number - kApplicationTableCount : 0;
}

const rt::TableDescription* tableByNumber(int number)
{
    if (number < 1 || number > kApplicationTableCount)
        return nullptr;
    return &registry().table(number);
}

int tableNumber(std::string_view label)
{
    return lookup(registry().byLabel, label);
}

// An unknown label becomes number 0, which tableByNumber() turns into nullptr.
const rt::TableDescription* tableByLabel(std::string_view label)
{
    return tableByNumber(tableNumber(label));
}

// Expects exactly one colon, at the end: "RG:" is looked up as "RG", while "RG" and "A:RG:" give
// nullptr.
const rt::TableDescription* tableByPrefix(std::string_view prefixWithColon)
{
    if (prefixWithColon.empty() || prefixWithColon.back() != ':')
        return nullptr;
    prefixWithColon.remove_suffix(1);
    if (prefixWithColon.find(':') != std::string_view::npos)
        return nullptr;
    return tableByNumber(lookup(registry().byPrefix, prefixWithColon));
}

const std::vector<rt::TableDescription>& oldLayouts()
{
    static const std::vector<rt::TableDescription> layouts =
        describe({old_layout_rows::kTableRows, old_layout_rows::kFieldRows, old_layout_rows::kKeyRows,
                  old_layout_rows::kComponentRows});
    return layouts;
}

// Takes the prefix without a colon, unlike tableByPrefix(), and returns the first match in any
// case of letters.
const rt::TableDescription* oldLayoutByPrefix(std::string_view prefix)
{
    const std::string wanted = upper(prefix);
    for (const rt::TableDescription& t : oldLayouts())
        if (upper(t.prefix) == wanted)
            return &t;
    return nullptr;
}

// The handle carries the field's type, size and places along with its zero-based position, so
// using them needs no second look at the description.
std::optional<FieldHandle> fieldByLabel(std::string_view label)
{
    const auto [number, wanted] = splitLabel(label);
    if (number == 0)
        return std::nullopt;
    const auto& fields = registry().table(number).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (upper(fields[i].label) == wanted) {
            const auto& f = fields[i];
            return FieldHandle{static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(i), f.type,
                               f.size, f.places};
        }
    }
    return std::nullopt;
}

std::optional<KeyHandle> keyByLabel(std::string_view label)
{
    const auto [number, wanted] = splitLabel(label);
    if (number == 0)
        return std::nullopt;
    const auto& keys = registry().table(number).keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (upper(keys[i].label) == wanted)
            return KeyHandle{static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(i)};
    }
    return std::nullopt;
}

const rt::TableDescription& tableOf(TableHandle table)
{
    // Ordinal 0 means an application table and falls through to the range check. A number past the
    // last library table throws from at(), and number 0 throws below, both as std::out_of_range.
    if (const int ordinal = libraryOrdinal(table))
        return registry().library.at(ordinal - 1);
    if (table.number < 1 || table.number > kApplicationTableCount)
        throw std::out_of_range("no table number " + std::to_string(table.number));
    return registry().table(table.number);
}

const rt::FieldDescription& fieldOf(FieldHandle field)
{
    return tableOf(field.owner()).fields.at(field.index);
}

const rt::KeyDescription& keyOf(KeyHandle key)
{
    return tableOf(key.owner()).keys.at(key.index);
}

// Unlike tableOf(), a number outside all tables gives an empty text and does not throw. The view
// points into the compiled-in rows, so it stays valid.
std::string_view driverOptions(TableHandle table)
{
    if (table.number < 1 || table.number > kTableCount)
        return {};
    if (const int ordinal = libraryOrdinal(table))
        return library_rows::kTableRows[ordinal - 1].options;
    return application_rows::kTableRows[table.number - 1].options;
}

} // namespace data
