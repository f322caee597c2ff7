// A table's physical name as the system keeps it: the data file's path, "\!" and the table's name
// inside the file ("C:\BASE\LPU_MT.TPS\!AA15"), or the file alone for a file's only table.
#pragma once

#include <string>
#include <string_view>

namespace rt {

struct PhysicalName {
    std::string path;       // with the platform's separator
    std::string nameInFile; // empty when the name has no "!" part
};

// Either separator is accepted in the stored text; blanks around it are dropped.
PhysicalName splitPhysicalName(std::string_view physical);

} // namespace rt
