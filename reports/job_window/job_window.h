// The windows through which the user reaches report jobs: the job window "Задания (JOB)" (the tree of
// groups, subgroups and jobs of a job file), the job list that other windows open to choose, run or
// edit one job of a group, and the forms of a group and a subgroup. They read and write the job
// tables they are handed or opened themselves, never the thread's job tables by name.
#pragma once

#include "library/registry/job_starts.h"

#include <functional>
#include <string>
#include <string_view>

namespace reports::job_window {

// The format editor of a job, lent by its own folder: GLO:REQUEST 1 insert (the new job's group and
// subgroup in the buffer of tables.jobs), 2 change, 3 delete of the job in that buffer; GLO:RESPONSE
// 1 when it wrote or deleted the job, the job then in the buffer. An empty function takes it back.
using JobFormatEditor = std::function<void(const lib::JobTables& tables)>;
void setJobFormatEditor(JobFormatEditor editor);

// The job window (menu "Дерево отчетов"): on the calling program thread until it closes.
void JobWindow();

// The job list: command "mode,group,subgroup,number,fifth" as lib::JobListProcedure says. Returns
// the output letter ("H", "E", "W", "T") or ''; GLO:RESPONSE 1 with the chosen job in the buffer of
// tables.jobs and its settings block loaded, 2 otherwise.
std::string JobList(std::string_view command, const lib::JobTables& tables);

// The forms of a group and a subgroup on the update-form protocol (GLO:REQUEST 1 insert, 2 change,
// 3 delete of the record in the table's buffer; GLO:RESPONSE 1 done, 2 not). A new subgroup belongs
// to the group in the buffer of tables.groups.
void GroupForm(const lib::JobTables& tables);
void SubgroupForm(const lib::JobTables& tables);

// The global setting that keeps the hidden group's access code (hashed).
inline constexpr const char* HiddenGroupCodeSetting = "JOBGROUPCODE";

} // namespace reports::job_window
