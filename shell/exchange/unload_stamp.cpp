#include "shell/exchange/unload_stamp.h"

#include <filesystem>
#include <random>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/folders/data_folders.h"

namespace shell {
namespace {

// Where the stamp begins in the version record's text.
constexpr std::string_view Marker = " выгрузка ";
constexpr const char* VersionTable = "VERSIA";

// The version part of a version record's text: all before a stamp.
std::string_view versionPart(std::string_view text)
{
    const std::size_t at = text.find(Marker);
    return rt::clip(at == std::string_view::npos ? text : text.substr(0, at));
}

} // namespace

std::string newUnloadStamp()
{
    std::random_device random;
    const std::uint64_t n = (std::uint64_t(random()) << 32) | random();
    static const char* const hex = "0123456789abcdef";
    std::string number;
    for (int shift = 60; shift >= 0; shift -= 4)
        number += hex[(n >> shift) & 0xF];
    return std::string(Marker.substr(1)) + exchangeMoment() + " #" + number;
}

int stampVersion(const std::string& path, const std::string& stamp, rt::DataError* error)
{
    rt::DataSession session;
    rt::TableCopy version(*data::tableByLabel(VersionTable), session);
    const auto failed = [&](int e) {
        if (error)
            *error = version.lastError().code ? version.lastError() : rt::DataError{e, path};
        return e;
    };
    if (const int e = version.openExisting(path, VersionTable))
        return failed(e);
    rt::DataTransaction transaction(session, {&version}, 1);
    if (transaction.error())
        return failed(transaction.error());
    version.setStart();
    int e = version.next();
    if (e != 0 && e != rt::DataErr::RecordNotAvailable)
        return failed(e);
    const bool found = e == 0;
    const std::string stored = found ? version.record().text(0) : std::string(DataVersion);
    if (!found)
        version.record().clear();
    version.record().setText(0, std::string(versionPart(stored)) + " " + stamp);
    e = found ? version.put() : version.add();
    if (e == 0)
        e = transaction.commit();
    return e ? failed(e) : 0;
}

std::optional<std::string> unloadStampOf(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    rt::DataSession session;
    rt::TableCopy version(*data::tableByLabel(VersionTable), session);
    if (version.openExisting(path, VersionTable, rt::OpenMode::ReadOnly) != 0)
        return std::nullopt;
    version.setStart();
    const int e = version.next();
    if (e == rt::DataErr::RecordNotAvailable)
        return std::string();
    if (e != 0)
        return std::nullopt;
    const std::string text(rt::clip(version.record().text(0)));
    const std::size_t at = text.find(Marker);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

std::string unfinishedUnload(const std::string& regionFile, const std::string& hospitalFile)
{
    const std::string folder = std::filesystem::path(hospitalFile).parent_path().string();
    const std::optional<std::string> region = unloadStampOf(regionFile),
                                     hospital = unloadStampOf(hospitalFile);
    // A set whose placing a stopped run left unfinished; or, from an earlier build that stamped
    // nothing, a copy stopped once its region file was in place and its hospital file was still
    // being built (its building name beside it).
    std::error_code ec;
    const bool unfinished = rt::setLeftUnfinished(folder) || (region && hospital && *region != *hospital) ||
                            (region && hospital && region->empty() && hospital->empty() &&
                             std::filesystem::exists(hospitalFile + ".NEW", ec));
    if (!unfinished)
        return {};
    return "Выгрузка данных в папку " + folder + " не была завершена: файлы " +
           std::filesystem::path(regionFile).filename().string() + " и " +
           std::filesystem::path(hospitalFile).filename().string() +
           " остались от разных выгрузок. Повторите выгрузку.";
}

} // namespace shell
