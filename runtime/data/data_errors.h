// Error numbers of the data layer and the waiting it does while a data file is locked.
// Failures travel as the platform's error numbers with their Russian texts, never as exceptions.
#pragma once

#include <functional>
#include <string>

namespace rt {

// The platform's error numbers that the data layer reports.
namespace DataErr {
constexpr int None = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int NotSameDevice = 17; // a data file is never moved to another file system
constexpr int FileLocked = 32;
constexpr int RecordNotAvailable = 33;
constexpr int RecordNotFound = 35;
constexpr int BadDataFile = 36;
constexpr int FileNotOpen = 37;
constexpr int DuplicateKey = 40;
constexpr int RebuildKeys = 46;
constexpr int BadLayout = 47;
constexpr int AlreadyOpen = 52;
constexpr int TransactionActive = 56;
constexpr int RollbackFailed = 65;
constexpr int Unsupported = 80;
constexpr int ChangedByOther = 89;
constexpr int DriverError = 90;
} // namespace DataErr

// The last error of an operation: its number and the file driver's own description.
struct DataError {
    int code = 0;
    std::string fileError; // the driver's detail (SQLite's message, the file name); may be empty
    // The driver found no room left for the file's pages or its journal (the disk, or a size limit
    // of the file, is full): the reason a user can act on, whatever number the error carries.
    bool diskFull = false;
    // A copy that yields to the stations saving into its source found no moment quiet enough to
    // take it whole within its patience (the code is 32): repeated later, it may.
    bool keptChanging = false;

    explicit operator bool() const { return code != 0; }
};

// The platform error number of an SQLite result code (0 for one that is not a failure).
int errorOfSqlite(int rc);
// The program's error for a failure of the database (its result code; 0 for one that is not a
// failure), with its detail; a full disk is marked.
DataError sqliteFailure(int rc, const std::string& detail);

// The Russian text of an error number, as the runtime shows it.
std::string dataErrorText(int code);

// Waiting while a data file is locked by another connection: the wait function is called with a
// pause in milliseconds. By default it sleeps the calling OS thread; the program-thread runtime
// points it at its yielding sleep so that other program threads run meanwhile.
using DataWaitFunction = std::function<void(int ms)>;
void setDataWaitFunction(DataWaitFunction wait);
void dataWait(int ms);

// How long a single read or write outside a transaction waits for a locked file (milliseconds).
void setDataLockTimeout(int ms);
int dataLockTimeout();

} // namespace rt
