// Opening the plain files of the text and binary drivers with the data layer's error numbers.
#pragma once

#include <cstdio>
#include <string>

namespace rt::files {

// Opens path for reading (and writing when writable), creating it empty when missing and create
// is set. 0, or 2 (missing), 3 (no such folder), 5 (no access).
int openFile(const std::string& path, bool writable, bool create, bool truncate, std::FILE*& file);

} // namespace rt::files
