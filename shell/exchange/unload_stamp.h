// The stamp of an unload run. The three files of an unload take their places one after the other;
// a run stopped between them would leave files of two runs side by side, which a region must not
// load as one set. Each run therefore writes a stamp of its own after the data version in the
// version record of its region and hospital files ("1.91 выгрузка 20261217 12-05-33 #…"); the
// version check reads only whether the version is there, so a stamped file passes it everywhere.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/data/data_errors.h"
#include "shell/exchange/exchange_load.h"

namespace shell {

// A stamp no other run has: the day, the time and a random number.
std::string newUnloadStamp();

// Writes the stamp into the first version record of the data file at path, after its version (an
// earlier stamp is replaced); a file whose version table holds no record gets one with the
// program's data version. 0, or the error with its detail in error.
int stampVersion(const std::string& path, const std::string& stamp, rt::DataError* error = nullptr);

// The stamp in the version record of the data file at path: empty when it carries none (a file of
// a full copy, or of an earlier version of the program); nothing when the file or its version
// cannot be read.
std::optional<std::string> unloadStampOf(const std::string& path);

// A hospital file and the region file beside it, held open (HeldFile) before either is read, for a
// load of the two as one set; refusal says why they are not one set. refusal is empty when the
// files held are of one unload or copy (or either cannot be read, which the version check tells);
// otherwise it says that the run into their folder was not finished: the folder holds a set left
// half placed (the text names the run that placed it: an unload, the whole copy or the backup, and
// asks to repeat it), or the stamps of the files held differ, or two files of an earlier build
// without stamps have the hospital file's building name beside them (such a copy placed the region
// file before it built the hospital file). Files of two runs because a set was placed between the
// two opens are held again. A set that a live run (of any station) is placing into the folder now
// is waited for a few seconds, the other program threads running meanwhile, and held once the run
// has ended; when it goes on longer, refusal says that the run into the folder is going on now.
struct HeldSet {
    std::unique_ptr<HeldFile> region, hospital;
    std::string refusal;
};
HeldSet holdSet(const std::string& regionFile, const std::string& hospitalFile);

// holdSet's refusal alone.
std::string unfinishedUnload(const std::string& regionFile, const std::string& hospitalFile);

} // namespace shell
