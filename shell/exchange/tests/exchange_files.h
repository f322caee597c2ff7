// Exchange files for the loader's tests: a hospital file (its thirty tables) and a region file (its
// sixteen tables) with records of each hospital asked for, made field by field from the hospital's
// number, the record's number and a variant (an older state of the same hospital), with the links
// between the tables that the loader follows.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace rt {
class Record;
struct TableDescription;
} // namespace rt

namespace exchangetest {

// The loaded tables, in the loader's order.
const std::vector<std::string>& hospitalLabels();
const std::vector<std::string>& regionLabels();

// Record n of hospital h in a table, variant 0 the current state.
void fillRecord(rt::Record& r, int h, int n, int variant = 0);

// What to write: records 1..records of each hospital into each table (one record where a unique
// key holds only the hospital's own link), the version record, and tables left empty.
struct FileContent {
    std::vector<int> hospitals = {1, 2};
    int variant = 0;
    int records = 2;
    std::set<std::string> emptyTables;
    std::string version = "1.91";
};

// Writes LPU_MT.TPS (hospital) or REG_MT.TPS (region) at path with its VERSIA.
void writeHospitalFile(const std::string& path, const FileContent& content = {});
void writeRegionFile(const std::string& path, const FileContent& content = {});
// Both files into folder (with its separator).
void writeExchangeFolder(const std::string& folder, const FileContent& content = {});

// How a table of an exchange file may come damaged: missing, with other columns than its layout
// record declares, with a value of another type in a number or a date field of one record (the
// first in file order), or with an entry of the device number's index that holds other values than
// its record's and stands out of order (the file's bytes overwritten, as a damaged disk would).
enum class Damage { MissingTable, OtherColumns, TextInNumber, TextInDate, KeyEntry };
// Damages the table AA15 of the hospital file at path so; the record of that value is hospital 1's
// first (record(1, 1)).
void damageDevices(const std::string& path, Damage damage);

// One record more (or other) in a table of a data file.
void addRecord(const std::string& path, const std::string& label, const rt::Record& r);

// Runs body in a child process and kills it with SIGKILL at a random moment of up to `within`
// (a later one may find it ended by itself). The child's exit status when it ended by itself, -1
// when it was killed.
int runKilled(std::mt19937& random, std::chrono::microseconds within, const std::function<int()>& body);

// The records of a table as texts, sorted: what a table holds, whatever the order.
std::vector<std::string> rowsOf(const std::string& path, const std::string& label);
std::map<std::string, std::vector<std::string>> rowsOf(const std::string& path,
                                                       const std::vector<std::string>& labels);
// The version records of a data file without an unload's stamp: what the version check reads.
std::vector<std::string> versionsOf(const std::string& path);
// What the data files of a folder hold, table by table (the version without a stamp); a missing
// file holds nothing.
using FolderContents = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
FolderContents contentsOf(const std::string& folder);

// A working base: the hospital and region files, and a copy of the region file as the act file.
void writeBase(const std::string& folder, const FileContent& content);
// Copies the files of a folder into another one, made when missing.
void copyFolder(const std::string& from, const std::string& to);

// The texts of a record's fields joined by '|'.
std::string rowText(const rt::Record& r);

} // namespace exchangetest
