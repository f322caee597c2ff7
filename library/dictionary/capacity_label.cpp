#include "library/dictionary/capacity_label.h"

#include <algorithm>

namespace lib {

std::string capacityLabel(std::string_view typed)
{
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    typed.remove_prefix(first);
    typed = typed.substr(0, typed.find_last_not_of(' ') + 1);

    const bool whole = std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!whole)
        return typed.front() == '>' ? std::string(">") : std::string();

    // Leading zeros are dropped first so that "0010" is 10 and a long run of zeros is still 0.
    const auto digits = typed.find_first_not_of('0');
    if (digits == std::string_view::npos)
        return {};
    const std::string_view number = typed.substr(digits);
    if (number.size() > 4)
        return {};
    return std::string(4 - number.size(), ' ') + std::string(number);
}

} // namespace lib
