// Small text helpers of the formula functions, here and in the formula language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace lib::texts {

using rt::blank;

// Without leading blanks.
inline std::string_view leftJustified(std::string_view s)
{
    const std::size_t start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

// Without blanks on either side.
inline std::string_view trimmed(std::string_view s)
{
    return rt::clip(leftJustified(s));
}

inline std::string upperTrimmed(std::string_view s)
{
    return rt::upperText(trimmed(s));
}

// A text read as a whole number, cut toward zero; 0 when it is no number.
inline std::int64_t wholeNumber(std::string_view s)
{
    return rt::textToNumber(s).toInt();
}

inline std::string numberText(std::int64_t v)
{
    return rt::numberText(v);
}

} // namespace lib::texts
