// Texts of the system: UTF-8 inside the program, fixed-width fields counted in characters,
// Windows-1251 only at the file boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Number of UTF-8 characters (a malformed byte counts as one character).
std::size_t charCount(std::string_view text);

// The first n characters of text (all of it when shorter).
std::string firstChars(std::string_view text, std::size_t n);
// The byte length of those characters: text.substr(0, firstCharsLength(text, n)) is firstChars
// without a string of its own.
std::size_t firstCharsLength(std::string_view text, std::size_t n);

// Characters [from, from+count) counted from 0; empty past the end.
std::string charSlice(std::string_view text, std::size_t from, std::size_t count);

// Text without its trailing blanks (only ' ' is a blank).
std::string_view clip(std::string_view text);
// Whether the text holds nothing but blanks (an empty text too).
inline bool blank(std::string_view text)
{
    return clip(text).empty();
}
// The first width characters of the text (all of it by default), trailing blanks cut.
std::string clipped(std::string_view text, std::size_t width = std::string_view::npos);
// Text without the blanks and tabs at either end.
std::string_view trimBlanksAndTabs(std::string_view text);

// A STRING(n) value: at most n characters, padded with blanks to n characters. A longer text is
// cut after its n-th character.
std::string fixedString(std::string_view text, std::size_t n);

// A CSTRING(n) value: at most n-1 characters, not padded; a longer text is cut. CSTRING(0) holds
// nothing.
std::string fixedCString(std::string_view text, std::size_t n);
// fixedString into out, reusing its storage; text may lie inside out.
void assignFixedString(std::string& out, std::string_view text, std::size_t n);

// Windows-1251 bytes of a UTF-8 text. A character that Windows-1251 lacks, and a malformed
// UTF-8 byte, becomes '?'.
std::string utf8ToCp1251(std::string_view utf8);

// UTF-8 text of Windows-1251 bytes (every byte has a character; 0x98 becomes U+FFFD).
std::string cp1251ToUtf8(std::string_view bytes);

// Windows-1251 code of one character; -1 when Windows-1251 lacks it.
int cp1251Code(char32_t ch);

// Character of one Windows-1251 code (U+FFFD for the undefined 0x98).
char32_t cp1251Char(unsigned char code);

// The parts of text between separators: "a|b|" gives "a", "b", ""; an empty text gives one empty part.
std::vector<std::string> splitText(std::string_view text, char separator);

} // namespace rt
