// The three job tables of one job file opened as copies of their owner's, on a session of their own:
// the process's job tables keep naming the application's job file for every other thread, and the
// transactions of the thread's session (a job's writes) never take this file's lock. A window that
// shows another job file, and a button's run of a job of the global store, read and write through
// them.
#pragma once

#include "library/registry/job_starts.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <string>

namespace reports::executor {

class OwnJobTables {
public:
    OwnJobTables();
    ~OwnJobTables();
    OwnJobTables(const OwnJobTables&) = delete;
    OwnJobTables& operator=(const OwnJobTables&) = delete;

    // Opens the job tables of the job file (its tables FMG, FMP and FMS, made when missing), closing
    // those open before; a job table of the previous layout is converted first, as at every switch
    // of the job file. '' when the job table is open, else why not.
    std::string open(const std::string& file);
    // The global store's job file: '' or why not (the store is not known before the start-up has
    // set the stores' bases).
    std::string openGlobal();
    // The application's job file (GLO:PATHFORM).
    std::string openApplication();
    void close();
    bool isOpen() const { return jobs_.isOpen(); }
    // The file open now ('' when none).
    const std::string& file() const { return file_; }

    lib::JobTables tables() { return {&groups_, &subgroups_, &jobs_}; }

private:
    rt::DataSession session_{rt::SessionScope::OneFile};
    rt::TableCopy groups_, subgroups_, jobs_;
    std::string file_;
};

} // namespace reports::executor
