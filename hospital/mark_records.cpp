/*
 * Tests, adds and removes marks through the table's shared record buffer: markExists fills the key
 * and looks it up, and toggleMark acts on the result.
 */
#include "hospital/mark_records.h"

#include "hospital/card_lookups.h"

#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

namespace hospital {

bool markExists(const char* table, const char* key, const MarkKey& fill)
{
    rt::TableCopy& t = card::tableOf(table);
    t.record().clear();
    fill(t.record());
    return t.get(t.description().keyIndex(key)) == 0;
}

void toggleMark(const char* table, const char* key, const MarkKey& fill)
{
    rt::TableCopy& t = card::tableOf(table);
    if (!markExists(table, key, fill)) {
        // Adds the key that the failed lookup left in the buffer.
        t.add();
        return;
    }
    rt::DataTransaction transaction(t.session(), {&t}, 1);
    if (transaction.error() == 0 && t.get(t.description().keyIndex(key)) == 0 && t.erase() == 0)
        transaction.commit();
}

} // namespace hospital
