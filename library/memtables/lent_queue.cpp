/*
 * Keeps a list of open loans per program thread and hands out the newest one's queue, refilling it
 * only when it is marked stale. Loans add and remove themselves by address, so they may close in
 * any order.
 */
#include "library/memtables/lent_queue.h"

#include "runtime/threads/program_thread.h"

#include <algorithm>

namespace lib {
namespace {

struct Loans {
    std::vector<QueueLoan*> open; // oldest first
};

Loans& loans()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<Loans>();
    thread_local Loans own;
    return own;
}

std::uint64_t nextSerial()
{
    static std::uint64_t serial = 0; // program threads share one OS thread
    return ++serial;
}

} // namespace

QueueLoan::QueueLoan(std::vector<std::string> fields, Fill fill) : fill_(std::move(fill))
{
    fields.resize(std::min<std::size_t>(fields.size(), 40));
    queue_.fields = std::move(fields);
    queue_.serial = nextSerial();
    loans().open.push_back(this);
}

QueueLoan::~QueueLoan()
{
    auto& open = loans().open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

LentQueue* lentQueue()
{
    auto& open = loans().open;
    if (open.empty())
        return nullptr;
    QueueLoan& loan = *open.back();
    if (loan.stale_) {
        // Cleared before the fill runs, so a lentQueue() call from inside it returns this queue
        // instead of filling again without end.
        loan.stale_ = false;
        loan.queue_.rows.clear();
        loan.queue_.buffer.clear();
        if (loan.fill_)
            loan.fill_(loan.queue_);
    }
    return &loan.queue_;
}

} // namespace lib
