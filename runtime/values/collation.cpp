// The system's collation.
//
// The order of characters is the order of their Windows-1251 codes: the locale is set to the
// Windows character set with the Windows collation and case rules, and the browses' locator maps
// key values onto an alphabet of the blank, the printable ASCII characters without the lower-case
// Latin letters, then "Ё", then "А" to "Я", "in ascending Windows-1251 code order". The scroll
// thumb that the locator sets is only monotone when keys sort in that same order, so Ё (0xA8) and
// ё (0xB8) come before every other Cyrillic letter (А is 0xC0), not between Е and Ж. In the
// case-sensitive order all capital Cyrillic letters (0xC0..0xDF) come before the small ones
// (0xE0..0xFF), as do the capital Latin letters before the small ones.
//
// Case-insensitive comparison compares the upper case of both texts: Latin a-z and every
// Cyrillic letter of Windows-1251 (ё to Ё included).
//
// A character that Windows-1251 lacks sorts after all that it has, by code point; a malformed
// UTF-8 byte sorts after every character, by its value. Texts compare as if the shorter were
// padded with blanks, so trailing blanks never count and a control character sorts below the
// padding.
#include "runtime/values/collation.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/values/text.h"
#include "runtime/values/utf8.h"

namespace rt {

namespace {

constexpr std::uint32_t BlankWeight = 0x20;
constexpr std::uint32_t OutsideBase = 0x100;
constexpr std::uint32_t MalformedBase = 0x110000 + OutsideBase;

constexpr std::array<unsigned char, 128> makeAsciiUpper()
{
    std::array<unsigned char, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
    return t;
}
constexpr std::array<unsigned char, 128> AsciiUpper = makeAsciiUpper();

char32_t upperChar(char32_t c)
{
    if (c < 0x80)
        return AsciiUpper[c];
    if (c >= 0x0430 && c <= 0x044F)
        return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F)
        return c - 0x50;
    if (c == 0x0491)
        return 0x0490;
    return c;
}

char32_t lowerChar(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c == 0x0490)
        return 0x0491;
    return c;
}

std::uint32_t weightOf(char32_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F) // А..я, the common case
        return c - 0x0410 + 0xC0;
    const int code = cp1251Code(c);
    if (code >= 0)
        return std::uint32_t(code);
    return OutsideBase + c;
}

// Weight of the character at text[pos], advancing pos past it.
inline std::uint32_t nextWeight(std::string_view text, std::size_t& pos, bool insensitive)
{
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
        ++pos;
        return insensitive ? AsciiUpper[b] : b;
    }
    const char32_t c = utf8::next(text, pos);
    if (c == utf8::Malformed)
        return MalformedBase + b;
    return weightOf(insensitive ? upperChar(c) : c);
}

// Sign of comparing the rest of text from pos with blanks.
int restAgainstBlanks(std::string_view text, std::size_t pos, bool insensitive)
{
    while (pos < text.size()) {
        const std::uint32_t w = nextWeight(text, pos, insensitive);
        if (w != BlankWeight)
            return w < BlankWeight ? -1 : 1;
    }
    return 0;
}

template <char32_t (*Map)(char32_t)> std::string mapText(std::string_view text)
{
    // Names and labels are mostly ASCII: their bytes map one for one into a text of their length.
    std::string out(text.size(), '\0');
    std::size_t pos = 0;
    for (; pos < text.size(); ++pos) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b >= 0x80)
            break;
        out[pos] = char(Map(b));
    }
    if (pos == text.size())
        return out;
    out.resize(pos);
    while (pos < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out += char(Map(b));
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = utf8::next(text, pos);
        if (c == utf8::Malformed)
            out += text[start];
        else
            utf8::append(out, Map(c));
    }
    return out;
}

// Length of the common byte prefix of a and b, eight bytes at a time.
std::size_t commonPrefix(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t wa;
        std::uint64_t wb;
        std::memcpy(&wa, a + k, 8);
        std::memcpy(&wb, b + k, 8);
        if (wa != wb) {
            if constexpr (std::endian::native == std::endian::little)
                return k + std::size_t(std::countr_zero(wa ^ wb) / 8);
            break;
        }
    }
    while (k < n && a[k] == b[k])
        ++k;
    return k;
}

inline bool continuationByte(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

int compareText(std::string_view a, std::string_view b, Case mode)
{
    const bool insensitive = mode == Case::Insensitive;
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    // Equal bytes are equal characters in either mode, so the common prefix is skipped at once.
    // The comparison then restarts at the beginning of the character that holds the first
    // difference: a byte that is not a continuation byte always begins a character, whatever
    // bytes come before it, so that place is a character boundary in both texts.
    const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
    std::size_t k = commonPrefix(pa, pb, shorter);
    while (k > 0 && ((k < a.size() && continuationByte(pa[k])) || (k < b.size() && continuationByte(pb[k]))))
        --k;
    std::size_t i = k;
    std::size_t j = k;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = pa[i];
        const unsigned char cb = pb[j];
        if ((ca | cb) < 0x80) {
            if (ca != cb) {
                const unsigned wa = insensitive ? AsciiUpper[ca] : ca;
                const unsigned wb = insensitive ? AsciiUpper[cb] : cb;
                if (wa != wb)
                    return wa < wb ? -1 : 1;
            }
            ++i;
            ++j;
            continue;
        }
        const std::uint32_t wa = nextWeight(a, i, insensitive);
        const std::uint32_t wb = nextWeight(b, j, insensitive);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i < a.size())
        return restAgainstBlanks(a, i, insensitive);
    if (j < b.size())
        return -restAgainstBlanks(b, j, insensitive);
    return 0;
}

std::string upperText(std::string_view text)
{
    return mapText<upperChar>(text);
}

std::string lowerText(std::string_view text)
{
    return mapText<lowerChar>(text);
}

} // namespace rt
