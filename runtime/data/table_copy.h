// A table copy: what one owner (a program thread) has of a table: its record buffer, its read
// position, its open state and open count, its change-watch state. Every call returns 0 or the
// platform's error number, which lastError() keeps with the driver's detail. The statements over a
// whole table that loads and unloads run (rows copied, sets of values, periods tidied, a foreign
// file checked) are TableTransfer's (table_transfer.h): the copy is the record cursor.
//
// Keys are given by their index in the description; -1 means the file order (the record's rowid).
//
//   rt::DataSession session;
//   rt::TableCopy users(userTable, session);
//   users.open("/data/USER_MT.TPS", "ZUSER", rt::OpenMode::Shared);
//   users.record().setInteger(0, 3);            // ZUS:NUM
//   users.setAtBuffer(0);                       // SET(ZUS:KNUM, ZUS:KNUM)
//   while (users.next() == 0 && users.record().integer(0) == 3) { ... }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/data_errors.h"
#include "runtime/data/data_result.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_description.h"

namespace rt {

class DataSession;
class DataView;
struct ReaderPlace;
struct SqlValue;
namespace sql {
class Statement;
}

// A table for createTables: its description and its name inside the file (the description's when
// empty).
struct TableInFile {
    const TableDescription* description = nullptr;
    std::string nameInFile;
};

// Creates the data file at path when it is missing (a working data file never: 2), and every listed
// table that the file does not hold yet, all in one transaction: a new data file costs one set of disk syncs
// instead of one per table. 0 or the error of the open (as TableCopy::open) or of the writes. error, when
// given, takes the error with the driver's detail.
int createTables(DataSession& session, std::string_view path, const std::vector<TableInFile>& tables,
                 DataError* error = nullptr);

class TableCopy {
public:
    TableCopy(const TableDescription& description, DataSession& session);
    ~TableCopy();
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;

    const TableDescription& description() const { return desc_; }
    DataSession& session() const { return session_; }
    Record& record() { return record_; }
    const Record& record() const { return record_; }

    // Opens the table nameInFile (the description's when empty) inside the data file at path. The
    // file and the table are created when missing if the description says so, a working data file
    // (setWorkingDataFiles) never, but one made when first needed until it has been there once: only
    // a table inside it. Errors: 2 missing,
    // 3 no such folder, 5 no access, 36 not a data file of this system, 47 the stored table has
    // another layout, 52 already open. The sharing half-byte of mode is accepted and not enforced:
    // SQLite's own locking keeps concurrent writers apart.
    int open(std::string_view path, std::string_view nameInFile = {}, int mode = 0x42);
    // As open, creating the file (but a working data file) and the table when missing whatever the
    // description says.
    int create(std::string_view path, std::string_view nameInFile = {});
    // As open, never creating the file or the table whatever the description says: 2 when either
    // is missing. For a look at what a folder holds that must leave it as it was.
    int openExisting(std::string_view path, std::string_view nameInFile = {}, int mode = 0x42);
    int close();
    bool isOpen() const;
    bool readOnly() const;
    const std::string& path() const { return path_; }
    const std::string& nameInFile() const { return name_; }
    // Nested opens as the table directory counts them for this owner.
    int& openCount() { return openCount_; }

    // Sequential reading in a key's order (or the file order for -1).
    // The order of sequential reads (a key, -1 the file order) and where its reader stands; put
    // back with setReadingPlace (after the table was closed and opened again, say).
    int readingOrder() const;
    std::shared_ptr<const ReaderPlace> readingPlace() const;
    int setReadingPlace(int key, const ReaderPlace& place);
    int setStart(int key = -1);                            // before the first record
    int setEnd(int key = -1);                              // after the last record
    int setAtBuffer(int key);                              // at the key value in the buffer
    int setAtPosition(int key, std::string_view position); // the next read returns that record
    int next();                                            // 33 past the last record
    int previous();                                        // 33 before the first record
    // As setAtBuffer, the reads that follow (either way) staying among the records whose first
    // `prefix` key values equal the buffer's (33 past them): the children of one parent, read
    // without reading ahead into the next parent's.
    int setRangeAtBuffer(int key, int prefix);
    // The pages of this table's data file that the session's connection keeps in memory, in KiB,
    // for as long as the file stays attached (SQLite's own default: 2,000 KiB). A transaction
    // that writes more than its cache holds writes pages out early, and before each such write
    // makes its journal durable: a bulk writer gives its file a larger cache. 0 or the error.
    int setFileCache(int kibibytes);
    // Rows the first sequential read after a positioning reads ahead: a list sets its page (and the
    // row at its edge) so that a page step reads no more than it shows; later reads double it. 0
    // (the default) reads 64. Rows beyond them are read as before: the hint never changes results.
    void setReadAhead(int rows) { readAhead_ = rows < 0 ? 0 : rows; }
    int readAhead() const { return readAhead_; }
    // Keeps the rows read ahead after the current record (read in the current order) through the
    // positionings that follow, until the next read: a setAtPosition back at that record then reads
    // on from them instead of asking the file again. For a list that found a record and fills its
    // page from it.
    void holdReadAhead();

    // Direct reads: the first record whose key equals the buffer's key value (35 when none), and
    // the record at a position taken by position() (35 when it is gone).
    int get(int key);
    int getAt(std::string_view position);
    // get() taking only the fields into the buffer (and every key's fields, so that positions stay
    // exact); the other fields are blank. For reads that show a few fields of a wide record: put()
    // refuses to write such a record (33) until it is read whole.
    int getFields(int key, const std::vector<int>& fields);
    // A key-only read: the key values of the first record in the key's order whose first prefix key
    // values equal the buffer's (as the key compares them) go into the buffer's key fields (35 when
    // there is none). The buffer's other fields, the current record and the reading place stay.
    int firstKeyValues(int key, int prefix);

    // Position of the current record in a key's order (or the file order for -1): an opaque text.
    std::string position(int key = -1) const;
    // The same into out, reusing its storage (a list filling row after row).
    void position(int key, std::string& out) const;
    // The current record's rowid; 0 when there is none.
    std::int64_t recordId() const { return rowid_; }

    // The records (those a key with "empty values left out" holds, for a key), or why they could not
    // be counted.
    DataResult<std::int64_t> count(int key = -1);

    // The next read watches its record: a put() of it then fails with 89 (and changes nothing) when
    // another connection has written it since.
    void watch() { watchNext_ = true; }

    int add();   // 40 on a duplicate unique key
    int put();   // writes the current record back
    int erase(); // deletes the current record; the read position stays where it was
    int empty(); // deletes every record

    // Whether the record read last holds only values that fit their fields (see
    // TableTransfer::unfitRows): a value that does not would read as 0 or blank instead.
    bool readFits() const;

    const DataError& lastError() const { return error_; }

    struct Impl;

private:
    friend class DataView;
    // The bulk statements over this copy's table, kept apart from the record cursor.
    friend class TableTransfer;
    // Takes the record from a row a view read, starting at column base.
    void loadRow(const std::vector<SqlValue>& row, int base);
    // Some fields from a row: (field, its column in the row) in the order of the fields; the
    // others blank. The record counts as read in part (see getFields).
    void loadSome(const std::vector<SqlValue>& row, int base, const std::vector<std::pair<int, int>>& taken);
    enum class Creation { AsDescribed, Always, Never };
    int openFile(std::string_view path, std::string_view nameInFile, int mode, Creation creation);
    int fail(int code, const std::string& detail = {});
    int refuseWrite(bool needsRecord);
    int takeFetched(int rc);
    void madeCurrent(std::int64_t rowid, std::int64_t rev, bool partial);
    void takeRow(const std::vector<SqlValue>& row, std::size_t base);
    std::string keyWhere(int key) const;
    int fetchByKey(int key, sql::Statement& st, int columns, std::vector<SqlValue>& into);
    int failSqlite(int rc);
    int ok();
    int readSequential(bool backward);
    // The process's count of writes to the table's file (0 when closed).
    std::uint64_t fileWrites() const;

    const TableDescription& desc_;
    DataSession& session_;
    Record record_;
    std::unique_ptr<Impl> impl_;
    std::string path_, name_;
    int mode_ = 0;
    int openCount_ = 0;
    int readAhead_ = 0;
    std::int64_t rowid_ = 0;
    std::int64_t rev_ = 0;
    bool watched_ = false;
    bool partial_ = false; // the current record was read in part: put() refuses to write it
    // The fields the last read in part took (and where from), and the record's writes() after it:
    // while the record stays read in part, the fields it left blank are blank still but for those
    // written since.
    std::vector<std::pair<int, int>> partTaken_;
    std::uint64_t partWrites_ = 0;
    std::vector<char> keyFields_; // by field: whether a key orders by it (made at the first read in part)
    bool watchNext_ = false;
    DataError error_;
};

} // namespace rt
