// The preparation of a job's table lines: the line's program text (parts separated by "·",
// elements inside a part by "‡") is cut into its head, filters, key items and group definitions,
// and the data handle it names is resolved. Nothing is read from the data here. A failure leaves
// its message in ERR.
#pragma once

#include "reports/jobs/executor_queues.h"

#include <string_view>

namespace reports::executor {

using jobs::BlockQueueEntry;
using jobs::LineQueueEntry;

// The head OPER(NAME<KEY>): OPER, FNAME and PARAM; the handle resolved into VID and FHAND.
void PrepFile(LineQueueEntry& line);
// PrepFile, the filters of parts 3 to 5, the group definitions of parts 6, 9, 11, … into the
// block's QIT, the key order and the key filter, SORTS and KBRK.
void PrepSelect(LineQueueEntry& line, BlockQueueEntry& block);
// PrepFile, VFILTER, the key order and the key filter.
void PrepLookup(LineQueueEntry& line);
// The SQL settings of part 2 into RS; for a line of kind "SQL" also its head and handle kind.
void PrepSQL(LineQueueEntry& line);

} // namespace reports::executor
