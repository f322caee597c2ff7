// Job files for tests: groups, subgroups and jobs written from a readable description, the jobs'
// lines as rows of fields, through WriteJobLines.
#pragma once

#include "reports/jobs/job_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reports::jobs::testing {

struct FixtureGroup {
    std::int64_t GR;
    std::string NAME;
};
struct FixtureSubgroup {
    std::int64_t GR, PGR;
    std::string NAME;
};
// A job in the form the program's shipped jobs are written in (its group and subgroup names are
// not used here: the description's groups and subgroups are written).
using FixtureJob = lib::JobSource;
struct JobFileDescription {
    std::vector<FixtureGroup> groups;
    std::vector<FixtureSubgroup> subgroups;
    std::vector<FixtureJob> jobs;
};

// A line of the given kind (TYP) and text (PROG).
JobLine jobLine(std::string typ, std::string prog, std::string descr = {});

// On a program thread: writes the description into the job file (its tables FMG, FMP and FMS,
// made when missing) through the thread's copies of the job tables, which are closed again.
// 0, or the data error that stopped it.
int writeJobFile(const std::string& file, const JobFileDescription& description);

} // namespace reports::jobs::testing
