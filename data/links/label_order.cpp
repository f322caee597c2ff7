#include "data/links/label_order.h"

namespace data {
namespace {

// Labels hold Latin capitals, digits and the underscore. Anything else (a lower-case letter
// from a caller) ranks as its capital; other characters rank after every letter by their code.
int rank(unsigned char c)
{
    if (c == '_')
        return 0;
    if (c >= '0' && c <= '9')
        return 1 + (c - '0');
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return 11 + (c - 'A');
    return 37 + c;
}

} // namespace

int compareLabels(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int difference =
            rank(static_cast<unsigned char>(a[i])) - rank(static_cast<unsigned char>(b[i]));
        if (difference != 0)
            return difference;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace data
