// Report jobs shipped with the program: each is a readable source (its key, name, settings, headers,
// footers and lines as the job record stores them) that the folder owning it registers at program
// start, without including the report executor. When the library start has the global store open,
// the report executor's installer writes the registered jobs into the store's job tables, each under
// its key and only where the store holds no job of that key: a job that an installation keeps,
// changed or its own, is never overwritten.
//
//   lib::shipJob({.GR = 0, .PGR = 201, .NUM = 10, .NAME = "Загрузка нормы",
//                 .lines = {{.TYP = "FORMULA", .PROG = "T_1 := XLSwork('OPEN', '', 1)"}}});
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

// The stored fields of one job line. Each is held without trailing blanks and at most its stored
// width (a STRING(n) compares blank-padded); the job file's codec pads and cuts.
struct JobLine {
    std::string NNO, TR, SR, LFCOL;
    std::string PROG;
    std::string DESCR, YDSC;
    std::string FRM, TYP, SUMSTR, BORD, JAST, COFFSET, CWIDTH, _XLS, HTML;
};

// The settings block at the head of ZSQ:GRFUNC; fields held as the job line's are.
struct GrFuncBlock {
    std::string NOREPORT, NOSTOP, HTMLONLY, NOWIN;
    std::string DEFMARK, PAG, HEIGH, THCOL;
    std::string STITLE, SBODY, SBODY1, STABLE, S_TR, STITLE1;
    std::string YESXLS, NAME_XLS, SHEET_XLS, EXCELONLY;
};

// One header or footer entry: LCR 1, HBEG 40, HEND 10, HFBODY 130.
struct HeadEntry {
    std::string LCR, HBEG, HEND, HFBODY;
};

// A job as the job tables hold it: its key (group, subgroup, number), name, lines, settings,
// headers, footers and password. A shipped job also names its group and subgroup, which are added
// to the store where it has none of them (blank: the group or subgroup is not added).
struct JobSource {
    std::int64_t GR, PGR, NUM;
    std::string NAME;
    std::vector<JobLine> lines;
    GrFuncBlock settings{};
    std::vector<HeadEntry> headers{}, footers{};
    std::string PSW{};
    std::string groupName{}, subgroupName{};
};

// Registers the job to be shipped (one of the same key is replaced), and takes it back.
void shipJob(JobSource job);
void withdrawShippedJob(std::int64_t group, std::int64_t subgroup, std::int64_t number);
// The registered jobs in the order registered.
std::vector<JobSource> shippedJobs();

// Writes the jobs into the job tables of the file (the global store) and answers 0 when every job is
// there afterwards, otherwise the first error; supplied by the report executor at program start (an
// empty function takes it back).
using ShippedJobInstaller = std::function<int(const std::string& file, const std::vector<JobSource>& jobs)>;
void setShippedJobInstaller(ShippedJobInstaller installer);

// At the library start, once the global store is known: the registered jobs into the store's job
// tables through the installer. Nothing without an installer or without jobs. True when every
// registered job is in the store afterwards.
bool installShippedJobs(const std::string& globalStore);

// A text that changes whenever the store's file is written or replaced, or the keys of the
// registered jobs change; empty when the file cannot be read. The library start keeps it once every
// job is in the store, and looks for them again only when it has changed.
std::string shippedJobsStamp(const std::string& globalStore);

} // namespace lib
