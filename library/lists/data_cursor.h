// One forward and backward read cursor over any named data source of the thread: an application
// or library table read through its per-thread view, a memory table, or a handle with one record
// and nothing to walk (a group, an SQL handle). It filters and orders the rows, keeps the
// positions of the last row read, and gives the table back exactly as it found it: the table's
// reading state is saved at Open and put back at Close.
//
//   DataCursor c;
//   if (c.Open("ZSQL", "", "ZSQ:GR>0", "+ZSQ:NUM") >= 0 && c.Reopen("", "") == 0)
//       while (c.Next(false) == 0) ...
//   c.Close();
//
// Filters are formulas evaluated per row (Filtr of the thread's vocabulary when bound); an order
// is a list of fields with "+" or "-" before each.
#pragma once

#include "data/directory/current_table.h"
#include "library/memtables/memory_table.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Expression;
class Record;
class TableCopy;
} // namespace rt

namespace data {
struct TableView;
}

namespace lib {

class DataCursor {
public:
    static constexpr int NoRecord = 33;

    DataCursor();
    ~DataCursor();
    DataCursor(const DataCursor&) = delete;
    DataCursor& operator=(const DataCursor&) = delete;

    // The kind (0..3) or -1: an unknown name or a handle of another kind ("Er-" and the name in
    // ERR), or a table that cannot be opened (its message in ERR).
    long Open(std::string_view name, std::string_view sql, std::string_view filter, std::string_view order);
    // Starts reading again with the base filter and filter both applied, in order (the base order
    // when blank); 0, or -1 with the runtime error's code and text in ERR.
    long Reopen(std::string_view filter, std::string_view order);
    // 0 when a row was read, 33 past either end.
    long Next(bool backwards);
    // Reads again the record at kept positions; the record buffer is cleared when it is gone.
    void Reget(std::string_view fpos, std::string_view vpos);
    // The next Next in that direction returns the record at the kept positions.
    void ResetTo(std::string_view fpos, std::string_view vpos, bool backwards);
    // Gives the table back as it was before Open.
    void Close();
    // Rows a table's view reads at once after a positioning (a list's page; 0 the view's own
    // number), until Close.
    void setReadAhead(int rows);

    // Reads of a table source take only these fields into its record buffer (the others blank)
    // until Close, which reads the record read last whole again; for a scan whose formulas read no
    // other field. Before Reopen.
    void readOnly(std::vector<int> fields);

    // Whether a table source holds fewer than n records, or a memory table fewer rows; false for
    // other kinds. A table's view reads at most n of them, unfiltered: counting a large table
    // whole would cost more than it tells. Reopen before reading on.
    bool fewerRecordsThan(long long n);

    long TYP = -1;
    long YESSET = 0;
    std::string FN;  // CSTRING(41)
    std::string PRF; // CSTRING(21)
    MemoryTable* Q = nullptr;
    long POS = 0;
    rt::TableCopy* F = nullptr;
    data::TableView* V = nullptr;
    rt::Record* REC = nullptr;      // a table's record buffer
    MemoryRow* memoryRow = nullptr; // a memory table's buffer (formulas read the row there)
    std::string VPOS;               // STRING(1024)
    std::string FPOS;               // STRING(1024)
    std::string SSQL;               // CSTRING(8000)
    std::string NFLTR;              // CSTRING(500)
    std::string FLTR;               // CSTRING(1000)
    std::string ORD;                // CSTRING(255)
    data::CurrentTable::SavedReading SAV;
    // Whether Next keeps the positions of the row read in FPOS and VPOS; a scan that never comes
    // back to a row leaves them.
    bool keepsPositions = true;

private:
    bool passes();
    void setFilter();

    int memoryNumber_ = -1;
    bool tableBorrowed_ = false;
    bool rowGiven_ = false; // kind 0: its one row was reported
    bool atStart_ = false;  // reopened, nothing read since
    MemoryRow ownRow_;
    std::unique_ptr<rt::Expression> filter_;
    std::optional<std::vector<int>> someFields_; // readOnly's fields
    std::optional<std::vector<int>> viewFields_; // the view's own, given back at Close
    bool readInPart_ = false;                    // a row was read with someFields_ only
};

// Resolves a name as a data handle of the thread into its current table (the formula language
// installs its handle resolution); without it only the tables of the directories are known.
using HandleResolver = void (*)(std::string_view name);
void setHandleResolver(HandleResolver function);

// The buffer of memory table 0..2 that the thread's formulas read (the formula language installs
// it); without it each cursor keeps a buffer of its own.
using MemoryBufferFunction = MemoryRow* (*)(int number);
void setMemoryBuffer(MemoryBufferFunction function);

// The memory table (0..2) a name of the thread resolves to; -1 when it names none.
int memoryTableNumber(std::string_view name);
// The buffer of a memory table that the thread's formulas read; null when the formula language
// installed none.
MemoryRow* threadMemoryBuffer(int number);

// "(base) and (given)": a given filter only ever narrows the base filter; either alone when the
// other is blank.
std::string joinFilters(std::string_view base, std::string_view given);

} // namespace lib
