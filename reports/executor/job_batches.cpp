// Running a job-list command and the batch of further jobs that the jobs of a run leave behind, and
// the buttons' start of a job of the global store.
#include "reports/executor/job_run.h"
#include "reports/executor/own_job_tables.h"
#include "reports/executor/run_jobs.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_tables.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <vector>

namespace reports::executor {
namespace {

// A temporary string read and removed; '' when there is none. keepNamed resets ERR for a name that
// is not stored, and the message of the job that ran must outlive the look for a batch.
std::string takeNamed(const std::string& name)
{
    if (!lib::runState().named.contains(name))
        return {};
    return lib::keepNamed(name, "");
}

// The job list's answer: a command that names its job is answered here, as the list answers it
// without opening its window; the others go to the list's window. Until that is supplied they run
// nothing and say so in the log.
std::string answerJobList(const std::string& command, const lib::JobTables& tables)
{
    if (std::optional<std::string> kind = JobListWithoutWindow(command, tables))
        return *kind;
    if (const lib::JobListProcedure list = lib::jobList())
        return list(command, tables);
    lib::logRunMessage("JobList " + command + ": the job list's window is not installed");
    return {};
}

// One command: the job list answers, and a job it chose runs in the run window with its output
// kind. A stale response of an earlier call must not run a job, so it is cleared first.
void runCommand(const std::string& mode, const std::string& command, const lib::JobTables& tables)
{
    const bool edit = mode == "EDIT";
    glo::ThreadGlobals& thread = glo::thread();
    thread.REQUEST = edit ? 0 : 4;
    thread.RESPONSE = 0;
    const std::string kind = answerJobList(command, tables);
    if (edit || thread.RESPONSE != 1 || !tables.jobs || !tables.jobs->isOpen())
        return;
    SetOutputKind(kind);
    RunJobWindow(*tables.jobs);
}

} // namespace

std::vector<std::string> batchElements(std::string list)
{
    // A removed pair can join a CR before it and a LF after it into another: none is left.
    for (std::size_t at = list.find("\r\n"); at != std::string::npos;
         at = list.find("\r\n", at == 0 ? 0 : at - 1))
        list.erase(at, 2);
    std::vector<std::string> elements;
    for (const std::string& part : rt::splitText(list, ';')) {
        const std::string element = lib::upperText(lib::trimLeft(part));
        if (element.empty())
            break;
        if (element.front() != '!')
            elements.push_back(element);
    }
    return elements;
}

void RunJobList(std::string_view action, std::string_view key, const lib::JobTables& tables)
{
    const long request = glo::thread().REQUEST;
    const std::string mode = lib::upperText(lib::trimLeft(action));
    runCommand(mode, mode + "," + std::string(key), tables);
    // The first job's own "_STOP_" is not looked at: it stays for the first batch element.
    for (const std::string& element : batchElements(takeNamed("_BATCH_"))) {
        runCommand("", "," + element, tables);
        if (!takeNamed("_STOP_").empty())
            break;
    }
    glo::thread().REQUEST = request;
}

std::string RunJobs(std::string_view action, std::string_view key)
{
    OwnJobTables global;
    if (const std::string failure = global.openGlobal(); !failure.empty()) {
        std::string line = "RunJobs " + std::string(action) + "," + std::string(key) + ": " + failure;
        lib::logRunMessage(line);
        return line;
    }
    // A button's job that the installation has not stored: the user is told, rather than the
    // button doing nothing.
    const std::string mode = lib::upperText(lib::trimLeft(action));
    const JobKey parsed = parseJobKey(key);
    if ((mode == "EXEC" || mode == "ASP" || mode.empty()) && parsed.number != 0 &&
        !readJob(global.tables().jobs, parsed)) {
        const std::string line = "Нет задания " + std::string(key);
        lib::logRunMessage(line);
        lib::Mes(line);
        return line;
    }
    RunJobList(action, key, global.tables());
    return {};
}

bool JobInGlobalStore(std::string_view key)
{
    OwnJobTables global;
    return global.openGlobal().empty() && readJob(global.tables().jobs, parseJobKey(key));
}

} // namespace reports::executor
