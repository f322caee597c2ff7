// Blob fields of the library's tables (the object content ZOBJ:BOBJ, a job's Excel template
// ZSQ:BOBJ). Their content can be far larger than a record field holds, so it is kept beside the
// table in the same data file (the table's name inside the file followed by "_BLOB"), in parts,
// tied to the record's position. Reads and writes act at once on the open table's current record,
// inside the caller's transaction when one runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace lib {

// The content of blob `number` of the table's current record, byte for byte (empty when it has
// none). 0 or the data error.
int readBlob(rt::TableCopy& table, int number, std::string& bytes);
// Replaces it; an empty content empties it. 0 or the data error.
int writeBlob(rt::TableCopy& table, int number, std::string_view bytes);
// Removes every blob of the record at rowid (after the record was deleted, or before a new record
// takes a rowid that a deleted one had).
int eraseBlobs(rt::TableCopy& table, std::int64_t rowid);

} // namespace lib
