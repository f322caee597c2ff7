// The executor's in-memory job: the line queue built from the job's stored lines, the block queue
// (block 1 is the job's top level, every SELECT line opens the next block) with the line lists
// each block runs, and the stack of open SELECT levels. All of it is per program thread: every
// run window runs its job on its own thread.
#pragma once

#include "reports/data_handles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class TableCopy;
}

namespace reports::jobs {

// One key item of a table line or one formula item of an output column.
struct ItemQueueEntry {
    std::string GR, AD; // group character; "+" ascending, "-" descending
    std::string FIE;    // a name
    std::string SOP;    // a value or expression
    FieldTarget AF;     // the field FIE names
};
using ItemQueue = std::vector<ItemQueueEntry>;

// The SQL source of a line or level.
struct RecordsetSource {
    std::int32_t RSN = 0, CNN = 0;
    std::string CONN, COMM, FLTR, CURT, CURL, BT, PROVIDER, OBJ;
};

struct LineQueueEntry {
    // GR1
    std::string NNO, TR, SR, LFCOL;
    std::string YDSC;
    // GR2
    std::string FRM, TYP, SUMSTR, BORD, JAST, COFFSET, CWIDTH, _XLS, HTML;
    ItemQueue QC;
    std::string OPER;      // the operation word of a table line
    std::string PARAM;     // key name, or the condition of IF, IFBREAK and IFCYCLE
    std::int16_t SEL = 0;  // block number
    std::int16_t NCOL = 0; // output column
    std::string FNAME;     // data handle of a table line
    std::int16_t TYPE = 0; // access kind chosen by KeyOrder
    rt::TableCopy* FHAND = nullptr;
    int HKEY = -1; // the chosen key of FHAND
    std::string ORDERS, VFILTER, NFILTER, SFILTER, HFILTER, FINDBR;
    std::string DSC;
    RecordsetSource RS;
    std::int32_t VID = 0;
    std::string SVAL; // the program text until the preparation pass parsed it
};

// Line numbers (1-based, in job order) of one kind within a block.
struct LineList {
    std::uint8_t K = 0;
    std::array<std::uint8_t, 255> D{};
    void add(std::size_t line) { D[K++] = std::uint8_t(line); }
    std::vector<int> numbers() const { return {D.begin(), D.begin() + K}; }
};

struct GroupDefinitions; // the block's group definition, made by the line preparation

struct BlockQueueEntry {
    std::shared_ptr<GroupDefinitions> QIT;
    std::int16_t SORTS = 0, KBRK = 0, NBRK = 0;
    LineList KDL;  // LOOKUP lines
    LineList KDC;  // every line but END: run for each record
    LineList KDS;  // SR "T" or "R"
    LineList KDT;  // TR "T" or "R"
    LineList KDSA; // SR "A"
    LineList KDTA; // TR "A"
    LineList KDSB; // SR "B"
    LineList KDTB; // TR "B"
    std::array<std::int32_t, 11> GCOUNT{};
    std::array<std::string, 11> GC;
    std::uint8_t IFSKIP = 0;
};

struct LevelQueueEntry {
    std::int16_t IND = 0; // position in the block's KDC list, 0 at the start of a record
    std::int16_t SEL = 0; // block number
    rt::TableCopy* FHAND = nullptr;
    int HKEY = -1;
    std::string SUMSTR;
    std::string FNAME;
    std::int16_t TYPE = 0;
    std::int32_t POSMEMO = 0; // the running number of the record being read
    std::int16_t VIEWOPEN = 0;
    std::int32_t CANAL = 0, ROWCOUNT = 0, VID = 0, CURSTATE = 0;
    std::string POSVIEW;
    std::string ORDERS, VFILTER, NFILTER, SFILTER, HFILTER;
    RecordsetSource RS;
};

struct ExecutorQueues {
    std::vector<LineQueueEntry> LineQueue;
    std::vector<BlockQueueEntry> BlockQueue;
    std::vector<LevelQueueEntry> LevelQueue; // the innermost level last
};
// The calling program thread's queues.
ExecutorQueues& executorQueues();

// Reads the job lines of the memo into the line queue and builds the block queue; the level queue
// is left empty. Line kinds are compared whole: "SELECT1" opens no block.
void LoadJobLines(ExecutorQueues& queues, std::string_view memo);
// The same from ZSQ:FIELDS of the job record in the thread's ZSQL buffer, into the thread's queues.
void LoadJobLines();

} // namespace reports::jobs
