// The checked open: opens a table with recovery, or ends the program with a standard warning when
// the table cannot be used. The table directory opens every application table through it, and the
// library opens its own tables the same way.
#pragma once

#include <string_view>

namespace rt {
class TableCopy;
}

namespace lib {

// Open modes of the callers: read/write shared with everyone (the system's normal mode) and
// read-only shared with everyone.
inline constexpr int ModeReadWriteShared = 66;
inline constexpr int ModeReadOnlyShared = 64;

// Opens table under its physical name ("folder/LPU_MT.TPS\!AA15"). A locked file is tried once
// more; a missing one is created (create 1, stopWhenMissing 0); one that cannot be opened for
// writing is opened read-only; a damaged key file is rebuilt after a question. A table of another
// layout (error 47), a failed creation and any error that still stands end the program with
// warning 1, 3, 4, 5 or 30, so a call that returns has opened the table. shared not 0 forces
// mode 66 whatever mode says.
void CheckOpen(rt::TableCopy& table, std::string_view physicalName, int create = 1, int stopWhenMissing = 0,
               int mode = ModeReadWriteShared, int shared = 0);

// Makes the table directory open through CheckOpen (create 1, mode 66); called at program start.
void installCheckedOpen();

} // namespace lib
