// Keeping data files sound: backups of a live file, the integrity check, the removal of tables
// whose stored layout is given up, and the rename of a table inside its file.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/data_errors.h"

namespace rt {

class DataSession;

// Copies the data file source into target (replaced when it exists) through SQLite's backup API,
// so that a file being written by another connection is copied as one consistent state, never
// half-written; the journal of a writer that died mid-transaction is rolled back first, where the
// source may be written. 0, or 2/3/5/36/32 (the source stayed locked past the lock time-out).
int backupDataFile(const std::string& source, const std::string& target, DataError* error = nullptr);

// Copies the data file source into target, a new file of the caller's that nobody else uses until
// the caller places it (written without a journal and not made durable), as one consistent state of
// the source like backupDataFile, without holding up the stations that save into the source: it
// reads in steps of a moment each under the source's read lock, held while nobody wants to write;
// once a station begins to save, the copy goes on for a quarter of a second at most (it may end
// meanwhile), then lets the save in. A station's commit between two steps sends the copy back to
// the first page; it starts again after a quiet moment (no commit for a fifth of a second). 0, or as
// backupDataFile; a source that stayed locked or cannot be read is named as such; 32 with
// keptChanging set when the stations left no quiet moment long enough within the copy's patience
// (setSnapshotPatience; half a minute unless set).
int snapshotDataFile(const std::string& source, const std::string& target, DataError* error = nullptr);
void setSnapshotPatience(int ms);

// Checks the structure of a data file (pages, records, every key against its table). 0 when it is
// sound; 36 with SQLite's findings in error->fileError otherwise; 2/5 when it cannot be read.
int checkDataFile(const std::string& path, DataError* error = nullptr);

// Removes the named tables (names inside the file) from the data file at path, with their stored
// layouts, in one transaction of a connection of its own: all of them or none. A table that is not
// there is passed over. 0, or 2/5/36/32 (the file stayed locked past the lock time-out).
int dropDataTables(const std::string& path, const std::vector<std::string>& names,
                   DataError* error = nullptr);

// Gives the table `from` of the data file at path the name `to` inside that file, with its keys and
// its stored layout, through the session's connection: inside its running transaction when there is
// one, so that the rename commits or rolls back with everything else the transaction writes. The
// file must be attached to the session (a copy of one of its tables opened earlier in this
// transaction, or open now); no copy of the session may have `from` or `to` open. 0; 2 when the file
// is not attached or holds no table `from`; 40 when it already holds a table `to`; 32 when the file
// stayed locked.
int renameDataTable(DataSession& session, const std::string& path, const std::string& from,
                    const std::string& to, DataError* error = nullptr);

// Removes the table name from the data file at path with its stored layout, as renameDataTable
// does its work: through the session, inside its running transaction when there is one. A table
// that is not there is passed over. 0, 2 (the file is not attached) or 32.
int dropDataTable(DataSession& session, const std::string& path, const std::string& name,
                  DataError* error = nullptr);

// Work on the table name of the data file at path that needs the file to itself: a connection of
// its own takes the file exclusively without waiting (32 while any other connection reads or
// writes it), then rebuilds the table's keys, deletes every record, or compacts the whole file.
enum class TableWork { RebuildKeys, Empty, Pack };
int workOnTableAlone(const std::string& path, const std::string& name, TableWork work,
                     DataError* error = nullptr);

} // namespace rt
