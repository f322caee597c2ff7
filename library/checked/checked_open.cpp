#include "library/checked/checked_open.h"

#include "data/directory/table_directory.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"

#include <QCursor>
#include <QGuiApplication>

#include <string>

namespace lib {
namespace {

// Keeps the table's error for the warning that follows: the warning's error line names it.
void holdTableError(const rt::TableCopy& table)
{
    const rt::DataError& error = table.lastError();
    holdFileError({error.code, rt::dataErrorText(error.code), 0, error.fileError});
}

void warnAndEnd(int number, const rt::TableCopy& table, std::string_view physicalName)
{
    holdTableError(table);
    StandardWarning(number, physicalName, "");
}

// The keys of a table live in its data file and are kept by the file itself; asking the file
// again is the rebuild there is.
int rebuildKeys(rt::TableCopy& table, const rt::PhysicalName& name, int mode)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (table.isOpen())
        table.close();
    const int error = table.open(name.path, name.nameInFile, mode);
    QGuiApplication::restoreOverrideCursor();
    return error;
}

int openForDirectory(rt::TableCopy& table, std::string_view physicalName)
{
    CheckOpen(table, physicalName, 1, 0, ModeReadWriteShared, 0);
    return 0;
}

} // namespace

void CheckOpen(rt::TableCopy& table, std::string_view physicalName, int create, int stopWhenMissing, int mode,
               int shared)
{
    if (shared != 0)
        mode = ModeReadWriteShared;
    const rt::PhysicalName name = rt::splitPhysicalName(physicalName);
    int error = table.open(name.path, name.nameInFile, mode);
    if (error == rt::DataErr::FileLocked) {
        // The data layer has already waited its lock time-out; one more attempt, as the driver's
        // recovery would give.
        error = table.open(name.path, name.nameInFile, mode);
    }
    switch (error) {
    case rt::DataErr::None:
    case rt::DataErr::AlreadyOpen:
        return;
    case rt::DataErr::FileNotFound:
        if (stopWhenMissing != 0)
            break;
        if (create != 1) {
            warnAndEnd(4, table, physicalName);
            return;
        }
        if (table.create(name.path, name.nameInFile) != 0) {
            // A working data file that is not there is not made: the open failed, nothing was made.
            warnAndEnd(table.lastError().code == rt::DataErr::FileNotFound ? 30 : 4, table, physicalName);
            return;
        }
        // Created (and opened shared); the caller's mode applies from the next open on.
        if (mode != ModeReadWriteShared) {
            table.close();
            if (table.open(name.path, name.nameInFile, mode) != 0)
                warnAndEnd(5, table, physicalName);
        }
        return;
    case rt::DataErr::AccessDenied:
        error = table.open(name.path, name.nameInFile, ModeReadOnlyShared);
        break;
    case rt::DataErr::RebuildKeys:
        if (StandardWarning(2, physicalName, "") == ButtonYes)
            error = rebuildKeys(table, name, mode);
        if (error != 0) {
            warnAndEnd(3, table, physicalName);
            return;
        }
        break;
    case rt::DataErr::BadLayout:
        warnAndEnd(1, table, physicalName);
        return;
    default:
        break;
    }
    if (error != 0 && error != rt::DataErr::AlreadyOpen)
        warnAndEnd(30, table, physicalName);
}

void installCheckedOpen()
{
    data::setCheckedOpen(&openForDirectory);
}

} // namespace lib
