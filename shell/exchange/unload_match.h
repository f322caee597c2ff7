// How the year archive adds an unloaded table to the archive's table of the same layout: each
// record is matched with the stored one of the same key values, so that a second archive of a year
// keeps what the archive already holds and a record already there is not written twice.
#pragma once

#include <string>

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace shell {

// Every record of from into to, matched by the key (an index into the table's keys). The caller
// holds the transaction of to. False when a record could not be read or written: problem says why.
bool addMatched(rt::TableCopy& from, rt::TableCopy& to, int key, std::string& problem);

// Whether two records of the same layout hold the same value in every field.
bool sameRecord(const rt::Record& a, const rt::Record& b);

} // namespace shell
