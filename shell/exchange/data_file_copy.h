// Copies of whole data files, every one through the data layer's backup copy: a file being written
// by another station is copied as one consistent state, never half-written.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/data_errors.h"

namespace shell {

// The data files of a station's data folder, in the order they are copied: REG_MT.TPS,
// LPU_MT.TPS, INV_MT.TPS.
const std::vector<std::string>& workingFileNames();

// What a failure says first when the disk (or a size limit of the file) is full, before the
// database's own reason.
inline constexpr const char* DiskFullText = "Недостаточно места на диске.";

// Whether two paths name the same file or folder: the same one of the file system (device and
// inode) whatever path leads there, a second mount or a link included; where either does not exist,
// compared as canonical paths (symbolic links and ".." resolved, letter case kept).
bool sameFolder(const std::string& a, const std::string& b);
// Whether folder is the folder above (or the same as) inner, by the same identity: "base" is not
// above "base2".
bool folderAtOrAbove(const std::string& folder, const std::string& inner);
// Whether writing data files into folder could touch the working base of dataFolder: folder is the
// data folder or one above it, or it holds one of the working data files under a data file's name,
// by any path that leads there (a second mount of the folder, a link, a hard link of the file).
bool leadsToWorkingBase(const std::string& folder, const std::string& dataFolder);

// The outcome of copying a set of data files.
struct CopyReport {
    std::vector<std::string> copied;   // the files' names
    std::vector<std::string> missing;  // sources that do not exist: skipped
    std::vector<std::string> failures; // a text for each copy that failed, naming the file and why
    bool ok() const { return failures.empty(); }
};

// Copies the data file source into target (replaced when it exists). Nothing is copied when they
// are the same file. 0, or the data layer's error with its text in reason. The copy is built under
// a temporary name beside the target and moved into place when it is complete: a copy interrupted
// at any moment leaves the earlier target or the new one, whole.
int copyDataFile(const std::string& source, const std::string& target, std::string* reason = nullptr,
                 rt::DataError* detail = nullptr);

// The parts of such a copy, for a run that builds several files and moves them into place at its
// end. A file is built under buildingName(target), in the target's folder; discardBuilding removes
// what a build left there (its journal too), and each run starts with it, so that an interrupted
// run leaves nothing in the way. buildCopy copies source under the building name; moveIntoPlace
// makes a complete file the target (the earlier target's journal, which would be played back into
// the new file, goes first). 0, or the error with its text in reason (and the data layer's error
// in detail).
std::string buildingName(const std::string& target);

// The present moment as the exchange's folder names and stamps write it: "yyyymmdd hh-mm-ss".
std::string exchangeMoment();
void discardBuilding(const std::string& building);
int buildCopy(const std::string& source, const std::string& building, std::string* reason = nullptr,
              rt::DataError* detail = nullptr);
int moveIntoPlace(const std::string& building, const std::string& target, std::string* reason = nullptr);

// Copies the named files from the folder into the target folder, in order. A failure for want of
// room starts with DiskFullText.
CopyReport copyDataFiles(const std::string& fromFolder, const std::vector<std::string>& names,
                         const std::string& toFolder);

// The wait cursor while the guard lives.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace shell
