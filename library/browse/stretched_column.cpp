/*
 * Finds the widest text column from the columns' pictures and makes a given column the main one of
 * an existing list.
 */
#include "library/browse/stretched_column.h"

#include "runtime/windows/window.h"

#include <cctype>
#include <charconv>

namespace lib {

void stretchColumn(rt::Window& window, int list, int column)
{
    if (window.exists(list))
        window.setMainColumn(list, column);
}

int widestTextColumn(const std::vector<std::string>& pictures)
{
    int column = 0, widest = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string& p = pictures[i];
        if (p.size() < 3 || p[0] != '@' || std::toupper(static_cast<unsigned char>(p[1])) != 'S')
            continue;
        int width = 0;
        std::from_chars(p.data() + 2, p.data() + p.size(), width);
        // The strict comparison keeps the first of equal widths: "@s8", "@s40", "@s40" gives
        // column 2.
        if (width > widest) {
            widest = width;
            column = int(i) + 1;
        }
    }
    return column;
}

} // namespace lib
