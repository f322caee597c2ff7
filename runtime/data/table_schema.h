// How a table description becomes an SQLite table: column names, the stored layout signature, the
// CREATE statements, key orders and the conversion of field values to stored values.
//
// Storage: integers, DATE and TIME as INTEGER; REAL as REAL; DECIMAL(n,p) with n up to 18 as the
// INTEGER value * 10^p (exact and ordered), longer ones as TEXT; STRING and CSTRING as TEXT without
// trailing blanks, compared through the collations RU (blank-padded) and RU_NOCASE. Every table
// has the hidden column __rev, the record's revision for change-watching.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/keyset_reader.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_description.h"

namespace rt::schema {

constexpr int FirstFieldColumn = 2; // a row read is: rowid, __rev, the fields

// The columns of the fields, in order (made once per description and kept while its labels stay).
const std::vector<std::string>& columnNames(const TableDescription& d);
std::string signature(const TableDescription& d);
// The statements that create the table and its keys in schema.
std::string createSql(const TableDescription& d, const std::string& schema, const std::string& table);
// The same, and the table's layout recorded in the file's table list (neither changes what is
// there already).
std::string createAndListSql(const TableDescription& d, const std::string& schema, const std::string& table);
// The statement that adds a record to table (its SQL name), the fields' values bound as ?1, ?2, ...
// in the order of the fields.
std::string insertSql(const TableDescription& d, const std::string& table);
// "rowid, __rev, "A", "B", ..." with every column preceded by prefix ("t0." in a join).
std::string selectColumns(const TableDescription& d, const std::string& prefix = {});
// The condition of a key with "empty values left out"; empty otherwise.
std::string keyCondition(const TableDescription& d, int key, const std::string& prefix = {});
// The order of a key (or of the file for -1), with the rowid last unless the key is unique.
std::vector<OrderTerm> keyTerms(const TableDescription& d, int key, const std::string& prefix = {},
                                int firstColumn = 0);
// The SQL expression of a field in key orders and comparisons.
std::string fieldExpr(const TableDescription& d, int field, bool caseInsensitive,
                      const std::string& prefix = {});

// The type a field's column is declared with: INTEGER, REAL or TEXT.
const char* columnType(const FieldDescription& f);

// Whether a stored value fits its field, as a file of another program or a damaged one may break:
// a NULL stands for the empty value; a number field holds a number (a whole one in range of its type
// but for REAL), a text field holds a text. A value that does not fit reads as 0 or blank.
bool fits(const FieldDescription& f, const SqlValue& v);
// What the SQL function yarven_fit (see TableTransfer::unfitRows) checks each field's value
// against, one word a field in the order of the columns: "T" and the characters a text field keeps
// (-1: a DECIMAL stored as text, never cut), "R" a REAL, "I" and the range "low:high" of a whole number.
std::string fitRules(const TableDescription& d);
// The SQL expression that gives a fitting value of column as the record buffer would store it after
// reading it: a text up to its first NUL, cut to the field's characters, without trailing blanks;
// other values as they are.
std::string fittedValue(const FieldDescription& f, const std::string& column);

SqlValue storedValue(const FieldDescription& f, const Record::Slot& s);
void bindStored(sql::Statement& st, int index, const FieldDescription& f, const Record::Slot& s);
void loadStored(const FieldDescription& f, Record::Slot& s, const SqlValue& v);
// What loadStored gives for a NULL value: the field blank.
void loadBlank(const FieldDescription& f, Record::Slot& s);

} // namespace rt::schema
