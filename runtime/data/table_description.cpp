/*
 * Answers look-ups by label over a table's description and derives its record length and driver
 * name. The field and key look-ups walk their lists from the start through one shared label
 * comparison, so each costs time in proportion to the list and, among equal labels, the first
 * wins. Nothing is cached or changed.
 */
#include "runtime/data/table_description.h"

#include "runtime/values/collation.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace rt {

namespace {

// Tries the cheapest test first: identical bytes, then ASCII letters folded in place, then whole
// upper-case copies.
bool sameLabel(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    const auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    };
    // Labels are mostly Latin: compared without building upper-case copies, as field look-ups by
    // label run for every row of a list.
    if (ascii(a) && ascii(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x)) ==
                          std::toupper(static_cast<unsigned char>(y));
               });
    // One byte above 127 in either label is enough to bring the pair here, as toupper on single
    // bytes cannot fold a multi-byte UTF-8 letter.
    return upperText(a) == upperText(b);
}

} // namespace

int TableDescription::fieldIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sameLabel(fields[i].label, label))
            return int(i);
    return -1;
}

int TableDescription::requiredField(std::string_view label) const
{
    const int field = fieldIndex(label);
    // Tested before any caller can use the result, since -1 cast to std::size_t would index far
    // outside fields.
    if (field < 0)
        throw std::logic_error(this->label + " has no field " + std::string(label));
    // The qualified label in the message above is the table's; the parameter hides the member.
    return field;
}

int TableDescription::keyIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (sameLabel(keys[i].label, label))
            return int(i);
    return -1;
}

std::size_t TableDescription::recordLength() const
{
    std::size_t n = 0;
    for (const auto& f : fields) {
        switch (f.type) {
        case FieldType::Byte:
            n += 1;
            break;
        case FieldType::Short:
            n += 2;
            break;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            n += 4;
            break;
        case FieldType::Real:
            n += 8;
            break;
        case FieldType::Decimal:
            // Integer division: 7 digits give 7 / 2 + 1 = 4 bytes, 8 digits give 5. The places do
            // not count.
            n += f.size / 2 + 1;
            break;
        case FieldType::String:
        // A CString counts its full declared size, though it holds one character less.
        case FieldType::CString:
            n += f.size;
            break;
        }
    }
    return n;
}

const char* fileDriverName(FileDriver driver)
{
    switch (driver) {
    case FileDriver::Data:
        return "NATIVE";
    case FileDriver::Text:
        return "ASCII";
    case FileDriver::Binary:
        return "DOS";
    }
    // Reached only by a value outside the enumerators, so the result is never null.
    return "";
}

} // namespace rt
