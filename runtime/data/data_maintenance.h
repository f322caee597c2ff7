// Keeping data files sound: backups of a live file and the integrity check.
#pragma once

#include <string>

#include "runtime/data/data_errors.h"

namespace rt {

// Copies the data file source into target (replaced when it exists) through SQLite's backup API,
// so that a file being written by another connection is copied as one consistent state, never
// half-written. 0, or 2/3/5/36/32 (the source stayed locked past the lock time-out).
int backupDataFile(const std::string& source, const std::string& target, DataError* error = nullptr);

// Checks the structure of a data file (pages, records, every key against its table). 0 when it is
// sound; 36 with SQLite's findings in error->fileError otherwise; 2/5 when it cannot be read.
int checkDataFile(const std::string& path, DataError* error = nullptr);

} // namespace rt
