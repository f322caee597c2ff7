/*
 * Reads a stored code two characters at a time into dotted text, which the numbered name puts
 * before the type's name.
 */
#include "library/dictionary/hospital_type_code.h"

namespace lib {

namespace {

// The number written in positions 2*part+1 and 2*part+2 (digits only, as the picture reads them).
int part(std::string_view code, std::size_t index)
{
    int value = 0;
    // A short code ends early: "011" gives the parts 1, 1, 0 and 0.
    for (std::size_t i = 2 * index; i < 2 * index + 2 && i < code.size(); ++i)
        if (code[i] >= '0' && code[i] <= '9')
            value = value * 10 + (code[i] - '0');
    return value;
}

} // namespace

std::string hospitalTypeCode(std::string_view code)
{
    std::string text = std::to_string(part(code, 0));
    for (std::size_t i = 1; i < 3; ++i)
        if (const int p = part(code, i); p > 0)
            text += "." + std::to_string(p);
    if (const int last = part(code, 3); last > 0)
        text += (last < 10 ? ".0" : ".") + std::to_string(last);
    return text;
}

std::string hospitalTypeNumberedName(std::string_view code, std::string_view name)
{
    // For an all-blank name npos + 1 wraps to 0, leaving it empty.
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    return hospitalTypeCode(code) + ' ' + std::string(name);
}

} // namespace lib
