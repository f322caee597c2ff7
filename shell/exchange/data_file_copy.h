// Copies of whole data files, every one through the data layer's backup copy: a file being written
// by another station is copied as one consistent state, never half-written.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Whether two paths name the same file or folder, compared as canonical paths (symbolic links and
// ".." resolved, letter case kept).
bool sameFolder(const std::string& a, const std::string& b);
// Whether folder is the folder above (or the same as) inner, compared as canonical paths: "base" is
// not above "base2".
bool folderAtOrAbove(const std::string& folder, const std::string& inner);

// The outcome of copying a set of data files.
struct CopyReport {
    std::vector<std::string> copied;   // the files' names
    std::vector<std::string> missing;  // sources that do not exist: skipped
    std::vector<std::string> failures; // a text for each copy that failed, naming the file and why
    bool ok() const { return failures.empty(); }
};

// Copies the data file source into target (replaced when it exists). Nothing is copied when they
// are the same file. 0, or the data layer's error with its text in reason.
int copyDataFile(const std::string& source, const std::string& target, std::string* reason = nullptr);

// Copies the named files from the folder into the target folder, in order.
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
