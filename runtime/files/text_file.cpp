/*
 * Reads and appends lines through one C stream. The place of the next read is kept as a byte
 * offset apart from the stream's own position, so appending and counting do not disturb reading.
 * Reads by order and by position meet in readLineAt(), and both ways of adding meet in append().
 * Whatever moves the stream must clear atEnd_, or a later append could skip its seek and write in
 * the wrong place.
 */
#include "runtime/files/text_file.h"

#include "runtime/files/file_open.h"
#include "runtime/values/text.h"

namespace rt {

TextFile::TextFile(const TableDescription& description) : PlainFile(description), record_(description)
{
    // With no text field the index stays -1: reads still advance but leave the record alone, and
    // appends write empty lines.
    for (std::size_t i = 0; i < description.fields.size(); ++i) {
        const auto t = description.fields[i].type;
        if (isText(t)) {
            field_ = int(i);
            break;
        }
    }
}

void TextFile::restart()
{
    readOffset_ = 0;
    lineOffset_ = -1;
    atEnd_ = false;
}

int TextFile::setStart()
{
    if (const int e = needOpen())
        return e;
    readOffset_ = 0;
    return ok();
}

int TextFile::readLineAt(std::int64_t offset)
{
    atEnd_ = false;
    if (std::fseek(file_, long(offset), SEEK_SET) != 0)
        return fail(DataErr::RecordNotAvailable);
    std::string bytes;
    // The first byte tells the end of the file from an empty line, which starts with a line feed.
    // The offsets change only after this check, so a failed read leaves the reading place and
    // position() as they were.
    int c = std::getc(file_);
    if (c == EOF)
        return fail(DataErr::RecordNotAvailable);
    while (c != EOF && c != '\n') {
        bytes += char(c);
        c = std::getc(file_);
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    lineOffset_ = offset;
    readOffset_ = std::int64_t(std::ftell(file_));
    if (field_ >= 0)
        record_.setText(field_, cp1251ToUtf8(bytes));
    return ok();
}

int TextFile::next()
{
    if (const int e = needOpen())
        return e;
    return readLineAt(readOffset_);
}

int TextFile::add()
{
    return append(field_ >= 0 ? clip(record_.slot(field_).s) : std::string_view());
}

int TextFile::addLine(std::string_view line)
{
    if (field_ < 0)
        return append({});
    const FieldDescription& f = record_.description().fields[std::size_t(field_)];
    // As the record's field would hold it: STRING(n) n characters, CSTRING(n) n - 1.
    const std::size_t chars = f.type == FieldType::String ? f.size : (f.size > 0 ? f.size - 1u : 0u);
    // Cutting comes before clipping, as in the record: for STRING(4), "ab  cd" is cut to "ab  "
    // and clipped to "ab". The other order would leave the two blanks.
    return append(clip(line.substr(0, firstCharsLength(line, chars))));
}

int TextFile::append(std::string_view clipped)
{
    if (const int e = needOpen())
        return e;
    if (readOnly_)
        return fail(DataErr::AccessDenied);
    std::string line = utf8ToCp1251(clipped);
    line += "\r\n";
    // Writing behind, a stream that appended last stands at the end already; seeking or reading
    // later flushes it (the C library's rule between a write and a read).
    if (!(writeBehind_ && atEnd_) && std::fseek(file_, 0, SEEK_END) != 0)
        return fail(DataErr::AccessDenied);
    // Cleared before writing, so that after a failed write the next append seeks to the end
    // afresh.
    atEnd_ = false;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
        (!writeBehind_ && std::fflush(file_) != 0))
        return fail(DataErr::AccessDenied);
    atEnd_ = writeBehind_;
    return ok();
}

std::int64_t TextFile::records()
{
    if (!file_) {
        fail(DataErr::FileNotOpen);
        return 0;
    }
    atEnd_ = false;
    std::fseek(file_, 0, SEEK_SET);
    std::int64_t lines = 0;
    // Starting as a line feed makes an empty file count 0 lines.
    int last = '\n';
    for (int c; (c = std::getc(file_)) != EOF; last = c)
        lines += c == '\n';
    if (last != '\n')
        ++lines; // a last line without its line end
    ok();
    return lines;
}

std::string TextFile::position() const
{
    return lineOffset_ < 0 ? std::string() : std::to_string(lineOffset_);
}

int TextFile::getAt(std::string_view position)
{
    if (const int e = needOpen())
        return e;
    if (position.empty())
        return fail(DataErr::RecordNotFound);
    const std::int64_t offset = std::strtoll(std::string(position).c_str(), nullptr, 10);
    const int e = readLineAt(offset);
    // Past the end, a read by position reports a record not found, while next() reports that no
    // more are available.
    return e == DataErr::RecordNotAvailable ? fail(DataErr::RecordNotFound) : e;
}

} // namespace rt
