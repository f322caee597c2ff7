// Characters of names, shared by the binding scope and the expression scanner.
#pragma once

namespace rt::names {

inline bool isLatinLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Cyrillic letters, Ё/ё included (the Cyrillic block holds only letters and a few signs that
// names never need; taking the whole block keeps the rule simple to state).
inline bool isCyrillicLetter(char32_t c)
{
    return c >= 0x0400 && c <= 0x04FF;
}

inline bool startsName(char32_t c)
{
    return isLatinLetter(c) || isCyrillicLetter(c) || c == '_';
}

// Characters that continue a name besides ":" (which must stand between two of these).
inline bool continuesName(char32_t c)
{
    return startsName(c) || (c >= '0' && c <= '9');
}

} // namespace rt::names
