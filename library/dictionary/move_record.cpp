#include "library/dictionary/move_record.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {

std::string MoveRec(std::string_view direction, std::string_view table, std::string_view orderKey,
                    std::string_view orderField)
{
    if (RuntimeOnly(0))
        return jobState().ERR;
    const int number = data::tableNumber(rt::clip(table));
    if (number == 0)
        return {};
    rt::TableCopy& t = data::threadTable(number);
    const rt::TableDescription& desc = t.description();
    const int key = desc.keyIndex(rt::clip(orderKey));
    const int field = desc.fieldIndex(rt::clip(orderField));
    if (key < 0 || field < 0 || !t.isOpen() || t.recordId() == 0)
        return {};
    const bool up = rt::upperText(rt::clip(direction)) == "UP";

    rt::DataTransaction tx(t.session(), {&t}, 1);
    if (tx.error() != 0)
        return {};
    // The record as it is stored now, parked at its negated order value while the neighbour moves.
    if (t.getAt(t.position(-1)) != 0)
        return {};
    const rt::Record mine = t.record();
    // Whatever fails from here on, the rollback keeps the file and the buffer gets the record back.
    struct Restore {
        rt::TableCopy& t;
        const rt::Record& mine;
        bool done = false;
        ~Restore()
        {
            if (!done)
                t.record() = mine;
        }
    } restore{t, mine};
    const std::int64_t old = mine.integer(field);
    t.record().setInteger(field, -old);
    if (t.put() != 0)
        return {};

    // The neighbour: the next record before or after the record's former place in the key.
    t.record() = mine;
    if (t.setAtBuffer(key) != 0 || (up ? t.previous() : t.next()) != 0)
        return {};
    for (const auto& c : desc.keys[std::size_t(key)].components) {
        if (c.field == field)
            continue;
        if (t.record().text(c.field) != mine.text(c.field))
            return {};
    }
    const std::int64_t theirs = t.record().integer(field);
    if (theirs < 1)
        return {};
    t.record().setInteger(field, old);
    if (t.put() != 0)
        return {};

    // The record again, by its parked value, takes the neighbour's place.
    t.record() = mine;
    t.record().setInteger(field, -old);
    if (t.get(key) != 0)
        return {};
    t.record().setInteger(field, theirs);
    if (t.put() != 0 || tx.commit() != 0)
        return {};
    restore.done = true;
    return "Ok";
}

} // namespace lib
