// The thread's copy of a table and the texts of its record buffer, as the region's windows written
// as code read them.
#pragma once

#include "data/directory/thread_tables.h"
#include "data/table_handle.h"
#include "library/recordops/record_access.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <string>

namespace region::buffers {

inline rt::TableCopy& table(data::TableHandle t)
{
    return data::threadTable(t.number);
}

using lib::clipped;

// The same of the field in its table's buffer.
inline std::string bufferText(data::FieldHandle f)
{
    return clipped(table(f.owner()).record(), f);
}

} // namespace region::buffers
