// The formula engine's handle resolution as the lists of rows meet it in their tests: the three
// memory tables by name, nothing else.
#pragma once

#include "data/directory/current_table.h"
#include "runtime/values/text.h"

#include <string_view>

namespace lib::rowtests {

inline void resolveMemoryTables(std::string_view given)
{
    data::CurrentTable& c = data::currentTable();
    c = {};
    for (const char* label : {"_MEMORY_", "_MEM1_", "_MEM2_"})
        if (rt::clip(given) == label) {
            c.LABEL1 = label;
            c.VID1 = 2;
        }
}

} // namespace lib::rowtests
