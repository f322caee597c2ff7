// The bulk statements of loads and unloads over the table of an open table copy: rows of another
// table copied in, sets of texts gathered and deleted by, periods tidied, a file of another program
// checked whole. Each call is one or a few statements of the database over the whole table, not a
// walk record by record; the copy stays the record cursor. A transfer holds nothing but its copy:
// make one where it is needed. Its errors are the copy's: every call returns 0 or the platform's
// error number, which the copy's lastError() keeps with the driver's detail. A write leaves the copy
// without a current record.
//
//   rt::TableTransfer(target).appendRowsOf(source, &added);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/data_result.h"

namespace rt {

class TableCopy;
struct DataError;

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

class TableTransfer {
public:
    // The statements work on table's table (open, or they answer 37).
    explicit TableTransfer(TableCopy& table) : t_(table) {}

    TableCopy& table() const { return t_; }
    const DataError& lastError() const;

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
    // duplicate unique key: nothing was added). added: how many rows. textsFit: unfitRows found no
    // text of source to cut, so that the values go across as they are.
    int appendRowsOf(const TableCopy& source, std::int64_t* added = nullptr, bool textsFit = false);
    // Whether every row of source (as for appendRowsOf) has a row of its own here that holds exactly
    // the same value in every field and the same value of key: either the row of the same position,
    // or, when no two rows of source are alike, the row found through the key's index. 0 or the
    // error.
    int holdsRowsOf(const TableCopy& source, int key, bool* holds);

    // Sets of texts for the running transaction, named by set, in the session. gatherValues adds
    // to set the values of field as the record buffer reads them (a text up to its first NUL and
    // no longer than its field; trailing blanks aside, blank ones never) of this table's rows, so
    // that a set gathered from a file to be loaded holds the values its records are stored with;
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
    // each row is judged by the next one of the same group by judgePeriod (period_rule.h), and a
    // period closed has its record written back (its revision moved). All or nothing; 80 (nothing
    // written) when only the walk can tell the outcome: a closed period's new key values could meet
    // another row's in a unique key, or a field is a DECIMAL.
    int tidyPeriods(const PeriodFields& fields, PeriodChanges* changes);

    // What a file of another program, or a damaged one, may hold against its layout record. The
    // table's real columns in its file must be the ones the description makes, with their types:
    // 0, or 47 when one is missing, another or of another type. Of a table whose columns passed,
    // unfitRows counts the rows of which a value does not fit its field (text in a number or date
    // field, a number out of its type's range, anything but a text in a text field), reading every
    // row and every value of the table, so that a table it counts is a table that reads whole (the
    // copy's readFits tells the same of the record read last): either would read as 0 or blank
    // instead. 0 or the error. uncut: of the rows that fit, how many hold a text that add() would
    // store otherwise (longer than its field, with trailing blanks or a NUL).
    int checkColumns();
    DataResult<std::int64_t> unfitRows(std::int64_t* uncut = nullptr);
    // Whether the table's stored records and key entries are sound, by SQLite's integrity check of
    // the table and its indexes: 0, or 36 when they are damaged (a key entry missing, out of order
    // or holding other values than its record, a page that cannot be read). A table read in a key's
    // order must pass it first: read through damaged entries, records go missing or the reading
    // never comes to its end.
    int checkStored();

private:
    // The parts of tidyPeriods: whether the statements can stand for the walk on this table; the
    // periods read and judged, the verdicts kept in a temporary table; whether a closed period's new
    // key values would meet another row's; the verdicts written.
    int refuseTidy(const PeriodFields& fields);
    int judgeStoredPeriods(const PeriodFields& fields);
    int closedMeetOthers(const PeriodFields& fields, bool* meet);
    int applyVerdicts(const PeriodFields& fields, PeriodChanges* changes);

    int refuseRowsOf(const TableCopy& source, std::int64_t* added);
    std::string keptCondition(const RowSelection& selection) const;
    // Runs a statement that writes no data file; with out, the statement's first number; with
    // outText, its first value as text (empty when it gives no row).
    int runRead(const std::string& text, std::int64_t* out = nullptr, std::string* outText = nullptr);
    // Runs one statement that writes this table, with its changes counted into count.
    int writeAll(const std::string& text, std::int64_t* count);
    const std::string& sqlName() const;
    static const std::string& sqlNameOf(const TableCopy& table);
    int fail(int code, const std::string& detail = {});
    int failSqlite(int rc);
    int ok();

    TableCopy& t_;
};

} // namespace rt
