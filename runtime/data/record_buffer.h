// The record buffer of a table copy: one typed value per field of the table's description.
// Texts are UTF-8, fitted to STRING(n) (blank-padded) or CSTRING(n); DATE and TIME hold day and
// time numbers; DECIMAL holds an exact rt::Decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/table_description.h"
#include "runtime/values/decimal.h"

namespace rt {

class Record {
public:
    // One field's value; which member counts depends on the field's type.
    struct Slot {
        std::int64_t i = 0; // BYTE, SHORT, LONG, DATE, TIME
        double r = 0;       // REAL
        Decimal d;          // DECIMAL
        std::string s;      // STRING, CSTRING
    };

    explicit Record(const TableDescription& description);
    Record(const Record&) = default;
    Record(Record&&) = default;
    // An assigned record counts as written (see writes()).
    Record& operator=(const Record& other);
    Record& operator=(Record&& other) noexcept;

    const TableDescription& description() const { return *desc_; }
    int fieldCount() const { return int(slots_.size()); }
    FieldType type(int field) const { return desc_->fields[std::size_t(field)].type; }

    // Texts blank (STRING) or empty (CSTRING), numbers, dates and times 0.
    void clear();

    // Values by field index. A getter of another kind converts (a text reads as a number).
    std::int64_t integer(int field) const;
    double real(int field) const;
    Decimal decimal(int field) const;
    std::string text(int field) const; // the canonical text of any field (numbers without trailing zeros)

    // Setters fit the value to the field: integers wrap to their width, REAL to an integer field
    // truncates, texts are cut (and padded for STRING); a text given to a number field is read as
    // a number (0 when it is none).
    void setInteger(int field, std::int64_t v);
    void setReal(int field, double v);
    void setDecimal(int field, const Decimal& v);
    void setText(int field, std::string_view v);

    // The lowest or highest value of the field's type, for positioning in a key.
    void setLowest(int field);
    void setHighest(int field);

    // By label ("AA15:IDMT"), compared case-insensitively: false when the table has no such field.
    bool setText(std::string_view label, std::string_view v);
    bool text(std::string_view label, std::string& out) const;

    const Slot& slot(int field) const { return slots_[std::size_t(field)]; }
    // A field to change: the record counts as written, and the field with it.
    Slot& slot(int field)
    {
        written_[std::size_t(field)] = ++writes_;
        return slots_[std::size_t(field)];
    }

    // A number that grows whenever the record may have been written (a setter, clear, a field
    // taken to change, an assignment): a reader that left fields blank knows from it whether they
    // still are.
    std::uint64_t writes() const { return writes_; }
    // What writes() was when the field was last written, by itself or with every field (clear, an
    // assignment).
    std::uint64_t writtenAt(int field) const
    {
        const std::uint64_t own = written_[std::size_t(field)];
        return own > whole_ ? own : whole_;
    }

private:
    const TableDescription* desc_;
    std::vector<Slot> slots_;
    std::uint64_t writes_ = 0;
    std::vector<std::uint64_t> written_; // by field: writes() at its last write of its own
    std::uint64_t whole_ = 0;            // writes() at the last write of every field
};

// The text that sorts after every other text in the data layer's collations: what setHighest puts
// into a text field.
extern const std::string_view HighestTextMark;

} // namespace rt
