// The unload itself, without its dialogs: the working base's data files and hospital tables into a
// target folder, the dated tables by a period, and for the year archive the move of the records
// closed within the year out of the working base. Every step is checked; the first failure stops
// the run and names the file or table with the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shell {

// A period as two day numbers, both days included.
struct DayPeriod {
    long first = 0;
    long last = 0;
};

// A dated record is kept when it starts no later than the period's last day and has no end (0) or
// ends no earlier than the period's first day.
bool keptInPeriod(long start, long end, const DayPeriod& period);
// A kept record is closed within the period when it ends between the first and the last day.
bool closedInPeriod(long end, const DayPeriod& period);

struct UnloadJob {
    std::string dataFolder; // the working base, with its closing separator
    std::string target;     // the target folder, with its closing separator; it exists
    // The program's folder for its temporary files, with its closing separator, where the run keeps
    // its copy of the working hospital file; empty: the system's temporary folder.
    std::string temporaryFolder;
    DayPeriod period;
    // The year archive: the dated tables of the target are added to, matched by their keys, and the
    // records closed within the period leave the working base once the target holds them.
    bool archive = false;
    // Called with the name of each file or table before it is written.
    std::function<void(const std::string& name)> showing;
    // Called between the archive's commit and the deletions from the working base.
    std::function<void()> betweenArchiveAndDeletion;
    // How long the archive's deletions wait for another station's transaction on the working base
    // (seconds): a long run's wait, well past a save's.
    int deletionWaitSeconds = 10;
};

struct UnloadOutcome {
    bool ok() const { return failure.empty(); }
    std::string failure;                        // what failed, naming the file or table and why
    std::map<std::string, std::int64_t> copied; // records written into the target, by table label
    std::map<std::string, std::int64_t> moved;  // records deleted from the working base, by label
};

UnloadOutcome runUnload(const UnloadJob& job);

// The hospital tables copied whole, in their order.
const std::vector<std::string>& wholeHospitalTables();

} // namespace shell
