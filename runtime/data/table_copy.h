// A table copy: what one owner (a program thread) has of a table: its record buffer, its read
// position, its open state and open count, its change-watch state. Every call returns 0 or the
// platform's error number, which lastError() keeps with the driver's detail.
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

// Creates the data file at path when it is missing, and every listed table that the file does not
// hold yet, all in one transaction: a new data file costs one set of disk syncs instead of one per
// table. 0 or the error of the open (as TableCopy::open) or of the writes.
// error, when given, takes the error with the driver's detail.
int createTables(DataSession& session, std::string_view path, const std::vector<TableInFile>& tables,
                 DataError* error = nullptr);

class TableCopy;

// A range of a number field (integers, DATE, TIME) for a selection of rows: from low to high inclusive, or 0
// as well when orZero is set.
struct FieldRange {
    int field = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool orZero = false;
};

// Which rows a selection keeps: those whose fields lie within every range; with a parent, the rows
// whose field link equals (letter case aside) the non-blank field parentLink of a row of the parent
// that lies within every range (the ranges then are on the parent's fields).
struct RowSelection {
    std::vector<FieldRange> ranges;
    const TableCopy* parent = nullptr;
    int parentLink = -1;
    int link = -1;
};

// The fields of periods for tidyPeriods: rows of one group hold exactly the same text in group;
// each is a period from start to end (0 while it is open) of days days, marked as out of use when
// mark is not blank, for the text reason. key: the order in which the periods are read backwards.
struct PeriodFields {
    int key = 0;
    int group = 0, start = 0, end = 0, days = 0, mark = 0, reason = 0;
};

struct PeriodChanges {
    std::int64_t deleted = 0;
    std::int64_t closed = 0;
};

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
    // file and the table are created when missing if the description says so. Errors: 2 missing,
    // 3 no such folder, 5 no access, 36 not a data file of this system, 47 the stored table has
    // another layout, 52 already open. The sharing half-byte of mode is accepted and not enforced:
    // SQLite's own locking keeps concurrent writers apart.
    int open(std::string_view path, std::string_view nameInFile = {}, int mode = 0x42);
    // As open, creating the file and the table when missing whatever the description says.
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

    // Adds every row of source (a table of the same layout, open in the same session) in one
    // statement of the database, each keeping its position in the file order: for a table made
    // empty for them, which then takes the rows as they are stored, keys and all. Inside the
    // session's running transaction when there is one; otherwise all rows or none. 0, or the error
    // (40 on a duplicate key or position: nothing was added). added: how many rows. For the
    // program's own files only: a file from outside goes through appendRowsOf, so that this file
    // builds its own key entries.
    int addRowsOf(const TableCopy& source, std::int64_t* added = nullptr);
    // As addRowsOf, only the rows of source that the selection keeps (its parent open in the same
    // session), each keeping its position in the file order. added: how many rows.
    int addRowsOf(const TableCopy& source, const RowSelection& selection, std::int64_t* added = nullptr);
    // Adds every row of source (a table of the same layout, open in the same session) in one
    // statement, after this table's rows and in source's file order, each as a new record: as add()
    // of each in turn would when none is refused, a text longer than its field cut to the field's
    // characters as the record buffer cuts it. Values that do not fit their fields (see unfitRows)
    // are not looked at: a source that holds them is copied record by record. All rows or none (40 on a
    // duplicate unique key: nothing was added). added: how many rows.
    int appendRowsOf(const TableCopy& source, std::int64_t* added = nullptr);
    // Whether every row of source (as for appendRowsOf) has a row of its own here that holds exactly
    // the same value in every field and the same value of key: either the row of the same position,
    // or, when no two rows of source are alike, the row found through the key's index. 0 or the
    // error.
    int holdsRowsOf(const TableCopy& source, int key, bool* holds);

    // Sets of texts for the running transaction, named by set, in the session. gatherValues adds
    // to set the values of field (trailing blanks aside, blank ones never) of this table's rows;
    // with nonBlank, only of rows whose field nonBlank is not blank; with test, only of rows whose
    // field test has its value in the set onlyIn (added: how many values were new to the set).
    // eraseValuesIn deletes, in one statement, the rows whose field has its value in set (removed:
    // how many). emptyValues makes set, or empties it: the first call for each set. 0 or the error.
    int gatherValues(const std::string& set, int field, int nonBlank = -1, int test = -1,
                     const std::string& onlyIn = {}, std::int64_t* added = nullptr);
    int eraseValuesIn(int field, const std::string& set, std::int64_t* removed = nullptr);
    // Whether eraseValuesIn would delete a row: one whose field has its value in set; or the error.
    DataResult<bool> holdsValuesIn(int field, const std::string& set);
    int emptyValues(const std::string& set);

    // Tidies the periods as a walk over them in key's order read backwards would, in statements:
    // each row is judged by the next one of the same group. An open marked period goes when the
    // next is marked too for the same reason, stays when the reason differs, and otherwise is
    // closed the day before the next starts, its days counted again and its end raised to its
    // start when it would fall before it (the record written back, its revision moved). Any other
    // period goes when the next starts before it ends, or both start the same day with different
    // ends. All or nothing; 80 (nothing written) when only the walk can tell the outcome: a closed
    // period's new key values could meet another row's in a unique key, or a field is a DECIMAL.
    int tidyPeriods(const PeriodFields& fields, PeriodChanges* changes);

    // What a file of another program, or a damaged one, may hold against its layout record. The
    // table's real columns in its file must be the ones the description makes, with their types:
    // 0, or 47 when one is missing, another or of another type. Of a table whose columns passed,
    // unfitRows counts the rows of which a value does not fit its field (text in a number or date
    // field, a number out of its type's range, anything but a text in a text field), reading every
    // row and every value of the table, so that a table it counts is a table that reads whole; and
    // readFits tells whether the record read last is free of such values: either would read as 0 or
    // blank instead. 0 or the error.
    int checkColumns();
    DataResult<std::int64_t> unfitRows();
    bool readFits() const;
    // Whether the table's stored records and key entries are sound, by SQLite's integrity check of
    // the table and its indexes: 0, or 36 when they are damaged (a key entry missing, out of order
    // or holding other values than its record, a page that cannot be read). A table read in a key's
    // order must pass it first: read through damaged entries, records go missing or the reading
    // never comes to its end.
    int checkStored();

    const DataError& lastError() const { return error_; }

    struct Impl;

private:
    friend class DataView;
    // Takes the record from a row a view read, starting at column base.
    void loadRow(const std::vector<SqlValue>& row, int base);
    // Some fields from a row: (field, its column in the row) in the order of the fields; the
    // others blank. The record counts as read in part (see getFields).
    void loadSome(const std::vector<SqlValue>& row, int base, const std::vector<std::pair<int, int>>& taken);
    enum class Creation { AsDescribed, Always, Never };
    int openFile(std::string_view path, std::string_view nameInFile, int mode, Creation creation);
    int fail(int code, const std::string& detail = {});
    int writeAll(const std::string& text, std::int64_t* count);
    int refuseWrite(bool needsRecord);
    int refuseRowsOf(const TableCopy& source, std::int64_t* added);
    std::string keptCondition(const RowSelection& selection) const;
    int runRead(const std::string& text, std::int64_t* out = nullptr, std::string* outText = nullptr);
    const std::string& sqlName() const;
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
