// What the text and binary drivers share: opening, creating, closing and emptying a plain file with
// the data layer's error numbers, the open file with its path and access, and the last error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/data/data_errors.h"
#include "runtime/data/table_description.h"

namespace rt::files {

// Opens path for reading (and writing when writable), creating it empty when missing and create
// is set. 0, or 2 (missing), 3 (no such folder), 5 (no access).
int openFile(const std::string& path, bool writable, bool create, bool truncate, std::FILE*& file);

class PlainFile {
public:
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    const DataError& lastError() const { return error_; }

    // Opens the file (created empty when missing if the description says so); the mode's low
    // half-byte 0 is read-only. 0, or 2, 3, 5 as openFile, 52 when a file is open already.
    int open(std::string_view path, int mode = 0x42);
    // Creates the file empty (replacing it) and opens it for reading and writing.
    int create(std::string_view path);
    int close();
    // Removes every record: 5 when the file is read-only.
    int empty();

protected:
    explicit PlainFile(const TableDescription& description) : description_(description) {}
    ~PlainFile();

    // The read position after an open, a create or an empty.
    virtual void restart() = 0;

    int fail(int code);
    int ok();
    // Opens the file; the mode's low half-byte 0 is read-only. 52 when a file is open already.
    int openPlain(std::string_view path, int mode, bool createWhenMissing);
    // Creates the file empty (replacing it) for reading and writing.
    int createPlain(std::string_view path);
    int closePlain();
    // Empties the open file: 5 when it is read-only.
    int truncatePlain();
    // 0 when a file is open, else fails with "file not open".
    int needOpen();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    DataError error_;

private:
    const TableDescription& description_;
};

} // namespace rt::files
