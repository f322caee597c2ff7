// Keeping data files sound: backups of a live file, the integrity check, and the removal of tables
// whose stored layout is given up.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/data_errors.h"

namespace rt {

// Copies the data file source into target (replaced when it exists) through SQLite's backup API,
// so that a file being written by another connection is copied as one consistent state, never
// half-written. 0, or 2/3/5/36/32 (the source stayed locked past the lock time-out).
int backupDataFile(const std::string& source, const std::string& target, DataError* error = nullptr);

// Checks the structure of a data file (pages, records, every key against its table). 0 when it is
// sound; 36 with SQLite's findings in error->fileError otherwise; 2/5 when it cannot be read.
int checkDataFile(const std::string& path, DataError* error = nullptr);

// Removes the named tables (names inside the file) from the data file at path, with their stored
// layouts, in one transaction of a connection of its own: all of them or none. A table that is not
// there is passed over. 0, or 2/5/36/32 (the file stayed locked past the lock time-out).
int dropDataTables(const std::string& path, const std::vector<std::string>& names, DataError* error = nullptr);

} // namespace rt
