// The unload of the service procedure: a period's data for the level above (kind "ПЕРИОД") and the
// year archive (kind "ГОД"), which also moves the records closed within the year out of the working
// base into "SAVE/YEAR/QJB<year>/" of the data folder.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Asks for the period and the target, refuses what must not be written, then unloads in its window
// and says how it went. Runs on the caller's thread.
void UNLOADDATA(std::string_view kind);

// Whether the folder lies inside a year archive: its path holds the folders "SAVE" and "YEAR" one
// inside the other.
bool insideYearArchive(const std::string& folder);

} // namespace shell
