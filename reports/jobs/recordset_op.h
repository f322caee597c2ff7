// The SQL recordset behind an SQL line of a job: opened on a connection of its own, stepped by the
// run loop, counted and closed. The recordset stays in the thread's recordset registry under the
// line's RSN, where the job-time names and the formulas' BLOB access find it.
#pragma once

#include <string>
#include <string_view>

namespace reports::jobs {

struct RecordsetSource;

// The operation, upper-cased and compared whole:
// "OPEN" connects (CONN through CnSTR; "Нет CONNECT String!" in ERR without one), evaluates COMM
//   and FLTR as formulas and reads the result (RSN 0 takes a free number); every error of the
//   connection is appended to ERR with CR LF; '';
// "NEXT" steps to the next row, the first read after "OPEN" (the current level's POSMEMO 1)
//   staying on the first: "33" at the end of the rows, else '';
// "REC" the row count, '' for none, also put into B_1;
// "CLOSE" closes the recordset and its connection; ''.
// Any other operation: ''.
std::string RecordsetOp(std::string_view operation, RecordsetSource& rs);

} // namespace reports::jobs
