// The queue that a library window lends to the formulas of its thread as the data handle "Q_" while
// it is open: a copy of the window's rows as a memory table, the record buffer of its current row,
// and the names of the row's fields. The window says when its rows may have changed; the copy is
// made again the next time a formula reaches the queue, so a window that no formula asks about
// copies nothing, and a scan over the queue keeps the rows it started with.
//
//   QueueLoan loan(names, [&](LentQueue& q) { copy the rows into q.rows, the current one into q.buffer });
//   while (w.next(ev)) { loan.changed(); list.TakeEvent(ev); }   // formulas run inside TakeEvent
#pragma once

#include "library/memtables/memory_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lib {

struct LentQueue {
    MemoryTable rows;
    MemoryRow buffer;                // the current row: fields 1..30 the texts, 31..40 the integers
    std::vector<std::string> fields; // the row's field names, in order (at most 40)
    std::uint64_t serial = 0;        // tells one loan from the next
};

class QueueLoan {
public:
    using Fill = std::function<void(LentQueue&)>;
    // Lends the queue until the object goes; the loan before it, if any, is the handle again then.
    QueueLoan(std::vector<std::string> fields, Fill fill);
    ~QueueLoan();
    QueueLoan(const QueueLoan&) = delete;
    QueueLoan& operator=(const QueueLoan&) = delete;

    // The window's rows or its current row may have changed.
    void changed() { stale_ = true; }

private:
    friend LentQueue* lentQueue();
    LentQueue queue_;
    Fill fill_;
    bool stale_ = true;
};

// The calling thread's newest lent queue, brought up to date; nullptr when none is lent.
LentQueue* lentQueue();

} // namespace lib
