/*
 * Maps fixed-length blocks of a file to typed record fields and back. A read seeks to a block by
 * its record number, fills bytes_ and decodes it into record_; a write encodes record_ into bytes_
 * first, unless raw writing is on. next_ drives sequential reading, while current_ names the
 * record that put() rewrites; get() moves only the latter. The file must be opened through the
 * base class first, and a successful open, create or empty there calls restart(), which resets
 * both positions.
 */
#include "runtime/files/binary_file.h"

#include <cstring>

#include "runtime/files/file_open.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

namespace rt {

namespace {

std::size_t fieldBytes(const FieldDescription& f)
{
    switch (f.type) {
    case FieldType::Byte:
        return 1;
    case FieldType::Short:
        return 2;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::Real:
        return 8;
    case FieldType::Decimal:
        // The sign takes a half-byte, so n bytes hold 2n-1 digits: size 7 gives 4 bytes with 7
        // digits, size 8 gives 5 bytes with 9.
        return f.size / 2 + 1;
    default:
        return f.size;
    }
}

void putLittle(std::string& b, std::size_t at, std::uint64_t v, std::size_t n)
{
    // Keeps the low n bytes and drops the rest: 300 in one byte becomes 44, and a negative number
    // keeps its two's complement form.
    for (std::size_t i = 0; i < n; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

std::uint64_t getLittle(const std::string& b, std::size_t at, std::size_t n)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Packed digits, most significant first, the sign in the last half-byte (0xC plus, 0xD minus).
void putDecimal(std::string& b, std::size_t at, const FieldDescription& f, const Decimal& d)
{
    const std::size_t n = fieldBytes(f);
    std::string digits;
    for (char c : d.toFixed(f.places))
        if (c >= '0' && c <= '9')
            digits += c;
    const std::size_t nibbles = n * 2 - 1;
    // A number too long for the field loses its leading digits, so the places after the point stay
    // aligned.
    if (digits.size() > nibbles)
        digits = digits.substr(digits.size() - nibbles);
    digits.insert(0, nibbles - digits.size(), '0');
    // With 4 bytes and 2 places, -1.5 becomes the digits 0000150 and is packed as 00 00 15 0D.
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = digits[2 * i] - '0';
        const int lo = 2 * i + 1 < nibbles ? digits[2 * i + 1] - '0' : (d.isNegative() ? 0xD : 0xC);
        b[at + i] = char((hi << 4) | lo);
    }
}

Decimal getDecimal(const std::string& b, std::size_t at, const FieldDescription& f)
{
    const std::size_t n = fieldBytes(f);
    std::string digits;
    bool negative = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(b[at + i]);
        // Half-bytes above 9 are clamped to 9, so the text handed to parse holds digits only.
        digits += char('0' + std::min(9, byte >> 4));
        if (i + 1 < n)
            digits += char('0' + std::min(9, byte & 15));
        else
            negative = (byte & 15) == 0xD;
    }
    // The point is not stored; it is put back from the description. Bytes 12 34 56 7D with 2
    // places read as 1234567, then 12345.67, then -12345.67.
    if (f.places > 0)
        digits.insert(digits.size() - f.places, ".");
    if (negative)
        digits.insert(0, "-");
    return Decimal::parse(digits).value_or(Decimal());
}

} // namespace

BinaryFile::BinaryFile(const TableDescription& description, std::size_t recordLength)
    : PlainFile(description), record_(description),
      length_(recordLength ? recordLength : description.recordLength())
{
}

void BinaryFile::restart()
{
    next_ = 1;
    current_ = 0;
}

int BinaryFile::setStart()
{
    if (const int e = needOpen())
        return e;
    // current_ stays, so put() still writes back the record read before the rewind.
    next_ = 1;
    return ok();
}

void BinaryFile::decode()
{
    const auto& d = record_.description();
    // Pads a copy, so that bytes_ keeps the true length of a short last block while the fields
    // beyond its end read as zero bytes.
    std::string full = bytes_;
    full.resize(length_, '\0');
    std::size_t at = 0;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        const std::size_t n = fieldBytes(f);
        // The record length can be set shorter than the fields need; those that do not fit keep
        // the values they had.
        if (at + n > full.size())
            break;
        auto& s = record_.slot(int(i));
        switch (f.type) {
        case FieldType::Byte:
            s.i = std::int64_t(getLittle(full, at, 1));
            break;
        case FieldType::Short:
            // The narrowing cast restores the sign: FF FF reads as -1, not 65535. BYTE has no such
            // cast and stays within 0 to 255.
            s.i = std::int16_t(getLittle(full, at, 2));
            break;
        case FieldType::Long:
            s.i = std::int32_t(getLittle(full, at, 4));
            break;
        case FieldType::Real: {
            const std::uint64_t bits = getLittle(full, at, 8);
            std::memcpy(&s.r, &bits, 8);
            break;
        }
        case FieldType::Date: {
            const auto v = getLittle(full, at, 4);
            s.i = v == 0 ? 0 : dayNumber(int(v >> 16), int((v >> 8) & 0xff), int(v & 0xff));
            break;
        }
        case FieldType::Time: {
            const auto v = getLittle(full, at, 4);
            s.i = v == 0
                      ? 0
                      : timeNumber(int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
            break;
        }
        case FieldType::Decimal:
            s.d = getDecimal(full, at, f);
            break;
        case FieldType::String:
            record_.setText(int(i), cp1251ToUtf8(full.substr(at, n)));
            break;
        case FieldType::CString: {
            std::string text = full.substr(at, n);
            // c_str() ends in a zero of its own, so a field without a terminator yields all its n
            // bytes and strlen never runs past them.
            text.resize(std::strlen(text.c_str()));
            record_.setText(int(i), cp1251ToUtf8(text));
            break;
        }
        }
        at += n;
    }
}

void BinaryFile::encode()
{
    const auto& d = record_.description();
    // Starts from zeros, so bytes of the block that no field covers are written as zeros.
    bytes_.assign(length_, '\0');
    std::size_t at = 0;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const auto& f = d.fields[i];
        const std::size_t n = fieldBytes(f);
        if (at + n > bytes_.size())
            break;
        const auto& s = record_.slot(int(i));
        switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            putLittle(bytes_, at, std::uint64_t(s.i), n);
            break;
        case FieldType::Real: {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &s.r, 8);
            putLittle(bytes_, at, bits, 8);
            break;
        }
        case FieldType::Date: {
            const CivilDate c = civilDate(std::int32_t(s.i));
            // The year sits in the high half, so little-endian order puts the day first: 15 March
            // 2024 is stored as 0F 03 E8 07.
            putLittle(bytes_, at,
                      s.i == 0 ? 0
                               : (std::uint64_t(c.year) << 16) | (std::uint64_t(c.month) << 8) |
                                     std::uint64_t(c.day),
                      4);
            break;
        }
        case FieldType::Time: {
            std::uint64_t v = 0;
            if (s.i > 0) {
                // Times count hundredths of a second from 1, with 0 for no time. 12:34:56.78 is
                // 4529679; less one, it splits into 12, 34, 56 and 78.
                const std::int64_t t = s.i - 1;
                v = (std::uint64_t(t / 360000) << 24) | (std::uint64_t(t / 6000 % 60) << 16) |
                    (std::uint64_t(t / 100 % 60) << 8) | std::uint64_t(t % 100);
            }
            putLittle(bytes_, at, v, 4);
            break;
        }
        case FieldType::Decimal:
            putDecimal(bytes_, at, f, s.d);
            break;
        case FieldType::String: {
            std::string text = utf8ToCp1251(s.s);
            // Cuts or pads after the conversion, when one character is one byte; cutting the UTF-8
            // text could split a character.
            text.resize(n, ' ');
            bytes_.replace(at, n, text);
            break;
        }
        case FieldType::CString: {
            std::string text = utf8ToCp1251(s.s);
            // Cutting to n-1 and then growing to n guarantees the closing zero even when the text
            // is too long.
            text.resize(n > 0 ? n - 1 : 0, '\0');
            text.resize(n, '\0');
            bytes_.replace(at, n, text);
            break;
        }
        }
        at += n;
    }
}

int BinaryFile::readAt(std::int64_t number, int missing)
{
    if (const int e = needOpen())
        return e;
    // Seeking every time makes reads independent of where records() or a write left the file, and
    // C requires it when a stream switches between writing and reading.
    if (number < 1 || std::fseek(file_, long((number - 1) * std::int64_t(length_)), SEEK_SET) != 0)
        return fail(missing);
    bytes_.resize(length_);
    const std::size_t got = std::fread(bytes_.data(), 1, length_, file_);
    // On failure record_ and current_ keep the last record that was read, so its fields stay
    // usable after the end is reached.
    if (got == 0)
        return fail(missing);
    bytes_.resize(got);
    decode();
    current_ = number;
    return ok();
}

int BinaryFile::next()
{
    const int e = readAt(next_, DataErr::RecordNotAvailable);
    // next_ stays put on failure, so a record appended after the end was reached is returned by a
    // later call.
    if (e == 0)
        ++next_;
    return e;
}

int BinaryFile::get(std::int64_t number)
{
    return readAt(number, DataErr::RecordNotFound);
}

int BinaryFile::writeAt(std::int64_t number)
{
    if (const int e = needOpen())
        return e;
    if (readOnly_)
        return fail(DataErr::AccessDenied);
    if (!raw_)
        encode();
    const long offset = long((number - 1) * std::int64_t(length_));
    // Flushing here makes a full disk or similar failure show up in this call instead of at close.
    if (std::fseek(file_, offset, SEEK_SET) != 0 ||
        std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size() || std::fflush(file_) != 0)
        return fail(DataErr::AccessDenied);
    current_ = number;
    return ok();
}

std::int64_t BinaryFile::records()
{
    if (!file_) {
        fail(DataErr::FileNotOpen);
        // 0 is also the answer for an empty file; the error state tells the two apart.
        return 0;
    }
    std::fseek(file_, 0, SEEK_END);
    const std::int64_t size = std::ftell(file_);
    ok();
    // Rounds up: with a length of 100, a file of 250 bytes counts as 3 records, and add() then
    // writes number 4 at offset 300.
    return (size + std::int64_t(length_) - 1) / std::int64_t(length_);
}

int BinaryFile::add()
{
    if (const int e = needOpen())
        return e;
    std::fseek(file_, 0, SEEK_END);
    const std::int64_t size = std::ftell(file_);
    // A file that ends in a partial block gets the next record after it, not over it.
    return writeAt((size + std::int64_t(length_) - 1) / std::int64_t(length_) + 1);
}

int BinaryFile::put()
{
    // No record has been read or written since the last restart(), so there is no place to write
    // to.
    if (current_ == 0)
        return fail(DataErr::RecordNotAvailable);
    return writeAt(current_);
}

} // namespace rt
