/*
 * Moves one job between the buffer of the caller's table copy and the stored job table. Insert,
 * change and delete each open a transaction on that copy's own session, treat the row and its
 * template blob as one unit, and call commit last, so an early return leaves the commit uncalled.
 * Finding a new number reads other records into the same buffer, which is why the insert works
 * from a saved copy of it.
 */
#include "reports/format_editor/job_record.h"

#include "library/checked/checked_steps.h"
#include "library/dialogs/message_function.h"
#include "library/functions/shared_functions.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"

#include <optional>

namespace reports::format_editor {

namespace {

constexpr int TemplateBlob = 2; // ZSQ:BOBJ
constexpr int TransactionSeconds = 2;

int keyIndex()
{
    return lib::libraryKey(lib::ZSQL, "ZSQ:KNUM");
}

int field(std::string_view label)
{
    return lib::libraryField(lib::ZSQL, label);
}

// The number after the highest of the job's group and subgroup: 1 when the subgroup has none.
// nullopt after a read error other than "no such record" (told to the user).
std::optional<std::int64_t> nextNumber(rt::TableCopy& jobs)
{
    rt::Record& r = jobs.record();
    const std::int64_t group = r.integer(field("ZSQ:GR"));
    const std::int64_t subgroup = r.integer(field("ZSQ:PGR"));
    // With the number at its highest value, the step back from this key lands on the last job of
    // the subgroup, or on whatever lies before the subgroup when it is empty.
    r.setHighest(field("ZSQ:NUM"));
    int error = jobs.setAtBuffer(keyIndex());
    if (error == 0)
        error = jobs.previous();
    if (error != 0 && error != rt::DataErr::RecordNotAvailable && error != rt::DataErr::RecordNotFound) {
        lib::Mes("ZSQL Ошибка доступа к записи файла !", "Сообщение");
        return std::nullopt;
    }
    // With jobs 0.4.1 and 0.4.3 stored, subgroup 4 gives 4; subgroup 5 steps back onto 0.4.3,
    // which is another subgroup, and gives 1.
    if (error != 0 || r.integer(field("ZSQ:GR")) != group || r.integer(field("ZSQ:PGR")) != subgroup)
        return 1;
    return r.integer(field("ZSQ:NUM")) + 1;
}

} // namespace

std::string readTemplate(rt::TableCopy& jobs)
{
    std::string bytes;
    // A record id of 0 counts as no stored row, so the answer stays empty.
    if (jobs.recordId() != 0)
        lib::readBlob(jobs, TemplateBlob, bytes);
    return bytes;
}

int readJobByKey(rt::TableCopy& jobs)
{
    return jobs.get(keyIndex());
}

bool numberNewJob(rt::TableCopy& jobs, const std::string& templateBytes)
{
    rt::Record& r = jobs.record();
    lib::setFieldNumber(jobs, "ZSQ:DATKOR", rt::today());
    for (const char* zero : {"ZSQ:COUNT", "ZSQ:LVL", "ZSQ:HID", "ZSQ:NS", "ZSQ:VID", "ZSQ:RQZ"})
        lib::setFieldNumber(jobs, zero, 0);
    lib::setField(jobs, "ZSQ:ID", lib::NewID(""));
    // nextNumber overwrites the buffer with the record it finds; this copy, taken after the
    // defaults and the ID are set, is put back before each add and on giving up.
    const rt::Record copy = r;
    for (;;) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The number is read before the transaction begins, so another station may take it
            // first; each attempt therefore reads it afresh.
            const std::optional<std::int64_t> number = nextNumber(jobs);
            if (!number) {
                r = copy;
                return false;
            }
            r = copy;
            r.setInteger(field("ZSQ:NUM"), *number);
            rt::DataTransaction transaction(jobs.session(), {&jobs}, TransactionSeconds);
            if (transaction.error() == 0 && jobs.add() == 0 && lib::eraseBlobs(jobs, jobs.recordId()) == 0 &&
                lib::writeBlob(jobs, TemplateBlob, templateBytes) == 0 && transaction.commit() == 0)
                return true;
        }
        if (lib::Mes("Неудача при автонумерации записи. Повторить?? ", "Сообщение", "6") != "2") {
            r = copy;
            return false;
        }
    }
}

int writeJob(rt::TableCopy& jobs, const std::string* templateBytes, bool checked)
{
    rt::DataTransaction transaction(jobs.session(), {&jobs}, TransactionSeconds);
    if (transaction.error() != 0)
        return transaction.error();
    if (!checked) {
        if (int rc = jobs.put(); rc != 0)
            return rc;
    } else if (int rc = lib::CheckedPut(jobs, 1, keyIndex(), "LOGPUT"); rc != 0) {
        // A failure without a recorded error code still answers 1, since 0 would mean done.
        return rc == 2 ? rt::DataErr::ChangedByOther : jobs.lastError().code ? jobs.lastError().code : 1;
    }
    if (templateBytes)
        if (int rc = lib::writeBlob(jobs, TemplateBlob, *templateBytes); rc != 0)
            return rc;
    return transaction.commit();
}

int eraseJob(rt::TableCopy& jobs)
{
    // Kept before the delete, because the blobs are erased by this row id afterwards.
    const std::int64_t row = jobs.recordId();
    rt::DataTransaction transaction(jobs.session(), {&jobs}, TransactionSeconds);
    if (transaction.error() != 0)
        return transaction.error();
    if (lib::CheckedDelete(jobs, keyIndex(), "LOG") != 0 || lib::CheckedDelete(jobs, lib::NoKey, "DEL") != 0)
        return jobs.lastError().code ? jobs.lastError().code : 1;
    if (int rc = lib::eraseBlobs(jobs, row); rc != 0)
        return rc;
    return transaction.commit();
}

} // namespace reports::format_editor
