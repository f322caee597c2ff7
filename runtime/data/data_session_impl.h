// Inside of a DataSession, shared by the data layer's sources only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/data/committed_stamp.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/sqlite_handle.h"

namespace rt {

class ReadTransaction;

// Registers the collations RU and RU_NOCASE on a connection.
void registerCollations(sqlite3* db);
// The function yarven_fit of TableTransfer::unfitRows.
void registerFitFunction(sqlite3* db);
// Whether the file at path starts as one of this system's data files: 0, 2, 5 or 36.
int checkDataFileHeader(const std::string& path);

// The statements that mark an empty database as one of this system's data files and make its
// (empty) table list.
std::string dataFileMarkSql();
// The bytes of the database "main" of db, as a file holds them.
std::string serializedDatabase(sqlite3* db);
// Runs op until it returns something other than SQLITE_BUSY/SQLITE_LOCKED or timeoutMs passes,
// waiting through the data wait function in between.
int retryWhileBusy(const std::function<int()>& op, int timeoutMs);

struct DataSession::Impl {
    struct AttachedFile {
        std::string schema; // "f1", "f2", ...
        int users = 0;      // table copies that have it open
        bool readOnly = false;
        // The process's count of writes to the file: it moves at every write to the file, and at the
        // end of a transaction that wrote it, by any session of the process. Rows read ahead from the
        // file before it moved are dropped, so program threads see each other's changes at once,
        // while writes to other files leave them be.
        std::atomic<std::uint64_t>* writes = nullptr;
        // The file the connection opened, as it stood when it was attached and when its last user
        // closed it: a path that names another file now, or a file rewritten in place without a
        // commit of SQLite (the page cache would not see it), is attached anew.
        CommittedStamp stamp;
        bool cacheChanged = false; // its page cache was set larger while it was open
        // The file as it was attached, under which the process counts the copies that hold it.
        FileIdentity identity;
    };

    sqlite3* db = nullptr;
    std::string anchorPath;
    std::map<std::string, AttachedFile> files; // by absolute path
    bool transaction = false;
    ReadTransaction* reading = nullptr; // the read transaction the session is in, if any
    int transactionTimeoutMs = 0;
    std::vector<TableCopy*> openCopies; // closed when the session ends before them
    std::uint64_t epoch = 0; // moves when the session's files change or a transaction is rolled back
    std::vector<std::atomic<std::uint64_t>*> written; // files written by the running transaction
    bool reused = false; // the connection is left for the next session at the end

    // A stamp that changes whenever the session's view of files may have changed, given their count
    // of writes (a sum for several files).
    std::uint64_t readStamp(std::uint64_t fileWrites) const { return (epoch << 40) ^ fileWrites; }
    // Counts a write to the file; a transaction counts it again when it ends.
    void noteWrite(std::atomic<std::uint64_t>& fileWrites);

    // Attaches the data file at path (creating it when create is set and it is missing, a working
    // data file never) and counts
    // one more user of it. writable: the caller wants to write. On success schema is set.
    int attach(const std::string& path, bool create, bool writable, std::string& schema, DataError& err);
    // One user less; a file nobody uses stays attached until its place is needed, the file at its
    // path changes or the session ends, so that opening it again costs nothing.
    void release(const std::string& path);
    void detachUnused();

    // Executes a statement without results, retrying while the file is busy.
    int exec(const std::string& text, DataError& err, int timeoutMs);
    // Runs a script that creates tables and records their layouts (one that changes nothing already
    // there) in a transaction of its own, or inside the running one; while another station writes
    // the file, it is rolled back and run again until timeoutMs passes (then 32).
    int writeCreation(const std::string& script, DataError& err, int timeoutMs);
    // The same for one statement run again and again (a transaction's BEGIN or COMMIT): compiled
    // once and kept.
    int execKept(std::string_view text, DataError& err, int timeoutMs);
    void setError(DataError& err, int rc, const std::string& what) const;
};

} // namespace rt
