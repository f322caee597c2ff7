// A disk that fills up, for tests: while a FullDisk lives, SQLite's default file system is one over
// the real one whose files under a folder cannot grow past a size: a write beyond it answers
// SQLITE_FULL, as a full disk answers SQLite. Connections opened before keep the real one.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace rt::testing {

// Puts a forwarding layer between SQLite and its default file system. The constructor fills a
// table of file system functions and registers it as the default; open() then gives each file a
// method table that passes calls to the real file, and only xWrite may refuse. The functions share
// one static State, so one FullDisk may live at a time: a second would take the first's table as
// the real one, and its calls would forward to themselves.
class FullDisk {
public:
    // Files whose path starts with folder take no byte beyond room.
    FullDisk(std::string folder, sqlite3_int64 room)
    {
        state().folder = std::move(folder);
        state().room = room;
        // Looked up before ours is registered, while the default is still the real one.
        state().real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& vfs = state().vfs;
        std::memset(&vfs, 0, sizeof vfs);
        vfs.iVersion = 2;
        // SQLite allocates this many bytes for each file it opens, so the size covers our File and
        // the real file behind it: with a File of 16 bytes and a real one of 120, 136.
        vfs.szOsFile = int(sizeof(File)) + state().real->szOsFile;
        vfs.mxPathname = state().real->mxPathname;
        vfs.zName = "yarven-full-disk";
        vfs.xOpen = open;
        vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
            return state().real->xDelete(state().real, name, sync);
        };
        vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return state().real->xAccess(state().real, name, flags, out);
        };
        vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return state().real->xFullPathname(state().real, name, n, out);
        };
        vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) {
            return state().real->xRandomness(state().real, n, out);
        };
        vfs.xSleep = [](sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); };
        vfs.xCurrentTime = [](sqlite3_vfs*, double* t) {
            return state().real->xCurrentTime(state().real, t);
        };
        vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return state().real->xGetLastError(state().real, n, out);
        };
        // SQLite looks at this member only from iVersion 2 on.
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
            return state().real->xCurrentTimeInt64(state().real, t);
        };
        sqlite3_vfs_register(&vfs, 1);
    }
    ~FullDisk()
    {
        sqlite3_vfs_unregister(&state().vfs);
        // Registering a file system that is already registered only makes it the default again.
        sqlite3_vfs_register(state().real, 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct State {
        std::string folder;
        sqlite3_int64 room = 0;
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        sqlite3_io_methods methods{};
    };
    // SQLite takes plain function pointers, which carry no object, so what they need is static. It
    // also outlives each FullDisk, as do the tables that SQLite points to.
    static State& state()
    {
        static State s;
        return s;
    }

    // Our file, the real one's storage right after it.
    struct File {
        sqlite3_file base;
        bool limited;
    };
    static sqlite3_file* real(sqlite3_file* f)
    {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = reinterpret_cast<File*>(f);
        // SQLite calls xClose on a file whose pMethods is set, even after a failed open; null
        // keeps it from closing a file that never opened.
        file->base.pMethods = nullptr;
        const int rc = state().real->xOpen(state().real, name, real(f), flags, outFlags);
        if (rc != SQLITE_OK)
            return rc;
        // A temporary file may come with a null name and is then not limited. The match is on the
        // text of the path from its first character.
        file->limited = name && std::string(name).rfind(state().folder, 0) == 0;
        sqlite3_io_methods& m = state().methods;
        // Version 1 has no shared memory or mapping methods, so file content is written through
        // xWrite.
        m.iVersion = 1;
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), out, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            // The end of the write counts, not the bytes added: with room 8192, 4096 bytes at 4096
            // end at 8192 and pass, while the same at 8192 are refused whole. Rewriting earlier
            // pages still works, and each file has the room to itself.
            if (reinterpret_cast<File*>(f)->limited && at + n > state().room)
                return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), data, n, at);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        m.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        file->base.pMethods = &m;
        return SQLITE_OK;
    }
};

} // namespace rt::testing
