#include "runtime/data/looked_at_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace rt {

void LookedAtFile::close()
{
    if (file_) {
        // Kept open by the file layer while the process holds locks on the file.
        if (file_->pMethods)
            file_->pMethods->xClose(file_);
        sqlite3_free(file_);
        file_ = nullptr;
    }
    sqlite3_free_filename(name_);
    name_ = nullptr;
    found_ = Found::Nothing;
}

LookedAtFile::Found LookedAtFile::look(const std::string& path)
{
    close();
    // By name first: a pipe in the file's place is never opened, so it cannot hold the look.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return found_ = Found::Nothing;
    if (!S_ISREG(st.st_mode))
        return found_ = Found::NotRegular;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return found_ = Found::Unreadable;
    // The name the database's connections open the file under (symbolic links resolved), kept in
    // the form the file layer reads its parameters from.
    std::vector<char> full(std::size_t(vfs->mxPathname) + 1, '\0');
    if ((vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, full.data()) & 0xff) != SQLITE_OK)
        return found_ = Found::Unreadable;
    name_ = sqlite3_create_filename(full.data(), "", "", 0, nullptr);
    file_ = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (!name_ || !file_)
        return found_ = Found::Unreadable;
    std::memset(file_, 0, std::size_t(vfs->szOsFile));
    int opened = 0;
    if (vfs->xOpen(vfs, name_, file_, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &opened) != SQLITE_OK)
        return found_ = Found::Unreadable;
    return found_ = Found::Open;
}

bool LookedAtFile::read(void* bytes, int count, std::int64_t offset) const
{
    return file_ && file_->pMethods && file_->pMethods->xRead(file_, bytes, count, offset) == SQLITE_OK;
}

FileKind LookedAtFile::kind() const
{
    sqlite3_int64 size = 0;
    if (found_ != Found::Open || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK)
        return FileKind::Unreadable;
    if (size == 0)
        return FileKind::Empty;
    unsigned char header[100] = {};
    if (!read(header, sizeof header, 0) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return FileKind::NotOurs;
    const std::uint32_t id = (std::uint32_t(header[68]) << 24) | (std::uint32_t(header[69]) << 16) |
                             (std::uint32_t(header[70]) << 8) | std::uint32_t(header[71]);
    return id == DataFileApplicationId ? FileKind::Ours : FileKind::NotOurs;
}

CommittedStamp LookedAtFile::stamp(bool* writeAheadLog) const
{
    CommittedStamp stamp;
    if (writeAheadLog)
        *writeAheadLog = false;
    if (found_ != Found::Open)
        return stamp;
    // The status by name belongs to the file read only while the name still leads to it: the file
    // layer compares the two after the read.
    struct stat st {};
    unsigned char header[10]; // bytes 18 to 27: the versions at 18 and 19, the counter at 24
    int moved = 1;
    if (::stat(name_, &st) != 0 || !read(header, sizeof header, 18) ||
        file_->pMethods->xFileControl(file_, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return stamp;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changes = std::uint32_t(header[6]) << 24 | std::uint32_t(header[7]) << 16 |
                    std::uint32_t(header[8]) << 8 | std::uint32_t(header[9]);
    stamp.valid = true;
    if (writeAheadLog)
        *writeAheadLog = header[0] == 2 || header[1] == 2;
    return stamp;
}

CommittedStamp committedStamp(const std::string& path)
{
    return LookedAtFile(path).stamp();
}

} // namespace rt
