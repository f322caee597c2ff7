// The memory-kind handles other than the three memory tables: the saved records (R_), the
// temporary strings (T_), the temporary totals (TT_) and the thread's pooled connections (N_, read
// only: G_CN, G_CON, G_OBJ, G_PROVIDER). Their rows live where their own functions
// keep them; for a table operation they are lent as a memory table whose texts are the handle's
// fields in order ("T_1" is TN_, "TT_3" is VV_), with the handle's buffer as the row buffer, and
// given back when the operation ends.
#pragma once

#include "library/memtables/memory_table.h"

#include <memory>
#include <string>

namespace reports::jobs {

class LentList {
public:
    virtual ~LentList() = default;
    lib::MemoryTable table;
    lib::MemoryRow buffer;
    // Puts the row buffer into the handle's buffer, where formulas read it.
    virtual void showBuffer() = 0;
};

// The handle's rows and buffer lent until the object goes; nullptr for a handle without rows of
// its own (the memory tables, the groups, the handles of other kinds) and for Q_, whose rows the
// window that lends them keeps (lib::lentQueue()).
std::unique_ptr<LentList> lendList(const std::string& label);

// The calling thread's saved records (the rows of R_, one R_1 each).
lib::MemoryTable& savedRecords();

} // namespace reports::jobs
