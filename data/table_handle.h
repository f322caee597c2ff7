// Handles through which code names a table, a field or a key of the application tables and of the
// library's own tables. Each table's handles are generated from tables.decl (library_tables.decl)
// into "data/tables/<LABEL>.h": the field
// AA15:IDMT is AA15::IDMT, the key AA15:KIDMT is AA15::KIDMT and the table itself AA15::table.
// The namespace is always the table's label, also where the prefix differs (S6:KOD14 of S6NSKAT
// is S6NSKAT::KOD14); an alias has handles of its own (AAA15::IDMT).
#pragma once

#include "runtime/data/table_description.h"

#include <cstdint>

namespace data {

struct TableHandle {
    std::uint16_t number = 0; // in the table directory, 1 to 191; a library table: 191 + its ordinal

    friend constexpr bool operator==(TableHandle, TableHandle) = default;
};

struct FieldHandle {
    std::uint16_t table = 0; // table number
    std::uint16_t index = 0; // into TableDescription::fields
    rt::FieldType type = rt::FieldType::Long;
    std::uint16_t size = 0; // as in FieldDescription
    std::uint8_t places = 0;

    constexpr TableHandle owner() const { return {table}; }
    friend constexpr bool operator==(const FieldHandle&, const FieldHandle&) = default;
};

struct KeyHandle {
    std::uint16_t table = 0; // table number
    std::uint16_t index = 0; // into TableDescription::keys

    constexpr TableHandle owner() const { return {table}; }
    friend constexpr bool operator==(KeyHandle, KeyHandle) = default;
};

} // namespace data
