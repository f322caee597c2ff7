// A query over one table's data file: one SQL statement, given as text at run time, whose rows fill
// the table's record buffer column by column (a result column fills the field whose column in the
// file has its name, in any letter case; other columns are passed over). The statement may only
// read, and only the table's own data file: SQLite itself judges it while preparing it, so a
// second statement, a write, an ATTACH, a PRAGMA or a read of another file is refused with 80.
//
//   rt::TableQuery q(devices);
//   if (q.open("SELECT * FROM AA15 WHERE ID > 10 ORDER BY NAME") == 0)
//       while (q.next() == 0) ... devices.record() ...
#pragma once

#include <memory>
#include <string_view>

#include "runtime/data/data_errors.h"

namespace rt {

class TableCopy;

class TableQuery {
public:
    explicit TableQuery(TableCopy& table);
    ~TableQuery();
    TableQuery(const TableQuery&) = delete;
    TableQuery& operator=(const TableQuery&) = delete;

    // Prepares the statement and stands before its first row: 0; 37 when the table is not open;
    // 80 when the text is not one statement that only reads the table's file; SQLite's error
    // (as the platform's number, 90 for a statement it does not understand) otherwise.
    int open(std::string_view statement);
    void close();
    bool isOpen() const;

    int next();     // 33 past the last row
    int previous(); // 33 before the first

    const DataError& lastError() const { return error_; }

private:
    struct Impl;
    int fail(int code, const std::string& detail = {});

    TableCopy& table_;
    std::unique_ptr<Impl> impl_;
    DataError error_;
};

} // namespace rt
