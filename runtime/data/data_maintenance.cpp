#include "runtime/data/data_maintenance.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "runtime/data/data_session_impl.h"
#include "runtime/data/file_placing.h"

namespace rt {

namespace {

int report(DataError* error, int code, const std::string& detail, bool diskFull = false)
{
    if (error) {
        error->code = code;
        error->fileError = detail;
        error->diskFull = diskFull;
        error->keptChanging = false;
    }
    return code;
}

} // namespace

namespace {

// A copy in steps: the first step copies this many pages; each later one is sized to take about
// StepMs, so that a station that begins to save is seen within a moment, however slowly the file
// reads.
constexpr int FirstStepPages = 8;
constexpr int MostStepPages = 16384;
constexpr int StepMs = 10;
// How long a station that has begun to save may wait for a copy that is about to end.
constexpr int GraceMs = 250;
// A quiet moment: no station committed to the source for this long, looked at every LookMs.
constexpr int QuietMs = 200;
constexpr int LookMs = 50;
// How long a copy in steps waits, in all, for the quiet moments it needs before it gives up.
int snapshotPatienceMs = 30000;

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Whether a failure of a backup step lies with its source rather than the new file it writes: the
// source stayed locked, or its pages cannot be read.
bool failedInSource(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
    }
}

// The source of a copy in steps, read through the connection from: its read transactions, the
// count of commits other connections made to it, and whether a station is writing it now.
class Source {
public:
    explicit Source(sqlite3* db) : db_(db)
    {
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_);
    }
    ~Source() { sqlite3_finalize(version_); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    // Takes the source's read lock, waiting while a station commits (until the deadline); the
    // commits counted then, in *version.
    int beginRead(sqlite3_int64* version, Clock::time_point deadline)
    {
        const int wait = int(std::max<long long>(
            dataLockTimeout(),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        return retryWhileBusy(
            [&] {
                int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
                if (rc == SQLITE_OK)
                    rc = readVersion(version);
                if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0)
                    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return rc;
            },
            wait);
    }
    void endRead() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    // The commits of other connections so far (inside a read transaction, those before it began;
    // outside one, a moment's read lock).
    int readVersion(sqlite3_int64* version)
    {
        if (!version_ && sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_, nullptr) != SQLITE_OK)
            return sqlite3_errcode(db_);
        int rc = sqlite3_step(version_);
        if (rc == SQLITE_ROW) {
            *version = sqlite3_column_int64(version_, 0);
            rc = SQLITE_OK;
        }
        sqlite3_reset(version_);
        return rc;
    }
    // Whether another connection, of this process or another, holds the source's reserved lock: a
    // station is inside a write transaction and will want the source free to commit. Asked through
    // the descriptor SQLite holds, so that no other descriptor of the file is opened and closed.
    bool writtenByOthers() const
    {
        int reserved = 0;
        return file_ && file_->pMethods &&
               file_->pMethods->xCheckReservedLock(file_, &reserved) == SQLITE_OK && reserved != 0;
    }

private:
    sqlite3* db_;
    sqlite3_file* file_ = nullptr;
    sqlite3_stmt* version_ = nullptr;
};

// Waits until no station has committed to the source for QuietMs; false when the deadline comes
// first. Only a moment's read lock is taken at each look.
bool waitForQuiet(Source& source, Clock::time_point deadline)
{
    sqlite3_int64 last = -1;
    auto quietSince = Clock::now();
    for (;;) {
        sqlite3_int64 now = -1;
        if (source.readVersion(&now) != SQLITE_OK || now != last) {
            last = now;
            quietSince = Clock::now();
        } else if (msSince(quietSince) >= QuietMs) {
            return true;
        }
        if (Clock::now() >= deadline)
            return false;
        dataWait(LookMs);
    }
}

// The result of a copy in steps that never found the source quiet for long enough.
constexpr int KeptChanging = -1;

// Copies the source through the backup b in steps, each inside a read transaction of the source
// that ends within GraceMs once a station has begun to save (the copy may end meanwhile);
// a commit between two holds sends the copy back to the first page, and the next attempt waits for
// a quiet moment first. SQLITE_DONE, an SQLite failure, or KeptChanging when the patience ran out.
int copyYielding(sqlite3* from, sqlite3_backup* b)
{
    Source source(from);
    const auto deadline = Clock::now() + std::chrono::milliseconds(snapshotPatienceMs);
    int pages = FirstStepPages;
    sqlite3_int64 copying = -1; // the commits counted when the state being copied was read
    for (;;) {
        sqlite3_int64 version = 0;
        if (const int rc = source.beginRead(&version, deadline); rc != SQLITE_OK)
            return rc;
        if (copying >= 0 && version != copying) {
            // Another station committed since the last hold: the copy starts again from its first
            // page, once the stations leave it a quiet moment.
            source.endRead();
            copying = -1;
            if (!waitForQuiet(source, deadline))
                return KeptChanging;
            continue;
        }
        copying = version;
        std::optional<Clock::time_point> wanted;
        int rc = SQLITE_OK;
        for (;;) {
            const auto t0 = Clock::now();
            rc = sqlite3_backup_step(b, pages);
            if (rc != SQLITE_OK)
                break;
            // The next step takes about StepMs at the pace of this one: twice as many pages at most,
            // or as few as the pace says where the file reads slowly.
            const long long ms = msSince(t0);
            pages = ms == 0 ? pages * 2 : int(std::min<long long>(pages * 2, pages * StepMs / ms));
            pages = std::clamp(pages, 1, MostStepPages);
            // A station is saving: the copy goes on for the station's grace, no longer.
            if (source.writtenByOthers()) {
                if (!wanted)
                    wanted = Clock::now();
                if (msSince(*wanted) >= GraceMs)
                    break;
            }
        }
        source.endRead();
        if (rc != SQLITE_OK)
            return rc;
    }
}

// The copy of backupDataFile and snapshotDataFile: in one step, or in steps of a moment each.
int copyThroughBackup(const std::string& source, const std::string& target, DataError* error, bool inSteps)
{
    if (const int e = checkDataFileHeader(source))
        return report(error, e, source);
    std::error_code ec;
    const auto folder = std::filesystem::absolute(target, ec).parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return report(error, DataErr::PathNotFound, target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // Read-write where allowed, so that the journal of a writer that died mid-transaction is rolled
    // back first, as any connection would, and the copy is the file as it was before that transaction.
    int rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(from);
        from = nullptr;
        rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The new file is nobody else's until its caller places it (and makes it durable then): it is
    // written without a journal and without waiting for the disk.
    if (rc == SQLITE_OK && inSteps)
        rc = sqlite3_exec(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    int code = 0;
    bool full = false, changing = false;
    std::string detail = target;
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) {
            rc = sqlite3_errcode(to);
        } else {
            rc = inSteps ? copyYielding(from, b)
                         : retryWhileBusy([&] { return sqlite3_backup_step(b, -1); }, dataLockTimeout());
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
    }
    if (rc == KeptChanging) {
        code = DataErr::FileLocked;
        changing = true;
        detail = source;
    } else if (rc != SQLITE_OK) {
        if (failedInSource(rc))
            detail = source;
        const DataError failure = sqliteFailure(rc, detail + ": " + sqlite3_errstr(rc));
        code = failure.code;
        full = failure.diskFull;
        detail = failure.fileError;
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    if (!code)
        return report(error, 0, {});
    report(error, code, detail, full);
    if (error)
        error->keptChanging = changing;
    return code;
}

} // namespace

void setSnapshotPatience(int ms)
{
    snapshotPatienceMs = ms;
}

int backupDataFile(const std::string& source, const std::string& target, DataError* error)
{
    return copyThroughBackup(source, target, error, false);
}

int snapshotDataFile(const std::string& source, const std::string& target, DataError* error)
{
    return copyThroughBackup(source, target, error, true);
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

namespace rt {

namespace {

// The schema under which the session has the data file at path attached; empty when it has not.
std::string attachedSchema(DataSession::Impl& s, const std::string& path)
{
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
    const auto it = s.files.find(file);
    return it == s.files.end() ? std::string() : it->second.schema;
}

// Runs work inside a savepoint of the session's connection, retrying while the file is busy: all of
// its statements take effect or none.
int inSavepoint(DataSession::Impl& s, const std::function<int()>& work)
{
    const int timeout = s.transaction ? s.transactionTimeoutMs : dataLockTimeout();
    return retryWhileBusy(
        [&] {
            int rc = sqlite3_exec(s.db, "SAVEPOINT yarven_table", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return rc;
            rc = work();
            if (rc == SQLITE_OK)
                return sqlite3_exec(s.db, "RELEASE yarven_table", nullptr, nullptr, nullptr);
            sqlite3_exec(s.db, "ROLLBACK TO yarven_table; RELEASE yarven_table;", nullptr, nullptr, nullptr);
            return rc;
        },
        timeout);
}

int exists(sqlite3* db, const std::string& schema, const std::string& name, bool& found)
{
    sql::Statement st;
    int rc = st.prepare(db, "SELECT 1 FROM " + schema +
                                ".sqlite_master WHERE type = 'table' AND name = ?1 "
                                "UNION ALL SELECT 1 FROM " +
                                schema + ".yarven_tables WHERE name = ?1");
    if (rc != SQLITE_OK)
        return rc;
    st.bind(1, std::string_view(name));
    rc = st.step();
    found = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int run(sqlite3* db, const std::string& text)
{
    return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
}

} // namespace

int renameDataTable(DataSession& session, const std::string& path, const std::string& from,
                    const std::string& to, DataError* error)
{
    auto& s = session.impl();
    const std::string schema = attachedSchema(s, path);
    if (schema.empty())
        return report(error, DataErr::FileNotFound, path);
    int code = 0;
    const int rc = inSavepoint(s, [&] {
        bool there = false;
        int r = exists(s.db, schema, from, there);
        if (r != SQLITE_OK || !there) {
            code = r == SQLITE_OK ? DataErr::FileNotFound : 0;
            return r == SQLITE_OK ? SQLITE_ABORT : r;
        }
        if ((r = exists(s.db, schema, to, there)) != SQLITE_OK || there) {
            code = r == SQLITE_OK ? DataErr::DuplicateKey : 0;
            return r == SQLITE_OK ? SQLITE_ABORT : r;
        }
        r = run(s.db, "ALTER TABLE " + schema + "." + sql::quoted(from) + " RENAME TO " + sql::quoted(to));
        // The keys' indexes are named after their table: they follow it, so that a new table under
        // the old name can have its own.
        std::vector<std::pair<std::string, std::string>> indexes;
        if (r == SQLITE_OK) {
            sql::Statement st;
            r = st.prepare(s.db,
                           "SELECT name, sql FROM " + schema +
                               ".sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
            if (r == SQLITE_OK) {
                st.bind(1, std::string_view(to));
                while ((r = st.step()) == SQLITE_ROW)
                    indexes.emplace_back(std::string(st.text(0)), std::string(st.text(1)));
                r = r == SQLITE_DONE ? SQLITE_OK : r;
            }
        }
        for (const auto& [name, text] : indexes) {
            if (r != SQLITE_OK)
                break;
            if (name.compare(0, from.size() + 1, from + ".") != 0)
                continue;
            const std::string oldName = sql::quoted(name);
            const std::size_t at = text.find(oldName);
            if (at == std::string::npos)
                continue;
            std::string create = text;
            create.replace(at, oldName.size(), schema + "." + sql::quoted(to + name.substr(from.size())));
            r = run(s.db, "DROP INDEX " + schema + "." + oldName);
            if (r == SQLITE_OK)
                r = run(s.db, create);
        }
        if (r == SQLITE_OK)
            r = run(s.db, "UPDATE " + schema + ".yarven_tables SET name = " + sql::literal(to) +
                              " WHERE name = " + sql::literal(from));
        return r;
    });
    ++s.epoch;
    if (code)
        return report(error, code, path + "\\!" + (code == DataErr::DuplicateKey ? to : from));
    if (rc != SQLITE_OK)
        return report(error, errorOfSqlite(rc), path + ": " + sqlite3_errstr(rc));
    return report(error, 0, {});
}

int dropDataTable(DataSession& session, const std::string& path, const std::string& name, DataError* error)
{
    auto& s = session.impl();
    const std::string schema = attachedSchema(s, path);
    if (schema.empty())
        return report(error, DataErr::FileNotFound, path);
    const int rc = inSavepoint(s, [&] {
        int r = run(s.db, "DROP TABLE IF EXISTS " + schema + "." + sql::quoted(name));
        if (r == SQLITE_OK)
            r = run(s.db, "DELETE FROM " + schema + ".yarven_tables WHERE name = " + sql::literal(name));
        return r;
    });
    ++s.epoch;
    if (rc != SQLITE_OK)
        return report(error, errorOfSqlite(rc), path + ": " + sqlite3_errstr(rc));
    return report(error, 0, {});
}

int workOnTableAlone(const std::string& path, const std::string& name, TableWork work, DataError* error)
{
    if (const int e = checkDataFileHeader(path))
        return report(error, e, path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string failed;
    auto exec = [&](const std::string& text) {
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                failed = sqlite3_errmsg(db);
        }
    };
    if (rc == SQLITE_OK)
        registerCollations(db);
    exec("BEGIN EXCLUSIVE");
    if (work == TableWork::RebuildKeys)
        exec("REINDEX " + sql::quoted(name));
    else if (work == TableWork::Empty)
        exec("DELETE FROM " + sql::quoted(name));
    exec("COMMIT");
    if (work == TableWork::Pack)
        exec("VACUUM");
    if (rc != SQLITE_OK && db && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    const int code = rc == SQLITE_OK ? 0 : errorOfSqlite(rc);
    sqlite3_close_v2(db);
    return report(error, code, code ? path + ": " + failed : std::string());
}

} // namespace rt
