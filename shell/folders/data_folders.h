// The data folders (dictionaries, data, descriptions), the tables' physical names and the data
// version of the data files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace shell {

// The program's data version.
inline constexpr const char* DataVersion = "1.91";

// Empties the thread's message text, then checks the data version: with an empty argument
// LPU_MT.TPS and REG_MT.TPS of the data folder (a missing one is created holding the version in a
// folder new to this station, and fails, named, in the data folder it used), otherwise the data file
// named. Returns "Версия " followed by GLO:VERSIA (ten characters) when
// every file passed, '' when one failed; the failures' texts are left in the thread's message text.
std::string CHECKVERSIA(std::string_view file = {});

// CHECKVERSIA of an exchange file that a load holds open: versia is its version table, open, or
// openError the error of that open. The same result and texts, of the file held whatever its name
// leads to now.
std::string checkHeldVersion(rt::TableCopy& versia, int openError, std::string_view file);

// The folders step of the start-up: sets the data version, takes the folders from the local
// settings or asks for them, names every table and checks the data version. A working file missing
// from a folder the local settings name is never made without the user asking for it: the start
// names it and lets the user look again or choose another folder. False when start-up must end: the
// reason has been shown and the close-down asked for.
bool setDataFolders();

// The three folder steps, with a folder given in advance or, with an empty one, a folder dialog.
// A folder new to this station gets the working files it lacks made whole; the folder of the kind
// that the local settings name gets one only when the user asks for it anew, and otherwise nothing
// changes.
enum class FolderResult { Passed, Failed, Cancelled };
// False when the dictionaries folder is still empty, or its files could not be made: the reason
// ("Путь к справочникам не найден!") has been shown and the close-down asked for.
bool dictionariesFolderStep(std::string folder);
void descriptionsFolderStep(std::string folder);
// Failed: the version check's texts have been shown, GLO:PATHBASE is blank and the close-down has
// been asked for. Cancelled (the dialog cancelled, or a new file declined): nothing changed.
FolderResult dataFolderStep(std::string folder);

// The default folders: the dictionaries and data folder "BASE_MT" and the descriptions folder
// "BASE_MT/IMAGE" under the local folder of the library start-up (the program folder when it can
// be written).
std::string defaultDataFolder();
std::string defaultImageFolder();

// Ends the program with the fatal exit status: asks for the close-down as set below.
void closeDown();

// What asks for the close-down: by default the close-down event 514 posted to the frame's thread.
// Tests install their own.
void setCloseDown(std::function<void()> closeDown);

} // namespace shell
