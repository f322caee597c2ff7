// The table words of FileOp that read a run's table through a view or a query ("VOPEN", "VNEXT",
// "VPREV", "VCLOSE", "SQL"), join it to a transaction ("LOGOUT"), or work on its data file as a
// whole ("RENAME", "REMOVE", "COPY", "EMPTY"); and the transaction functions of formulas.
//
// A transaction that "LOGOUT" began and nobody ended is rolled back when the run gives its tables
// back, and when the thread ends, with a line in the run-time message log: it would otherwise keep
// the write lock of its files until the program ends.
#pragma once

#include <optional>
#include <string>

namespace rt {
class TableCopy;
}

namespace reports::jobs {

// Carries out the word on a table of the run (number is its handle number); std::nullopt when the
// word is none of the above. Errors are left as the evaluator's pending error.
std::optional<std::string> viewWord(rt::TableCopy& table, long number, const std::string& word, const std::string& a,
                                    const std::string& b, const std::string& c);

// End the transaction that "LOGOUT" began, under the wait cursor: the pending error text as ERR_
// gives it ('' when none), also left in ERR.
std::string CommitTrans();
std::string RollbackTrans();

// Supplies CommitTrans and RollbackTrans to the vocabulary and installs what ends a forgotten
// transaction; with false takes them back.
void supplyViewFunctions(bool supply);

} // namespace reports::jobs
