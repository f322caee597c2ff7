#include "standards/capacity_level.h"

#include <cctype>

namespace standards {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A number in the usual written form: an optional sign, digits, an optional fraction.
bool numeric(std::string_view s)
{
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

std::optional<std::string> capacityLevel(std::string_view typed)
{
    const std::string_view text = trimmed(typed);
    if (text.empty())
        return std::nullopt;
    if (numeric(text)) {
        // Only whole numbers from 1 to 9999 keep the text order equal to the numeric order.
        for (char c : text)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        std::string_view digits = text;
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        if (digits == "0" || digits.size() > 4)
            return std::nullopt;
        return std::string(4 - digits.size(), ' ') + std::string(digits);
    }
    if (text.front() != '>')
        return std::nullopt;
    return std::string(">");
}

std::string shownLevel(std::string_view stored)
{
    return std::string(trimmed(stored));
}

} // namespace standards
