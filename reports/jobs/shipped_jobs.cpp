#include "reports/jobs/shipped_jobs.h"

#include "data/directory/thread_tables.h"
#include "library/registry/procedure_registry.h"
#include "library/startup/job_conversion.h"
#include "library/stores/library_tables.h"
#include "reports/jobs/job_file.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"

#include <QUuid>

namespace reports::jobs {
namespace {

// A transaction that does not start within this time leaves the jobs for the next start.
constexpr int WriteTimeoutSeconds = 2;

// Whether the file holds a record of the key's values in the table's buffer.
bool holds(rt::TableCopy& table, const char* key)
{
    return table.get(table.description().keyIndex(key)) == 0;
}

// Adds the record the buffer holds unless one of its key is there.
int addUnlessHeld(rt::TableCopy& table, const char* key)
{
    return holds(table, key) ? 0 : table.add();
}

int writeJob(rt::TableCopy& groups, rt::TableCopy& subgroups, rt::TableCopy& jobs, const lib::JobSource& job)
{
    using lib::setField;
    using lib::setFieldNumber;
    jobs.record().clear();
    setFieldNumber(jobs, "ZSQ:GR", job.GR);
    setFieldNumber(jobs, "ZSQ:PGR", job.PGR);
    setFieldNumber(jobs, "ZSQ:NUM", job.NUM);
    if (holds(jobs, "ZSQ:KNUM"))
        return 0;
    if (!job.groupName.empty()) {
        groups.record().clear();
        setFieldNumber(groups, "ZSQG:GR", job.GR);
        setField(groups, "ZSQG:NAME", job.groupName);
        if (int rc = addUnlessHeld(groups, "ZSQG:KNUM"))
            return rc;
    }
    if (!job.subgroupName.empty()) {
        subgroups.record().clear();
        setFieldNumber(subgroups, "ZSQP:GR", job.GR);
        setFieldNumber(subgroups, "ZSQP:PGR", job.PGR);
        setField(subgroups, "ZSQP:NAME", job.subgroupName);
        if (int rc = addUnlessHeld(subgroups, "ZSQP:KNUM"))
            return rc;
    }
    jobs.record().clear();
    setFieldNumber(jobs, "ZSQ:GR", job.GR);
    setFieldNumber(jobs, "ZSQ:PGR", job.PGR);
    setFieldNumber(jobs, "ZSQ:NUM", job.NUM);
    setField(jobs, "ZSQ:NAME", job.NAME);
    setField(jobs, "ZSQ:PSW", job.PSW);
    setFieldNumber(jobs, "ZSQ:DATKOR", rt::today());
    setFieldNumber(jobs, "ZSQ:COUNT", 1);
    setField(jobs, "ZSQ:ID", QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString());
    WriteJobLines(jobs, JobEdit{job.settings, job.headers, job.footers, job.lines});
    return jobs.add();
}

void logFailure(const lib::JobSource& job, int error)
{
    const std::string key =
        std::to_string(job.GR) + "," + std::to_string(job.PGR) + "," + std::to_string(job.NUM);
    lib::logRunMessage("Задание " + key + " не установлено: " + rt::dataErrorText(error));
}

} // namespace

int installJobs(const std::string& file, const std::vector<lib::JobSource>& jobs)
{
    const std::string path = rt::splitPhysicalName(file).path;
    rt::DataSession& session = data::threadSession();
    rt::TableCopy groups(lib::libraryTable(lib::ZSQG), session);
    rt::TableCopy subgroups(lib::libraryTable(lib::ZSQGP), session);
    rt::TableCopy table(lib::libraryTable(lib::ZSQL), session);
    int error = groups.create(path, "FMG");
    if (!error)
        error = subgroups.create(path, "FMP");
    if (!error) {
        error = table.create(path, "FMS");
        // A job table of the previous layout is converted, as the job file's start converts it, so
        // that the jobs are installed at this start rather than wait for one that converts it.
        if (error == rt::DataErr::BadLayout) {
            lib::ConvertJobFile(path + "\\!FMS");
            error = table.create(path, "FMS");
        }
    }
    // Each job in a transaction of its own: a job that fails leaves nothing of itself, and the
    // others are still written.
    int first = error;
    for (const lib::JobSource& job : jobs) {
        int rc = error;
        if (!rc) {
            rt::DataTransaction transaction(session, {&groups, &subgroups, &table}, WriteTimeoutSeconds);
            rc = transaction.error();
            if (!rc)
                rc = writeJob(groups, subgroups, table, job);
            rc = rc ? rc : transaction.commit();
        }
        if (rc) {
            logFailure(job, rc);
            first = first ? first : rc;
        }
    }
    for (rt::TableCopy* t : {&groups, &subgroups, &table})
        if (t->isOpen())
            t->close();
    return first;
}

void supplyShippedJobInstaller(bool on)
{
    if (on)
        lib::setShippedJobInstaller([](const std::string& file, const std::vector<lib::JobSource>& jobs) {
            return installJobs(file, jobs);
        });
    else
        lib::setShippedJobInstaller({});
}

} // namespace reports::jobs
