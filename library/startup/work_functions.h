// Program and file-system information and the file dialog, as the report formulas and the library
// start-up ask for them. Texts in, a text out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib {

// "APP": the program's file name without extension; "APPPATH": the program's folder with its
// closing separator; "EXIST": the name when the file or folder exists, else ''; "TYPEDISK": the
// kind of drive the folder lies on, as the system numbers them: 3 (fixed) when the folder is
// writable, 5 (read-only, as a CD) when it exists and is not, 0 when it does not exist; "ADDDIR":
// creates the folder (and the folders above it) and returns its name, '' when it could not be made.
// Any other operation gives ''.
std::string Work(std::string_view operation, std::string_view name = {});

// The program folder and name that "APPPATH" and "APP" give: the running program's unless set
// (tests, tools). An empty folder goes back to the running program's.
void setProgramLocation(std::string folder, std::string name);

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
