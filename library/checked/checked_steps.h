// The checked steps of a write or delete transaction, named by an operation word. The integrity
// routines of every table are written in these words: each word checks its step, and on a failure
// keeps the error (SaveFileError, which rolls the transaction back) and shows the matching
// standard warning. The transaction itself belongs to the caller.
//
// Results: 0 done; 1 failed and reported, the transaction is rolled back and the caller stops;
// 2 the word's special outcome ("LOGPUT": the record was changed by another station and has been
// read again; "NEXT": a read failed and was reported).
#pragma once

#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace lib {

// No key given: positions are taken in the table's file order.
inline constexpr int NoKey = -1;

// Words "LOGPUT", "NEXT", "UPD", "REST", and "COMMIT" (commits the write's transaction; a commit
// that fails shows warning 15 and gives 1); any other word does nothing and gives 0. fromForm not
// 0: the write comes from a record form (a collision with another station shows warning 38, else
// 15).
int CheckedPut(rt::TableCopy& table, int fromForm, int key, std::string_view word);

// Words "LOG", "DEL", "DELC", "DELS", "NEXT", "REST"; any other word does nothing and gives 0.
int CheckedDelete(rt::TableCopy& table, int key, std::string_view word);

// The name the warnings give for a table: its physical name ("folder/LPU_MT.TPS\!AA15").
std::string checkedTableName(const rt::TableCopy& table);

} // namespace lib
