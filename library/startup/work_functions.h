// Program and file-system information and the file dialog, as the report formulas and the library
// start-up ask for them. Texts in, a text out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib {

struct MemoryRow;

// "APP": the program's file name without extension; "APPPATH": the program's folder with its
// closing separator; "APPPARAM": the program's arguments after its name, joined by blanks,
// upper-cased; "TEMP": the system's temporary folder with its closing separator; "USER": the
// process's login name; "EXIST": the name when the file or folder exists, else ''; "TYPEDISK": the
// kind of drive the folder lies on, as the system numbers them: 3 (fixed) when the folder is
// writable, 5 (read-only, as a CD) when it exists and is not, 0 when it does not exist; "ADDDIR":
// creates the folder (and the folders above it) and returns its name, '' when it could not be made;
// "LISTDIR": appends the folders that name (a path with wildcards) matches to the thread's
// _MEMORY_ (listFolder) and gives the number of rows it then holds.
// Any other operation gives ''.
std::string Work(std::string_view operation, std::string_view name = {});

// The program folder and name that "APPPATH" and "APP" give: the running program's unless set
// (tests, tools). An empty folder goes back to the running program's.
void setProgramLocation(std::string folder, std::string name);
// The arguments that "APPPARAM" gives: the running program's unless set (tests).
void setProgramArguments(std::vector<std::string> arguments);

// What a folder scan lists: entries that count as a plain file (the archive attribute alone) or as
// a plain folder (the directory attribute alone). Hidden entries, entries that cannot be written
// and names beginning with "." never count.
inline constexpr int ListedFile = 32;
inline constexpr int ListedFolder = 16;
// Appends to the thread's _MEMORY_ one row per entry that mask (a path whose last part may hold
// the wildcards "*" and "?"; either separator) matches and that counts as attribute: the row is
// buffer with its first field set to the mask's folder part followed by the entry's name (buffer
// keeps that last row). Returns the number of rows _MEMORY_ then holds.
std::size_t listFolder(std::string_view mask, int attribute, MemoryRow& buffer);
// The entries (folder part followed by name) that mask matches, files and folders alike, "." and
// ".." left out.
std::vector<std::string> matchingEntries(std::string_view mask);

// The full path of a program found on PATH, or '' (here in place of the registry's application
// paths).
std::string findProgram(std::string_view program);
// The first of the programs found on PATH, or ''.
std::string findFirstProgram(const std::vector<std::string>& programs);

// The file dialog: title, mask ("описание|*.ext" pairs, or a bare "*.*"), kind "File" (open a
// file) or "Dir" (a folder, returned with its closing separator), the initial file or folder.
// Returns the chosen path, '' when cancelled.
std::string FILEDIAL(std::string_view title, std::string_view mask, std::string_view kind,
                     std::string_view initial = {}, std::string_view filterIndex = {});

// A folder name with its closing separator.
std::string withSeparator(std::string folder);

} // namespace lib
