#include "runtime/values/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "runtime/values/utf8.h"

namespace rt {

namespace {

// Characters of the codes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> HighCodes = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
};

constexpr unsigned char UndefinedCode = 0x98;

} // namespace

char32_t cp1251Char(unsigned char code)
{
    if (code < 0x80)
        return code;
    if (code >= 0xC0)
        return char32_t(0x0410 + (code - 0xC0));
    return HighCodes[code - 0x80];
}

int cp1251Code(char32_t ch)
{
    if (ch < 0x80)
        return int(ch);
    if (ch >= 0x0410 && ch <= 0x044F)
        return int(ch - 0x0410 + 0xC0);
    if (ch == 0xFFFD || ch > 0xFFFF)
        return -1;
    for (std::size_t i = 0; i < HighCodes.size(); ++i) {
        if (HighCodes[i] == ch && i + 0x80 != UndefinedCode)
            return int(i + 0x80);
    }
    return -1;
}

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            utf8::next(text, pos);
        ++count;
    }
    return count;
}

namespace {

// Byte offset of the character number n (text.size() when the text is shorter).
std::size_t offsetOfChar(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    while (n > 0 && pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            utf8::next(text, pos);
        --n;
    }
    return pos;
}

} // namespace

std::string firstChars(std::string_view text, std::size_t n)
{
    return std::string(text.substr(0, offsetOfChar(text, n)));
}

std::size_t firstCharsLength(std::string_view text, std::size_t n)
{
    // No text of n bytes or fewer has more than n characters.
    return text.size() <= n ? text.size() : offsetOfChar(text, n);
}

std::string charSlice(std::string_view text, std::size_t from, std::size_t count)
{
    const std::size_t begin = offsetOfChar(text, from);
    const std::string_view rest = text.substr(begin);
    return std::string(rest.substr(0, offsetOfChar(rest, count)));
}

std::string_view clip(std::string_view text)
{
    // Fixed-length fields are padded with blanks to their size: the blanks are passed eight at a
    // time, then one by one.
    constexpr std::uint64_t blanks = 0x2020202020202020ULL;
    const char* p = text.data();
    std::size_t end = text.size();
    std::uint64_t word = 0;
    while (end >= sizeof word) {
        std::memcpy(&word, p + end - sizeof word, sizeof word);
        if (word != blanks)
            break;
        end -= sizeof word;
    }
    while (end > 0 && p[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

std::string clipped(std::string_view text, std::size_t width)
{
    return std::string(clip(text.substr(0, firstCharsLength(text, width))));
}

std::string_view trimBlanksAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string fixedString(std::string_view text, std::size_t n)
{
    const std::size_t end = offsetOfChar(text, n);
    std::string out(text.substr(0, end));
    const std::size_t have = charCount(out);
    if (have < n)
        out.append(n - have, ' ');
    return out;
}

void assignFixedString(std::string& out, std::string_view text, std::size_t n)
{
    // Counts the characters kept while finding where the n-th ends: one pass over the text, the
    // one- and two-byte characters (Latin and Cyrillic) without the general decoder. Trailing
    // blanks (a padded value given back to its field) are left to the padding: the text without
    // them, padded to n, is the same text.
    text = clip(text);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0, chars = 0;
    while (chars < n && pos < size) {
        const unsigned b = s[pos];
        if (b < 0x80)
            ++pos;
        else if (b >= 0xC2 && b <= 0xDF && pos + 1 < size && (s[pos + 1] & 0xC0) == 0x80)
            pos += 2;
        else
            utf8::next(text, pos);
        ++chars;
    }
    const std::size_t pad = n - chars;
    const std::less<const char*> before;
    const bool inside = !before(text.data(), out.data()) && before(text.data(), out.data() + out.size());
    if (inside) {
        out.assign(text.data(), pos);
        out.append(pad, ' ');
        return;
    }
    // A field's buffer keeps its size from one value to the next: written over in place.
    out.resize(pos + pad);
    if (pos > 0)
        std::memcpy(out.data(), text.data(), pos);
    std::memset(out.data() + pos, ' ', pad);
}

std::string fixedCString(std::string_view text, std::size_t n)
{
    if (n == 0)
        return {};
    return firstChars(text, n - 1);
}

std::string utf8ToCp1251(std::string_view utf8Text)
{
    std::string out;
    out.reserve(utf8Text.size());
    std::size_t pos = 0;
    while (pos < utf8Text.size()) {
        const char32_t ch = utf8::next(utf8Text, pos);
        const int code = ch == utf8::Malformed ? -1 : cp1251Code(ch);
        out += code < 0 ? '?' : char(code);
    }
    return out;
}

std::string cp1251ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        utf8::append(out, cp1251Char(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> splitText(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

} // namespace rt
