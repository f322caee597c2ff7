/*
 * Copies a table's open state, order, place and record into a value and applies them again,
 * reusing the open file where it can.
 */
#include "runtime/data/table_state.h"

#include "runtime/data/keyset_reader.h"
#include "runtime/data/table_copy.h"

namespace rt {

TableCopyState saveTableState(const TableCopy& table)
{
    TableCopyState state(table.record());
    state.open = table.isOpen();
    if (state.open) {
        state.path = table.path();
        state.nameInFile = table.nameInFile();
        state.order = table.readingOrder();
        state.place = table.readingPlace();
    }
    return state;
}

int restoreTableState(TableCopy& table, const TableCopyState& state)
{
    int rc = 0;
    if (!state.open) {
        if (table.isOpen())
            table.close();
    } else {
        // Closes only when the copy now stands on another file or table; otherwise repositioning
        // is enough.
        if (table.isOpen() && (table.path() != state.path || table.nameInFile() != state.nameInFile))
            table.close();
        if (!table.isOpen())
            rc = table.open(state.path, state.nameInFile);
        if (rc == 0)
            rc = state.place ? table.setReadingPlace(state.order, *state.place) : table.setStart(state.order);
    }
    // Last, and also after an error, so that nothing the steps above put in the buffer remains.
    table.record() = state.record;
    return rc;
}

} // namespace rt
