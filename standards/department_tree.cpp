/*
 * Changes the hand-made department tree directly in the table: one function moves a department to
 * another place, the other steps its indentation. A move runs in a single transaction that parks
 * the moved record, shifts the ones in between one by one and then puts the parked one in place,
 * so the unique order key never meets a duplicate. The inner move only reports an Outcome;
 * moveDepartmentAfter turns it into a warning once the transaction is over.
 */
#include "standards/department_tree.h"

#include "library/checked/checked_steps.h"
#include "library/warnings/held_error.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <cstdlib>
#include <vector>

namespace standards {

namespace {

enum class Outcome { Moved, Gone, NotStarted, WriteFailed };

struct Fields {
    int key, order;
    explicit Fields(const rt::TableCopy& t)
        : key(t.description().keyIndex("B5:KPP")), order(t.description().fieldIndex("B5:PP"))
    {
    }
};

// Reads the department at that order into the buffer: 0, or the read's error.
int readAt(rt::TableCopy& t, const Fields& f, std::int64_t order)
{
    t.record().clear();
    t.record().setInteger(f.order, order);
    return t.get(f.key);
}

// Gives the department at order `from` the order `to`.
bool renumber(rt::TableCopy& t, const Fields& f, std::int64_t from, std::int64_t to)
{
    if (readAt(t, f, from) != 0)
        return false;
    t.record().setInteger(f.order, to);
    return t.put() == 0;
}

Outcome move(rt::TableCopy& t, std::int64_t m, std::int64_t target)
{
    const Fields f(t);
    rt::DataTransaction tx(t.session(), {&t}, 1);
    if (tx.error() != 0) {
        lib::SaveFileError(t.session());
        return Outcome::NotStarted;
    }
    // The error is saved while the transaction is still open, because the caller reads it back
    // through heldFileError only after tx has gone.
    auto failed = [&t] {
        lib::SaveFileError(t.session());
        return Outcome::WriteFailed;
    };
    // Both must still be there; the moved one is parked at its negated order, out of the unique
    // key's way, while the others shift.
    if (readAt(t, f, target) != 0 || readAt(t, f, m) != 0)
        return Outcome::Gone;
    // The buffer holds the moved department because it was read last; with the two reads swapped,
    // the target would be parked instead.
    t.record().setInteger(f.order, -m);
    if (t.put() != 0)
        return failed();

    // The orders strictly between the two, in the order they can shift without colliding.
    std::vector<std::int64_t> between;
    t.record().clear();
    t.record().setInteger(f.order, m);
    // The walk starts from the place just vacated and ends at the target, so it never reaches the
    // parked negative order.
    if (t.setAtBuffer(f.key) != 0)
        return failed();
    while ((m < target ? t.next() : t.previous()) == 0) {
        const std::int64_t c = t.record().integer(f.order);
        if (m < target ? c >= target : c <= target)
            break;
        // Orders are collected first and rewritten later, since renumbering during the walk would
        // change the very key it follows.
        between.push_back(c);
    }
    // Each shift goes into a place already free. Moving 2 after 5: 3 becomes 2, 4 becomes 3, then
    // the target 5 becomes 4 and the parked one takes 5. Moving 5 after 2: 4 becomes 5, 3 becomes
    // 4, and the parked one takes 3.
    const std::int64_t shift = m < target ? -1 : 1;
    for (const std::int64_t c : between)
        if (!renumber(t, f, c, c + shift))
            return failed();
    std::int64_t place = target + 1;
    if (m < target) {
        if (!renumber(t, f, target, target - 1))
            return failed();
        place = target;
    }
    if (!renumber(t, f, -m, place))
        return failed();
    if (tx.commit() != 0) {
        lib::SaveFileError(t.session());
        return Outcome::WriteFailed;
    }
    return Outcome::Moved;
}

} // namespace

bool moveDepartmentAfter(rt::TableCopy& t, std::int64_t moved, std::int64_t target)
{
    // Parking relies on positive orders: only then is the negated one sure to differ from them.
    if (moved <= 0 || target <= 0 || moved == target)
        return false;
    switch (move(t, moved, target)) {
    case Outcome::Moved:
        return true;
    case Outcome::Gone:
        return false;
    case Outcome::NotStarted:
        lib::StandardWarning(34, lib::heldFileError().text, "Update для " + lib::checkedTableName(t));
        return false;
    case Outcome::WriteFailed:
        lib::StandardWarning(15, "Ошибка: " + lib::checkedTableName(t) + " " + lib::heldFileError().text, "");
        return false;
    }
    return false;
}

bool stepDepartmentLevel(rt::TableCopy& t, int step)
{
    // Nothing is read here, so the caller must have fetched the department into the buffer first.
    const int field = t.description().fieldIndex("B5:LVL");
    const std::int64_t level = t.record().integer(field);
    if (step < 0 ? std::llabs(level) <= 0 : level >= 10)
        return false;
    t.record().setInteger(field, level + step);
    if (t.put() != 0) {
        lib::StandardWarning(15, lib::checkedTableName(t), "");
        return false;
    }
    return true;
}

} // namespace standards
