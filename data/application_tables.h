// The application tables as the declaration source (tables.decl) gives them, in the order of the
// table directory, and their lookups by label, prefix, number and field label; and the shared
// library's own tables (library_tables.decl), which its own directory serves.
#pragma once

#include "data/table_handle.h"

#include <optional>
#include <string_view>
#include <vector>

namespace data {

inline constexpr int kApplicationTableCount = 191;
// The library's tables are numbered "1".."9" by its own directory; their handles follow the
// application tables': ordinal n is table number 191 + n.
inline constexpr int kLibraryTableCount = 9;
inline constexpr int kTableCount = kApplicationTableCount + kLibraryTableCount;

// Element i describes table number i + 1. Built on first use; never changes afterwards.
const std::vector<rt::TableDescription>& applicationTables();

// An application table's names, file and driver as declared, read without making its fields and
// keys (which tableByNumber makes at the first look at a table).
struct TableHeader {
    std::string_view label;
    std::string_view prefix; // without its colon
    std::string_view file;
    std::string_view nameInFile;
    std::string_view aliasOf;
    rt::FileDriver driver;
};
// Table number 1..191; nothing for another number.
std::optional<TableHeader> tableHeader(int number);

// Element i describes the library's table of ordinal i + 1.
const std::vector<rt::TableDescription>& libraryTables();
TableHandle libraryTableHandle(int ordinal);
// The ordinal 1..9 of a library table's handle; 0 for an application table.
int libraryOrdinal(TableHandle table);

// The old stored layouts that the layout check converts from: tables without a number or a label,
// known by their prefix ("AA15O"), each declaring the file and the name inside it of the current
// table it once was (nameInFile, and file for the data file's name). Built on first use.
const std::vector<rt::TableDescription>& oldLayouts();
// nullptr when no old layout has that prefix (without the colon, compared without regard to case).
const rt::TableDescription* oldLayoutByPrefix(std::string_view prefix);

// Application tables only (the library's directory answers for its own): nullptr when no table
// answers. Labels and prefixes compare without regard to letter case;
// nothing is trimmed.
const rt::TableDescription* tableByLabel(std::string_view label);
const rt::TableDescription* tableByPrefix(std::string_view prefixWithColon); // "AA15:"
const rt::TableDescription* tableByNumber(int number);

// 0 when the label names no table.
int tableNumber(std::string_view label);

// The field of a table by its full label ("AA15:IDMT", "S6:KOD14"), found through the prefix.
std::optional<FieldHandle> fieldByLabel(std::string_view label);
// The key of a table by its full label ("AA15:KIDMT").
std::optional<KeyHandle> keyByLabel(std::string_view label);

// Tables of both kinds.
const rt::TableDescription& tableOf(TableHandle table);
const rt::FieldDescription& fieldOf(FieldHandle field);
const rt::KeyDescription& keyOf(KeyHandle key);

// The driver options of a table (TDOS1: "/QUICKSCAN=ON"); empty for most.
std::string_view driverOptions(TableHandle table);

} // namespace data
