// Data files that must never be seen half made, as the start-up's check of their data version
// reads them: a new one is built whole (every table it declares, and its first records) before it
// gets its name; one that an interrupted creation of an earlier build left with its tables but
// without its first records is completed in place.
//
//   rt::Record version(versiaTable);
//   version.setText(0, "1.91");
//   rt::makeWholeDataFile(folder + "LPU_MT.TPS", tables, {{"VERSIA", version}});
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/data_errors.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

namespace rt {

// A record that a new data file holds from the start, in its table nameInFile (one of its tables).
struct RecordInFile {
    std::string nameInFile;
    Record record;
};

// Builds the data file at path with the tables (empty but for the records) and gives it its name
// only when it is whole and no file has that name yet. 0 when a file has the name afterwards (this
// one, or one that another station made meanwhile), or the error (nothing is left behind).
int makeWholeDataFile(std::string_view path, const std::vector<TableInFile>& tables,
                      const std::vector<RecordInFile>& records, DataError* error = nullptr);

// Completes the data file at path when no table of it holds a record (its creation stopped before
// its first records were written): the tables it lacks and the records are written in one
// transaction. A file that holds a record anywhere is somebody's data and is left as it is. 0 when
// the file was completed or left as it is, or the error (2 no file, 36 not a data file of this
// system, 32 locked, the writes' errors).
int completeDataFile(std::string_view path, const std::vector<TableInFile>& tables,
                     const std::vector<RecordInFile>& records, DataError* error = nullptr);

// The bytes of a new data file without tables: its mark and its empty table list.
std::string newDataFileBytes();

// Called at each step of the two above with the step's name and the file's path; by default
// nothing. Tests stop the process there, as a kill or a power cut would.
using DataFileStepProbe = std::function<void(std::string_view step, const std::string& path)>;
void setDataFileStepProbe(DataFileStepProbe probe);

} // namespace rt
