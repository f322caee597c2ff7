// The library's table directory and its by-name services: the application's table directory,
// record operations, key snapshot and view reference hand every name they do not know to these.
// Names: a label ("ZSQGP"), a prefix with its colon ("ZSQP:") or an ordinal ("7" from the library's
// own callers, "-7" from the application's), any letter case.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// operation "HAND" selects the table as the thread's current table, "BIND" selects and binds it
// for formulas, empty selects, binds when bind is not 0, then opens (open not 0, through the
// checked open, on the first open in the thread) or closes (open 0, on the last close). Returns the
// label; '' for an unknown name (the current table is cleared) and for the empty operation on a
// table that has no physical name.
std::string LibraryTableDirectory(std::string_view operation, std::string_view name, int open = 0,
                                  int bind = 0);

// Points VIEW1 of the thread's current table at the thread's view over the labelled table: "1", or
// '' (VIEW1 cleared) when the name is no label of the nine.
std::string LibraryTableRefByName(std::string_view name);

// "ZOBJ:BOBJ" (blob 1 of ZOBJ) and "ZSQ:BOBJ" (blob 2 of ZSQL) set BLOB1 and give "1";
// "ZSQ:FIELDS" sets ANY1 to the memo's text and gives "2"; anything else ''.
std::string LibraryBlobFieldByName(std::string_view name);

// The library's addition to binding a table for formulas; the memo of ZSQL is a field of its
// record here and is bound with it, so nothing is left to add.
std::string LibraryBindHook(std::string_view name);

// operation "1"/"ADD"/"INS" adds the thread's record of the table (warning 14 on failure);
// "2"/"PUT"/"CHA" and "3"/"DEL" run the table's update (not from a form) or delete routine, which
// the data layer's integrity engine carries out (data::RIUpdate, data::RIDelete with the table's
// libraryHandle()); the delete of an object or a job also removes its blobs.
// Returns 0 done, 1 failed and reported, 3 not a table that operation serves, 4 unknown operation.
int LibraryRecordOpByName(std::string_view operation, std::string_view name);

// Key snapshot of a library table by its label (letter case and trailing blanks ignored): the
// integrity engine keeps ZSQG:GR of "ZSQG" and ZSQP:GR, ZSQP:PGR of "ZSQGP" from the thread's
// records; the other tables have nothing to keep.
void RISnapLibrary(std::string_view name);

// Plugs the library's directory, view reference, table copies and key snapshot into the
// application's table directory and integrity engine; called once at program start (and by tests).
void installLibraryTables();

} // namespace lib
