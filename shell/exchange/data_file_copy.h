// Copies of whole data files, every one through the data layer's backup copy (a file being written
// by another station is copied as one consistent state, never half-written), put in place as one
// set through the data layer's file placing.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/data_errors.h"
#include "runtime/data/file_placing.h"

namespace shell {

// The data files of a station's data folder, in the order they are copied: REG_MT.TPS,
// LPU_MT.TPS, INV_MT.TPS.
const std::vector<std::string>& workingFileNames();

// What a failure says first when the disk (or a size limit of the file) is full, before the
// database's own reason.
inline constexpr const char* DiskFullText = rt::DiskFullText;

// Whether writing data files into folder could touch the working base of dataFolder: folder is the
// data folder or one above it, or it holds one of the working data files under a data file's name,
// by any path that leads there (a second mount of the folder, a link, a hard link of the file).
bool leadsToWorkingBase(const std::string& folder, const std::string& dataFolder);

// The present moment as the exchange's folder names and stamps write it: "yyyymmdd hh-mm-ss".
std::string exchangeMoment();

// The kinds of run that place a set of data files into a folder, as the set's journal keeps them: a
// load that finds a set left half placed says which run to repeat.
inline constexpr const char* UnloadRun = "unload";
inline constexpr const char* WholeCopyRun = "copy";
inline constexpr const char* BackupRun = "backup";

// One file of a copy: its path, and whether the station makes it only when it is first needed
// (INV_MT.TPS), so that a copy of a station that has not made it yet passes it over quietly.
struct SourceFile {
    std::string path;
    bool madeWhenNeeded = false;
};

// The outcome of copying a set of data files.
struct CopyReport {
    std::vector<std::string> copied;      // the files' names, once they are in place
    std::vector<std::string> missing;     // sources that do not exist and had to: nothing was copied
    std::vector<std::string> failures;    // a text for each copy that failed, naming the file and why
    std::vector<rt::FileIdentity> placed; // the copies in place, as the file system knows them
    bool ok() const { return failures.empty() && missing.empty(); }
};

// Copies the files into the folder target under their own names, as one set, each through the
// data layer's backup copy (a file written meanwhile by another station is copied as one
// consistent state). Every copy is built beside its target first; the region and hospital files
// take the stamp of the run when the set holds both; then the set takes its place as one. A set
// that a stopped run left half placed in the folder is finished first. A file made when first
// needed that the station has not made yet leaves the set: its earlier copy in the target goes with
// the set's placing, so that the folder never holds files of two runs. Nothing is placed when a
// copy failed or a source that must be there is missing. A failure for want of room starts with
// DiskFullText. run: the kind of run (WholeCopyRun, BackupRun), kept with the set while it is
// placed.
CopyReport copyDataSet(const std::vector<SourceFile>& sources, const std::string& target, const char* run);

// Removes from folder what the copies and unloads of earlier builds of the program left beside the
// named files when they were stopped: "<name>.NEW" with its journal, and "<name>.OLD".
void removeEarlierBuildsLeftovers(const std::string& folder, const std::vector<std::string>& names);

// The wait cursor while the guard lives.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace shell
