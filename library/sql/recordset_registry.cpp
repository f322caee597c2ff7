/*
 * Keeps numbered recordsets in one map per thread, which the functions below look up anew on each
 * call. Entries are owned by the map, and taking one out hands it to close().
 */
#include "library/sql/recordset_registry.h"

#include "library/sql/odbc_connection.h"
#include "library/sql/worker_call.h"
#include "runtime/threads/program_thread.h"

#include <map>

namespace lib::sql {
namespace {

using Registry = std::map<long, std::unique_ptr<HeldRecordset>>;

Registry& registry()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        return thread->local<Registry>();
    thread_local Registry own;
    return own;
}

void close(std::unique_ptr<HeldRecordset> held)
{
    if (!held)
        return;
    held->recordset.close();
    // Disconnecting waits on the server.
    runWaiting([c = std::move(held->connection)]() mutable { c.reset(); });
}

} // namespace

HeldRecordset* heldRecordset(long number)
{
    Registry& r = registry();
    const auto found = r.find(number);
    return found == r.end() ? nullptr : found->second.get();
}

HeldRecordset& holdRecordset(long number)
{
    // The new entry stands in the map before the old one is closed, so a lookup during that wait
    // finds the new one. The reference returned is good until the number is held again or
    // released.
    std::unique_ptr<HeldRecordset>& slot = registry()[number];
    std::unique_ptr<HeldRecordset> before = std::move(slot);
    slot = std::make_unique<HeldRecordset>();
    HeldRecordset& held = *slot;
    close(std::move(before));
    return held;
}

// Starts at 1110 and reserves nothing: until holdRecordset() is called, the same number comes
// back.
long freeRecordsetNumber()
{
    const Registry& r = registry();
    long number = RecordsetNumberBase + 10;
    while (r.count(number))
        ++number;
    return number;
}

void releaseRecordset(long number)
{
    Registry& r = registry();
    const auto found = r.find(number);
    if (found == r.end())
        return;
    // Taken out of the map before the wait in close().
    std::unique_ptr<HeldRecordset> held = std::move(found->second);
    r.erase(found);
    close(std::move(held));
}

} // namespace lib::sql
