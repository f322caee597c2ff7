/*
 * Stores byte contents of any length as numbered rows of base64 text in a side table next to the
 * owner table. Each public function opens that side table through a BlobParts object for the
 * length of the call. Writing removes the old rows, then encodes and cuts the new content; reading
 * joins the rows in key order and decodes them once. Rows are found by the owner's record id, so a
 * record must have its id before anything can be written for it.
 */
#include "library/stores/blob_store.h"

#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"

#include <QByteArray>

namespace lib {
namespace {

// 60000 characters carry 45000 bytes. A content of 100000 bytes encodes to 133336 characters and
// takes three parts: 60000, 60000 and 13336.
constexpr int PartChars = 60000; // base64 characters per part

// Built once, on first use. The key runs over row, number and part in that order, which puts the
// parts of one blob side by side and in sequence; walk depends on this.
const rt::TableDescription& blobTable()
{
    static const rt::TableDescription t = [] {
        rt::TableDescription d;
        d.label = "BLOB";
        d.prefix = "BLB";
        d.createWhenMissing = true;
        d.fields = {{"BLB:ROW", rt::FieldType::Long, 0, 0},
                    {"BLB:NUM", rt::FieldType::Long, 0, 0},
                    {"BLB:PART", rt::FieldType::Long, 0, 0},
                    {"BLB:DATA", rt::FieldType::CString, PartChars + 1, 0}};
        rt::KeyDescription key;
        key.label = "BLB:KROW";
        key.unique = true;
        key.components = {{0, false}, {1, false}, {2, false}};
        d.keys.push_back(key);
        return d;
    }();
    return t;
}

// Field positions in blobTable's list. The order here, in that list and in the key's components
// must stay the same.
enum { Row, Num, Part, Data };

// The blob table beside an open table, opened in the table's own session.
class BlobParts {
public:
    // Sharing the owner's session puts the parts under the owner's transaction. A constructor
    // cannot return a failure, so callers must check error() before they use the parts.
    explicit BlobParts(rt::TableCopy& owner) : parts_(blobTable(), owner.session())
    {
        if (!owner.isOpen()) {
            error_ = rt::DataErr::FileNotOpen;
            return;
        }
        error_ = parts_.open(owner.path(), owner.nameInFile() + "_BLOB", rt::OpenMode::Shared);
    }
    ~BlobParts()
    {
        if (parts_.isOpen())
            parts_.close();
    }
    int error() const { return error_; }
    rt::TableCopy& parts() { return parts_; }

    // Reads the parts of (row, number) in order; calls take(part) for each.
    template <class F> int walk(std::int64_t row, int number, F take)
    {
        rt::Record& r = parts_.record();
        r.clear();
        r.setInteger(Row, row);
        r.setInteger(Num, number);
        // Stored parts count from 1, so 0 places the read just before the first one.
        r.setInteger(Part, 0);
        if (int e = parts_.setAtBuffer(0))
            return e;
        for (;;) {
            const int e = parts_.next();
            if (e == rt::DataErr::RecordNotAvailable)
                return 0;
            if (e)
                return e;
            // The read has overwritten the buffer, so it is compared with the arguments; a
            // different row or number means this blob's parts are over.
            if (r.integer(Row) != row || r.integer(Num) != number)
                return 0;
            // A result other than 0 from take ends the walk and is passed on. The record just read
            // stays current, which erase uses to delete it.
            if (int e2 = take())
                return e2;
        }
    }

    int erase(std::int64_t row, int number)
    {
        // Each round deletes the first part left. Three parts take four walks, the last of which
        // finds nothing and ends the loop.
        for (;;) {
            // Reads from the start each time: a delete leaves the read position by value.
            bool found = false;
            int e = walk(row, number, [&] {
                found = true;
                return 1;
            });
            if (e != 1 && e != 0)
                return e;
            if (!found)
                return 0;
            if (int d = parts_.erase())
                return d;
        }
    }

private:
    rt::TableCopy parts_;
    int error_ = 0;
};

} // namespace

int readBlob(rt::TableCopy& table, int number, std::string& bytes)
{
    bytes.clear();
    // Without a current record the content is empty and that is no error; writeBlob, in contrast,
    // refuses.
    if (table.recordId() == 0)
        return 0;
    BlobParts b(table);
    if (b.error())
        return b.error();
    QByteArray encoded;
    const int e = b.walk(table.recordId(), number, [&] {
        encoded.append(QByteArray::fromStdString(b.parts().record().text(Data)));
        return 0;
    });
    if (e)
        return e;
    // The parts are joined before decoding, so the result does not depend on where the text was
    // cut.
    const QByteArray raw = QByteArray::fromBase64(encoded);
    bytes.assign(raw.constData(), std::size_t(raw.size()));
    return 0;
}

int writeBlob(rt::TableCopy& table, int number, std::string_view bytes)
{
    if (table.recordId() == 0)
        return rt::DataErr::RecordNotFound;
    BlobParts b(table);
    if (b.error())
        return b.error();
    const std::int64_t row = table.recordId();
    // The old parts go first: the key is unique, so new parts would collide with them, and a
    // shorter content would leave old ones at its end. No transaction starts here; undoing a
    // half-done write is up to the caller's.
    if (int e = b.erase(row, number))
        return e;
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
    rt::Record& r = b.parts().record();
    // Empty content encodes to nothing, so the loop adds no row and the blob simply has no parts.
    for (qsizetype at = 0, part = 1; at < encoded.size(); at += PartChars, ++part) {
        r.clear();
        r.setInteger(Row, row);
        r.setInteger(Num, number);
        r.setInteger(Part, part);
        r.setText(Data, encoded.mid(at, PartChars).toStdString());
        if (int e = b.parts().add())
            return e;
    }
    return 0;
}

// Takes the row id as an argument because the record may already be gone from the table.
int eraseBlobs(rt::TableCopy& table, std::int64_t rowid)
{
    if (rowid == 0)
        return 0;
    BlobParts b(table);
    if (b.error())
        return b.error();
    // Covers the numbers 1 and 2 that LibraryBlobFieldByName hands out; a further number needs a
    // higher limit here. A number without parts costs one read and is no error.
    for (int number = 1; number <= 2; ++number)
        if (int e = b.erase(rowid, number))
            return e;
    return 0;
}

} // namespace lib
