#include "runtime/data/data_session.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "runtime/data/data_session_impl.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/looked_at_file.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/values/collation.h"
#include "runtime/values/gui_thread.h"
#include "runtime/values/number_text.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

AttachSeam& attachSeam()
{
    static AttachSeam seam;
    return seam;
}

// Read and set on the GUI thread only, as every session is made there.
std::string& workFolder()
{
    static std::string folder;
    return folder;
}

bool startsWithHighest(const void* p, int n)
{
    return n >= int(HighestTextMark.size()) &&
           std::memcmp(p, HighestTextMark.data(), HighestTextMark.size()) == 0;
}

template <Case mode> int collate(void*, int na, const void* a, int nb, const void* b)
{
    // The highest-value mark of positioning sorts after every stored text.
    const bool ha = startsWithHighest(a, na);
    const bool hb = startsWithHighest(b, nb);
    if (ha || hb)
        return int(ha) - int(hb);
    return compareText(std::string_view(static_cast<const char*>(a), std::size_t(na)),
                       std::string_view(static_cast<const char*>(b), std::size_t(nb)), mode);
}

std::string uriOf(const std::string& path, const char* mode)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += "?mode=";
    out += mode;
    return out;
}

} // namespace

// The bytes of a new data file: its mark and its empty table list.
std::string newDataFileBytes()
{
    sqlite3* db = nullptr;
    std::string bytes;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, dataFileMarkSql().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        bytes = serializedDatabase(db);
    sqlite3_close(db);
    return bytes;
}

std::string dataFileMarkSql()
{
    return "PRAGMA application_id=" + numberText(std::int64_t(DataFileApplicationId)) +
           "; CREATE TABLE yarven_tables(name TEXT PRIMARY KEY COLLATE NOCASE, signature TEXT NOT NULL);";
}

std::string serializedDatabase(sqlite3* db)
{
    std::string bytes;
    sqlite3_int64 size = 0;
    if (unsigned char* image = sqlite3_serialize(db, "main", &size, 0)) {
        bytes.assign(reinterpret_cast<const char*>(image), std::size_t(size));
        sqlite3_free(image);
    }
    return bytes;
}

void registerCollations(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "RU", SQLITE_UTF8, nullptr, collate<Case::Sensitive>, nullptr);
    sqlite3_create_collation_v2(db, "RU_NOCASE", SQLITE_UTF8, nullptr, collate<Case::Insensitive>, nullptr);
}

int checkDataFileHeader(const std::string& path)
{
    const LookedAtFile file(path);
    if (file.found() == LookedAtFile::Found::Nothing)
        return DataErr::FileNotFound;
    switch (file.kind()) {
    case FileKind::Ours:
        return 0;
    case FileKind::Unreadable:
        return file.found() == LookedAtFile::Found::NotRegular ? DataErr::BadDataFile : DataErr::AccessDenied;
    default:
        return DataErr::BadDataFile;
    }
}

namespace {

struct WorkingEntry {
    std::string path; // absolute
    bool madeWhenFirstNeeded = false;
    bool beenThere = false; // found or made since the list was set
};

// Read and set on the GUI thread only, as every session is made there.
std::vector<WorkingEntry>& workingDataFiles()
{
    static std::vector<WorkingEntry> files;
    return files;
}

std::string absolutePath(const std::string& path)
{
    std::error_code ec;
    return fs::absolute(fs::path(path), ec).lexically_normal().string();
}

// The working data file that path names, or none: the same file by identity, or, whatever is there
// now, the same name in the same folder.
WorkingEntry* workingEntry(const std::string& path)
{
    if (workingDataFiles().empty())
        return nullptr;
    const fs::path file(absolutePath(path));
    const FileIdentity identity = identityOf(file.string());
    for (WorkingEntry& working : workingDataFiles()) {
        const fs::path w(working.path);
        if (w == file || (identity.valid && identityOf(working.path) == identity) ||
            (w.filename() == file.filename() &&
             sameFileOrFolder(w.parent_path().string(), file.parent_path().string())))
            return &working;
    }
    return nullptr;
}

// A working data file made when first needed that has been found or made: from now on it is a
// working file like the others.
void noteThere(const std::string& path)
{
    const auto& files = workingDataFiles();
    if (std::none_of(files.begin(), files.end(),
                     [](const WorkingEntry& w) { return w.madeWhenFirstNeeded && !w.beenThere; }))
        return;
    if (WorkingEntry* working = workingEntry(path))
        working->beenThere = true;
}

} // namespace

void setWorkingDataFiles(const std::vector<WorkingDataFile>& files)
{
    assertGuiThread();
    std::vector<WorkingEntry> entries;
    for (const WorkingDataFile& f : files) {
        const std::string path = absolutePath(f.path);
        entries.push_back({path, f.madeWhenFirstNeeded, identityOf(path).valid});
    }
    workingDataFiles() = std::move(entries);
}

bool isWorkingDataFile(const std::string& path)
{
    return workingEntry(path) != nullptr;
}

bool mayBeMadeByAnOpen(const std::string& path)
{
    const WorkingEntry* working = workingEntry(path);
    return !working || (working->madeWhenFirstNeeded && !working->beenThere);
}

void setAttachSeam(AttachSeam seam)
{
    attachSeam() = std::move(seam);
}

void setDataWorkFolder(std::string folder)
{
    assertGuiThread();
    workFolder() = std::move(folder);
}

int retryWhileBusy(const std::function<int()>& op, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    int pause = 1;
    for (;;) {
        const int rc = op();
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
            return rc;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (waited >= timeoutMs)
            return rc;
        dataWait(int(std::min<long long>(pause, timeoutMs - waited)));
        pause = std::min(pause * 2, 32);
    }
}

namespace {

std::atomic<std::uint64_t>& fileWriteCounter(const std::string& path)
{
    // Entries are never removed: sessions keep pointers to them. Only the GUI thread uses data
    // sessions, so the table needs no lock.
    static std::map<std::string, std::unique_ptr<std::atomic<std::uint64_t>>> counters;
    auto& slot = counters[path];
    if (!slot)
        slot = std::make_unique<std::atomic<std::uint64_t>>(0);
    return *slot;
}

// The table copies of the whole process that have each data file open, by the file's identity as
// it was attached. Only the GUI thread uses data sessions, so the table needs no lock.
std::map<FileIdentity, int>& processUsers()
{
    static std::map<FileIdentity, int> users;
    return users;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The statements one connection has finished with, by their text.
struct KeptStatements {
    sqlite3* db = nullptr;
    std::unordered_multimap<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> byText;
};

// A bound on what a connection keeps: a window's lists use a few dozen statements.
constexpr std::size_t MostKeptStatements = 400;

// The connections that keep statements. Only the GUI thread uses data sessions, so it needs no
// lock; it is never destroyed, as statements of sessions that end at the process's exit still come
// back to it.
std::vector<KeptStatements>& keepingConnections()
{
    static auto* connections = new std::vector<KeptStatements>;
    return *connections;
}

KeptStatements* keptBy(sqlite3* db)
{
    for (auto& k : keepingConnections())
        if (k.db == db)
            return &k;
    return nullptr;
}

void startKeeping(sqlite3* db)
{
    keepingConnections().push_back({db, {}});
}

// Finalizes what db keeps: before a file is detached (a statement kept over its schema must never
// run against another file attached under the same name) and before the connection closes.
void dropKept(sqlite3* db)
{
    if (KeptStatements* k = keptBy(db)) {
        for (auto& [text, st] : k->byText)
            sqlite3_finalize(st);
        k->byText.clear();
    }
}

void closeConnection(sqlite3* db, const std::string& anchorPath)
{
    dropKept(db);
    auto& all = keepingConnections();
    all.erase(std::remove_if(all.begin(), all.end(), [db](const KeptStatements& k) { return k.db == db; }),
              all.end());
    sqlite3_close_v2(db);
    if (!anchorPath.empty()) {
        std::error_code ec;
        fs::remove(anchorPath, ec);
        fs::remove(anchorPath + "-journal", ec);
    }
}

// A connection that an ended session left for the next one.
struct IdleConnection {
    sqlite3* db = nullptr;
    std::string anchorPath;
    std::map<std::string, DataSession::Impl::AttachedFile> files;
};

// At most this many wait: each holds its files' page caches.
constexpr std::size_t MostIdleConnections = 2;

struct IdleConnections {
    std::vector<IdleConnection> waiting; // the newest last
    ~IdleConnections() { close(); }
    void close()
    {
        for (auto& c : waiting)
            closeConnection(c.db, c.anchorPath);
        waiting.clear();
    }
};

IdleConnections& idleConnections()
{
    static IdleConnections idle;
    return idle;
}

// Whether a file left attached is still the file its connection holds, as its last user left it:
// the same file (device and inode), and no change on disk that SQLite's commit counter does not show
// (a copy written over it in place), which the connection's page cache would not see.
bool stillTheFile(const CommittedStamp& left, const CommittedStamp& now)
{
    if (!left.valid || !now.valid || left.device != now.device || left.inode != now.inode)
        return false;
    return now.changes != left.changes || (now.size == left.size && now.modified == left.modified);
}

} // namespace

sqlite3_stmt* sql::takeKept(sqlite3* db, std::string_view text)
{
    KeptStatements* k = keptBy(db);
    if (!k)
        return nullptr;
    const auto it = k->byText.find(text);
    if (it == k->byText.end())
        return nullptr;
    sqlite3_stmt* st = it->second;
    k->byText.erase(it);
    return st;
}

bool sql::keep(sqlite3_stmt* st)
{
    KeptStatements* k = keptBy(sqlite3_db_handle(st));
    const char* text = sqlite3_sql(st);
    if (!k || !text || k->byText.size() >= MostKeptStatements)
        return false;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    k->byText.emplace(text, st);
    return true;
}

void closeIdleConnections()
{
    assertGuiThread();
    idleConnections().close();
}

int openTableCopies(const std::string& path)
{
    const FileIdentity file = identityOf(path);
    if (!file.valid)
        return 0;
    const auto it = processUsers().find(file);
    return it == processUsers().end() ? 0 : it->second;
}

void DataSession::Impl::noteWrite(std::atomic<std::uint64_t>& fileWrites)
{
    fileWrites.fetch_add(1, std::memory_order_relaxed);
    if (transaction && std::find(written.begin(), written.end(), &fileWrites) == written.end())
        written.push_back(&fileWrites);
}

namespace {

// The end of a transaction: readers of the files it wrote, in every session, read them again.
void endWrites(DataSession::Impl& s)
{
    for (auto* w : s.written)
        w->fetch_add(1, std::memory_order_relaxed);
    s.written.clear();
}

} // namespace

void DataSession::Impl::setError(DataError& err, int rc, const std::string& what) const
{
    err = sqliteFailure(rc, what);
    // A file moved away is named alone: SQLite calls it a read-only database.
    if (db && rc != SQLITE_OK && rc != SQLITE_READONLY_DBMOVED) {
        err.fileError += err.fileError.empty() ? "" : ": ";
        err.fileError += sqlite3_errmsg(db);
    }
}

int DataSession::Impl::exec(const std::string& text, DataError& err, int timeoutMs)
{
    const int rc =
        retryWhileBusy([&] { return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr); }, timeoutMs);
    if (rc != SQLITE_OK) {
        setError(err, rc, {});
        return err.code;
    }
    return 0;
}

int DataSession::Impl::execKept(std::string_view text, DataError& err, int timeoutMs)
{
    const int rc = retryWhileBusy([&] { return sql::runKept(db, text); }, timeoutMs);
    if (rc != SQLITE_OK) {
        setError(err, rc, {});
        return err.code;
    }
    return 0;
}

int DataSession::Impl::writeCreation(const std::string& script, DataError& err, int timeoutMs)
{
    if (transaction) {
        // The running transaction holds the write lock of every file of the session already.
        if (const int rc =
                sqlite3_exec(db, ("SAVEPOINT yarven_create;\n" + script + "RELEASE yarven_create;").c_str(),
                             nullptr, nullptr, nullptr)) {
            setError(err, rc, {});
            if (sqlite3_get_autocommit(db) == 0)
                sqlite3_exec(db, "ROLLBACK TO yarven_create; RELEASE yarven_create;", nullptr, nullptr,
                             nullptr);
            return err.code;
        }
        return 0;
    }
    // A read lock kept across the wait would stop the other station's commit, which this waits for.
    if (reading)
        reading->end();
    // A deferred transaction writes only the file the script names (an immediate one would take
    // every attached file). When another station is creating in the same file, the write finds it
    // locked: everything is rolled back, the read lock too, so that station can commit, and the
    // script runs again once it has. It changes nothing that is already there, so what the other
    // station made is kept and used.
    const auto start = std::chrono::steady_clock::now();
    int rc = retryWhileBusy(
        [&] {
            const int r = sqlite3_exec(db, ("BEGIN;\n" + script).c_str(), nullptr, nullptr, nullptr);
            if (r != SQLITE_OK) {
                setError(err, r, {});
                if (sqlite3_get_autocommit(db) == 0)
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return r;
        },
        timeoutMs);
    if (rc == SQLITE_OK) {
        // The commit waits for readers holding the file, keeping its own lock so that no new one
        // starts meanwhile.
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        rc = retryWhileBusy([&] { return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); },
                            int(std::max<long long>(0, timeoutMs - waited)));
        if (rc != SQLITE_OK) {
            setError(err, rc, {});
            if (sqlite3_get_autocommit(db) == 0)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_OK)
        return err.code;
    err = {};
    return 0;
}

void DataSession::Impl::detachUnused()
{
    if (transaction)
        return;
    bool unused = false;
    for (const auto& [path, file] : files)
        unused = unused || file.users == 0;
    if (!unused)
        return;
    dropKept(db);
    for (auto it = files.begin(); it != files.end();) {
        if (it->second.users == 0 &&
            sqlite3_exec(db, ("DETACH " + it->second.schema).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            it = files.erase(it);
        else
            ++it;
    }
}

void DataSession::Impl::release(const std::string& path)
{
    auto it = files.find(path);
    if (it == files.end())
        return;
    if (auto u = processUsers().find(it->second.identity); u != processUsers().end() && --u->second <= 0)
        processUsers().erase(u);
    if (--it->second.users <= 0) {
        it->second.users = 0;
        // The file as its last user leaves it; one that is no longer the file attached will be
        // attached anew.
        const CommittedStamp now = committedStamp(path);
        it->second.stamp = stillTheFile(it->second.stamp, now) ? now : CommittedStamp{};
        if (it->second.cacheChanged) {
            // Back to SQLite's own page cache of a file (2,000 KiB).
            sqlite3_exec(db, ("PRAGMA " + it->second.schema + ".cache_size = -2000").c_str(), nullptr,
                         nullptr, nullptr);
            it->second.cacheChanged = false;
        }
    }
}

int DataSession::Impl::attach(const std::string& path, bool create, bool writable, std::string& schema,
                              DataError& err)
{
    assertGuiThread();
    err = {};
    auto fail = [&](int code) {
        err.code = code;
        err.fileError = path;
        return code;
    };
    auto use = [&](AttachedFile& file) {
        ++file.users;
        ++processUsers()[file.identity];
        schema = file.schema;
        return 0;
    };
    auto attached = files.find(path);
    // A file in use, or attached in the running transaction, is the file the transaction holds.
    if (attached != files.end() && (attached->second.users > 0 || transaction)) {
        if (writable && attached->second.readOnly)
            return fail(DataErr::AccessDenied);
        return use(attached->second);
    }
    if (transaction)
        return fail(DataErr::TransactionActive);

    const fs::path file(path);
    const fs::path folder = file.parent_path();
    // What is learned of the file before SQLite opens it (that it is a regular file, what its header
    // says) and its stamp once SQLite has read it come through this one look.
    LookedAtFile looked(path);
    if (looked.found() == LookedAtFile::Found::NotRegular)
        return fail(DataErr::AccessDenied);
    bool exists = looked.found() != LookedAtFile::Found::Nothing;
    if (!exists) {
        if (attachSeam().nothingThere)
            attachSeam().nothingThere(path);
        // Not there at the look: what is missing, or in the way, is found out by name.
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return fail(DataErr::PathNotFound);
        const fs::file_status status = fs::status(file, ec);
        exists = fs::exists(status);
        if (exists && !fs::is_regular_file(status))
            return fail(DataErr::AccessDenied);
        if (!exists) {
            // A working data file is made by the start alone: one missing now was taken away, and a
            // new one here would take the writes meant for it.
            if (!create || !mayBeMadeByAnOpen(path))
                return fail(DataErr::FileNotFound);
            if (publishFile(path, newDataFileBytes(), &err) != 0)
                return err.code;
        }
        // Made now, here or by another station since the first look.
        if (looked.look(path) != LookedAtFile::Found::Open)
            return fail(DataErr::AccessDenied);
    }
    switch (looked.kind()) {
    case FileKind::Ours:
        break;
    case FileKind::Unreadable:
        return fail(DataErr::AccessDenied);
    case FileKind::Empty:
    case FileKind::NotOurs:
        return fail(DataErr::BadDataFile);
    }
    noteThere(path);
    // Writing needs the file and, for the journal, its folder.
    const bool readOnly = !canWrite(path);
    if (writable && readOnly)
        return fail(DataErr::AccessDenied);

    if (attached != files.end()) {
        // Left attached by an earlier user: still the same file, opened in the mode it needs now.
        AttachedFile& file = attached->second;
        if (exists && file.readOnly == readOnly && stillTheFile(file.stamp, looked.stamp()))
            return use(file);
        dropKept(db);
        if (const int rc = sqlite3_exec(db, ("DETACH " + file.schema).c_str(), nullptr, nullptr, nullptr)) {
            setError(err, rc, path);
            return err.code;
        }
        files.erase(attached);
        ++epoch;
    }
    if (files.size() >= 9) // SQLite attaches at most 10 databases, the anchor among them
        detachUnused();
    if (files.size() >= 9)
        return fail(DataErr::TooManyOpenFiles);
    std::string name;
    for (int n = 1;; ++n) {
        name = "f" + std::to_string(n);
        bool used = false;
        for (const auto& [p, f] : files)
            used = used || f.schema == name;
        if (!used)
            break;
    }
    const std::string uri = uriOf(path, readOnly ? "ro" : "rw");
    sql::Statement attachStmt;
    int rc = attachStmt.prepare(db, "ATTACH ? AS " + name);
    if (rc == SQLITE_OK) {
        attachStmt.bind(1, std::string_view(uri));
        rc = retryWhileBusy(
            [&] {
                attachStmt.reset();
                attachStmt.bind(1, std::string_view(uri));
                return attachStmt.step();
            },
            dataLockTimeout());
    }
    attachStmt.finalize();
    if (rc != SQLITE_DONE) {
        setError(err, rc, path);
        if (err.code == DataErr::DriverError)
            err.code = DataErr::BadDataFile;
        return err.code;
    }
    auto undo = [&](int code, int sqliteRc) {
        setError(err, sqliteRc, path);
        err.code = code;
        sqlite3_exec(db, ("DETACH " + name).c_str(), nullptr, nullptr, nullptr);
        return code;
    };
    const int timeout = dataLockTimeout();
    // Reading the schema finds a damaged or truncated file before any table is touched.
    sql::Statement check;
    rc = check.prepare(db, "SELECT count(*) FROM " + name + ".yarven_tables");
    if (rc == SQLITE_OK)
        rc = retryWhileBusy(
            [&] {
                check.reset();
                return check.step();
            },
            timeout);
    check.finalize();
    if (rc != SQLITE_ROW) {
        const int code = errorOfSqlite(rc);
        return undo(code == DataErr::FileLocked ? code : DataErr::BadDataFile, rc);
    }
    // Only a file that another program left with a write-ahead log has a journal mode to put back:
    // a rollback journal's mode is not kept in the file, and a file attached starts with DELETE.
    // Read through the look taken before the attach: the file SQLite opened by the same name a
    // moment later. One put in its place meanwhile leaves no stamp, and is attached anew at its
    // next use.
    bool writeAheadLog = false;
    CommittedStamp stamp = looked.stamp(&writeAheadLog);
    if (!readOnly && (writeAheadLog || !stamp.valid)) {
        DataError e;
        exec("PRAGMA " + name + ".journal_mode=DELETE", e, timeout);
        stamp = looked.stamp();
    }
    const FileIdentity identity =
        stamp.valid ? FileIdentity{stamp.device, stamp.inode, true} : identityOf(path);
    files[path] = AttachedFile{name, 1, readOnly, &fileWriteCounter(path), stamp, false, identity};
    ++processUsers()[identity];
    schema = name;
    ++epoch;
    return 0;
}

namespace {

// SQLite gives each page cache a block of 20 pages when it is made, and writes a header into each
// of them: a few data files attached at a start write about 400 KB of fresh memory that they never
// read into. Without that block each page is allocated when it is read. Nothing reads SQLite's
// memory statistics either: without them its allocations take no lock to count themselves. Set
// before SQLite starts (when a plain connection of another part started it first, the settings are
// refused and change nothing).
void configureSqlite()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

DataSession::DataSession(SessionScope scope, SessionConnection connection) : impl_(std::make_unique<Impl>())
{
    assertGuiThread();
    configureSqlite();
    std::string folder = workFolder();
    std::error_code ec;
    if (folder.empty())
        folder = fs::temp_directory_path(ec).string();
    if (scope == SessionScope::SeveralFiles && connection == SessionConnection::Reused) {
        impl_->reused = true;
        auto& idle = idleConnections().waiting;
        while (!idle.empty() && !impl_->db) {
            IdleConnection c = std::move(idle.back());
            idle.pop_back();
            // Its anchor must still be there, in today's work folder.
            if (::access(c.anchorPath.c_str(), W_OK) == 0 &&
                sameFileOrFolder(fs::path(c.anchorPath).parent_path().string(), folder)) {
                impl_->db = c.db;
                impl_->anchorPath = std::move(c.anchorPath);
                impl_->files = std::move(c.files);
            } else {
                closeConnection(c.db, c.anchorPath);
            }
        }
        if (impl_->db)
            return;
    }
    // A session belongs to one owner and is never used by two OS threads at once: the connection
    // goes without its own mutex, which every step and every column read would otherwise take.
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = SQLITE_CANTOPEN;
    if (scope == SessionScope::SeveralFiles) {
        static int counter = 0;
        impl_->anchorPath = (fs::path(folder) / ("yarven-session-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(++counter) + ".db"))
                                .string();
        rc = sqlite3_open_v2(impl_->anchorPath.c_str(), &impl_->db, flags, nullptr);
    }
    if (rc != SQLITE_OK) {
        // Without a writable work folder the session still works; only a transaction over several
        // files is then committed file by file.
        sqlite3_close(impl_->db);
        impl_->anchorPath.clear();
        sqlite3_open_v2(":memory:", &impl_->db, flags, nullptr);
    }
    sqlite3_extended_result_codes(impl_->db, 1);
    registerCollations(impl_->db);
    registerFitFunction(impl_->db);
    startKeeping(impl_->db);
}

namespace {

// Whether a connection can serve the next session as it is: no transaction, no statement running,
// no file in use and nothing of the session's own (temporary tables) left in it.
bool fitForNextSession(DataSession::Impl& s)
{
    if (s.anchorPath.empty() || s.transaction || sqlite3_get_autocommit(s.db) == 0)
        return false;
    for (const auto& [path, file] : s.files)
        if (file.users != 0)
            return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(s.db, nullptr); st; st = sqlite3_next_stmt(s.db, st))
        if (sqlite3_stmt_busy(st))
            return false;
    sql::Statement temporary;
    return temporary.prepare(s.db, "SELECT 1 FROM temp.sqlite_master") == SQLITE_OK &&
           temporary.step() == SQLITE_DONE;
}

} // namespace

DataSession::~DataSession()
{
    // Copies that outlive their session are closed now; their own end then has nothing to do.
    for (TableCopy* copy : std::vector<TableCopy*>(impl_->openCopies))
        copy->close();
    if (impl_->transaction)
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (impl_->reused && fitForNextSession(*impl_)) {
        auto& idle = idleConnections().waiting;
        idle.push_back({impl_->db, std::move(impl_->anchorPath), std::move(impl_->files)});
        if (idle.size() > MostIdleConnections) {
            closeConnection(idle.front().db, idle.front().anchorPath);
            idle.erase(idle.begin());
        }
        return;
    }
    closeConnection(impl_->db, impl_->anchorPath);
}

bool DataSession::inTransaction() const
{
    return impl_->transaction;
}

int DataSession::begin(const std::vector<TableCopy*>& tables, int timeoutSeconds)
{
    assertGuiThread();
    lastError_ = {};
    if (impl_->transaction) {
        lastError_ = {DataErr::TransactionActive, {}};
        return lastError_.code;
    }
    for (TableCopy* t : tables) {
        if (!t || !t->isOpen() || &t->session() != this) {
            lastError_ = {DataErr::FileNotOpen, t ? t->description().label : std::string()};
            return lastError_.code;
        }
    }
    const int timeoutMs = std::max(0, timeoutSeconds) * 1000;
    // BEGIN IMMEDIATE takes the write lock of every attached file at once, so a transaction that
    // starts holds all it needs and cannot deadlock against another station half-way.
    if (impl_->execKept("BEGIN IMMEDIATE", lastError_, timeoutMs) != 0)
        return lastError_.code;
    impl_->transaction = true;
    impl_->transactionTimeoutMs = std::max(timeoutMs, 1000);
    impl_->written.clear();
    return 0;
}

int DataSession::commit()
{
    assertGuiThread();
    lastError_ = {};
    if (!impl_->transaction)
        return 0;
    // Readers of other stations may hold the files for a moment while the commit waits for them.
    if (impl_->execKept("COMMIT", lastError_, impl_->transactionTimeoutMs) != 0) {
        const DataError failed = lastError_;
        rollback();
        lastError_ = failed;
        return lastError_.code;
    }
    impl_->transaction = false;
    endWrites(*impl_);
    return 0;
}

int DataSession::rollback()
{
    assertGuiThread();
    lastError_ = {};
    if (!impl_->transaction)
        return 0;
    int code = 0;
    if (sqlite3_get_autocommit(impl_->db) == 0 &&
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
        impl_->setError(lastError_, SQLITE_ERROR, {});
        lastError_.code = code = DataErr::RollbackFailed;
    }
    impl_->transaction = false;
    ++impl_->epoch;
    endWrites(*impl_);
    return code;
}

} // namespace rt
