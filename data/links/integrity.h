// The integrity routines of the application tables: one engine that deletes and updates the
// calling thread's current record of a table inside one transaction, carrying out the table's
// links (data/links/links.h): cascades, restricts and clears on delete, carried or refused key
// changes on update. Every table but the text and binary work files has both routines; the names
// RIDelete_<label> and RIUpdate_<label> are served by integrityRoutine().
//
// Results: 0 done and committed; 1 nothing stored, the transaction rolled back and a standard
// warning shown (by the checked steps).
//
// The routines run on a program thread, on that thread's copies of the tables (ZUSER and ZGUSER
// are process-wide). The library's own tables (data/library_tables.decl) are served the same way,
// on the library's copies, through their handles; their routines are called by handle only. The caller has read the record on this thread and has the table open (an
// alias: also the table behind it); an update's caller has taken the record's key snapshot.
#pragma once

#include "data/table_handle.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {
class TableCopy;
}

namespace data {

// A caller's own writes that go into a delete's or an update's transaction, so that they are
// stored together with the routine's or not at all. write runs on the same thread after the
// routine's own steps have passed and before the step that commits (a delete's own record goes in
// that step): 0 written; anything else is a failure that write has reported itself (through a
// checked step, which rolls back) and that leaves nothing of the whole transaction stored, the
// routine answering 1. tables are the tables write changes: the transaction takes them in, so they
// must be open on the thread beforehand, as the routine's own. write must leave the routine's
// table's buffer and position as it found them.
struct JoinedWrites {
    std::vector<TableHandle> tables;
    std::function<int()> write;
};

int RIDelete(TableHandle table, const JoinedWrites& joined = {});
int RIUpdate(TableHandle table, int fromForm, const JoinedWrites& joined = {});

// Opens (open 1) or closes (open 0) the tables a delete or an update of the table works with,
// through the table directory; nothing for a table without links of that use.
void RIDeleteFiles(TableHandle table, int open);
void RIUpdateFiles(TableHandle table, int open);

// The key snapshot: when the name (any letter case, trailing blanks ignored) is the label of a
// parent of update links, copies the fields its links carry from the thread's record of that table
// into the thread's saved copies; any other name goes unchanged to the library's key snapshot.
void RISnap(std::string_view name);

// The thread's saved copy of a field of a snapshot table, as its canonical text (tests and the
// formula language's look at it); nullopt for a field the snapshot does not keep.
std::optional<std::string> savedKeyText(FieldHandle field);

// A routine named "RIDelete_<label>" or "RIUpdate_<label>" (letter case of the label ignored).
struct IntegrityRoutine {
    bool update = false;
    TableHandle table;
};
std::optional<IntegrityRoutine> integrityRoutine(std::string_view name);
// Runs it: the argument is fromForm for an update and ignored for a delete.
int callIntegrityRoutine(const IntegrityRoutine& routine, int argument = 0);

// While an object of this class lives on a program thread, the routines of that thread work on the
// given copies of the library's own tables (by ordinal 1..9) in place of the thread's copies, and
// neither open nor close them: a window that edits the job tables of a file it opened itself keeps
// every carried or refused change in that file. The copies are open and outlive the object; objects
// nest, the inner one's copies standing in front.
class LibraryTablesGiven {
public:
    explicit LibraryTablesGiven(const std::vector<std::pair<int, rt::TableCopy*>>& tables);
    ~LibraryTablesGiven();
    LibraryTablesGiven(const LibraryTablesGiven&) = delete;
    LibraryTablesGiven& operator=(const LibraryTablesGiven&) = delete;

private:
    std::vector<std::pair<int, rt::TableCopy*>> previous_;
};

// ---- Hooks filled by the shared library at its start.

// The checked steps (words "LOG", "DELC", "DELS", "NEXT", "REST" on delete; "LOGPUT", "NEXT",
// "UPD", "REST", "COMMIT" on update): each reports its own failure, rolls the transaction back and
// answers as the library documents. key is a key index or -1 for the file order. The program's
// installation (lib::Installation) sets them; a routine run without them is a broken program: it
// asserts in a debug build and fails with 1 without touching the data otherwise.
using CheckedPutStep = int (*)(rt::TableCopy& table, int fromForm, int key, std::string_view word);
using CheckedDeleteStep = int (*)(rt::TableCopy& table, int key, std::string_view word);
void setCheckedSteps(CheckedPutStep put, CheckedDeleteStep erase);

// The library's copy of one of its own tables in the calling thread, by its ordinal 1..9. Until it
// is installed the routines of the library's tables fail with 1 without touching the data.
using LibraryThreadTable = rt::TableCopy& (*)(int ordinal);
void setLibraryThreadTable(LibraryThreadTable function);

// The library's key snapshot of its own tables; names the application tables do not answer go
// there. Nothing is done with them until it is installed.
using LibraryKeySnapshot = void (*)(std::string_view name);
void setLibraryKeySnapshot(LibraryKeySnapshot function);

} // namespace data
