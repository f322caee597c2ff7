// Starting report jobs from below the report executor: the shell's and the subsystems' windows
// (print buttons, the batch window, the settings window) start jobs through these, and the report
// executor supplies the procedures at program start. Until it has, each call writes one line to the
// run-time log and answers with that line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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

} // namespace lib
