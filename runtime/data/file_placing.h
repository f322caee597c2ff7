// Files on disk, the one way every part of the program puts a file in its place:
//
// - identity: the one notion of the same file (device and inode), whatever path leads there;
// - publishing a new file (a data file a station makes at its start): it gets its name only when
//   it is whole, and never replaces a file another station made meanwhile;
// - a set of files built beside their targets (a copy, a backup, an unload) and put in place as one:
//   a run stopped at any moment leaves the earlier set or the new one, and the next run into the
//   folder finishes what a stopped run began (a journal of the set is written before the first
//   file moves);
// - one mapping of a failure, the system's or the database's, to the program's error, with a full
//   disk recognised.
//
// A file is built under a name of its own beside its target (".<name>.<16 hex digits>.building"),
// made exclusively and held by a lock while its run lives: the next run removes what a stopped run
// left, never a file that is not ours and never one that a live run is building.
//
//   rt::BuildingFile reg(target + "REG_MT.TPS"), lpu(target + "LPU_MT.TPS");
//   ... build both through reg.path() and lpu.path() ...
//   rt::placeSet({&reg, &lpu}, {}, &error);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/data_errors.h"

namespace rt {

// What a failure says first when the disk (or a size limit of the file) is full.
inline constexpr const char* DiskFullText = "Недостаточно места на диске.";

// --- Identity -----------------------------------------------------------------------------------

// The file a path names as the file system knows it (its device and inode, whatever path leads
// there: a symbolic link on the way, a second mount, a hard link); nothing (valid false) when it is
// not there. Every question whether two names are the same file is asked through it.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    bool valid = false;
    auto operator<=>(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path);

// Whether two paths name the same file or folder: the same identity; where either does not exist,
// compared as canonical paths (symbolic links and ".." resolved, letter case kept).
bool sameFileOrFolder(const std::string& a, const std::string& b);
// Whether folder is the folder above (or the same as) inner, by the same identity: "base" is not
// above "base2".
bool folderAtOrAbove(const std::string& folder, const std::string& inner);
// Whether writing files named names into folder could touch the files of those names in
// dataFolder: folder is dataFolder or one above it, or it holds one of them under one of the names
// (a hard link), by any path that leads there.
bool leadsToFilesOf(const std::string& folder, const std::string& dataFolder,
                    const std::vector<std::string>& names);

// Whether the file at path (or, when it is not there, its folder) can be written by this program.
bool canWrite(const std::string& path);

// --- Failures -----------------------------------------------------------------------------------

// The program's error for a failure of the system (errno) on path: 5 for a refused access or a
// read-only file system, 3 for a missing folder, 90 otherwise; a full disk or quota is marked.
DataError fileFailure(int errnoValue, const std::string& path);
// The text of a failure as the user reads it: DiskFullText first when the disk is full, then what
// failed (when given) with a colon, the error's text and its detail in parentheses.
std::string failureText(const DataError& error, const std::string& what = {});

// --- A file built beside its target ----------------------------------------------------------------

class BuildingFile {
public:
    // Makes the building file, empty, beside target (its folder must exist); error() says why not.
    explicit BuildingFile(std::string target);
    // What is left of it (its journal too) is removed unless it was put in place.
    ~BuildingFile();
    BuildingFile(const BuildingFile&) = delete;
    BuildingFile& operator=(const BuildingFile&) = delete;

    int error() const { return failure_.code; }
    const DataError& failure() const { return failure_; }
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    // Writes bytes as the whole content, durably. 0 or the error.
    int write(const std::string& bytes);
    // Makes the content (written by the database through path()) durable. 0 or the error.
    int sync();

private:
    friend int placeSet(const std::vector<BuildingFile*>&, const std::vector<std::string>&, DataError*,
                        std::string_view);
    friend int publishFile(const std::string&, const std::string&, DataError*, bool*,
                           const std::function<void()>&);
    void discard();
    std::string target_, path_;
    int fd_ = -1;
    FileIdentity held_; // the file it made, while it holds it
    bool placed_ = false;
    DataError failure_;
};

// --- Placing ------------------------------------------------------------------------------------

// Puts the data of bytes at path as a new file, whole, only when nothing has that name: 0 when a
// file has it afterwards (existed says whether another station's was there first), or the error
// (nothing left behind). beforeNaming runs once the file is written, before it takes its name.
int publishFile(const std::string& path, const std::string& bytes, DataError* error = nullptr,
                bool* existed = nullptr, const std::function<void()>& beforeNaming = {});

// Puts the complete building files in their targets' places (replacing them) and removes the files
// named in removed, as one: the targets are all in one folder. A journal of the set is written
// first, so that a run stopped between the moves is finished by the next one into the folder;
// every move is made durable with the folder. A building file that no longer has its name (removed
// by hand, or by a station whose locks do not reach this one's) fails the set before anything
// moves. run says what kind of run the set is (a word without tabs or line ends, kept in the
// journal for unfinishedSetRun). 0 or the error (nothing moved).
int placeSet(const std::vector<BuildingFile*>& files, const std::vector<std::string>& removed = {},
             DataError* error = nullptr, std::string_view run = {});

// Finishes in folder what a stopped run left: a set left half placed takes its place, and the
// building files of stopped runs go. Every run that builds a set into a folder starts with it. A
// building file that is a second name of a file in place (a publish stopped between the link and
// the removal of its building name) loses that name without being opened: it may be a working data
// file, whose every close would drop the process's locks on it. 0 or the error.
int finishSet(const std::string& folder, DataError* error = nullptr);

// Whether folder holds a set that a stopped run left half placed (finishSet has not run since).
bool setLeftUnfinished(const std::string& folder);
// The kind of run that left a set half placed in folder, as it gave it to placeSet (empty when it
// gave none); nothing when no set is left unfinished there.
std::optional<std::string> unfinishedSetRun(const std::string& folder);
// Whether a live run holds the folder's placing lock now: it places a set there, or finishes one
// that a stopped run left (a stopped run's lock went with its process).
bool placingUnderWay(const std::string& folder);

// --- The seam for tests ---------------------------------------------------------------------------

// What the file system offers the unit and the faults it meets; by default everything, no fault.
struct FilePlacingSeam {
    bool noUnnamedFiles = false;    // a file cannot be made without a name (no O_TMPFILE)
    bool noExclusiveRename = false; // no rename that refuses to replace (renameat2 NOREPLACE)
    bool noLinks = false;           // no second name for a file (link)
    int refusal = 0;                // errno answered to every file the unit makes or writes
    // Called at each step with its name and the file's path: tests stop the process there.
    std::function<void(std::string_view step, const std::string& path)> step;
    // Called once a building file is made, before its lock is taken: tests let another station's
    // sweep of stopped runs' files in there.
    std::function<void(const std::string& path)> made;
};
void setFilePlacingSeam(FilePlacingSeam seam);

} // namespace rt
