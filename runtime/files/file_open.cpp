/*
 * Opens, creates, empties and closes a plain file, and keeps the outcome of the last call in
 * error_. The public methods wrap the *Plain ones and call the virtual restart() after success, so
 * a driver can reset its positions. file_ is non-null exactly while the file is open, and the
 * checks before each operation rest on that.
 */
#include "runtime/files/file_open.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace rt::files {

int openFile(const std::string& path, bool writable, bool create, bool truncate, std::FILE*& file)
{
    // Cleared first, so every error return leaves the caller with a null file.
    file = nullptr;
    std::error_code ec;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return DataErr::PathNotFound;
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec))
        return DataErr::AccessDenied;
    const bool exists = fs::exists(p, ec);
    if (!exists && !create)
        return DataErr::FileNotFound;
    // The "w+b" mode empties an existing file, so it is kept for truncation and for files not
    // there yet.
    const char* mode = truncate || !exists ? "w+b" : (writable ? "r+b" : "rb");
    file = std::fopen(path.c_str(), mode);
    if (!file)
        return errno == ENOENT ? DataErr::FileNotFound : DataErr::AccessDenied;
    return 0;
}

PlainFile::~PlainFile()
{
    if (file_)
        std::fclose(file_);
}

int PlainFile::ok()
{
    error_ = {};
    return 0;
}

int PlainFile::fail(int code)
{
    error_.code = code;
    error_.fileError = path_;
    return code;
}

int PlainFile::openPlain(std::string_view path, int mode, bool createWhenMissing)
{
    if (file_)
        return fail(DataErr::AlreadyOpen);
    // Stored before opening, because fail() reports path_; when a file is already open, the error
    // names that one.
    path_ = std::string(path);
    readOnly_ = (mode & 0x0F) == 0;
    if (const int e = openFile(path_, !readOnly_, createWhenMissing, false, file_))
        return fail(e);
    return ok();
}

int PlainFile::createPlain(std::string_view path)
{
    if (file_)
        return fail(DataErr::AlreadyOpen);
    path_ = std::string(path);
    readOnly_ = false;
    if (const int e = openFile(path_, true, true, true, file_))
        return fail(e);
    return ok();
}

int PlainFile::closePlain()
{
    if (const int e = needOpen())
        return e;
    // Lines written behind reach the disk here: a failure is the close's.
    const bool written = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so the pointer must go or the destructor would
    // close it twice.
    file_ = nullptr;
    return written ? ok() : fail(DataErr::AccessDenied);
}

int PlainFile::truncatePlain()
{
    if (const int e = needOpen())
        return e;
    if (readOnly_)
        return fail(DataErr::AccessDenied);
    // If reopening fails, openFile has already nulled file_, and the object is simply closed.
    std::fclose(file_);
    if (const int e = openFile(path_, true, true, true, file_))
        return fail(e);
    return ok();
}

int PlainFile::open(std::string_view path, int mode)
{
    const int e = openPlain(path, mode, description_.createWhenMissing);
    if (e == 0)
        restart();
    return e;
}

int PlainFile::create(std::string_view path)
{
    const int e = createPlain(path);
    if (e == 0)
        restart();
    return e;
}

int PlainFile::close()
{
    return closePlain();
}

int PlainFile::empty()
{
    const int e = truncatePlain();
    if (e == 0)
        restart();
    return e;
}

int PlainFile::needOpen()
{
    return file_ ? 0 : fail(DataErr::FileNotOpen);
}

} // namespace rt::files
