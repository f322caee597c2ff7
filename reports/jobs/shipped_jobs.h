// The installer of the report jobs shipped with the program (library/registry/shipped_jobs.h):
// the registered jobs written into a job file's tables under their keys, where the file holds no
// job of that key.
#pragma once

#include "library/registry/shipped_jobs.h"

#include <string>
#include <vector>

namespace reports::jobs {

// On a program thread. Writes each job into the job tables FMG, FMP and FMS of the file (a
// physical name, "\!" and a table name allowed; tables made when missing) unless the file holds a
// job of its key, which stays as it is; the group and subgroup a job names are added where the
// file has none of those numbers. 0, or the data error that stopped it (a line in the run-time
// log names it; nothing of the failed job is written).
int installJobs(const std::string& file, const std::vector<lib::JobSource>& jobs);

// installJobs as the library's installer of shipped jobs (false takes it back).
void supplyShippedJobInstaller(bool on);

} // namespace reports::jobs
