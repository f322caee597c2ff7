// Copying one table's records from a source table copy into a target table copy of the same
// layout, either adding every record or matching each incoming record with the stored one of the
// same key values. Both copies are opened by the caller, who also holds the transaction: the copy
// writes, counts and reports, and never commits.
//
// Matching by a key that allows duplicates takes a group of records with equal key values on both
// sides: an incoming record equal in every field to a stored one is that record and nothing is
// written; the remaining incoming records overwrite the remaining stored ones in stored order;
// incoming records left over are added and stored ones left over stay. Copying the same source
// twice therefore changes nothing the second time.
//
// A stored record that one record of the source has written (or found equal to it) is that
// record's: a later record of the same source with the same stored key values never overwrites it,
// but is added beside it as adding would add it, and a unique key refuses it (counted with its
// error). Two records of one file can meet so where the file tells apart what the stored values
// cannot: a text is stored up to its first NUL, and a key may ignore letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/data/data_errors.h"

namespace rt {
class Record;
class TableCopy;
} // namespace rt

namespace shell {

enum class CopyWay {
    Match, // overwrite the stored record of the same key values, add the others
    Add,   // add every record without looking at the stored ones
};

struct CopyOptions {
    CopyWay way = CopyWay::Match;
    // The matching key (an index into the table's keys); the source is read in its order. -1 reads
    // the source in file order, and then only adding is possible.
    int key = -1;
    // How a matched stored record takes the incoming one; empty: it is replaced whole.
    std::function<void(rt::Record& stored, const rt::Record& incoming)> merge;
    // Called after every 2000 records read and after every incoming record has been written (or
    // refused, or found unchanged).
    std::function<void()> progress;
    // The source holds records with values that do not fit their fields (a damaged file, or one of
    // another program): each record is read and checked, and those are left out (the caller has
    // counted them; they count as read here).
    bool leaveOutUnfit = false;
    // The caller's check found no text in the source that adding would cut: whole tables are
    // added with their values as they are.
    bool textsFit = false;
};

struct CopyCounts {
    std::int64_t read = 0;      // source records
    std::int64_t written = 0;   // added or overwritten
    std::int64_t unchanged = 0; // matched a stored record already equal to it
    std::int64_t unwritten = 0; // the target refused them
    int firstError = 0;         // of the first refused record: the error number
    std::string firstErrorText; // and its text
    int readError = 0;          // the source could not be read to its end: the error (0 when it was)
    // The target failed as a file, not over one record (a full disk, a damaged or locked file; a
    // duplicate key refuses only its record): the copy stopped there, and what the transaction
    // wrote cannot be trusted to be whole. Code 0 when it did not.
    rt::DataError failure;
};

// The records of source into target, as options say.
CopyCounts copyRecords(rt::TableCopy& source, rt::TableCopy& target, const CopyOptions& options);

// Whether two records of the same layout hold the same value in every field (texts compared
// exactly, trailing blanks aside).
bool sameRecord(const rt::Record& a, const rt::Record& b);

// A merge: each field of stored that is empty (blank text, zero number) takes the incoming value.
void fillEmptyFields(rt::Record& stored, const rt::Record& incoming);

} // namespace shell
