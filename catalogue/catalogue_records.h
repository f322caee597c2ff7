// The record buffers of the calling program thread as the catalogue's windows read them: a table
// by its handle, a field's number or clipped text, a record read by a single-field key.
#pragma once

#include "data/directory/thread_tables.h"
#include "data/table_handle.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <string>

namespace catalogue {

inline rt::TableCopy& threadTableOf(data::TableHandle t)
{
    return data::threadTable(t.number);
}

inline long number(data::FieldHandle f)
{
    return long(threadTableOf(f.owner()).record().integer(f.index));
}

inline std::string text(data::FieldHandle f)
{
    return std::string(rt::clip(threadTableOf(f.owner()).record().text(f.index)));
}

// Reads the record with the number in a single-field key; a miss clears the buffer. True when found.
inline bool readBy(data::KeyHandle key, data::FieldHandle field, long value)
{
    rt::TableCopy& t = threadTableOf(field.owner());
    t.record().clear();
    t.record().setInteger(field.index, value);
    if (t.get(key.index) == 0)
        return true;
    t.record().clear();
    return false;
}

} // namespace catalogue
