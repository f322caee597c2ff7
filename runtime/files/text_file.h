// The text file driver: a file read or written line by line, one line a record, the text in
// Windows-1251 on disk and UTF-8 in the record buffer. The record's first text field holds the
// line (blank-padded as its field is); adding appends the line, clipped, with CR LF.
//
//   rt::TextFile lines(xasciTable);            // one field XAS:S STRING(4000)
//   lines.open("/tmp/in.xml", rt::OpenMode::ReadOnly | rt::OpenMode::DenyNone);
//   while (lines.next() == 0) use(lines.record().text(0));
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/data/record_buffer.h"
#include "runtime/files/file_open.h"

namespace rt {

class TextFile final : public files::PlainFile {
public:
    explicit TextFile(const TableDescription& description);

    Record& record() { return record_; }

    int setStart();         // the next read returns the first line
    int next();             // the next line; 33 past the last
    int add();              // appends the record's line
    std::int64_t records(); // number of lines

    // Position of the line just read (its byte offset as text) and a read of the line there.
    std::string position() const;
    int getAt(std::string_view position);

private:
    void restart() override;
    int readLineAt(std::int64_t offset);

    Record record_;
    int field_ = -1;               // the text field that holds the line
    std::int64_t readOffset_ = 0;  // where the next line starts
    std::int64_t lineOffset_ = -1; // where the line just read starts
};

} // namespace rt
