// Inside of the per-thread tables, shared by the directory's own sources only.
#pragma once

#include "data/application_tables.h"
#include "data/directory/current_table.h"
#include "data/directory/record_binding.h"
#include "data/directory/thread_tables.h"

#include <array>
#include <memory>

namespace rt {
class SharedNames;
}

namespace data {

// The adapter through which the evaluator reads and writes table number's record buffer in the
// calling thread (the process-wide one for ZUSER and ZGUSER); remembers the binding scope it goes
// into so that the thread's end can take it out again.
RecordBinding& threadRecordBinding(int number);

// Takes the shared names of the application tables' records into the current binding scope for
// the calling thread: each record is made and bound when a formula first uses one of its names.
// The thread's views count as marked, as after a table was selected.
void shareThreadRecords(const rt::SharedNames& names);
// The record table number stands for in the thread that shared the names (the context).
rt::BoundRecord& sharedThreadRecord(void* context, int number);

} // namespace data
