#include "shell/exchange/unload_stamp.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "data/application_tables.h"
#include "runtime/data/data_errors.h"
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
// How long a load waits for a set that a live run is placing into its folder, and how often it
// looks whether the run has ended.
constexpr std::chrono::seconds PlacingWait{5};
constexpr int PlacingLook = 50; // milliseconds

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

namespace {

// The stamp of the held file's version record: empty when it carries none; nothing when it cannot
// be read.
std::optional<std::string> stampOf(HeldFile& file)
{
    const std::optional<std::string> text = file.versionText();
    if (!text)
        return std::nullopt;
    const std::size_t at = text->find(Marker);
    return at == std::string::npos ? std::string() : text->substr(at + 1);
}

// What a load of the folder's files says when the run named by its word did not finish there.
std::string refusalOf(const std::string& run, const std::string& folder, const std::string& regionFile,
                      const std::string& hospitalFile)
{
    if (run == WholeCopyRun)
        return "Выгрузка всех данных в папку " + folder +
               " не была завершена. Повторите \"Выгрузить все данные для ЦЕНТРА\".";
    if (run == BackupRun)
        return "Сохранение базы в папку " + folder + " не было завершено. Повторите \"Сохранить БАЗУ\".";
    return "Выгрузка данных в папку " + folder + " не была завершена: файлы " +
           std::filesystem::path(regionFile).filename().string() + " и " +
           std::filesystem::path(hospitalFile).filename().string() +
           " остались от разных выгрузок. Повторите выгрузку.";
}

// What a load of the folder says while the run named by its word places a set there now.
std::string underWayText(const std::string& run, const std::string& folder)
{
    if (run == WholeCopyRun)
        return "Выгрузка всех данных в папку " + folder +
               " сейчас идёт. Повторите загрузку, когда она закончится.";
    if (run == BackupRun)
        return "Сохранение базы в папку " + folder +
               " сейчас идёт. Повторите загрузку, когда оно закончится.";
    return "Выгрузка данных в папку " + folder + " сейчас идёт. Повторите загрузку, когда она закончится.";
}

} // namespace

std::optional<std::string> unloadStampOf(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    HeldFile file(path);
    return stampOf(file);
}

HeldSet holdSet(const std::string& regionFile, const std::string& hospitalFile)
{
    const std::string folder = std::filesystem::path(hospitalFile).parent_path().string();
    HeldSet set;
    // A set placed whole between the opens of the two files is held again.
    constexpr int Holds = 3;
    int mixed = 0;
    const auto start = std::chrono::steady_clock::now();
    std::optional<WaitCursor> cursor;
    for (;;) {
        set.region = std::make_unique<HeldFile>(regionFile);
        set.hospital = std::make_unique<HeldFile>(hospitalFile);
        // A set whose placing a run has begun and not ended.
        if (const std::optional<std::string> run = rt::unfinishedSetRun(folder)) {
            // Placed by a live run now: held again once it has ended, if it ends within the wait.
            if (rt::placingUnderWay(folder)) {
                if (std::chrono::steady_clock::now() - start >= PlacingWait) {
                    set.refusal = underWayText(*run, folder);
                    return set;
                }
                set.region.reset();
                set.hospital.reset();
                if (!cursor)
                    cursor.emplace();
                rt::dataWait(PlacingLook);
                continue;
            }
            // A stopped run left it; unless the live run has just ended between the two looks.
            if (!rt::unfinishedSetRun(folder))
                continue;
            set.refusal = refusalOf(*run, folder, regionFile, hospitalFile);
            return set;
        }
        const std::optional<std::string> region = stampOf(*set.region), hospital = stampOf(*set.hospital);
        if (region && hospital && *region != *hospital) {
            if (++mixed < Holds)
                continue;
            set.refusal = refusalOf(UnloadRun, folder, regionFile, hospitalFile);
            return set;
        }
        // From an earlier build that stamped nothing, a copy stopped once its region file was in
        // place and its hospital file was still being built (its building name beside it).
        std::error_code ec;
        if (region && hospital && region->empty() && hospital->empty() &&
            std::filesystem::exists(hospitalFile + ".NEW", ec))
            set.refusal = refusalOf(UnloadRun, folder, regionFile, hospitalFile);
        return set;
    }
}

std::string unfinishedUnload(const std::string& regionFile, const std::string& hospitalFile)
{
    return holdSet(regionFile, hospitalFile).refusal;
}

} // namespace shell
