// Table descriptions: what the data layer needs to know of a table to create, open, read and
// write it. The runtime knows no table of the system; the declarations are generated from the
// declaration source in data/ into these structures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

enum class FieldType : std::uint8_t {
    Byte,    // unsigned 8 bits
    Short,   // signed 16 bits
    Long,    // signed 32 bits
    Real,    // 8-byte floating point
    Date,    // day number (28 December 1800 is day 0), stored in 4 bytes
    Time,    // hundredths of a second since midnight plus one, stored in 4 bytes
    Decimal, // fixed point: size digits, places after the point
    String,  // at most size characters, blank-padded
    CString, // at most size-1 characters
};

// A text field: compared and cleared as text, padded or cut to its size.
constexpr bool isText(FieldType t)
{
    return t == FieldType::String || t == FieldType::CString;
}

// A field stored as a whole number (dates and times included).
constexpr bool isInteger(FieldType t)
{
    return t == FieldType::Byte || t == FieldType::Short || t == FieldType::Long || t == FieldType::Date ||
           t == FieldType::Time;
}

struct FieldDescription {
    std::string label;     // full label with its prefix, e.g. "AA15:IDMT" (UTF-8; a few hold Cyrillic)
    FieldType type = FieldType::Long;
    std::uint16_t size = 0;   // STRING/CSTRING: declared length; DECIMAL: digits; otherwise 0
    std::uint8_t places = 0;  // DECIMAL: digits after the point
};

struct KeyComponent {
    std::uint16_t field = 0; // index into TableDescription::fields
    bool descending = false;
};

struct KeyDescription {
    std::string label;            // e.g. "AA15:KIDMT"
    bool unique = false;          // false: duplicates allowed
    bool primary = false;
    bool caseInsensitive = false; // compares through the Russian case-folding collation
    bool excludeEmpty = false;    // "empty values left out of the key"
    std::vector<KeyComponent> components;
};

enum class FileDriver : std::uint8_t {
    Data,   // a table inside one of the system's data files (SQLite here)
    Text,   // a text file read or written line by line (Windows-1251)
    Binary, // fixed-length raw records without a header
};

// The file driver's name as the system reports it ("NATIVE", "ASCII", "DOS").
const char* fileDriverName(FileDriver driver);

struct TableDescription {
    std::string label;      // "AA15"
    std::string prefix;     // "AA15" (without the colon)
    std::string file;       // "LPU_MT.TPS": the data file that holds it
    std::string nameInFile; // the table's name inside the file: its label, with four exceptions
    std::string aliasOf;    // empty, or the label of the table whose file and layout it declares again
    FileDriver driver = FileDriver::Data;
    bool perThread = true;
    bool createWhenMissing = true;
    bool reuseDeletedSpace = false;
    std::vector<FieldDescription> fields;
    std::vector<KeyDescription> keys;

    // Index of a field by its full label, compared case-insensitively; -1 when absent.
    int fieldIndex(std::string_view label) const;
    // The same of a field the code counts on: one that is absent is a broken invariant, thrown as
    // std::logic_error naming the table and the field.
    int requiredField(std::string_view label) const;
    // Index of a key by its label, compared case-insensitively; -1 when absent.
    int keyIndex(std::string_view label) const;
    // Bytes of one record as the system counts them (a STRING(n) is n bytes, a DECIMAL(n,p)
    // n/2+1 bytes, BYTE 1, SHORT 2, LONG/DATE/TIME 4, REAL 8).
    std::size_t recordLength() const;
};

} // namespace rt
