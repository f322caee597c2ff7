/*
 * Moves the running job's spreadsheet template between a blob of the job record and a file. Going
 * out, the run's next output name is chosen and the blob's bytes are written there; coming back, a
 * file's bytes replace the blob in a transaction. Both ways first require an open job record and a
 * non-blank NAME_XLS.
 */
#include "reports/spreadsheet/workbook_template.h"

#include "library/dialogs/job_state.h"
#include "library/stores/blob_store.h"
#include "reports/blob_functions.h"
#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/text_helpers.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

namespace reports::spreadsheet {
namespace {

constexpr int TemplateBlob = 2; // ZSQ:BOBJ, the second blob of a job record
constexpr int WriteTimeoutSeconds = 2;
constexpr const char* NoTemplate = "Нет шаблона!";

rt::TableCopy* runningJob()
{
    rt::TableCopy* job = executor::jobRun().job;
    return job && job->isOpen() ? job : nullptr;
}

bool hasTemplate()
{
    return runningJob() && !blank(executor::runOutput().settings.NAME_XLS);
}

} // namespace

bool writeJobTemplateTo(const std::string& file)
{
    if (!hasTemplate()) {
        lib::setERR(NoTemplate);
        return false;
    }
    std::string bytes;
    // An empty blob counts as no template, even when NAME_XLS is set.
    if (lib::readBlob(*runningJob(), TemplateBlob, bytes) != 0 || bytes.empty()) {
        lib::setERR(NoTemplate);
        return false;
    }
    // BFile leaves the file's error in ERR
    return BFile(file, bytes) == std::to_string(bytes.size());
}

std::string writeJobTemplate()
{
    const std::string name = executor::OutFileName(lib::jobState().NFM) + ".XLS";
    if (!writeJobTemplateTo(name))
        return "";
    // Reached only after a complete write, so a failed one does not put its name into SAVEXLS.
    lib::keepNamed("SAVEXLS", name);
    return name;
}

bool storeJobTemplate(const std::string& file)
{
    if (!hasTemplate())
        return false;
    rt::TableCopy& job = *runningJob();
    const std::string bytes = BFile(file, "");
    if (bytes.empty() || !lib::ERR().empty())
        return false;
    rt::DataTransaction tx(job.session(), {&job}, WriteTimeoutSeconds);
    // The record is read again before the blob and the record are written; the first step that
    // fails returns before the commit.
    if (tx.error() != 0 || job.getAt(job.position()) != 0 || lib::writeBlob(job, TemplateBlob, bytes) != 0 ||
        job.put() != 0 || tx.commit() != 0)
        return false;
    // Set only after the commit, so a failed store keeps the old value; 5632 bytes give "5632".
    executor::runOutput().settings.NAME_XLS = std::to_string(bytes.size());
    return true;
}

} // namespace reports::spreadsheet
