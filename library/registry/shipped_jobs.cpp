/*
 * Keeps one process-wide list of report jobs, and the installer that writes them into a job file,
 * behind a single mutex. Jobs are added, replaced or withdrawn by key; installShippedJobs later
 * hands a copy of the list to the installer. shippedJobsStamp condenses the store file's committed
 * state and the listed keys into one text, which a caller can compare with a text kept earlier.
 */
#include "library/registry/shipped_jobs.h"

#include "runtime/data/committed_stamp.h"
#include "runtime/data/physical_name.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace lib {

namespace {

struct Shipped {
    std::mutex mutex;
    std::vector<JobSource> jobs;
    ShippedJobInstaller installer;
};

Shipped& shipped()
{
    static Shipped s;
    return s;
}

bool sameKey(const JobSource& job, std::int64_t group, std::int64_t subgroup, std::int64_t number)
{
    return job.GR == group && job.PGR == subgroup && job.NUM == number;
}

} // namespace

// A job of the same key is replaced at its own position, so the list keeps the order of first
// registration.
void shipJob(JobSource job)
{
    Shipped& s = shipped();
    std::lock_guard lock(s.mutex);
    auto same = std::find_if(s.jobs.begin(), s.jobs.end(),
                             [&](const JobSource& j) { return sameKey(j, job.GR, job.PGR, job.NUM); });
    if (same != s.jobs.end())
        *same = std::move(job);
    else
        s.jobs.push_back(std::move(job));
}

void withdrawShippedJob(std::int64_t group, std::int64_t subgroup, std::int64_t number)
{
    Shipped& s = shipped();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.jobs, [&](const JobSource& j) { return sameKey(j, group, subgroup, number); });
}

std::vector<JobSource> shippedJobs()
{
    Shipped& s = shipped();
    std::lock_guard lock(s.mutex);
    return s.jobs;
}

void setShippedJobInstaller(ShippedJobInstaller installer)
{
    Shipped& s = shipped();
    std::lock_guard lock(s.mutex);
    s.installer = std::move(installer);
}

bool installShippedJobs(const std::string& globalStore)
{
    // Both are copied under the lock and used after its release: the mutex is not recursive, so an
    // installer calling shipJob or shippedJobs under it would deadlock.
    ShippedJobInstaller installer;
    std::vector<JobSource> jobs;
    {
        Shipped& s = shipped();
        std::lock_guard lock(s.mutex);
        installer = s.installer;
        jobs = s.jobs;
    }
    // An empty list succeeds even without an installer; jobs without an installer give false.
    if (jobs.empty())
        return true;
    return installer && installer(globalStore, jobs) == 0;
}

std::string shippedJobsStamp(const std::string& globalStore)
{
    // The file's committed state moves with every write, also one that leaves its size and time of
    // change as they were.
    const rt::CommittedStamp file = rt::committedStamp(rt::splitPhysicalName(globalStore).path);
    if (!file.valid)
        return {};
    std::string stamp = std::to_string(file.device) + ":" + std::to_string(file.inode) + ":" +
                        std::to_string(file.size) + ":" + std::to_string(file.modified) + ":" +
                        std::to_string(file.changes);
    // Only keys enter the hash, in list order: "0,201,10;0,201,20;" for two jobs.
    std::string keys;
    {
        Shipped& s = shipped();
        std::lock_guard lock(s.mutex);
        for (const JobSource& job : s.jobs)
            keys +=
                std::to_string(job.GR) + "," + std::to_string(job.PGR) + "," + std::to_string(job.NUM) + ";";
    }
    return stamp + ":" + std::to_string(std::hash<std::string>{}(keys));
}

} // namespace lib
