// A data file on a slow disk, for tests of work that reads a whole file: while a SlowReads lives,
// every page this process reads from the named file takes the given time, as a file many times the
// size read from a slow disk would; other files and other processes read as fast as ever. It puts a
// file layer of its own under SQLite (the default one, wrapped), so that a test that copies the file
// shows how long the copy holds its read lock.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace rt::testing {

class SlowReads {
public:
    SlowReads(const std::string& file, std::chrono::microseconds perRead)
    {
        State& s = state();
        s.file = file;
        s.perRead = perRead;
        s.owner = ::getpid();
        if (!s.real) {
            s.real = sqlite3_vfs_find(nullptr);
            s.vfs = *s.real;
            s.vfs.zName = "yarven-slow-reads";
            s.vfs.szOsFile = int(sizeof(Wrapped)) + s.real->szOsFile;
            s.vfs.xOpen = open;
            s.vfs.pNext = nullptr;
        }
        sqlite3_vfs_register(&s.vfs, 1);
    }
    ~SlowReads()
    {
        // The layer stays registered for the files opened through it (kept connections among them),
        // reading fast from now on; new files go through the default layer again.
        state().file.clear();
        sqlite3_vfs_register(state().real, 1);
    }
    SlowReads(const SlowReads&) = delete;
    SlowReads& operator=(const SlowReads&) = delete;

private:
    struct State {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        std::string file;
        std::chrono::microseconds perRead{0};
        pid_t owner = 0;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    struct Wrapped {
        sqlite3_file base;
        bool slow;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->real(); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        State& s = state();
        auto* w = reinterpret_cast<Wrapped*>(file);
        std::memset(w, 0, sizeof(Wrapped));
        const int rc = s.real->xOpen(s.real, name, w->real(), flags, outFlags);
        if (rc != SQLITE_OK || !w->real()->pMethods) {
            w->base.pMethods = nullptr;
            return rc;
        }
        w->slow = name && (flags & SQLITE_OPEN_MAIN_DB) && s.file == name;
        w->base.pMethods = &methods;
        return rc;
    }
    static int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
    {
        const State& s = state();
        if (reinterpret_cast<Wrapped*>(f)->slow && !s.file.empty() && ::getpid() == s.owner)
            std::this_thread::sleep_for(s.perRead);
        return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    }
    // Pages are never mapped: every one of them is read.
    static int fetch(sqlite3_file*, sqlite3_int64, int, void** page)
    {
        *page = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    static inline const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        read,
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
        fetch,
        unfetch,
    };
};

} // namespace rt::testing
