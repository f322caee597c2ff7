// Starting report jobs from below the report executor: the shell's and the subsystems' windows
// (print buttons, the batch window, the settings window) start jobs through these, and the report
// executor supplies the procedures at program start. Until it has, each call writes one line to the
// run-time log and answers with that line.
//
// The job list (the window that lets the user choose, run or edit a job of a group) is lent to the
// report executor the same way: the executor hands it a command and the job tables it works on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace lib {

// RunJobs(action, key): the job-list command (an action such as "EXEC", "SELEXEC", "EDIT") on the
// job of the key ("0,200,10" with an optional output kind) in the global store's jobs.
using RunJobsProcedure = std::function<std::string(std::string_view action, std::string_view key)>;
// RunJobByKey(key): runs the current job file's job of that key; '' when it ran, else the text.
using RunJobByKeyProcedure = std::function<std::string(std::string_view key)>;

// Supplied by the report executor (empty functions take them back).
void setJobStarters(RunJobsProcedure runJobs, RunJobByKeyProcedure runJobByKey);

std::string RunJobs(std::string_view action, std::string_view key);
std::string RunJobByKey(std::string_view key);

// JobInGlobalStore(key): whether the global store's job file holds the job of the key, so that a
// window can say a job is missing before it does anything the job would follow. Supplied by the
// report executor; until it has, no job is found.
using JobFinderProcedure = std::function<bool(std::string_view key)>;
void setJobFinder(JobFinderProcedure finder);
bool JobInGlobalStore(std::string_view key);

// The job tables of one job file, each an open table copy of its caller: the groups (ZSQG), the
// subgroups (ZSQGP) and the jobs (ZSQL). Whoever is handed them reads and writes the jobs through
// these copies, never through the thread's tables of those names, which may name another file.
struct JobTables {
    rt::TableCopy* groups = nullptr;
    rt::TableCopy* subgroups = nullptr;
    rt::TableCopy* jobs = nullptr;
};

// The job list: command is the mode ("EXEC", "SELEXEC", "SELPRIN", "EDIT", "ASP" or empty), a
// comma and the job key. It answers with the output kind and sets GLO:RESPONSE to 1 when a job is
// to run, which is then the current record of tables.jobs with its settings block loaded. The report
// executor answers the commands that name a job itself, and hands the list those that need its
// window (choosing a job of a group or subgroup, editing).
using JobListProcedure = std::function<std::string(std::string_view command, const JobTables& tables)>;

// Supplied by the job list's window (an empty function takes it back).
void setJobList(JobListProcedure list);
// The job list supplied, or an empty function.
JobListProcedure jobList();

} // namespace lib
