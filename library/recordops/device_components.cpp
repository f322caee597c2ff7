/*
 * Changes the components of a device in two passes: their positions are collected along the parent
 * key, then each record is fetched by position, changed and written back. Freeing them wraps this
 * in a transaction and blanks the parent link. Both passes use the calling thread's table and its
 * single record buffer.
 */
#include "library/recordops/device_components.h"

#include "data/directory/open_tables.h"
#include "data/directory/thread_tables.h"
#include "data/tables/AAA15.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <string>
#include <vector>

namespace lib {

namespace {

// The positions of the parent's components, taken before any is changed: blanking or changing
// their link moves them along the key being read.
int componentPositions(rt::TableCopy& t, const std::string& parent, std::vector<std::string>& out)
{
    rt::Record& r = t.record();
    // Every other key field gets the value that sorts first, the highest where the component is
    // descending, so that reading starts before the parent's first component.
    r.clear();
    for (const auto& c : t.description().keys[AAA15::KIDMTC.index].components)
        c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    r.setText(AAA15::IDMTC.index, parent);
    if (const int error = t.setAtBuffer(AAA15::KIDMTC.index))
        return error;
    for (;;) {
        const int error = t.next();
        if (error == 33) // past the last record
            return 0;
        if (error != 0)
            return error;
        // The key keeps a parent's components together, so the first record with another parent
        // ends the list.
        if (rt::clip(t.record().slot(AAA15::IDMTC.index).s) != parent)
            return 0;
        out.push_back(t.position(-1));
    }
}

} // namespace

int ChangeComponents(std::string_view parent, const std::function<void(rt::Record&)>& change)
{
    const std::string id(rt::clip(parent));
    if (id.empty())
        return 0;
    data::OpenTables open{"AAA15"};
    rt::TableCopy& t = data::threadTable(AAA15::table.number);
    std::vector<std::string> positions;
    if (const int error = componentPositions(t, id, positions))
        return error;
    for (const std::string& position : positions) {
        // Fetches the record again, because the buffer still holds whatever was read last.
        if (const int error = t.getAt(position))
            return error;
        change(t.record());
        if (const int error = t.put())
            return error;
    }
    return 0;
}

bool FreeComponents(std::string_view parent)
{
    data::OpenTables open{"AAA15"};
    rt::TableCopy& t = data::threadTable(AAA15::table.number);
    // Declared after the open tables, so it is destroyed before they are released.
    rt::DataTransaction transaction(t.session(), {&t}, 2);
    // Nothing is changed unless the transaction started, and the commit is tried only when every
    // component was written.
    bool done = transaction.error() == 0 &&
                ChangeComponents(parent, [](rt::Record& r) { r.setText(AAA15::IDMTC.index, ""); }) == 0;
    if (done)
        done = transaction.commit() == 0;
    if (done)
        return true;
    transaction.rollback();
    StandardWarning(15, "AA15", "");
    return false;
}

} // namespace lib
