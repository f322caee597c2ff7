/*
 * Finds library tables by name, makes one the thread's current table, opens and closes it by
 * count, and runs record operations on it. LibraryTableDirectory is the centre: it fills the
 * current-table record with pointers into the thread's own table copy, and later steps work
 * through those pointers. Adds select the table that way, while changes and deletes go to the
 * integrity engine by handle. For the two tables with blobs, the side rows are cleaned up here
 * after a successful add or delete. installLibraryTables hands these services to the data layer.
 */
#include "library/stores/library_directory.h"

#include "data/directory/current_table.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "data/links/key_snapshot.h"
#include "library/checked/checked_open.h"
#include "library/checked/checked_steps.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

// Fills the current-table record with pointers to live objects, not copies: a change to the open
// count or the record through it reaches the thread's table copy itself.
void selectLibraryTable(int number)
{
    const rt::TableDescription& t = libraryTable(number);
    rt::TableCopy& copy = libraryThreadTable(number);
    // Must come before the fields are set, so that nothing of the table selected before remains.
    data::clearCurrentTable();
    data::CurrentTable& current = data::currentTable();
    current.LABEL1 = t.label;
    current.VID1 = 1;
    current.FILE1 = &copy;
    current.REC1 = &copy.record();
    current.PRE1 = t.prefix + ":";
    current.USEF1 = &copy.openCount();
    current.NAME1 = &libraryTableFileName(number);
    current.DRIVER1 = rt::fileDriverName(t.driver);
    current.SQL1.clear();
    current.HAND1 = reinterpret_cast<std::intptr_t>(&copy);
    // Sets VIEW1, and so has to follow the clearing above.
    LibraryTableRefByName(t.label);
}

// The object and the job tables keep blobs beside their records.
bool hasBlobs(int number)
{
    return number == ZOBJ || number == ZSQL;
}

void bindCurrent(int number)
{
    // A current table without a driver name is left unbound.
    if (rt::clip(data::currentTable().DRIVER1).empty())
        return;
    bindLibraryTable(number);
    LibraryBindHook(libraryTable(number).label);
}

} // namespace

std::string LibraryTableDirectory(std::string_view operation, std::string_view name, int open, int bind)
{
    const int number = libraryTableNumber(name);
    // An unknown name also drops the earlier selection, so later steps cannot work on the wrong
    // table by mistake.
    if (number == 0) {
        data::clearCurrentTable();
        return {};
    }
    selectLibraryTable(number);
    data::CurrentTable& current = data::currentTable();
    const std::string op = rt::upperText(rt::clip(operation));
    if (op == "BIND") {
        bindCurrent(number);
        return current.LABEL1;
    }
    if (!op.empty())
        return current.LABEL1; // "HAND", and words the directory does not know, only select
    if (bind != 0)
        bindCurrent(number);
    // Checked only for the empty operation, after any binding: "HAND" and "BIND" work on a table
    // without a physical name.
    const std::string physical(rt::clip(libraryTableFileName(number)));
    if (physical.empty()) {
        current.LABEL1.clear();
        return {};
    }
    rt::TableCopy& copy = *current.FILE1;
    int& count = copy.openCount();
    // The text and binary file tables are opened by their own drivers; they are only counted.
    const bool dataFile = libraryTable(number).driver == rt::FileDriver::Data;
    // Open, open, close, close takes the count through 1, 2, 1, 0: the file is opened by the first
    // call and closed by the last. Each open that was counted therefore needs its own close.
    if (open != 0) {
        if (count == 0 && dataFile)
            CheckOpen(copy, physical, 1, 0, ModeReadWriteShared, 0);
        // A data file that failed to open is not counted, so the next call tries again. The label
        // is returned either way; isOpen() on the copy tells the difference.
        if (count != 0 || !dataFile || copy.isOpen())
            ++count;
    } else if (count > 0) {
        if (--count == 0 && dataFile)
            copy.close();
    }
    return current.LABEL1;
}

std::string LibraryTableRefByName(std::string_view name)
{
    LibraryThreadState& state = libraryThreadState();
    if (!state.used)
        state.used = true; // the thread's end closes every one of the nine views
    data::CurrentTable& current = data::currentTable();
    const int number = libraryTableByLabel(name);
    if (number == 0) {
        current.VIEW1 = nullptr;
        return {};
    }
    current.VIEW1 = &libraryThreadView(number);
    return "1";
}

std::string LibraryBlobFieldByName(std::string_view name)
{
    data::CurrentTable& current = data::currentTable();
    // Both targets are cleared first, so after any call at most one is set and an unknown name
    // leaves neither.
    current.ANY1 = nullptr;
    current.BLOB1 = {};
    const std::string n = rt::upperText(rt::clip(name));
    if (n == "ZOBJ:BOBJ") {
        current.BLOB1 = {&libraryThreadTable(ZOBJ), 1};
        return "1";
    }
    if (n == "ZSQ:BOBJ") {
        current.BLOB1 = {&libraryThreadTable(ZSQL), 2};
        return "1";
    }
    if (n == "ZSQ:FIELDS") {
        rt::TableCopy& jobs = libraryThreadTable(ZSQL);
        // ANY1 points at the memo's text in the thread's record of ZSQL.
        current.ANY1 = &jobs.record().slot(libraryField(ZSQL, "ZSQ:FIELDS")).s;
        return "2";
    }
    return {};
}

std::string LibraryBindHook(std::string_view)
{
    return {};
}

int LibraryRecordOpByName(std::string_view operation, std::string_view name)
{
    // Three characters are enough for the words: "insert" becomes "INS" and "Change" becomes
    // "CHA". The digits must stand alone, so "10" is unknown and gives 4.
    const std::string op = rt::upperText(rt::firstChars(rt::clip(operation), 3));
    enum { Add, Change, Delete } what;
    if (op == "1" || op == "ADD" || op == "INS")
        what = Add;
    else if (op == "2" || op == "PUT" || op == "CHA")
        what = Change;
    else if (op == "3" || op == "DEL")
        what = Delete;
    else
        return 4;
    if (what == Add) {
        // Selecting through the directory lets an add accept a label, a prefix or an ordinal, and
        // leaves that table as the thread's current one. "HAND" does not open it.
        if (LibraryTableDirectory("HAND", name).empty())
            return 3;
        rt::TableCopy& table = *data::currentTable().FILE1;
        if (table.add() != 0) {
            // The session's error is saved before the warning is raised, ahead of any further work
            // that could replace it.
            SaveFileError(table.session());
            StandardWarning(14, checkedTableName(table), {});
            return 1;
        }
        // A new record may take the place of a deleted one: it starts without blobs.
        if (hasBlobs(libraryTableByLabel(table.description().label)))
            eraseBlobs(table, table.recordId());
        return 0;
    }
    // Changes and deletes know the tables by label only.
    const std::string label = rt::upperText(rt::clip(name));
    const int number = libraryTableByLabel(label);
    // The label is compared again so that only the exact one passes: "ZSQP:" works for an add but
    // gives 3 here. Text and binary file tables are turned away too.
    if (number == 0 || libraryTable(number).label != label || libraryTable(number).driver != rt::FileDriver::Data)
        return 3;
    if (what == Change)
        return data::RIUpdate(libraryHandle(number), 0);
    // The blobs beside a deleted record go after it (its rowid is gone with the delete).
    rt::TableCopy& table = libraryThreadTable(number);
    const std::int64_t rowid = table.recordId();
    const int result = data::RIDelete(libraryHandle(number));
    // Only after a completed delete: when the engine refuses or fails, the record remains and so
    // must its blobs.
    if (result == 0 && hasBlobs(number))
        eraseBlobs(table, rowid);
    return result;
}

// Call it while the record still holds its old key values, as subgroupCascade does before it sets
// the new group. The update compares the record with these values to see whether the children must
// move. Names that are no exact label are passed over in silence.
void RISnapLibrary(std::string_view name)
{
    // Trailing blanks do not count; leading ones do, as for the application tables.
    const std::string label = rt::upperText(rt::clip(name));
    const int number = libraryTableByLabel(label);
    if (number != 0 && libraryTable(number).label == label)
        data::takeSnapshot(libraryHandle(number));
}

void installLibraryTables()
{
    // The functions capture nothing and look up the thread's tables when they are called, so they
    // work on the calling thread's copies, not on those of the thread that installed them.
    data::setLibraryTableDirectory([](std::string_view operation, std::string_view name, int open, int bind) {
        return LibraryTableDirectory(operation, name, open, bind);
    });
    data::setLibraryTableRefByName([](std::string_view name) { return LibraryTableRefByName(name); });
    data::setLibraryThreadTable([](int number) -> rt::TableCopy& { return libraryThreadTable(number); });
    data::setLibraryKeySnapshot([](std::string_view name) { RISnapLibrary(name); });
}

} // namespace lib
