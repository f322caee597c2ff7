#include "runtime/data/data_file_moves.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/looked_at_file.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

int failed(DataError* error, DataError failure)
{
    const int code = failure.code;
    if (error)
        *error = std::move(failure);
    return code;
}

int succeeded(DataError* error)
{
    if (error)
        *error = {};
    return 0;
}

// Whether the file at path may not be moved, removed or written over by a word: a working data
// file (whoever holds it, another station included, and whether it is there or not), or a file that
// table copies of the process other than the caller's own hold, by whatever path it is named.
bool refused(const std::string& path, int own)
{
    return isWorkingDataFile(path) || openTableCopies(path) > own;
}

bool regularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Looked at by name and through SQLite's file layer: never a descriptor of our own on the file.
bool dataFile(const std::string& path)
{
    return LookedAtFile(path).kind() == FileKind::Ours;
}

// Whether the file at from and the folder that would hold to lie on different file systems.
bool otherFileSystem(const std::string& from, const std::string& to)
{
    std::error_code ec;
    const FileIdentity file = identityOf(from);
    const FileIdentity folder = identityOf(fs::absolute(fs::path(to), ec).parent_path().string());
    return file.valid && folder.valid && file.device != folder.device;
}

DataError crossDevice(const std::string& path)
{
    return {DataErr::NotSameDevice, path};
}

// A file in the way of a copy goes first: nothing is written into it through a descriptor of ours.
int clearWay(const std::string& to, DataError* error)
{
    if (exists(to) && ::unlink(to.c_str()) != 0 && errno != ENOENT)
        return failed(error, fileFailure(errno, to));
    return 0;
}

int copyPlainFile(const std::string& from, const std::string& to, DataError* error)
{
    if (const int code = clearWay(to, error))
        return code;
    std::error_code ec;
    if (!fs::copy_file(from, to, ec))
        return failed(error, fileFailure(ec ? ec.value() : EIO, to));
    return succeeded(error);
}

void letGo(const OwnHold& own)
{
    if (own.letGo)
        own.letGo();
}

} // namespace

int moveFile(const std::string& from, const std::string& to, DataError* error, const OwnHold& own)
{
    if (!regularFile(from))
        return failed(error, {DataErr::FileNotFound, from});
    if (refused(from, own.copies))
        return failed(error, {DataErr::AlreadyOpen, from});
    if (sameFileOrFolder(from, to)) { // already there
        letGo(own);
        return succeeded(error);
    }
    if (refused(to, 0))
        return failed(error, {DataErr::AlreadyOpen, to});
    const bool data = dataFile(from);
    if (data && otherFileSystem(from, to))
        return failed(error, crossDevice(from));
    letGo(own);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return succeeded(error);
    if (errno != EXDEV)
        return failed(error, fileFailure(errno, to));
    if (data) // another mount of the same file system
        return failed(error, crossDevice(from));
    if (const int code = copyPlainFile(from, to, error))
        return code;
    if (::unlink(from.c_str()) != 0)
        return failed(error, fileFailure(errno, from));
    return succeeded(error);
}

int removeFile(const std::string& path, DataError* error, const OwnHold& own)
{
    if (!regularFile(path))
        return failed(error, {DataErr::FileNotFound, path});
    if (refused(path, own.copies))
        return failed(error, {DataErr::AlreadyOpen, path});
    letGo(own);
    if (::unlink(path.c_str()) != 0)
        return failed(error, fileFailure(errno, path));
    return succeeded(error);
}

int copyFile(const std::string& from, const std::string& to, DataError* error)
{
    if (!regularFile(from))
        return failed(error, {DataErr::FileNotFound, from});
    if (refused(to, 0))
        return failed(error, {DataErr::AlreadyOpen, to});
    if (sameFileOrFolder(from, to))
        return succeeded(error);
    if (!dataFile(from))
        return copyPlainFile(from, to, error);
    // Written in place through the database over a data file of ours, so that a station reading it
    // meanwhile sees the one state or the other; any other file in the way goes first.
    if (!dataFile(to))
        if (const int code = clearWay(to, error))
            return code;
    DataError failure;
    if (backupDataFile(from, to, &failure) != 0)
        return failed(error, failure);
    return succeeded(error);
}

} // namespace rt
