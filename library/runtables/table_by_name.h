// Tables borrowed for a run (a report job, a formula's table words): opened by name for the run's
// duration and given back as they were at its end. A table the thread was already reading keeps
// its state, which is put back; one opened for the run is closed again. The use count lets nested
// users share one set: only the last release gives the tables back.
#pragma once

#include "data/directory/current_table.h"

#include <functional>
#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace data {
struct TableView;
}

namespace lib {

// "INIT" counts a user (the first binds every table's fields for formulas); "OPEN" also opens the
// named table for the run and gives its label ('' and a message in ERR when it cannot); "CLOSE"
// releases a user, the last one as "KILL"; "KILL" gives every table back. '' otherwise.
std::string TableByName(std::string_view operation, std::string_view name = {});

// The tables opened for the run in the calling thread (for the run's own table words).
struct RunTable {
    std::string label;
    rt::TableCopy* table = nullptr;
    long savedState = 0; // a state handle (takeTableState) when the table was open before the run
};
const std::vector<RunTable>& runTables();

// What the run's release does besides giving the tables back (a transaction left open rolled back,
// say); called by "KILL" before the tables go back. One per thread's program.
void setRunReleaseHook(std::function<void()> hook);

// Binds every table's fields for formulas; installed by the formula language.
void setBindEveryTable(std::function<void()> bind);

// State handles of the calling thread: the whole state of a table copy (open or closed, reading
// order and place, record buffer), kept under a number until it is put back or freed.
long takeTableState(rt::TableCopy& table);
// Puts the state back and frees the handle; 0 or the data error. An unknown handle does nothing.
int restoreTableStateHandle(long handle, rt::TableCopy& table);
void freeTableState(long handle);

// "SAVE" keeps where the view's reading stands in the state record (its position in CURPOS, the
// table's state in CURSTATE, the order kept beside it) and closes the view; "REST" closes the view
// and, when CURPOS is not blank, restores the table, reopens the view in its order and reads the
// record at CURPOS again. Any other operation does nothing.
void TableState(data::TableView& view, data::CurrentTable::SavedReading& state, std::string_view operation);

} // namespace lib
