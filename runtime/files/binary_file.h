// The binary block driver: a file of fixed-length raw records without a header. A record's fields
// lie one after another as the platform laid them out: BYTE 1 byte, SHORT 2, LONG 4 (little-endian),
// REAL an 8-byte double, DATE day, month and a two-byte year, TIME hundredths, seconds, minutes and
// hours, DECIMAL(n,p) n/2+1 bytes of packed digits with the sign in the last half-byte, STRING(n)
// n bytes of Windows-1251 blank-padded, CSTRING(n) n bytes ending in a zero. The raw bytes of the
// current record are there too, for files that are not records at all (a file copied in blocks).
//
//   rt::BinaryFile blocks(tdos1Table);          // records of 8263 bytes
//   blocks.open(tempFolder + "TDOS1.BIN");
//   blocks.record().setText(1, "строка");
//   blocks.add();
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/data/record_buffer.h"
#include "runtime/files/file_open.h"

namespace rt {

class BinaryFile final : public files::PlainFile {
public:
    // recordLength 0: the description's record length.
    explicit BinaryFile(const TableDescription& description, std::size_t recordLength = 0);

    Record& record() { return record_; }
    std::size_t recordLength() const { return length_; }

    int setStart();
    int next();                                      // 33 past the last record
    int get(std::int64_t number);                    // the record of that number (1 the first); 35 when none
    std::int64_t number() const { return current_; } // of the record just read or written, 0 none
    int add();                                       // appends the record
    int put();                                       // writes the current record back in its place
    std::int64_t records(); // whole and partial records in the file

    // The raw bytes of the current record. A read of the file's last, shorter block leaves only the
    // bytes that were there; add() and put() write the bytes as they are after the fields are
    // encoded into them unless raw writing is on.
    std::string& bytes() { return bytes_; }
    void setRawWrites(bool raw) { raw_ = raw; }

private:
    void restart() override;
    int readAt(std::int64_t number, int missing);
    int writeAt(std::int64_t number);
    void decode();
    void encode();

    Record record_;
    std::size_t length_;
    bool raw_ = false;
    std::int64_t next_ = 1;
    std::int64_t current_ = 0;
    std::string bytes_;
};

} // namespace rt
