// The library's own nine tables: the parameter and object tables of the settings stores, the
// system parameters, the text and binary file tables, the report-job groups, subgroups and jobs,
// and the descriptions of callable functions. They are declared in data/library_tables.decl, their
// links in data/links/library_links.decl. Each has a process-wide name variable (the file it
// opens, folder, file, "\!" and the name inside) and, in every program thread, its own copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class TableCopy;
struct TableDescription;
} // namespace rt

namespace data {
struct TableHandle;
struct TableView;
} // namespace data

namespace lib {

// The tables in the order of the library's directory (its ordinals "1".."9", "-1".."-9").
enum LibraryTable : int {
    PROPS = 1,
    ZOBJ = 2,
    SYSTAB = 3,
    ZDOS = 4,
    ZASCI = 5,
    ZSQG = 6,
    ZSQGP = 7,
    ZFF = 8,
    ZSQL = 9,
};
inline constexpr int LibraryTableCount = 9;

// The table's description: label, prefix (without its colon), fields and keys, and its handle
// (its ordinal after the application tables' numbers). The memo of ZSQL
// (ZSQ:FIELDS) is a field of the record here; the blobs (ZOBJ:BOBJ, ZSQ:BOBJ) live beside the
// record (library/stores/blob_store.h).
const rt::TableDescription& libraryTable(int number);
data::TableHandle libraryHandle(int number);
// 1..9 for a label ("ZSQGP"), a prefix with its colon ("ZSQP:") or an ordinal "1".."9" or
// "-1".."-9"; letter case ignored, blanks around the name ignored. 0 when none answers.
int libraryTableNumber(std::string_view name);
// 1..9 for a label only (upper-cased, blanks ignored); 0 otherwise.
int libraryTableByLabel(std::string_view label);

// The process-wide name variable of the table (file & "\!" & name inside, or a whole file for
// ZDOS and ZASCI).
std::string& libraryTableFileName(int number);
void clearLibraryTableFileNames();

// The calling program thread's copy of the table, and its view (bound on first use).
rt::TableCopy& libraryThreadTable(int number);
data::TableView& libraryThreadView(int number);

// Field and key indexes by label in a library table (-1 when absent; a missing one is a bug).
int libraryField(int number, std::string_view label);
int libraryKey(int number, std::string_view label);

// Texts of a library table's current record, clipped, and setting them; numbers likewise.
std::string fieldText(rt::TableCopy& table, std::string_view label);
void setField(rt::TableCopy& table, std::string_view label, std::string_view value);
std::int64_t fieldNumber(rt::TableCopy& table, std::string_view label);
void setFieldNumber(rt::TableCopy& table, std::string_view label, std::int64_t value);

// ---- Per-thread state of the directory.

struct LibraryThreadState {
    bool used = false; // the first by-name reference marks the nine tables used
};
LibraryThreadState& libraryThreadState();

// Binds the table's record for formulas in the calling thread (every field under its label, the
// record under the prefix and "record").
void bindLibraryTable(int number);

} // namespace lib
