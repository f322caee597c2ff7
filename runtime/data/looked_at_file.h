// A data file looked at by the data layer itself (what kind of file it is, what its header says, its
// committed stamp) without a descriptor of the program's own.
//
// The database's locks are record locks of the operating system: they belong to the process and the
// file, and closing any descriptor of the file drops all of them, a write lock that another
// connection of the process holds in the middle of its transaction included. So a data file is
// never opened beside the database's connections: it is looked at by name (stat), and its bytes are
// read through SQLite's own file layer, which keeps the descriptor of a file closed while the
// process holds locks on it until those locks are gone.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/data/committed_stamp.h"

struct sqlite3_file;

namespace rt {

// Marks a SQLite database as one of this system's data files ("YRV1").
inline constexpr std::uint32_t DataFileApplicationId = 0x59525631;

// What the first bytes of an existing file say about it.
enum class FileKind { Ours, Empty, NotOurs, Unreadable };

class LookedAtFile {
public:
    // What a look found at the path.
    enum class Found {
        Nothing,    // no file there (or its folder cannot be searched)
        NotRegular, // a folder, a pipe, a device: never opened
        Unreadable, // a file that cannot be opened for reading
        Open,       // a file, open for reading until the look ends
    };

    LookedAtFile() = default;
    explicit LookedAtFile(const std::string& path) { look(path); }
    ~LookedAtFile() { close(); }
    LookedAtFile(const LookedAtFile&) = delete;
    LookedAtFile& operator=(const LookedAtFile&) = delete;

    // Looks at the file at path afresh: its status by name first, and only a regular file is opened.
    Found look(const std::string& path);
    Found found() const { return found_; }

    // The file's kind by its header: Unreadable unless it is open.
    FileKind kind() const;
    // The committed stamp of the file opened: empty when the file cannot be read, or when its path
    // names another file now. writeAheadLog, when given, says whether its header marks it as kept
    // with a write-ahead log (read and write versions 2) rather than the rollback journal.
    CommittedStamp stamp(bool* writeAheadLog = nullptr) const;

private:
    void close();
    bool read(void* bytes, int count, std::int64_t offset) const;

    Found found_ = Found::Nothing;
    const char* name_ = nullptr; // the full name the file was opened under, as SQLite's file layer keeps it
    sqlite3_file* file_ = nullptr;
};

} // namespace rt
