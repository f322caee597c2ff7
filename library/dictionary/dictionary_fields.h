// Small helpers of the dictionary shape shared by its browse and its form.
#pragma once

#include "runtime/data/record_buffer.h"
#include "runtime/values/text.h"

#include <string>

namespace lib {

// A switch or mark field is set when it is neither blank nor 0.
inline bool fieldIsSet(const rt::Record& record, int field)
{
    if (field < 0)
        return false;
    const std::string value(rt::clip(record.text(field)));
    return !value.empty() && value != "0";
}

} // namespace lib
