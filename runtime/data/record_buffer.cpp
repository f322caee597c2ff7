/*
 * Converts between the kinds of value a caller uses and the one slot member that a field's type
 * selects, and counts the writes. Getters read through the const slot() and convert on the way
 * out. Setters take the changing slot(), which numbers the write, and fit the value before it is
 * stored. Text given to a number field is parsed into a Decimal and goes on through setDecimal,
 * with REAL as the exception.
 */
#include "runtime/data/record_buffer.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace rt {

const std::string_view HighestTextMark = "\xF4\x8F\xBF\xBF"; // U+10FFFF, never typed by a user

namespace {

// Keeps the low bits of the field's width: 300 becomes 44 in a BYTE, and 40000 becomes -25536 in a
// SHORT. The remaining types wrap to 32 bits.
std::int64_t wrapTo(FieldType t, std::int64_t v)
{
    switch (t) {
    case FieldType::Byte:
        return std::int64_t(std::uint8_t(v));
    case FieldType::Short:
        return std::int64_t(std::int16_t(v));
    default:
        return std::int64_t(std::int32_t(v));
    }
}

std::int64_t truncateDouble(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Converting a double outside the 64-bit range is undefined in C++. The bounds sit just inside
    // that range (about 9.22e18), and what lies beyond gives 0, as NaN and infinity do.
    if (v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return std::int64_t(v);
}

// A DECIMAL(n,p) cut to its digits: rounded to p places, 0 when it does not fit.
Decimal fitDecimal(const FieldDescription& f, const Decimal& v)
{
    Decimal r = v.rounded(f.places);
    // A size of 0 skips the check of the digits, so the value is only rounded.
    if (f.size > 0 && !r.fits(f.size, f.places))
        return Decimal();
    return r;
}

std::string fitText(const FieldDescription& f, std::string_view v)
{
    if (f.type == FieldType::String)
        return fixedString(v, f.size);
    return fixedCString(v, f.size);
}

} // namespace

// The description is held by pointer, so it has to outlive the record and its copies.
Record::Record(const TableDescription& description)
    : desc_(&description), slots_(description.fields.size()), written_(description.fields.size())
{
    clear();
}

Record& Record::operator=(const Record& other)
{
    desc_ = other.desc_;
    slots_ = other.slots_;
    written_.resize(slots_.size());
    // The other record's write numbers belong to its own count and are not taken over. The raised
    // whole_ exceeds the numbers given here before, so writtenAt() answers this assignment for
    // each field.
    whole_ = ++writes_;
    return *this;
}

Record& Record::operator=(Record&& other) noexcept
{
    desc_ = other.desc_;
    slots_ = std::move(other.slots_);
    written_ = std::move(other.written_);
    whole_ = ++writes_;
    // The source has lost its slots, so its count moves too and a reader comparing writes()
    // notices.
    other.whole_ = ++other.writes_;
    return *this;
}

void Record::clear()
{
    // One number covers all the fields here, because the loop fills slots_ directly and does not
    // go through slot().
    whole_ = ++writes_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto& f = desc_->fields[i];
        Slot& s = slots_[i];
        s.i = 0;
        s.r = 0;
        s.d = Decimal();
        if (f.type == FieldType::String)
            s.s.assign(f.size, ' ');
        else
            s.s.clear();
    }
}

std::int64_t Record::integer(int field) const
{
    const Slot& s = slot(field);
    switch (type(field)) {
    case FieldType::Real:
        return truncateDouble(s.r);
    case FieldType::Decimal:
        return s.d.toInt();
    case FieldType::String:
    case FieldType::CString:
        return textToNumber(s.s).toInt();
    default:
        return s.i;
    }
}

double Record::real(int field) const
{
    const Slot& s = slot(field);
    switch (type(field)) {
    case FieldType::Real:
        return s.r;
    case FieldType::Decimal:
        return s.d.toDouble();
    case FieldType::String:
    case FieldType::CString:
        return textToNumber(s.s).toDouble();
    default:
        return double(s.i);
    }
}

Decimal Record::decimal(int field) const
{
    const Slot& s = slot(field);
    switch (type(field)) {
    case FieldType::Real:
        return Decimal::fromDouble(s.r);
    case FieldType::Decimal:
        return s.d;
    case FieldType::String:
    case FieldType::CString:
        return textToNumber(s.s);
    default:
        return Decimal::fromInt(s.i);
    }
}

std::string Record::text(int field) const
{
    const Slot& s = slot(field);
    switch (type(field)) {
    case FieldType::Real:
        return numberText(s.r);
    case FieldType::Decimal:
        return numberText(s.d);
    case FieldType::String:
    case FieldType::CString:
        return s.s;
    default:
        return numberText(s.i);
    }
}

void Record::setInteger(int field, std::int64_t v)
{
    const auto& f = desc_->fields[std::size_t(field)];
    Slot& s = slot(field);
    if (isInteger(f.type))
        s.i = wrapTo(f.type, v);
    else if (f.type == FieldType::Real)
        s.r = double(v);
    else if (f.type == FieldType::Decimal)
        s.d = fitDecimal(f, Decimal::fromInt(v));
    else
        s.s = fitText(f, numberText(v));
}

void Record::setReal(int field, double v)
{
    const auto& f = desc_->fields[std::size_t(field)];
    Slot& s = slot(field);
    if (isInteger(f.type))
        s.i = wrapTo(f.type, truncateDouble(v));
    else if (f.type == FieldType::Real)
        s.r = v;
    else if (f.type == FieldType::Decimal)
        s.d = fitDecimal(f, Decimal::fromDouble(v, f.places));
    else
        s.s = fitText(f, numberText(v));
}

void Record::setDecimal(int field, const Decimal& v)
{
    const auto& f = desc_->fields[std::size_t(field)];
    Slot& s = slot(field);
    if (isInteger(f.type))
        s.i = wrapTo(f.type, v.toInt());
    else if (f.type == FieldType::Real)
        s.r = v.toDouble();
    else if (f.type == FieldType::Decimal)
        s.d = fitDecimal(f, v);
    else
        s.s = fitText(f, numberText(v));
}

void Record::setText(int field, std::string_view v)
{
    const auto& f = desc_->fields[std::size_t(field)];
    if (f.type == FieldType::String) {
        assignFixedString(slot(field).s, v, f.size);
        return;
    }
    if (isText(f.type)) {
        slot(field).s = fitText(f, v);
        return;
    }
    const Decimal n = textToNumber(v);
    if (f.type == FieldType::Real) {
        // A REAL keeps what the text says, beyond the digits a Decimal holds exactly.
        slot(field).r = readsAsNumber(v) ? textToDouble(v).value_or(n.toDouble()) : 0.0;
        return;
    }
    // Integer and DECIMAL fields are left here: "12.50" reaches a DECIMAL(5,1) through the
    // rounding in fitDecimal, and a LONG through toInt().
    setDecimal(field, n);
}

void Record::setLowest(int field)
{
    const auto& f = desc_->fields[std::size_t(field)];
    Slot& s = slot(field);
    switch (f.type) {
    case FieldType::Byte:
        s.i = 0;
        break;
    case FieldType::Short:
        s.i = std::numeric_limits<std::int16_t>::min();
        break;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time:
        s.i = std::numeric_limits<std::int32_t>::min();
        break;
    case FieldType::Real:
        s.r = -DBL_MAX;
        break;
    // DECIMAL(7,2) builds "99999.99" and stores its negative; DECIMAL(2,2) has no whole digits and
    // builds "0.99".
    case FieldType::Decimal: {
        std::string nines(std::size_t(f.size > f.places ? f.size - f.places : 0), '9');
        if (nines.empty())
            nines = "0";
        if (f.places > 0)
            nines += "." + std::string(f.places, '9');
        s.d = -*Decimal::parse(nines);
        break;
    }
    case FieldType::String:
        s.s.assign(f.size, ' ');
        break;
    case FieldType::CString:
        s.s.clear();
        break;
    }
}

void Record::setHighest(int field)
{
    const auto& f = desc_->fields[std::size_t(field)];
    Slot& s = slot(field);
    switch (f.type) {
    case FieldType::Byte:
        s.i = 255;
        break;
    case FieldType::Short:
        s.i = std::numeric_limits<std::int16_t>::max();
        break;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time:
        s.i = std::numeric_limits<std::int32_t>::max();
        break;
    case FieldType::Real:
        s.r = DBL_MAX;
        break;
    case FieldType::Decimal:
        // Takes the lowest value and turns its sign, so -99999.99 becomes 99999.99. The reference
        // s still names the same slot after the call.
        setLowest(field);
        s.d = -s.d;
        break;
    case FieldType::String:
    case FieldType::CString:
        // Stored without fitText, so the mark is neither padded nor cut to the field's size.
        s.s = std::string(HighestTextMark);
        break;
    }
}

bool Record::setText(std::string_view label, std::string_view v)
{
    const int f = desc_->fieldIndex(label);
    if (f < 0)
        return false;
    setText(f, v);
    return true;
}

bool Record::text(std::string_view label, std::string& out) const
{
    const int f = desc_->fieldIndex(label);
    if (f < 0)
        return false;
    out = text(f);
    return true;
}

} // namespace rt
