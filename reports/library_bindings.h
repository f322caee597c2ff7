// The formula functions whose procedures live outside the language's own files: the library's
// dialogs, stores and small functions, and the functions over long data, records with their
// integrity, the clipboard, record copying, record lookups and SQL values. Supplied at program
// start, after the vocabulary is registered, because several open windows or reach the desktop.
#pragma once

#include <string>
#include <vector>

namespace reports {

// Supplies them (supply true) or gives their names back to the placeholders.
void supplyLibraryFunctions(bool supply);

// The names supplyLibraryFunctions binds.
std::vector<std::string> libraryFunctionNames();

} // namespace reports
