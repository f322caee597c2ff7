#include "shell/exchange/data_file_copy.h"

#include <QGuiApplication>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/data/data_errors.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/values/date_time.h"
#include "runtime/values/number_text.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// The canonical form of a path whose last parts may not exist yet.
fs::path canonical(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec)
        p = fs::absolute(fs::path(path)).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path())
        p = p.parent_path();
    return p;
}

// Whether two existing paths lead to the same file or folder of the file system.
bool sameInFileSystem(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return same && !ec;
}

} // namespace

const std::vector<std::string>& workingFileNames()
{
    static const std::vector<std::string> names = {"REG_MT.TPS", "LPU_MT.TPS", "INV_MT.TPS"};
    return names;
}

bool sameFolder(const std::string& a, const std::string& b)
{
    return sameInFileSystem(a, b) || canonical(a) == canonical(b);
}

bool folderAtOrAbove(const std::string& folder, const std::string& inner)
{
    // Each folder from inner up to the root, by identity: a second mount of any of them is found.
    for (fs::path p = canonical(inner);; p = p.parent_path()) {
        if (sameInFileSystem(folder, p))
            return true;
        if (p == p.root_path() || !p.has_parent_path())
            break;
    }
    // A folder that does not exist yet is compared by its path.
    const fs::path outer = canonical(folder);
    const fs::path in = canonical(inner);
    auto o = outer.begin();
    auto i = in.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;
        if (i == in.end() || *o != *i)
            return false;
    }
    return true;
}

bool leadsToWorkingBase(const std::string& folder, const std::string& dataFolder)
{
    if (folderAtOrAbove(folder, dataFolder))
        return true;
    for (const std::string& name : workingFileNames())
        for (const std::string& working : workingFileNames())
            if (sameInFileSystem(fs::path(folder) / name, fs::path(dataFolder) / working))
                return true;
    return false;
}

namespace {

// n with leading zeros to width digits.
std::string digits(std::int64_t n, std::size_t width)
{
    const std::string text = rt::numberText(n);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

} // namespace

std::string exchangeMoment()
{
    const rt::CivilDate d = rt::civilDate(rt::today());
    const rt::TimeParts t = rt::timeParts(rt::clockNow());
    return digits(d.year, 4) + digits(d.month, 2) + digits(d.day, 2) + " " + digits(t.hours, 2) + "-" +
           digits(t.minutes, 2) + "-" + digits(t.seconds, 2);
}

std::string buildingName(const std::string& target)
{
    return target + ".NEW";
}

void discardBuilding(const std::string& building)
{
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm", ""})
        fs::remove(building + suffix, ec);
}

int buildCopy(const std::string& source, const std::string& building, std::string* reason,
              rt::DataError* detail)
{
    discardBuilding(building);
    rt::DataError error;
    const int e = rt::backupDataFile(source, building, &error);
    if (e && reason)
        *reason = rt::dataErrorText(e) + (error.fileError.empty() ? "" : " (" + error.fileError + ")");
    if (e)
        discardBuilding(building);
    if (detail)
        *detail = error;
    return e;
}

int moveIntoPlace(const std::string& building, const std::string& target, std::string* reason)
{
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        fs::remove(target + suffix, ec);
    fs::rename(building, target, ec);
    if (ec) {
        if (reason)
            *reason =
                rt::dataErrorText(rt::DataErr::AccessDenied) + " (" + target + ": " + ec.message() + ")";
        return rt::DataErr::AccessDenied;
    }
    // The new name is made durable with the folder, as the file's content was by its commit.
    const std::string folder = fs::path(target).parent_path().string();
    if (const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return 0;
}

int copyDataFile(const std::string& source, const std::string& target, std::string* reason,
                 rt::DataError* detail)
{
    if (sameFolder(source, target))
        return 0;
    const std::string building = buildingName(target);
    if (const int e = buildCopy(source, building, reason, detail))
        return e;
    const int e = moveIntoPlace(building, target, reason);
    if (e)
        discardBuilding(building);
    return e;
}

CopyReport copyDataFiles(const std::string& fromFolder, const std::vector<std::string>& names,
                         const std::string& toFolder)
{
    CopyReport report;
    for (const std::string& name : names) {
        const std::string source = (fs::path(fromFolder) / name).string();
        std::error_code ec;
        if (!fs::exists(source, ec)) {
            report.missing.push_back(name);
            continue;
        }
        std::string reason;
        rt::DataError detail;
        if (copyDataFile(source, (fs::path(toFolder) / name).string(), &reason, &detail) != 0)
            report.failures.push_back((detail.diskFull ? std::string(DiskFullText) + " " : std::string()) +
                                      "Файл " + source + " не скопирован: " + reason);
        else
            report.copied.push_back(name);
    }
    return report;
}

WaitCursor::WaitCursor()
{
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (QGuiApplication::instance() && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace shell
