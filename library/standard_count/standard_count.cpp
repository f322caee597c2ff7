/*
 * Works out capacity levels, requirement texts, held quantities and licence validity from the
 * arguments alone, keeping no state between calls. A typed level is trimmed, checked and padded
 * into its stored form; choosing a level trims such labels again and compares their numbers with
 * the capacity.
 */
#include "library/standard_count/standard_count.h"

#include <cctype>

#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

namespace lib {

namespace {

constexpr std::int64_t kLargestLevel = 9999;
constexpr std::size_t kCellCharacters = 59;

std::string_view trimmed(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// The value of a text made only of decimal digits (at most five, enough to tell 9999 from more);
// nothing for any other text.
std::optional<std::int64_t> digitsValue(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        // The cast is needed because bytes of non-ASCII text may be negative as char, which
        // isdigit does not accept.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping here keeps a long run of digits from overflowing: "99999" gives 10000 at its
        // fifth digit, and anything after that is not read.
        if (value > kLargestLevel)
            return kLargestLevel + 1;
    }
    return value;
}

} // namespace

std::optional<std::string> capacityLevel(std::string_view typed)
{
    const std::string_view text = trimmed(typed);
    if (text.empty())
        return std::nullopt;
    if (const auto value = digitsValue(text)) {
        if (*value < 1 || *value > kLargestLevel)
            return std::nullopt;
        std::string digits = std::to_string(*value);
        // The value is 1 to 9999, so it has one to four digits and the subtraction cannot wrap:
        // "0007" becomes 7, then three blanks and "7".
        return std::string(4 - digits.size(), ' ') + digits;
    }
    if (text.front() == '>')
        return std::string(">");
    return std::nullopt;
}

std::string shownLevel(std::string_view stored)
{
    return std::string(trimmed(stored));
}

int chooseCapacityLevel(const std::vector<std::string>& labels, std::int64_t capacity)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string_view label = trimmed(labels[i]);
        if (label == ">")
            return static_cast<int>(i);
        // A capacity of 0 would fit under every bound, so numeric labels are passed over and only
        // ">" can be chosen.
        if (capacity == 0)
            continue;
        const auto bound = digitsValue(label);
        if (bound && *bound >= capacity)
            return static_cast<int>(i);
    }
    return -1;
}

int chooseCapacityLevel(const std::vector<std::string>& labels, std::string_view capacity)
{
    return chooseCapacityLevel(labels, rt::textToNumber(capacity).toInt());
}

std::string requirementText(std::int64_t quantity, std::string_view comment)
{
    std::string text;
    if (quantity > 0)
        text = std::to_string(quantity) + " ";
    const std::string_view note = trimmed(comment);
    if (!note.empty())
        text += "(" + std::string(note) + ")";
    // The cut comes last, so a long comment loses its closing bracket.
    return rt::firstChars(text, kCellCharacters);
}

std::string standardCountText(std::int64_t held, std::int64_t required, std::string_view comment)
{
    // The 59-character limit covers only the part after the slash.
    return std::to_string(held) + "/" + requirementText(required, comment);
}

std::int64_t heldQuantity(const std::vector<CountedDevice>& departmentDevices, std::int64_t kind,
                          const std::vector<CountedDevice>& linkedDevices)
{
    std::int64_t held = 0;
    for (const CountedDevice& device : departmentDevices)
        if (device.kind == kind && !device.component && !device.writtenOff)
            held += device.quantity;
    // Being linked is enough here: kind and component are not looked at. The lists are not
    // compared, so a device in both is added twice.
    for (const CountedDevice& device : linkedDevices)
        if (!device.writtenOff)
            held += device.quantity;
    return held;
}

bool licenceCounts(std::int64_t endDate, std::int64_t annulledDate, std::int64_t today)
{
    // The end day itself still counts. Any annulment date other than 0 rules the licence out, even
    // one later than today.
    return endDate != 0 && endDate >= today && annulledDate == 0;
}

} // namespace lib
