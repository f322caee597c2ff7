/*
 * Copies a group of data files into a folder so that they appear there together or not at all.
 * copyDataSet first clears and finishes what stopped runs left, then builds each copy beside its
 * target, stamps the region and hospital copies, and has the data layer place them in one go.
 * Errors are gathered in the CopyReport, and a failure before the placing returns early with
 * nothing of this run placed. The helpers supply the moment's text, the check against the working
 * base and the wait cursor.
 */
#include "shell/exchange/data_file_copy.h"

#include <QGuiApplication>

#include <filesystem>
#include <memory>

#include "runtime/data/data_maintenance.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"
#include "shell/exchange/unload_stamp.h"

namespace fs = std::filesystem;

namespace shell {

const std::vector<std::string>& workingFileNames()
{
    static const std::vector<std::string> names = {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"};
    return names;
}

bool leadsToWorkingBase(const std::string& folder, const std::string& dataFolder)
{
    return rt::leadsToFilesOf(folder, dataFolder, workingFileNames());
}

namespace {

// n with leading zeros to width digits.
std::string digits(std::int64_t n, std::size_t width)
{
    const std::string text = rt::numberText(n);
    // Compared before subtracting, since the sizes are unsigned and would wrap. 7 in width 2 gives
    // "07"; a number longer than width stays whole.
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

constexpr const char* RegionFile = "REG_MT.TPS";
constexpr const char* HospitalFile = "LPU_MT.TPS";

} // namespace

std::string exchangeMoment()
{
    const rt::CivilDate d = rt::civilDate(rt::today());
    const rt::TimeParts t = rt::timeParts(rt::clockNow());
    // 5 March 2024 at 9:07:03 gives "20240305 09-07-03". The fixed widths let backUpDataFiles take
    // the first eight characters as the day.
    return digits(d.year, 4) + digits(d.month, 2) + digits(d.day, 2) + " " + digits(t.hours, 2) + "-" +
           digits(t.minutes, 2) + "-" + digits(t.seconds, 2);
}

void removeEarlierBuildsLeftovers(const std::string& folder, const std::vector<std::string>& names)
{
    std::error_code ec;
    for (const std::string& name : names)
        for (const char* left : {".NEW", ".NEW-journal", ".NEW-wal", ".NEW-shm", ".OLD"})
            fs::remove(fs::path(folder) / (name + left), ec);
}

CopyReport copyDataSet(const std::vector<SourceFile>& sources, const std::string& target, const char* run)
{
    CopyReport report;
    std::vector<std::string> names;
    // Runs parallel to sources: names[i] belongs to sources[i] in the loop below.
    for (const SourceFile& s : sources)
        names.push_back(fs::path(s.path).filename().string());
    removeEarlierBuildsLeftovers(target, names);
    rt::DataError error;
    if (rt::finishSet(target, &error) != 0) {
        report.failures.push_back(rt::failureText(error, "Копия в папку " + target + " не сделана"));
        return report;
    }
    // Owns the building files until the function ends; set below only borrows pointers to them.
    std::vector<std::unique_ptr<rt::BuildingFile>> built;
    std::vector<std::string> gone;
    // A copy is named by the file it was to become, never by its building name.
    const auto named = [](rt::DataError detail, const rt::BuildingFile& building) {
        // A text that does not mention this building path comes back unchanged.
        if (const std::size_t at = detail.fileError.find(building.path()); at != std::string::npos)
            detail.fileError.replace(at, building.path().size(), building.target());
        return detail;
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i].path;
        const std::string copy = (fs::path(target) / names[i]).string();
        std::error_code ec;
        if (!fs::exists(source, ec)) {
            if (sources[i].madeWhenNeeded)
                gone.push_back(copy);
            else
                report.missing.push_back(names[i]);
            continue;
        }
        // A file is not copied onto itself; nor is it counted as copied.
        if (rt::sameFileOrFolder(source, copy))
            continue;
        auto building = std::make_unique<rt::BuildingFile>(copy);
        // Starts from the building file's own failure, so one that could not be made skips the
        // backup and is reported by the same check.
        rt::DataError detail = building->failure();
        if (building->error() == 0)
            rt::backupDataFile(source, building->path(), &detail);
        if (detail.code) {
            report.failures.push_back(
                rt::failureText(named(detail, *building), "Файл " + source + " не скопирован"));
            // Goes on to the next file so that the report names each one that failed; the check
            // after the loop then stops the run.
            continue;
        }
        built.push_back(std::move(building));
    }
    if (!report.ok())
        return report;
    // The region and hospital files of one run carry its stamp, so that a load tells a set from
    // files of two runs. A file without a version table has nothing to carry it.
    std::vector<rt::BuildingFile*> set;
    for (const auto& b : built)
        set.push_back(b.get());
    const auto find = [&](const char* name) -> rt::BuildingFile* {
        for (rt::BuildingFile* b : set)
            if (fs::path(b->target()).filename() == name)
                return b;
        return nullptr;
    };
    // Both copies must be in this set: the transport disk's single region file gets no stamp. The
    // stamp goes into the building files, before either takes its place.
    if (rt::BuildingFile* region = find(RegionFile), *hospital = find(HospitalFile); region && hospital) {
        const std::string stamp = newUnloadStamp();
        for (rt::BuildingFile* b : {region, hospital}) {
            rt::DataError detail;
            const int e = stampVersion(b->path(), stamp, &detail);
            if (e != 0 && e != rt::DataErr::FileNotFound) {
                report.failures.push_back(rt::failureText(detail, "Файл " + b->target() + " не записан"));
                return report;
            }
        }
    }
    if (rt::placeSet(set, gone, &error, run) != 0) {
        // The error may concern any file of the set, so each building path is tried in turn.
        for (const rt::BuildingFile* b : set)
            error = named(error, *b);
        report.failures.push_back(rt::failureText(error, "Копия в папку " + target + " не сделана"));
        return report;
    }
    // Filled only after the placing succeeded, because sendByMail attaches exactly the names in
    // copied.
    for (rt::BuildingFile* b : set) {
        report.copied.push_back(fs::path(b->target()).filename().string());
        report.placed.push_back(rt::identityOf(b->target()));
    }
    return report;
}

WaitCursor::WaitCursor()
{
    // A run without a GUI application has no cursor to set, and the guard then does nothing.
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    // Qt keeps override cursors on a stack, so nested guards each take off one.
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace shell
