// The layout check of the start-up, of a load's source folder and of each folder of a batch run:
// tables still stored in an older layout are converted into the current one, after the user has
// agreed to it and the data files have been backed up; and devices without their hospital get the
// hospital of their department.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {
struct TableDescription;
}

namespace shell {

// Checks the hospital and region tables of the data files in folder (the data folder when empty),
// and the catalogue tables of the dictionaries folder, converting what is stored in an old layout.
// A missing file or table is left alone, and nothing is created. False when the program must end:
// the user refused the conversion or its backup failed; "Требуется конвертирование!" has been
// shown and the close-down asked for.
bool CHECKCONVERT(const std::string& folder = {});

class HeldFile;
// The same for a load: a data file of the folder that the load holds (held) is read, converted and
// given its devices' hospitals through its hold, whatever another station has put under its name
// since; so the load reads the files that were checked.
bool CHECKCONVERT(const std::string& folder, const std::vector<HeldFile*>& held);

// What became of one conversion.
struct Conversion {
    int error = 0;              // 0, or the data layer's error (the table was left as it was)
    bool neitherLayout = false; // the stored table matches neither layout: left untouched
    std::int64_t converted = 0; // records now in the current layout
    std::int64_t kept = 0;      // records the current layout refused, kept in their old layout
    std::string keptIn;         // the table inside the same file that keeps them
};

// Converts the table nameInFile of the data file at path from the layout old into the layout now,
// in one transaction of the file: all of it, or nothing when anything fails. Records the current
// layout refuses stay, in the old layout, in the table keptTableName(nameInFile) of the same file.
Conversion convertTable(const rt::TableDescription& old, const rt::TableDescription& now,
                        const std::string& path, const std::string& nameInFile);

// The table that keeps the records a conversion of the table name could not carry over.
std::string keptTableName(const std::string& name);

} // namespace shell
