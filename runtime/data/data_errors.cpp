/*
 * Maps SQLite result codes to the platform's error numbers and keeps the process-wide wait
 * function and lock timeout.
 */
#include "runtime/data/data_errors.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "runtime/values/runtime_texts.h"

namespace rt {

namespace {

DataWaitFunction& waitFunction()
{
    static DataWaitFunction wait;
    return wait;
}

std::atomic<int> lockTimeoutMs{5000};

} // namespace

std::string dataErrorText(int code)
{
    if (code == 0)
        return {};
    return errorText(code);
}

void setDataWaitFunction(DataWaitFunction wait)
{
    waitFunction() = std::move(wait);
}

void dataWait(int ms)
{
    // Until a function is set the stored one is empty and tests false, so the thread sleeps.
    if (const auto& wait = waitFunction())
        wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setDataLockTimeout(int ms)
{
    lockTimeoutMs = ms;
}
int dataLockTimeout()
{
    return lockTimeoutMs;
}

// The moved-file code is compared whole before masking: its low byte is SQLITE_READONLY, which
// would give AccessDenied.
int errorOfSqlite(int rc)
{
    // The file the connection writes was moved away, or another put in its place: its name no
    // longer leads to it.
    if (rc == SQLITE_READONLY_DBMOVED)
        return DataErr::FileNotFound;
    // The low byte is the primary code, so extended variants share its case: SQLITE_BUSY_SNAPSHOT,
    // 517, masks to 5, SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DataErr::FileLocked;
    case SQLITE_CONSTRAINT:
        // Needs the extended code; a bare SQLITE_CONSTRAINT gives DriverError even for a duplicate
        // key.
        return (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) ? DataErr::DuplicateKey
                                                                                      : DataErr::DriverError;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return DataErr::AccessDenied;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return DataErr::BadDataFile;
    default:
        return DataErr::DriverError;
    }
}

DataError sqliteFailure(int rc, const std::string& detail)
{
    DataError e{errorOfSqlite(rc), detail};
    // SQLITE_FULL falls to DriverError in errorOfSqlite, so this flag keeps the reason.
    e.diskFull = (rc & 0xff) == SQLITE_FULL;
    return e;
}

} // namespace rt
