/*
 * Brackets a run of reads in one deferred transaction, which the session points to while it lasts.
 */
#include "runtime/data/read_transaction.h"

#include "runtime/data/data_session.h"
#include "runtime/data/data_session_impl.h"
#include "runtime/data/sqlite_handle.h"

#include <sqlite3.h>

namespace rt {

ReadTransaction::ReadTransaction(DataSession& session)
{
    sqlite3* db = session.impl().db;
    // SQLite refuses a BEGIN inside a transaction, so this object then stays idle and its end()
    // does nothing.
    if (db == nullptr || session.inTransaction() || sqlite3_get_autocommit(db) == 0)
        return;
    if (sql::runKept(db, "BEGIN DEFERRED") == SQLITE_OK) {
        session_ = &session;
        session.impl().reading = this;
    }
}

ReadTransaction::~ReadTransaction()
{
    end();
}

void ReadTransaction::end()
{
    if (session_ == nullptr)
        return;
    sqlite3* db = session_->impl().db;
    if (session_->impl().reading == this)
        session_->impl().reading = nullptr;
    // Cleared before the commit, so a repeated end(), such as the destructor's, returns at once.
    session_ = nullptr;
    // Nothing was written: a commit that fails releases the locks by a rollback.
    if (db != nullptr && sqlite3_get_autocommit(db) == 0 && sql::runKept(db, "COMMIT") != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void endReadTransaction(DataSession& session)
{
    if (ReadTransaction* reading = session.impl().reading)
        reading->end();
}

} // namespace rt
