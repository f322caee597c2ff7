#include "runtime/data/data_maintenance.h"

#include <filesystem>

#include "runtime/data/data_session_impl.h"

namespace rt {

namespace {

int report(DataError* error, int code, const std::string& detail)
{
    if (error) {
        error->code = code;
        error->fileError = detail;
    }
    return code;
}

} // namespace

int backupDataFile(const std::string& source, const std::string& target, DataError* error)
{
    if (const int e = checkDataFileHeader(source))
        return report(error, e, source);
    std::error_code ec;
    const auto folder = std::filesystem::absolute(target, ec).parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return report(error, DataErr::PathNotFound, target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    int code = 0;
    std::string detail = target;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) {
            rc = sqlite3_errcode(to);
        } else {
            rc = retryWhileBusy([&] { return sqlite3_backup_step(b, -1); }, dataLockTimeout());
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        code = errorOfSqlite(rc);
        detail += std::string(": ") + sqlite3_errstr(rc);
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    return code ? report(error, code, detail) : report(error, 0, {});
}

int checkDataFile(const std::string& path, DataError* error)
{
    if (const int e = checkDataFileHeader(path))
        return report(error, e, path);
    // Read-write where allowed, so that the journal of a writer that died mid-transaction is rolled
    // back first (as any connection would), rather than reported as damage.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    std::string findings;
    if (rc == SQLITE_OK) {
        registerCollations(db);
        sql::Statement st;
        rc = st.prepare(db, "PRAGMA integrity_check");
        if (rc == SQLITE_OK) {
            rc = retryWhileBusy(
                [&] {
                    st.reset();
                    findings.clear();
                    return st.step();
                },
                dataLockTimeout());
            while (rc == SQLITE_ROW) {
                findings += findings.empty() ? "" : "\n";
                findings += st.text(0);
                rc = st.step();
            }
        }
    }
    const std::string message = rc == SQLITE_DONE ? findings : std::string(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (rc == SQLITE_DONE && findings == "ok")
        return report(error, 0, {});
    const int code = errorOfSqlite(rc) == DataErr::FileLocked ? DataErr::FileLocked : DataErr::BadDataFile;
    return report(error, code, path + ": " + message);
}

int dropDataTables(const std::string& path, const std::vector<std::string>& names, DataError* error)
{
    if (const int e = checkDataFileHeader(path))
        return report(error, e, path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto run = [&](const std::string& text) {
        return retryWhileBusy([&] { return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr); },
                              dataLockTimeout());
    };
    if (rc == SQLITE_OK)
        rc = run("BEGIN IMMEDIATE");
    for (std::size_t i = 0; rc == SQLITE_OK && i < names.size(); ++i) {
        rc = run("DROP TABLE IF EXISTS " + sql::quoted(names[i]));
        sql::Statement forget;
        if (rc == SQLITE_OK)
            rc = forget.prepare(db, "DELETE FROM yarven_tables WHERE name = ?1");
        if (rc == SQLITE_OK) {
            forget.bind(1, names[i]);
            rc = forget.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
    }
    if (rc == SQLITE_OK)
        rc = run("COMMIT");
    const int code = rc == SQLITE_OK ? 0 : errorOfSqlite(rc);
    const std::string detail = rc == SQLITE_OK ? std::string() : path + ": " + sqlite3_errstr(rc);
    if (db && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return report(error, code, detail);
}

} // namespace rt
