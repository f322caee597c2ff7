// Starting jobs by key: the job key as callers pass it ("0,7,2,H"), the choice of the output kind,
// which sets whether the run writes HTML and the program that opens its result, and the three ways
// of starting jobs: a window's button (RunJobs), the batch of further jobs a job leaves behind
// (RunJobList) and the batch window's run over data folders (RunJobByKey).
//
// A job runs on the calling program thread, in the run window, to its end. The job tables a run
// reads its job from are handed along (lib::JobTables): RunJobs reads the global store's jobs
// through job tables of its own and leaves the process's job tables, which other threads use, as
// they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {
struct JobTables;
}
namespace rt {
class TableCopy;
}

namespace reports::executor {

// Group, subgroup and number, and the optional output kind. Number 0 names no particular job.
struct JobKey {
    std::int64_t group = 0;
    std::int64_t subgroup = 0;
    std::int64_t number = 0;
    std::string kind; // "H", "E", "W", "T", '' or any other text, blanks cut
};

// The key's elements separated by commas; a missing or non-numeric number element reads as 0.
JobKey parseJobKey(std::string_view key);

// Clears the thread's job state, then sets YESHTML and the run's viewer program for the output
// kind (compared as a whole text). A kind whose program is not configured falls back to the HTML
// browser, except the empty kind, which opens nothing.
void SetOutputKind(std::string_view kind);

// The job-list command (action, ",", key) of a button: the job tables are the global store's,
// opened as copies of this call's own; RunJobList runs the command and the batch after it. Returns
// ''; when the global store is not known yet or its job table cannot be opened, the line written
// to the run-time log.
std::string RunJobs(std::string_view action, std::string_view key);

// Whether the global store's job table holds the job of the key (group, subgroup and number).
bool JobInGlobalStore(std::string_view key);

// Runs the command through the job list on the tables, then the batch list the jobs left in the
// temporary string "_BATCH_" (elements separated by ";", CR LF pairs dropped, an element beginning
// with "!" skipped, the first empty one ending the list; "_STOP_" left by a batch job ends the batch
// after it). GLO:REQUEST is the same afterwards as before.
void RunJobList(std::string_view action, std::string_view key, const lib::JobTables& tables);

// The elements of a batch list to run, in order: CR LF pairs dropped, each element without its
// leading blanks and in upper case, those beginning with "!" left out, the first empty one ending
// the list.
std::vector<std::string> batchElements(std::string list);

// Runs the job of the key from the current job file (the thread's ZSQL) with the output kind of
// element 4. Returns ERR after the run: '' when the job ran without a failure, "Нет задания " and
// the key when there is no such job.
std::string RunJobByKey(std::string_view key);

// Reads the job of the key into the table's buffer; false when the table is not open or holds no
// such job.
bool readJob(rt::TableCopy* jobs, const JobKey& key);

// The settings block of the job in the table's buffer becomes the run's (the output kind reads
// YESXLS): what the job list does with the job it chose.
void loadSettings(rt::TableCopy& jobs);

// The job list's answer where it needs no window: "EXEC", "ASP" and the empty mode with a job
// number not 0 read that job in tables.jobs; when it exists, its settings block is loaded and
// GLO:RESPONSE is 1, else 2. The answer is element 4 of the key (the output kind). Every other
// command needs the list's window: nothing (and nothing changed).
std::optional<std::string> JobListWithoutWindow(std::string_view command, const lib::JobTables& tables);

} // namespace reports::executor
