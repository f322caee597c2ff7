/*
 * Turns a table name into a number, then selects, binds, opens or closes that table for the
 * calling thread. TableDirectory finds the number and hands over to TableDirectoryOp, which begins
 * with SetCurrentTable; BindCurrentTable and OpenCurrentTable work on the record it fills, so they
 * have to come after it. Opens are balanced by a count that the current table points to. The
 * library's directory, the checked open and the extra names are reached through replaceable hooks
 * held once for the process.
 */
#include "data/directory/table_directory.h"

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "data/directory/table_names.h"
#include "data/directory/thread_tables_state.h"
#include "runtime/data/data_session.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace data {
namespace {

std::string unknownToLibrary(std::string_view, std::string_view, int, int)
{
    clearCurrentTable();
    return {};
}

int plainOpen(rt::TableCopy& table, std::string_view physicalName)
{
    const rt::PhysicalName name = rt::splitPhysicalName(physicalName);
    const int error = table.open(name.path, name.nameInFile, rt::OpenMode::Shared);
    // A table that is already open counts as success, so the caller sees 0 whichever way it came
    // to be open.
    return error == rt::DataErr::AlreadyOpen ? 0 : error;
}

std::string noExtraNames(std::string_view)
{
    return {};
}

// Each pointer starts at a working default, and the setters turn a null back into that default, so
// a hook is called without testing it.
struct Hooks {
    LibraryTableDirectoryFunction library = &unknownToLibrary;
    CheckedOpenFunction open = &plainOpen;
    BindNameHookFunction bindName = &noExtraNames;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

const TableNameIndex& nameIndex()
{
    // The index numbers its entries by position, so the names must be added from table 1 upwards
    // without a gap.
    static const TableNameIndex index = [] {
        std::vector<TableNames> names;
        for (int number = 1; number <= kApplicationTableCount; ++number) {
            const TableHeader t = *tableHeader(number);
            names.push_back({t.label, t.prefix});
        }
        return TableNameIndex(names);
    }();
    return index;
}

// The names "BIND" gives every application table, in the order it gives them, and the labels of the
// tables it binds. Built once, read-only afterwards.
struct EveryTableNames {
    rt::SharedNames names{&sharedThreadRecord};
    std::vector<std::string> labels;
};

const EveryTableNames& everyTableNames()
{
    static const EveryTableNames every = [] {
        EveryTableNames e;
        for (int number = 1; number <= kApplicationTableCount; ++number) {
            const rt::TableDescription& t = *tableByNumber(number);
            if (t.label.empty())
                break; // the directory's answer is empty: "BIND" goes no further
            if (rt::clip(rt::fileDriverName(t.driver)).empty())
                continue;
            // Looked up by label, as BindCurrentTable does, so that both ways bind the same
            // table's fields; a label that names no table is left out.
            const int bound = tableNumber(t.label);
            if (bound == 0)
                continue;
            const rt::TableDescription& b = *tableByNumber(bound);
            // A label is stored with its table number and field position only, so building the set
            // needs no record.
            for (std::size_t i = 0; i < b.fields.size(); ++i)
                e.names.addField(b.fields[i].label, bound, int(i));
            e.names.addRecord(t.prefix + ":", bound);
            e.labels.push_back(t.label);
        }
        return e;
    }();
    return every;
}

// The operation as the directory compares it: upper case, trailing blanks ignored; a leading
// blank stays and makes it none of the known operations.
enum class Operation { Hand, Bind, Empty, Other };

Operation operationOf(std::string_view operation)
{
    const std::string op = rt::upperText(rt::clip(operation));
    if (op.empty())
        return Operation::Empty;
    if (op == "HAND")
        return Operation::Hand;
    if (op == "BIND")
        return Operation::Bind;
    return Operation::Other;
}

std::string TableDirectoryOp(int number, std::string_view operation, int open, int bind)
{
    SetCurrentTable(number);
    CurrentTable& current = currentTable();
    switch (operationOf(operation)) {
    // An operation that is not known acts as HAND: the selection above stands, the label is
    // returned, and open and bind are ignored.
    case Operation::Hand:
    case Operation::Other:
        return current.LABEL1;
    case Operation::Bind:
        BindCurrentTable();
        return current.LABEL1;
    case Operation::Empty:
        break;
    }
    if (bind != 0)
        BindCurrentTable();
    // Any binding has been done by now. Without a physical name the count and the file stay
    // untouched, for a close as much as for an open.
    if (rt::clip(physicalTableName(number)).empty()) {
        current.LABEL1.clear();
        return {};
    }
    int& count = *current.USEF1;
    // A text or binary file (XASCI, TDOS1) is read and written by its own driver, which opens it
    // itself; the directory only counts it, rather than have the data driver refuse it.
    const bool dataFile = tableByNumber(number)->driver == rt::FileDriver::Data;
    // Two opens and two closes take the count through 0, 1, 2, 1, 0: a data file is opened at the
    // first step and closed at the last. A close at 0 changes nothing, so the count does not go
    // negative.
    if (open != 0) {
        if (count == 0 && dataFile)
            OpenCurrentTable();
        // The checked open ends the program rather than return with the table closed; only the
        // plain open without it can fail here, and a failed open is not counted.
        if (count != 0 || !dataFile || current.FILE1->isOpen())
            ++count;
    } else if (count != 0) {
        if (--count == 0 && dataFile)
            current.FILE1->close();
    }
    return current.LABEL1;
}

} // namespace

void clearCurrentTable()
{
    currentTable() = CurrentTable{};
}

std::string physicalTableName(int number)
{
    if (const rt::TableCopy* copy = existingThreadTable(number); copy && copy->isOpen()) {
        std::string name = copy->path();
        // A path X.TPS with the inner name T gives X.TPS\!T, the same form that the name variables
        // hold.
        if (!copy->nameInFile().empty())
            name += "\\!" + copy->nameInFile();
        return name;
    }
    return tableFileName(number);
}

int applicationTableOfName(std::string_view name)
{
    return nameIndex().find(name);
}

void SetCurrentTable(int number)
{
    const rt::TableDescription& t = *tableByNumber(number);
    // Starting from a fresh record leaves nothing of the previous table in members not set below,
    // such as KEY1 and QUEUE1. The description is used without a null test, so number must be
    // 1..191.
    clearCurrentTable();
    CurrentTable& current = currentTable();
    rt::TableCopy& copy = threadTable(number);
    current.LABEL1 = t.label;
    current.VID1 = 1;
    current.FILE1 = &copy;
    current.REC1 = &copy.record();
    // This points at the variable itself, so a name assigned later is seen through it.
    current.NAME1 = &tableFileName(number);
    current.PRE1 = t.prefix + ":";
    current.USEF1 = &copy.openCount();
    current.DRIVER1 = rt::fileDriverName(t.driver);
    current.SQL1.clear();
    current.HAND1 = reinterpret_cast<std::intptr_t>(&copy);
    TableRefByName(current.LABEL1);
}

void BindCurrentTable()
{
    CurrentTable& current = currentTable();
    // A cleared current table has neither a driver name nor a file, so it binds nothing.
    if (rt::clip(current.DRIVER1).empty() || !current.FILE1)
        return;
    const int number = tableNumber(current.LABEL1);
    if (number == 0)
        return;
    bindRecordFields(threadRecordBinding(number), current.PRE1);
    hooks().bindName(current.LABEL1);
}

void BindEveryTable()
{
    const EveryTableNames& every = everyTableNames();
    shareThreadRecords(every.names);
    for (const std::string& label : every.labels)
        hooks().bindName(label);
    clearCurrentTable();
}

void OpenCurrentTable()
{
    CurrentTable& current = currentTable();
    // The result of the open is dropped here; TableDirectoryOp asks the table itself whether it is
    // open before counting.
    if (current.FILE1 && current.NAME1)
        hooks().open(*current.FILE1, physicalTableName(tableNumber(current.LABEL1)));
}

std::string TableDirectory(std::string_view operation, std::string_view name, int open, int bind)
{
    // Table numbers start at 1, so 0 can only mean no match and sends the name on to the library
    // hook.
    if (const int number = nameIndex().find(name))
        return TableDirectoryOp(number, operation, open, bind);
    return hooks().library(operation, name, open, bind);
}

void setLibraryTableDirectory(LibraryTableDirectoryFunction function)
{
    hooks().library = function ? function : &unknownToLibrary;
}

void setCheckedOpen(CheckedOpenFunction function)
{
    hooks().open = function ? function : &plainOpen;
}

void setBindNameHook(BindNameHookFunction function)
{
    hooks().bindName = function ? function : &noExtraNames;
}

} // namespace data
