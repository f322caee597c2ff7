#include "library/dictionary/move_record.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/job_state.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {

namespace {

enum class Outcome { Exchanged, NoNeighbour, NotStarted, WriteFailed };

// The exchange itself. A failure keeps the session's error (SaveFileError) before the rollback, so
// that the caller's warning, shown once the transaction is over, still tells it.
Outcome exchange(rt::TableCopy& t, int key, int field, bool up, int timeoutSeconds)
{
    const rt::TableDescription& desc = t.description();
    rt::DataTransaction tx(t.session(), {&t}, timeoutSeconds);
    if (tx.error() != 0) {
        SaveFileError(t.session());
        return Outcome::NotStarted;
    }
    auto failed = [&t] {
        SaveFileError(t.session());
        return Outcome::WriteFailed;
    };
    // The record as it is stored now, parked at its negated order value while the neighbour moves.
    if (t.getAt(t.position(-1)) != 0)
        return Outcome::NoNeighbour; // gone meanwhile: nothing to move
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
        return failed();

    // The neighbour: the next record before or after the record's former place in the key, with
    // the same values in the key's other components (the same parent).
    t.record() = mine;
    if (t.setAtBuffer(key) != 0 || (up ? t.previous() : t.next()) != 0)
        return Outcome::NoNeighbour;
    for (const auto& c : desc.keys[std::size_t(key)].components) {
        if (c.field == field)
            continue;
        if (t.record().text(c.field) != mine.text(c.field))
            return Outcome::NoNeighbour;
    }
    const std::int64_t theirs = t.record().integer(field);
    if (theirs < 1)
        return Outcome::NoNeighbour;
    t.record().setInteger(field, old);
    if (t.put() != 0)
        return failed();

    // The record again, by its parked value, takes the neighbour's place.
    t.record() = mine;
    t.record().setInteger(field, -old);
    if (t.get(key) != 0)
        return failed();
    t.record().setInteger(field, theirs);
    if (t.put() != 0)
        return failed();
    if (tx.commit() != 0) {
        SaveFileError(t.session());
        return Outcome::WriteFailed;
    }
    restore.done = true;
    return Outcome::Exchanged;
}

} // namespace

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
    if (exchange(t, key, field, up, 1) != Outcome::Exchanged) {
        takeHeldFileError(); // the formula function reports nothing
        return {};
    }
    return "Ok";
}

bool ExchangeOrder(rt::TableCopy& t, int orderKey, int orderField, OrderStep step, int timeoutSeconds)
{
    if (!t.isOpen() || t.recordId() == 0)
        return false;
    switch (exchange(t, orderKey, orderField, step == OrderStep::Up, timeoutSeconds)) {
    case Outcome::Exchanged:
        return true;
    case Outcome::NoNeighbour:
        return false;
    case Outcome::NotStarted:
        StandardWarning(34, heldFileError().text, "Update для " + checkedTableName(t));
        return false;
    case Outcome::WriteFailed:
        StandardWarning(15, "Ошибка: " + checkedTableName(t) + " " + heldFileError().text, "");
        return false;
    }
    return false;
}

} // namespace lib
