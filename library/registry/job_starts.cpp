/*
 * Keeps the procedures that start, find and list report jobs, as the setters supply them, and
 * calls them on request. One mutex guards all four, and a reader copies the procedure it needs
 * under the lock. A missing starter gives a logged line that is also the returned text, while a
 * missing finder means the job is not found.
 */
#include "library/registry/job_starts.h"

#include <mutex>

#include "library/registry/procedure_registry.h"

namespace lib {

namespace {

std::mutex startersMutex;
RunJobsProcedure runJobsProcedure;
RunJobByKeyProcedure runJobByKeyProcedure;
JobListProcedure jobListProcedure;
JobFinderProcedure jobFinderProcedure;

std::string notBuilt(std::string_view what)
{
    std::string line = std::string(what) + ": report jobs are not installed";
    logRunMessage(line);
    return line;
}

} // namespace

void setJobStarters(RunJobsProcedure runJobs, RunJobByKeyProcedure runJobByKey)
{
    std::lock_guard lock(startersMutex);
    runJobsProcedure = std::move(runJobs);
    runJobByKeyProcedure = std::move(runJobByKey);
}

std::string RunJobs(std::string_view action, std::string_view key)
{
    RunJobsProcedure procedure;
    {
        // The lock ends with this block, before the procedure runs. The mutex is not recursive, so
        // a job that itself called RunJobs or a setter would otherwise deadlock, and a long job
        // would hold up other threads.
        std::lock_guard lock(startersMutex);
        procedure = runJobsProcedure;
    }
    if (!procedure)
        return notBuilt("RunJobs " + std::string(action) + "," + std::string(key));
    return procedure(action, key);
}

std::string RunJobByKey(std::string_view key)
{
    RunJobByKeyProcedure procedure;
    {
        std::lock_guard lock(startersMutex);
        procedure = runJobByKeyProcedure;
    }
    if (!procedure)
        return notBuilt("RunJobByKey " + std::string(key));
    return procedure(key);
}

void setJobFinder(JobFinderProcedure finder)
{
    std::lock_guard lock(startersMutex);
    jobFinderProcedure = std::move(finder);
}

bool JobInGlobalStore(std::string_view key)
{
    JobFinderProcedure procedure;
    {
        std::lock_guard lock(startersMutex);
        procedure = jobFinderProcedure;
    }
    return procedure && procedure(key);
}

void setJobList(JobListProcedure list)
{
    std::lock_guard lock(startersMutex);
    jobListProcedure = std::move(list);
}

// Returns a copy that is empty when no list has been set, so the caller tests it before calling.
JobListProcedure jobList()
{
    std::lock_guard lock(startersMutex);
    return jobListProcedure;
}

} // namespace lib
