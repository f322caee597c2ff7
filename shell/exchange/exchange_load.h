// Loading the exchange files of hospitals and regions into the working base: the region file's
// sixteen tables, always matched, and the hospital file's thirty tables, added by matching or
// replacing the incoming hospitals' records. Each file is loaded in one transaction of the working
// base's file: a failure, a kill or a power cut leaves the base as it was before that file.
//
// Every source and target table is a table copy of the load's own, opened by path; nothing here
// repoints the process-wide physical names. The source's tables are checked (opened, their layout
// compared, its real columns and the types of its values checked, and where a table is matched
// against stored records, its stored records and key entries) before the transaction starts. A
// table the file does not hold is an empty one; when replacing, the file fails for it before
// anything is deleted where replacing would delete stored records of the file's hospitals from it.
// A table that is damaged, cannot be read whole or has other columns than its layout declares is
// skipped with a log line naming it and why, and the records of a table with values that do not
// fit their fields are left out, counted in its log line; when replacing, either fails the whole
// file before anything is deleted. A text too long for its field arrives cut to the field's
// characters. Records added into an empty table get key entries the working base builds itself,
// never the file's own. A write the working base refuses for another reason than a duplicate key
// (a full disk, said as such) fails the file.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/data/data_session.h"

namespace rt {
class TableCopy;
}

namespace shell {

// The page cache, in KiB, of the working base's file while a file loads into it: a load writes far
// more than SQLite's default cache holds, and each time it runs out the journal is made durable
// before pages are written early. A fixed size, so that memory does not grow with the file.
constexpr int LoadCacheKiB = 16 * 1024;

// What the load tells as it goes.
struct LoadHooks {
    std::function<void(const std::string& line)> line; // a line of the pass log
    std::function<void()> step;                        // the progress advances one step
    std::function<void()> resetProgress;               // the progress restarts at 0
};

// The outcome of one exchange file.
struct FileLoad {
    int error = 0;      // 0 when the file was loaded; otherwise nothing of it was written
    std::string reason; // the failure's text
    bool whole = true;  // every table and every record of the file arrived
};

// An exchange file held open from the moment it is made until its load ends: the load reads the
// file held, whatever another station puts under its name meanwhile. A load of two files (a
// hospital file and the region file beside it) holds both before it reads either, so that it
// never reads the files of two runs. Held through its version table, read only.
class HeldFile {
public:
    explicit HeldFile(std::string path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    const std::string& path() const { return path_; }
    // Of the open of its version table: 0, or the error (2 when the file or the table is missing).
    int error() const { return error_; }
    // The held version table, open when error() is 0.
    rt::TableCopy& version() { return *version_; }
    // The text of its first version record (clipped): empty when the table holds none; nothing when
    // it cannot be read.
    std::optional<std::string> versionText();
    rt::DataSession& session() { return session_; }

private:
    std::string path_;
    // A file's load writes one file of the working base (its source is read only): its transaction
    // commits through that file's own journal, without a super-journal over an anchor file.
    rt::DataSession session_{rt::SessionScope::OneFile};
    std::unique_ptr<rt::TableCopy> version_;
    int error_ = 0;
};

// The region file source into REG_MT.TPS of baseFolder (with its separator). wholeOrganisations:
// a matched AA_RO1 record is replaced whole (a region file chosen as such); otherwise the stored
// organisation keeps its values and only takes incoming values into its empty fields.
FileLoad loadRegionFile(HeldFile& source, const std::string& baseFolder, bool wholeOrganisations,
                        const LoadHooks& hooks);
FileLoad loadRegionFile(const std::string& source, const std::string& baseFolder, bool wholeOrganisations,
                        const LoadHooks& hooks);

// The hospital file source into LPU_MT.TPS of baseFolder: added by matching, or (replace) the
// working base's records of the incoming hospitals deleted first and the incoming ones added. The
// periods of device use are tidied afterwards in the same transaction.
FileLoad loadHospitalFile(HeldFile& source, const std::string& baseFolder, bool replace,
                          const LoadHooks& hooks);
FileLoad loadHospitalFile(const std::string& source, const std::string& baseFolder, bool replace,
                          const LoadHooks& hooks);

} // namespace shell
