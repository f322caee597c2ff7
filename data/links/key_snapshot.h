// The thread's saved copies of the fields the key snapshot keeps (RISnap in integrity.h), and the
// thread's copies of the tables, inside the integrity engine.
#pragma once

#include "data/table_handle.h"
#include "runtime/data/record_buffer.h"

#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace data {

// The calling thread's copy of an application table, or the library's copy of one of its own
// tables; nullptr for a library table while the library has not lent its copies.
rt::TableCopy* threadCopy(TableHandle table);

// The saved copy of a snapshot field in the calling thread: blank or zero until the table's first
// snapshot in the thread. A field the snapshot does not keep gives a blank, zero value.
const rt::Record::Slot& savedKey(FieldHandle field);

// Copies the snapshot fields of the table from the thread's record into the saved copies; nothing
// for a table without a snapshot.
void takeSnapshot(TableHandle table);

// Labels are Latin: an upper-case copy of the ASCII letters, other bytes unchanged.
std::string asciiUpper(std::string_view text);

} // namespace data
