#include "runtime/data/file_placing.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace rt {
namespace {

// The journal of a set being placed, and the lock that one run at a time holds on its folder while
// it places or finishes a set there.
constexpr const char* SetJournal = ".yarven-set";
constexpr const char* FolderLockName = ".yarven-placing";
constexpr std::string_view BuildingSuffix = ".building";
constexpr const char* DatabaseSides[] = {"-journal", "-wal", "-shm"};
// How long a run waits for another station's placing in the same folder (milliseconds).
constexpr int FolderLockWait = 20000;

FilePlacingSeam& seam()
{
    static FilePlacingSeam s;
    return s;
}

void step(std::string_view name, const std::string& path)
{
    if (seam().step)
        seam().step(name, path);
}

// --- Identity helpers -------------------------------------------------------------------------

// The canonical form of a path whose last parts may not exist yet.
fs::path canonical(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec)
        p = fs::absolute(fs::path(path)).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path())
        p = p.parent_path();
    return p;
}

FileIdentity identityFrom(const struct stat& st)
{
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), true};
}

// Whether two existing paths lead to the same file or folder of the file system.
bool sameInFileSystem(const fs::path& a, const fs::path& b)
{
    const FileIdentity first = identityOf(a.string());
    return first.valid && first == identityOf(b.string());
}

// --- Files of our own ---------------------------------------------------------------------------

std::string folderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    return (fs::path(folder) / name).string();
}

std::string randomHex()
{
    static std::random_device random;
    const std::uint64_t n = (std::uint64_t(random()) << 32) | random();
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += hex[(n >> shift) & 0xF];
    return text;
}

// Whether name is one of our building files (".<name>.<16 hex digits>.building"), or a file the
// database keeps beside one; main is then the building file's own name.
bool isBuildingName(const std::string& name, std::string& main)
{
    std::string_view n = name;
    for (const char* side : DatabaseSides)
        if (n.ends_with(side)) {
            n.remove_suffix(std::strlen(side));
            break;
        }
    if (n.size() < 1 + 1 + 1 + 16 + BuildingSuffix.size() || n.front() != '.' || !n.ends_with(BuildingSuffix))
        return false;
    const std::string_view digits = n.substr(n.size() - BuildingSuffix.size() - 16, 16);
    if (n[n.size() - BuildingSuffix.size() - 17] != '.')
        return false;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    main = std::string(n);
    return true;
}

// The building files of this process's live runs, by identity. A sweep never opens one: the close
// of its descriptor would drop the locks that the process's own connections hold on the file.
std::set<FileIdentity>& ownBuildingFiles()
{
    static std::set<FileIdentity> files;
    return files;
}

// A lock on the first byte of a file, held through the open file itself (not the process), so that
// the database's own locks of the same file (far beyond it) neither meet it nor drop it.
bool lockFirstByte(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether the path still names the open file: not removed, nor another file in its place.
bool stillNamed(int fd, const std::string& path)
{
    struct stat held {};
    return ::fstat(fd, &held) == 0 && identityFrom(held) == identityOf(path);
}

// A new file made exclusively: its descriptor, or -1 with errno set.
int makeExclusive(const std::string& path)
{
    if (seam().refusal) {
        errno = seam().refusal;
        return -1;
    }
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// The whole of bytes into fd from its start, durably: 0 or errno.
int writeWhole(int fd, const std::string& bytes)
{
    if (seam().refusal)
        return seam().refusal;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

// Makes the names of the folder's files durable.
void syncFolder(const std::string& folder)
{
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeDatabaseSides(const std::string& path)
{
    for (const char* side : DatabaseSides)
        ::unlink((path + side).c_str());
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int failed(DataError* error, const DataError& failure)
{
    if (error)
        *error = failure;
    return failure.code;
}

// The folder's placing lock: one run at a time places or finishes a set in a folder. The lock file
// goes with the lock; one a stopped run left is taken over.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : path_(inFolder(folder, FolderLockName))
    {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            fd_ = seam().refusal ? (errno = seam().refusal, -1)
                                 : ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                failure_ = fileFailure(errno, path_);
                return;
            }
            // Still the lock file of the folder: not one its last holder removed meanwhile.
            if (lockFirstByte(fd_) && stillNamed(fd_, path_))
                return;
            ::close(fd_);
            fd_ = -1;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (waited.count() >= FolderLockWait) {
                failure_ = DataError{DataErr::FileLocked, path_};
                return;
            }
            dataWait(5);
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) {
            ::unlink(path_.c_str());
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    const DataError& failure() const { return failure_; }

private:
    std::string path_;
    int fd_ = -1;
    DataError failure_;
};

// One line of a set's journal: the building file that takes the target's place, or none when the
// target goes.
struct JournalEntry {
    std::string building, target; // names in the folder
};

// The journal's first line, when the run said what it is: RunMark and the run's word.
constexpr char RunMark = '#';

std::string journalText(const std::vector<JournalEntry>& entries, std::string_view run)
{
    std::string text;
    if (!run.empty())
        text.append(1, RunMark).append(run).append("\n");
    for (const JournalEntry& e : entries)
        text += e.building + "\t" + e.target + "\n";
    return text;
}

// The entries of the folder's journal (and the run's word, when given); false when there is none.
bool readJournal(const std::string& folder, std::vector<JournalEntry>& entries, std::string* run = nullptr)
{
    const int fd = ::open(inFolder(folder, SetJournal).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(fd);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.starts_with(RunMark)) {
            if (run)
                *run = line.substr(1);
            continue;
        }
        const std::size_t tab = line.find('\t');
        // Only names inside the folder: a journal never moves anything elsewhere.
        if (tab == std::string::npos || line.find('/') != std::string::npos)
            continue;
        entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return true;
}

// Carries out the entries in order, then the journal goes. A replay of a stopped run's journal
// carries out each one again where the stopped run already did it: a building file that is gone
// was moved already. The run that wrote the journal has just found each of its building files
// under its name: one gone since fails. 0 or the error, the journal kept.
int carryOut(const std::string& folder, const std::vector<JournalEntry>& entries, DataError* error,
             bool replay)
{
    for (const JournalEntry& e : entries) {
        const std::string target = inFolder(folder, e.target);
        if (e.building.empty()) {
            if (::unlink(target.c_str()) != 0 && errno != ENOENT)
                return failed(error, fileFailure(errno, target));
            removeDatabaseSides(target);
            continue;
        }
        const std::string building = inFolder(folder, e.building);
        if (replay && !exists(building))
            continue; // moved already
        // A journal of the earlier file would be played back into the new one.
        removeDatabaseSides(target);
        if (::rename(building.c_str(), target.c_str()) != 0)
            return failed(error, fileFailure(errno, target));
        step("placed", target);
    }
    syncFolder(folder);
    ::unlink(inFolder(folder, SetJournal).c_str());
    syncFolder(folder);
    return 0;
}

// Removes the building files that stopped runs left in the folder: a file whose lock nobody holds,
// and a building name that is a second name of a file in place. Only a file that has no other name
// and is not one of this process's own is opened (to try its lock): it cannot be a working data
// file, nor one that a connection of this process holds.
void sweep(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::string> sides;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::string main;
        if (!isBuildingName(name, main))
            continue;
        if (name != main) {
            sides.push_back(main);
            continue;
        }
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A publish stopped between the link that named its file and the removal of the building
        // name: the file is in place under its own name, and this name goes without a look inside.
        if (st.st_nlink > 1) {
            ::unlink(entry.path().c_str());
            removeDatabaseSides(entry.path().string());
            continue;
        }
        if (ownBuildingFiles().count(identityFrom(st)))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && identityFrom(opened) == identityFrom(st) && opened.st_nlink == 1 &&
            lockFirstByte(fd)) {
            ::unlink(entry.path().c_str());
            removeDatabaseSides(entry.path().string());
        }
        ::close(fd);
    }
    // The journals of building files that are gone.
    for (const std::string& main : sides)
        if (!exists(inFolder(folder, main)))
            removeDatabaseSides(inFolder(folder, main));
}

// With the folder's lock taken, carries out the journal a stopped run left there. 0 or the error.
int finishLeftSet(const FolderLock& lock, const std::string& folder, DataError* error)
{
    if (lock.failure().code)
        return failed(error, lock.failure());
    if (std::vector<JournalEntry> left; readJournal(folder, left))
        return carryOut(folder, left, error, true);
    return 0;
}

bool unsupported(int e)
{
    return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP || e == EISDIR;
}

} // namespace

// --- Identity -------------------------------------------------------------------------------------

bool sameFileOrFolder(const std::string& a, const std::string& b)
{
    return sameInFileSystem(a, b) || canonical(a) == canonical(b);
}

bool folderAtOrAbove(const std::string& folder, const std::string& inner)
{
    // Each folder from inner up to the root, by identity: a second mount of any of them is found.
    for (fs::path p = canonical(inner);; p = p.parent_path()) {
        if (sameInFileSystem(folder, p))
            return true;
        if (p == p.root_path() || !p.has_parent_path())
            break;
    }
    // A folder that does not exist yet is compared by its path.
    const fs::path outer = canonical(folder);
    const fs::path in = canonical(inner);
    auto o = outer.begin();
    auto i = in.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        if (i == in.end() || *o != *i)
            return false;
    }
    return true;
}

bool leadsToFilesOf(const std::string& folder, const std::string& dataFolder,
                    const std::vector<std::string>& names)
{
    if (folderAtOrAbove(folder, dataFolder))
        return true;
    for (const std::string& name : names)
        for (const std::string& working : names)
            if (sameInFileSystem(fs::path(folder) / name, fs::path(dataFolder) / working))
                return true;
    return false;
}

FileIdentity identityOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return identityFrom(st);
}

bool canWrite(const std::string& path)
{
    if (seam().refusal)
        return false;
    const std::string folder = folderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    return !exists(path) || ::access(path.c_str(), W_OK) == 0;
}

// --- Failures ---------------------------------------------------------------------------------------

DataError fileFailure(int errnoValue, const std::string& path)
{
    DataError e;
    switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
        e.code = DataErr::AccessDenied;
        break;
    case ENOENT:
    case ENOTDIR:
        e.code = DataErr::PathNotFound;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        e.code = DataErr::DriverError;
        e.diskFull = true;
        break;
    default:
        e.code = DataErr::DriverError;
    }
    e.fileError = path + ": " + std::strerror(errnoValue);
    return e;
}

std::string failureText(const DataError& error, const std::string& what)
{
    std::string text;
    if (error.diskFull)
        text.append(DiskFullText).append(" ");
    if (!what.empty())
        text += what + ": ";
    text += dataErrorText(error.code);
    if (!error.fileError.empty())
        text += " (" + error.fileError + ")";
    return text;
}

// --- BuildingFile -----------------------------------------------------------------------------------

BuildingFile::BuildingFile(std::string target) : target_(std::move(target))
{
    const std::string folder = folderOf(target_), name = nameOf(target_);
    for (int attempt = 0; attempt < 8; ++attempt) {
        path_ = inFolder(folder, "." + name + "." + randomHex() + std::string(BuildingSuffix));
        fd_ = makeExclusive(path_);
        if (fd_ < 0 && errno == EEXIST)
            continue;
        if (fd_ < 0) {
            failure_ = fileFailure(errno, target_);
            path_.clear();
            return;
        }
        if (seam().made)
            seam().made(path_);
        // A run that sweeps stopped runs' files may have taken it in the moment before the lock,
        // and removed it: then its lock is refused, or it is held on a file without the name.
        if (lockFirstByte(fd_) && stillNamed(fd_, path_)) {
            struct stat st {};
            if (::fstat(fd_, &st) == 0) {
                held_ = identityFrom(st);
                ownBuildingFiles().insert(held_);
            }
            return;
        }
        ::close(fd_);
        fd_ = -1;
    }
    failure_ = DataError{DataErr::FileLocked, target_};
    path_.clear();
}

BuildingFile::~BuildingFile()
{
    discard();
}

void BuildingFile::discard()
{
    if (!placed_ && !path_.empty()) {
        ::unlink(path_.c_str());
        removeDatabaseSides(path_);
    }
    if (held_.valid)
        ownBuildingFiles().erase(held_);
    held_ = {};
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int BuildingFile::write(const std::string& bytes)
{
    if (failure_.code)
        return failure_.code;
    if (const int e = writeWhole(fd_, bytes)) {
        failure_ = fileFailure(e, target_);
        return failure_.code;
    }
    return 0;
}

int BuildingFile::sync()
{
    if (failure_.code)
        return failure_.code;
    if (seam().refusal || ::fsync(fd_) != 0) {
        failure_ = fileFailure(seam().refusal ? seam().refusal : errno, target_);
        return failure_.code;
    }
    return 0;
}

// --- Placing --------------------------------------------------------------------------------------

int publishFile(const std::string& path, const std::string& bytes, DataError* error, bool* existed,
                const std::function<void()>& beforeNaming)
{
    if (existed)
        *existed = false;
    if (bytes.empty())
        return failed(error, fileFailure(EIO, path));
    const std::string folder = folderOf(path);
    const auto written = [&] {
        if (beforeNaming)
            beforeNaming();
        step("written", path);
    };
    const auto named = [&] {
        syncFolder(folder);
        step("named", path);
        if (error)
            *error = {};
        return 0;
    };
    const auto there = [&] {
        if (existed)
            *existed = true;
        if (error)
            *error = {};
        return 0;
    };
    // Without a name while it is written: a station stopped meanwhile leaves nothing behind.
    if (!seam().noUnnamedFiles) {
        const int fd = seam().refusal ? (errno = seam().refusal, -1)
                                      : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        if (fd < 0 && !unsupported(errno))
            return failed(error, fileFailure(errno, path));
        if (fd >= 0) {
            if (const int e = writeWhole(fd, bytes)) {
                ::close(fd);
                return failed(error, fileFailure(e, path));
            }
            written();
            const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
            const int linked = ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
            const int e = errno;
            ::close(fd);
            if (linked == 0)
                return named();
            if (e == EEXIST)
                return there();
            return failed(error, fileFailure(e, path));
        }
    }
    // Under a building name of its own: what a stopped station left there goes first.
    finishSet(folder);
    BuildingFile building(path);
    if (building.error() || building.write(bytes))
        return failed(error, building.failure());
    written();
    if (!seam().noExclusiveRename) {
        if (::renameat2(AT_FDCWD, building.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            building.placed_ = true;
            return named();
        }
        if (errno == EEXIST)
            return there();
        if (!unsupported(errno))
            return failed(error, fileFailure(errno, path));
    }
    if (!seam().noLinks) {
        // A second name never replaces a file; the building name then goes with the building file.
        if (::link(building.path().c_str(), path.c_str()) == 0)
            return named();
        if (errno == EEXIST)
            return there();
        if (!unsupported(errno) && errno != EPERM)
            return failed(error, fileFailure(errno, path));
    }
    // Neither: the stations that make a file in this folder take its lock in turn, and the one that
    // finds the name taken leaves it.
    FolderLock lock(folder);
    if (lock.failure().code)
        return failed(error, lock.failure());
    if (exists(path))
        return there();
    step("looked", path);
    if (::rename(building.path().c_str(), path.c_str()) != 0)
        return failed(error, fileFailure(errno, path));
    building.placed_ = true;
    return named();
}

int placeSet(const std::vector<BuildingFile*>& files, const std::vector<std::string>& removed,
             DataError* error, std::string_view run)
{
    if (files.empty() && removed.empty())
        return 0;
    const std::string folder = folderOf(files.empty() ? removed.front() : files.front()->target());
    std::vector<JournalEntry> entries;
    for (BuildingFile* f : files) {
        if (f->error() || f->sync())
            return failed(error, f->failure());
        step("built", f->target());
        // A folder in a target's place refuses the set before anything moves.
        struct stat st {};
        if (::lstat(f->target().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return failed(error, fileFailure(EISDIR, f->target()));
        entries.push_back({nameOf(f->path()), nameOf(f->target())});
    }
    for (const std::string& r : removed)
        entries.push_back({{}, nameOf(r)});
    // A set that a stopped run left half placed is finished first: ours then replaces it whole.
    FolderLock lock(folder);
    if (const int e = finishLeftSet(lock, folder, error))
        return e;
    // Each file still under its building name, or the set would be placed without it.
    for (BuildingFile* f : files)
        if (!stillNamed(f->fd_, f->path_))
            return failed(error, DataError{DataErr::FileNotFound, f->path_ + ": " + std::strerror(ENOENT)});
    syncFolder(folder);
    if (entries.size() > 1) {
        // The journal is in place, whole and durable, before the first file moves.
        BuildingFile journal(inFolder(folder, SetJournal));
        if (journal.error() || journal.write(journalText(entries, run)))
            return failed(error, journal.failure());
        if (::rename(journal.path().c_str(), inFolder(folder, SetJournal).c_str()) != 0)
            return failed(error, fileFailure(errno, inFolder(folder, SetJournal)));
        journal.placed_ = true;
        syncFolder(folder);
        step("journal", inFolder(folder, SetJournal));
    }
    // From here the journal names them: a failure leaves them for the next run to place.
    for (BuildingFile* f : files)
        f->placed_ = entries.size() > 1;
    const int e = carryOut(folder, entries, error, false);
    for (BuildingFile* f : files) {
        f->placed_ = f->placed_ || e == 0;
        // Placed, or left to the journal: the file is no longer this run's to hold. Its descriptor
        // goes now, before a connection of the process can open the file by its new name: a close
        // after that would drop the connection's locks on it.
        if (f->placed_)
            f->discard();
    }
    if (e == 0) {
        step("done", folder);
        if (error)
            *error = {};
    }
    return e;
}

int finishSet(const std::string& folder, DataError* error)
{
    FolderLock lock(folder);
    if (const int e = finishLeftSet(lock, folder, error))
        return e;
    sweep(folder);
    if (error)
        *error = {};
    return 0;
}

bool setLeftUnfinished(const std::string& folder)
{
    return exists(inFolder(folder, SetJournal));
}

std::optional<std::string> unfinishedSetRun(const std::string& folder)
{
    std::vector<JournalEntry> entries;
    std::string run;
    if (!readJournal(folder, entries, &run))
        return std::nullopt;
    return run;
}

bool placingUnderWay(const std::string& folder)
{
    // Only asked, never taken: a lock taken here would hold up the run it asks about.
    const int fd = ::open(inFolder(folder, FolderLockName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

void setFilePlacingSeam(FilePlacingSeam s)
{
    seam() = std::move(s);
}

} // namespace rt
