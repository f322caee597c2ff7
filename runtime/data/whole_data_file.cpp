/*
 * Makes data files that get their name only once they are whole, and completes files that hold no
 * record yet. makeWholeDataFile builds the database in memory and hands its bytes to publishFile,
 * while completeDataFile works on the file in place, inside one write transaction. Both fill the
 * database through writeTablesAndRecords and turn SQLite's results into the data layer's error
 * codes. As they pass their stages they call a probe, if one is set.
 */
#include "runtime/data/whole_data_file.h"

#include <filesystem>

#include "runtime/data/data_session_impl.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_schema.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// One probe for the whole process, empty until set; step() then does nothing.
DataFileStepProbe& stepProbe()
{
    static DataFileStepProbe probe;
    return probe;
}

void step(std::string_view name, const std::string& path)
{
    if (stepProbe())
        stepProbe()(name, path);
}

// The path need not exist: it is normalized as text, so "a/../b" ends in "b" without a look at the
// disk. If absolute() fails, the result is an empty string, not an exception.
std::string absolutePath(std::string_view path)
{
    std::error_code ec;
    return fs::absolute(fs::path(std::string(path)), ec).lexically_normal().string();
}

std::string nameOf(const TableInFile& t)
{
    return t.nameInFile.empty() ? t.description->nameInFile : t.nameInFile;
}

// Writes into the database "main" of db the tables it lacks, and the records. SQLite's result.
int writeTablesAndRecords(sqlite3* db, const std::vector<TableInFile>& tables,
                          const std::vector<RecordInFile>& records)
{
    // sqlite3_exec stops at the first statement that fails. What ran before it is undone by the
    // caller, which rolls back or drops the database.
    std::string script;
    for (const TableInFile& t : tables)
        script += schema::createAndListSql(*t.description, "main", nameOf(t));
    if (const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr))
        return rc;
    // Inserted without asking whether they are there already, so completeDataFile comes here only
    // after holdsRecord has found nothing.
    for (const RecordInFile& r : records) {
        const TableDescription& d = r.record.description();
        sql::Statement insert;
        if (const int rc = insert.prepare(db, schema::insertSql(d, "main." + sql::quoted(r.nameInFile))))
            return rc;
        for (std::size_t f = 0; f < d.fields.size(); ++f)
            schema::bindStored(insert, int(f) + 1, d.fields[f], r.record.slot(int(f)));
        if (const int rc = insert.step(); rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

// Whether a table of the database "main" of db (its table list aside) holds a record: rc is set to
// SQLite's result.
bool holdsRecord(sqlite3* db, int& rc)
{
    std::vector<std::string> names;
    sql::Statement list;
    // The escape makes the underscore a plain character. Unescaped it would match any character,
    // and a table named "sqlitedata" would be passed over like SQLite's own.
    rc = list.prepare(db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name <> "
                          "'yarven_tables' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    while (rc == SQLITE_OK && (rc = list.step()) == SQLITE_ROW) {
        names.emplace_back(list.text(0));
        rc = SQLITE_OK;
    }
    // A list read to its end leaves SQLITE_DONE; anything else is an error, left in rc. False
    // therefore means "no record" only when rc is SQLITE_OK.
    if (rc != SQLITE_DONE)
        return false;
    rc = SQLITE_OK;
    for (const std::string& name : names) {
        sql::Statement any;
        rc = any.prepare(db, "SELECT 1 FROM main." + sql::quoted(name) + " LIMIT 1");
        if (rc == SQLITE_OK)
            rc = any.step();
        if (rc == SQLITE_ROW) {
            rc = SQLITE_OK;
            return true;
        }
        if (rc != SQLITE_DONE)
            return false;
        rc = SQLITE_OK;
    }
    return false;
}

int failed(DataError* error, int code, const std::string& detail)
{
    if (error)
        *error = DataError{code, detail};
    return code;
}

// Call it before closing db, which owns the message; without a db the text comes from rc alone. A
// failure that sqliteFailure gives the code 0 becomes DriverError, so it cannot be returned as
// success.
int failedSqlite(DataError* error, sqlite3* db, int rc, const std::string& file)
{
    DataError err = sqliteFailure(rc, file + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    if (err.code == 0)
        err.code = DataErr::DriverError;
    if (error)
        *error = err;
    return err.code;
}

} // namespace

void setDataFileStepProbe(DataFileStepProbe probe)
{
    stepProbe() = std::move(probe);
}

int makeWholeDataFile(std::string_view path, const std::vector<TableInFile>& tables,
                      const std::vector<RecordInFile>& records, DataError* error)
{
    const std::string file = absolutePath(path);
    // Built in memory: nothing of it is on disk until it is whole.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // Comes before the tables are made, as SQLite refuses an index that names a collation it
        // does not know.
        registerCollations(db);
        rc = sqlite3_exec(db, ("BEGIN; " + dataFileMarkSql()).c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = writeTablesAndRecords(db, tables, records);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string bytes = rc == SQLITE_OK ? serializedDatabase(db) : std::string();
    if (rc != SQLITE_OK) {
        const int code = failedSqlite(error, db, rc, file);
        sqlite3_close(db);
        return code;
    }
    sqlite3_close(db);
    step("built", file);
    DataError err;
    // 0 does not mean that these bytes are the ones in place: when a file of that name is already
    // there, it stays and these are dropped.
    if (publishFile(file, bytes, &err, nullptr, [&] { step("written", file); }) != 0) {
        if (error)
            *error = err;
        return err.code;
    }
    step("named", file);
    if (error)
        *error = {};
    return 0;
}

int completeDataFile(std::string_view path, const std::vector<TableInFile>& tables,
                     const std::vector<RecordInFile>& records, DataError* error)
{
    const std::string file = absolutePath(path);
    // Comes before SQLite opens the file, so a missing or foreign file gives its own error and is
    // not touched.
    if (const int e = checkDataFileHeader(file))
        return failed(error, e, file);
    // A connection of its own, to this file alone: its write lock is taken on nothing else.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        registerCollations(db);
        // Whether it holds a record and what it is given are one transaction: a station that
        // completes it at the same moment waits, and then finds the records and leaves it.
        rc = retryWhileBusy([&] { return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); },
                            dataLockTimeout());
    }
    // Tells whether a transaction may still have to be rolled back; only a successful COMMIT
    // clears it.
    bool began = rc == SQLITE_OK;
    if (began) {
        step("begun", file);
        // holdsRecord stands first because it sets the rc tested after it. When a record is found,
        // nothing is written, the transaction is rolled back below and the result is 0.
        if (!holdsRecord(db, rc) && rc == SQLITE_OK) {
            rc = writeTablesAndRecords(db, tables, records);
            if (rc == SQLITE_OK) {
                step("written", file);
                rc = retryWhileBusy([&] { return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); },
                                    dataLockTimeout());
                began = rc != SQLITE_OK;
                if (rc == SQLITE_OK)
                    step("completed", file);
            }
        }
    }
    int code = 0;
    // The message is taken before the ROLLBACK, which would replace it on the connection.
    if (rc != SQLITE_OK)
        code = failedSqlite(error, db, rc, file);
    else if (error)
        *error = {};
    // After some errors, such as a full disk, SQLite has already rolled back by itself and is in
    // autocommit mode again; a ROLLBACK would then fail.
    if (began && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return code;
}

} // namespace rt
