// LOADLPU: the loading of exchange files with its file dialogs and its window QJB007$WIN, or, given
// a folder, the load of both files of that folder whose pass log it returns (the call by name).
#pragma once

#include <string>
#include <string_view>

namespace shell {

// kind "R": a region file chosen in a dialog; blank or "L": a hospital file chosen in a dialog,
// with the region file beside it loaded first; anything else: the folder holding both files.
// replace blank adds, anything else replaces the incoming hospitals. Returns '' after an
// interactive load, the pass log in folder mode.
std::string LOADLPU(std::string_view kind, std::string_view replace);

// The folder the next file dialog opens at: the folder of the file chosen last, process-wide.
std::string loaderLastFolder();

} // namespace shell
