/*
 * Opens a job file's three tables on the object's own session and keeps them open until the next
 * open, a close or destruction. Both openGlobal and openApplication only work out the file name
 * and pass it to open, which drops the previous file first.
 */
#include "reports/executor/own_job_tables.h"

#include "library/checked/checked_open.h"
#include "library/globals/globals.h"
#include "library/startup/job_conversion.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/physical_name.h"
#include "runtime/values/text.h"

namespace reports::executor {

OwnJobTables::OwnJobTables()
    : groups_(lib::libraryTable(lib::ZSQG), session_), subgroups_(lib::libraryTable(lib::ZSQGP), session_),
      jobs_(lib::libraryTable(lib::ZSQL), session_)
{
}

OwnJobTables::~OwnJobTables()
{
    close();
}

void OwnJobTables::close()
{
    for (rt::TableCopy* table : {&jobs_, &subgroups_, &groups_})
        if (table->isOpen())
            table->close();
    file_.clear();
}

std::string OwnJobTables::open(const std::string& file)
{
    close();
    if (rt::clip(file).empty())
        return "no job file is named";
    const std::string physical = file + "\\!FMS";
    const rt::PhysicalName name = rt::splitPhysicalName(physical);
    // This first open only checks the layout. The table is closed again below, so that CheckOpen
    // opens all three in the same way.
    if (jobs_.open(name.path, name.nameInFile, rt::OpenMode::Shared) == rt::DataErr::BadLayout)
        lib::ConvertJobFile(physical);
    if (jobs_.isOpen())
        jobs_.close();
    lib::CheckOpen(groups_, file + "\\!FMG");
    lib::CheckOpen(subgroups_, file + "\\!FMP");
    lib::CheckOpen(jobs_, physical);
    // Only the job table decides success; file_ is set after this test and so stays empty on
    // failure.
    if (!jobs_.isOpen())
        return "the job table of " + file + " cannot be opened";
    file_ = file;
    return {};
}

std::string OwnJobTables::openGlobal()
{
    const std::string base(rt::clip(lib::globalBase()));
    if (base.empty())
        return "the global store is not known";
    if (!open(base + ".G").empty())
        return "the global store's job table cannot be opened";
    return {};
}

std::string OwnJobTables::openApplication()
{
    return open(std::string(rt::clip(glo::process().PATHFORM)));
}

} // namespace reports::executor
