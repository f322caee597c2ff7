#include "library/equipment/release_year.h"

#include "runtime/values/text.h"

#include <cctype>
#include <string>

namespace lib {

namespace {

// The whole number the text begins with (after blanks); 0 when it begins with none.
long leadingNumber(std::string_view text)
{
    const std::string t(rt::clip(text));
    std::size_t i = t.find_first_not_of(' ');
    long n = 0;
    for (; i != std::string::npos && i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) &&
           n < 100000;
         ++i)
        n = n * 10 + (t[i] - '0');
    return n;
}

// The third part of the text split at ".", as a number.
long thirdPart(std::string_view text)
{
    std::size_t start = 0;
    for (int part = 0; part < 2; ++part) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos)
            return 0;
        start = dot + 1;
    }
    return leadingNumber(text.substr(start, text.find('.', start) - start));
}

} // namespace

long releaseYear(std::string_view text)
{
    const long year = thirdPart(text);
    return year != 0 ? year : leadingNumber(text);
}

} // namespace lib
