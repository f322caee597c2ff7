// The SQL recordsets a program thread's job lines opened, each with the connection of its own it
// reads through, kept under the recordset number (1100 + n for the SQL handle "_SQLn") until they
// are closed or the thread ends. The job-time names and the BLOB access of formulas find them here
// by that number.
#pragma once

#include "library/sql/recordset.h"

#include <memory>
#include <string>

namespace lib::sql {

class OdbcConnection;

// The number of the recordset of the SQL handle n (1 .. 9).
constexpr long RecordsetNumberBase = 1100;

struct HeldRecordset {
    std::shared_ptr<OdbcConnection> connection;
    long connectionHandle = 0;
    std::string provider; // the server's provider name (providerName)
    Recordset recordset;
};

// The calling thread's recordset under the number; nullptr when none is held.
HeldRecordset* heldRecordset(long number);
// A new entry under the number, in place of one held there before (which is closed).
HeldRecordset& holdRecordset(long number);
// A number no recordset of the thread holds, above those of the SQL handles.
long freeRecordsetNumber();
// Closes the recordset and its connection and forgets the number; nothing when none is held.
void releaseRecordset(long number);

} // namespace lib::sql
