// Moving, removing and copying a file that may be a data file: the one place that knows what may be
// done to a data file while the program runs. Every word that moves, removes or copies a file by
// name (the table words of a job, the file words of formulas) goes through it.
//
// - A working data file (isWorkingDataFile) is neither moved, removed nor replaced, whoever holds
//   it: 52. Another station's use of it cannot be seen from here, and every station would go on
//   without it.
// - A file that a table copy of the process holds (openTableCopies) is neither moved, removed nor
//   replaced: 52. Its connection would go on writing into a file under no name, or under the wrong
//   one. A caller whose own copies hold it says so (OwnHold) and closes them when told to, once
//   nothing else stands in the way.
// - Both are known by the file itself (its identity), by whatever path they are named: a link to
//   their folder, a hard link.
// - A data file moves only by a rename within its file system, never by a copy and a removal: the
//   copy would miss what another station writes before the removal, and a descriptor of the
//   program's own on the file would drop the process's locks on it when it closes. Across file
//   systems it is refused (17) and stays where it is.
// - A data file is copied through the database (the backup API): one consistent state, the file
//   never opened beside the database's connections.
// - Any other file moves, is removed and is copied as any file is: across file systems a move
//   copies and removes it. A file in the way of a copy is removed first, so that nothing writes
//   into a file that may be a data file under a descriptor of its own.
#pragma once

#include <functional>
#include <string>

#include "runtime/data/data_errors.h"

namespace rt {

// What the caller itself holds of the file it moves or removes: its own table copies of the file,
// and what closes them. letGo is called once, when every refusal is passed, right before the move.
struct OwnHold {
    int copies = 0;
    std::function<void()> letGo;
};

// Moves the file from to the name to (a file there is replaced). 0, or 2 (no file from), 52 (from,
// or to, a working data file or held by a table copy beyond the caller's own), 17 (a data file to
// another file system), or the failure of the file system (file_placing.h's fileFailure).
int moveFile(const std::string& from, const std::string& to, DataError* error = nullptr,
             const OwnHold& own = {});

// Removes the file at path. 0, or 2, 52 or the failure of the file system, as moveFile.
int removeFile(const std::string& path, DataError* error = nullptr, const OwnHold& own = {});

// Copies the file from to the name to (a file there is replaced; a data file of the system through
// the database, in place). A copy onto the file itself changes nothing. 0, or 2 (no file from), 52
// (to a working data file, or held by a table copy of the process), or the failure of the copy.
int copyFile(const std::string& from, const std::string& to, DataError* error = nullptr);

} // namespace rt
