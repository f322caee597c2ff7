// Every program thread's own copies of the application tables. Each of the 189 per-thread tables
// (aliases included) has, in each thread, its own record buffer, position, open state and open
// count; ZUSER and ZGUSER exist once for the whole process. Copies are made on a thread's first
// use of a table and closed and destroyed when the thread ends, so a table a procedure left open
// is closed with its thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rt {
class DataSession;
class DataView;
class TableCopy;
} // namespace rt

namespace data {

// The thread's view of a table: the reference through which the library's data cursor reads it
// with a filter and an order of its own. Bound to the thread's copy on first use.
struct TableView {
    TableView(int number, rt::TableCopy& file);
    ~TableView();
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    int number = 0;                     // table number 1..191
    rt::TableCopy* file = nullptr;      // this thread's copy, or the process-wide table
    std::unique_ptr<rt::DataView> view; // every field, no filter and no order of its own
};

// The calling thread's copy of table number 1..191; ZUSER and ZGUSER give the process-wide table.
rt::TableCopy& threadTable(int number);
// The copy when the thread (or, for ZUSER and ZGUSER, the process) has made it, else nullptr.
rt::TableCopy* existingThreadTable(int number);
// The calling thread's view of table number 1..191, bound to its copy.
TableView& threadTableView(int number);
// Whether the table is one of the process-wide ones (ZUSER, ZGUSER).
bool processWideTable(int number);

// The data session of the calling thread, through which its table copies read, write and hold
// their transactions; and the session of the process-wide tables.
rt::DataSession& threadSession();
rt::DataSession& processSession();

// Hands the view of the table named by its label to the thread's current table ("1"); a name
// that is no label of the 191 tables goes on to the library's tables. The first call in a thread
// marks all views used, so that the thread's end closes them.
std::string TableRefByName(std::string_view name);

// Whether TableRefByName has marked the thread's views (for tests of the thread's end).
bool threadViewsMarked();

// Program end: closes and destroys ZUSER and ZGUSER.
void MainProgramEnd();

// The library's counterpart of TableRefByName for its own tables; until the library's directory
// is there, every such name is unknown: VIEW1 is cleared and the result is empty.
using LibraryRefByName = std::string (*)(std::string_view name);
void setLibraryTableRefByName(LibraryRefByName function);

} // namespace data
