// A data file's committed state as the disk shows it, for what is kept while a file stays as it was.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// What the data file on disk is now: its identity, size and modification time, and the change counter
// in its header that SQLite moves at every commit that changed the file (the files keep a rollback
// journal). Two equal stamps mean no connection of any process committed a change in between. Empty
// when the file cannot be read.
struct CommittedStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0; // modified: nanoseconds
    std::uint32_t changes = 0;
    bool valid = false;
    bool operator==(const CommittedStamp&) const = default;
};
CommittedStamp committedStamp(const std::string& path);

} // namespace rt
