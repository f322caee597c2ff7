// The job file's check at every switch of the job file: the job table FMS must open with the
// current layout; a job table of the previous layout (the current one without its last nine
// fields) is converted in place after a backup copy of the job file.
#pragma once

#include <string>

namespace rt {
struct TableDescription;
}

namespace lib {

// Opens the job table of the current job file (the name variable of ZSQL). A table of another
// layout is converted; any other failure is shown under the caption "Конвертор JOB". A conversion
// whose backup copy ("the job file" & "o") could not be made does not start.
void ConvertJobFile();
// The same for the job table under that physical name ("file\!FMS"), for a caller that reads a
// job file through job tables of its own.
void ConvertJobFile(const std::string& physical);

// The job table's previous layout (tests build old job files with it).
const rt::TableDescription& previousJobLayout();

} // namespace lib
