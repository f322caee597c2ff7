// The text file driver: a file read or written line by line, one line a record, the text in
// Windows-1251 on disk and UTF-8 in the record buffer. The record's first text field holds the
// line (blank-padded as its field is); adding appends the line, clipped, with CR LF, and each line
// is on disk when add() returns, at the end of the file as it then is.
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

    int setStart(); // the next read returns the first line
    int next();     // the next line; 33 past the last
    int add();      // appends the record's line
    // Appends the line as add() appends it from the record (cut to the field's width, clipped),
    // without going through the record's blank-padded field.
    int addLine(std::string_view line);
    // For a file no one else reads while it is written (a report's own output): appended lines stay
    // in the stream's buffer and reach the disk when the file is closed or read, and an append
    // after an append needs no seek to the end.
    void setWriteBehind(bool on) { writeBehind_ = on; }
    std::int64_t records(); // number of lines

    // Position of the line just read (its byte offset as text) and a read of the line there.
    std::string position() const;
    int getAt(std::string_view position);

private:
    void restart() override;
    int readLineAt(std::int64_t offset);
    int append(std::string_view clipped);

    Record record_;
    int field_ = -1;               // the text field that holds the line
    std::int64_t readOffset_ = 0;  // where the next line starts
    std::int64_t lineOffset_ = -1; // where the line just read starts
    bool writeBehind_ = false;
    bool atEnd_ = false; // write-behind: the stream stands at the end after an append
};

} // namespace rt
