// The state of a table copy taken and put back whole: open or closed (and where), the order of its
// sequential reads, its read position and its record buffer. A caller that borrows a table another
// part of the same thread is reading (a job's lookup in the table a list is walking) takes the
// state first and puts it back afterwards, so the other reader goes on where it was.
#pragma once

#include "runtime/data/record_buffer.h"

#include <memory>
#include <string>

namespace rt {

class TableCopy;
struct ReaderPlace;

struct TableCopyState {
    explicit TableCopyState(const Record& record) : record(record) {}

    bool open = false;
    std::string path, nameInFile;
    int order = -1;                           // the key of sequential reads; -1 the file order
    std::shared_ptr<const ReaderPlace> place; // where its reader stood
    Record record;
};

TableCopyState saveTableState(const TableCopy& table);
// Reopens or closes the copy as it was, puts its reader back where it stood (the next read
// continues after the record read last, even when that one was deleted meanwhile) and its record
// buffer. 0 or the error of the open or positioning.
int restoreTableState(TableCopy& table, const TableCopyState& state);

} // namespace rt
