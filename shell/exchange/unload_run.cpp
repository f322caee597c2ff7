#include "shell/exchange/unload_run.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "data/tables/AA151.h"
#include "data/tables/AA152.h"
#include "data/tables/AA153.h"
#include "data/tables/AA155.h"
#include "data/tables/AA156.h"
#include "data/tables/AA17.h"
#include "data/tables/AA17VD.h"
#include "data/tables/AA18.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/file_placing.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/data/whole_data_file.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/matched_copy.h"
#include "shell/exchange/unload_stamp.h"

namespace fs = std::filesystem;

namespace shell {

bool keptInPeriod(long start, long end, const DayPeriod& period)
{
    return start <= period.last && (end == 0 || end >= period.first);
}

bool closedInPeriod(long end, const DayPeriod& period)
{
    return end >= period.first && end <= period.last;
}

const std::vector<std::string>& wholeHospitalTables()
{
    static const std::vector<std::string> labels = {
        "AA1",   "AA1OKV", "AA1L",  "AA1LV", "AA1LP", "AA1V",  "AA1OR", "AA10",  "AA11", "AA12", "AA15",
        "AA15S", "AA15V",  "AA150", "AA13",  "AA131", "AA132", "AA133", "AA134", "AA16", "AA3",  "AA31"};
    return labels;
}

namespace {

constexpr const char* HospitalFile = "LPU_MT.TPS";
constexpr const char* RegionFile = "REG_MT.TPS";
constexpr const char* ActFile = "INV_MT.TPS";
constexpr const char* VersionTable = "VERSIA";
// The archive's dated records are first unloaded into a file built under this name, inside the
// target folder, then added to the archive's tables by their keys; the file is removed afterwards.
constexpr const char* StagingFile = "UNLOAD.TMP";
constexpr int WriteTimeout = 1;
// A parent has few children: each positioning on a link reads that many rows at first.
constexpr int ChildReadAhead = 4;

// A child table of a dated table: its records whose link field equals the parent's link.
struct Child {
    data::TableHandle table;
    int key;  // the link key, the link field first; also the key the archive matches by
    int link; // the link field
};

// A dated table and how its records belong to a period.
struct Dated {
    data::TableHandle table;
    int start, end;   // fields holding day numbers
    int order;        // the key it is read in; also the key the archive matches by
    int link = -1;    // the field its children are linked by
    int linkKey = -1; // the parent's key on the link field
    std::vector<Child> children;
};

const std::vector<Dated>& datedTables()
{
    // clang-format off
    static const std::vector<Dated> tables = {
        {AA151::table, AA151::DN.index, AA151::DK.index, AA151::KIDMTPP.index, AA151::ID.index, AA151::KID.index,
         {{AA152::table, AA152::KID.index, AA152::ID.index}, {AA153::table, AA153::KID.index, AA153::ID.index}}},
        {AA155::table, AA155::DP.index, AA155::ID.index, AA155::KIDMTMO.index, -1, -1, {}},
        {AA156::table, AA156::DT.index, AA156::DK.index, AA156::KMDT.index, -1, -1, {}},
        {AA17::table, AA17::DN.index, AA17::DK.index, AA17::KOKPOPP.index, AA17::IDD.index, AA17::KIDD.index,
         {{AA17VD::table, AA17VD::KIDDKOD.index, AA17VD::IDD.index}, {AA18::table, AA18::KIDD.index, AA18::IDD.index}}},
    };
    // clang-format on
    return tables;
}

// The tables copied whole: the hospital tables and the version.
std::vector<std::string> wholeTables()
{
    std::vector<std::string> labels = wholeHospitalTables();
    labels.push_back(VersionTable);
    return labels;
}

std::vector<data::TableHandle> datedTableList()
{
    std::vector<data::TableHandle> list;
    for (const Dated& d : datedTables()) {
        list.push_back(d.table);
        for (const Child& c : d.children)
            list.push_back(c.table);
    }
    return list;
}

const std::string& labelOf(data::TableHandle table)
{
    return data::tableOf(table).label;
}

// The table's name inside its data file, in the working base and in the target alike.
std::string inFile(const rt::TableDescription& d)
{
    return d.nameInFile.empty() ? d.label : d.nameInFile;
}

std::string because(int error, const rt::DataError& detail)
{
    std::string text = rt::dataErrorText(error);
    if (!detail.fileError.empty())
        text += " (" + detail.fileError + ")";
    return text;
}

bool isMissing(int error)
{
    return error == rt::DataErr::FileNotFound;
}

// Which state of the working base a table is opened in: the snapshot the run reads, the base as it
// is now (only read), or the base to delete from.
enum class Base { Read, Now, Delete };

// A record that leaves the working base: where it stands, and what the archive received, so that a
// record changed meanwhile by another station stays where it is.
struct Moving {
    std::string position;
    rt::Record record;
};

class Unload {
public:
    explicit Unload(const UnloadJob& job)
        : job_(job), baseFile_(job.dataFolder + HospitalFile), targetFile_(job.target + HospitalFile),
          stamp_(newUnloadStamp()), temporaryFolder_(temporaryFolderOf(job))
    {
    }

    // Every file of the target is built under a name of its own beside it, and the three take
    // their places as one set once all of them are complete and committed: a run that fails leaves
    // the earlier unload as it was, and one stopped while they take their places leaves the set's
    // journal, which the next run into the folder finishes first (and the loader refuses). The
    // region and hospital files carry the run's stamp, so that a set of two runs is told from a
    // whole one wherever it is copied to. The working base is only read, as a reader: each of its
    // files is copied as one consistent state in steps that give way to the stations' saves, and
    // everything the unload writes is written into files of its own, so that neither another
    // station that reads the base fails the run nor a save of another station waits for it past a
    // moment. Only the archive's deletions write the working base, in a transaction of their own.
    UnloadOutcome run()
    {
        if (outsideTheBase() && finishEarlierRun() && prepareDataFiles() && takeSnapshot() &&
            prepareTarget() && copyHospitalTables() && dropSnapshot() && addToArchive() &&
            stampHospitalFile() && placeTargets() && listMoving())
            removeMoved();
        return std::move(outcome_);
    }

private:
    static std::string temporaryFolderOf(const UnloadJob& job)
    {
        if (!job.temporaryFolder.empty())
            return job.temporaryFolder;
        std::error_code ec;
        const fs::path system = fs::temp_directory_path(ec);
        return ec ? std::string() : (system / "").string();
    }

    // The first failure stops the run; a full disk is said first, as what the user can mend.
    bool fail(std::string text, const rt::DataError* detail = nullptr)
    {
        if (outcome_.failure.empty())
            outcome_.failure =
                (detail && detail->diskFull ? std::string(DiskFullText) + " " : std::string()) +
                std::move(text);
        return false;
    }
    bool tableFailed(const std::string& what, const std::string& label, const std::string& file, int error,
                     const rt::DataError& detail)
    {
        // A file being built is named by the target it becomes.
        const std::string& named = hospital_ && file == hospital_->path()   ? targetFile_
                                   : staging_ && file == staging_->path()   ? job_.target + StagingFile
                                   : snapshot_ && file == snapshot_->path() ? baseFile_
                                                                            : file;
        return fail(what + " " + label + " (" + named + "): " + because(error, detail), &detail);
    }
    // A transaction's start or commit is refused for the file as a whole: the message names the file
    // with every table the transaction writes.
    bool tablesFailed(const std::string& whatOne, const std::string& whatMany,
                      const std::vector<rt::TableCopy*>& tables, const std::string& file, int error,
                      const rt::DataError& detail)
    {
        std::string labels;
        for (const rt::TableCopy* t : tables)
            labels += (labels.empty() ? "" : ", ") + t->description().label;
        return tableFailed(tables.size() == 1 ? whatOne : whatMany, labels, file, error, detail);
    }
    // A failure's detail names a file being built by the target it becomes.
    static rt::DataError named(rt::DataError detail, const rt::BuildingFile& building)
    {
        if (const std::size_t at = detail.fileError.find(building.path()); at != std::string::npos)
            detail.fileError.replace(at, building.path().size(), building.target());
        return detail;
    }
    const std::string& hospitalBuilding() const { return hospital_->path(); }
    const std::string& stagingBuilding() const { return staging_->path(); }
    void show(const std::string& name)
    {
        if (job_.showing)
            job_.showing(name);
    }

    // The target must not lead to the working base by any path (the data folder, a folder above
    // it, a second mount of either, a working file linked into it): the unload's files would take
    // the places of the working ones.
    bool outsideTheBase()
    {
        if (leadsToWorkingBase(job_.target, job_.dataFolder))
            return fail("Выберите другой путь, вы выбрали путь к рабочей базе!");
        return true;
    }

    // What a stopped run left in the target goes first: a set it left half placed takes its place,
    // and its building files go (with what the unloads of earlier builds left there); so does the
    // copy of the working hospital file a stopped run left in the temporary folder.
    bool finishEarlierRun()
    {
        removeEarlierBuildsLeftovers(job_.target, {RegionFile, ActFile, HospitalFile});
        std::error_code ec;
        fs::remove(job_.target + StagingFile, ec);
        if (!temporaryFolder_.empty() && fs::is_directory(temporaryFolder_, ec))
            rt::finishSet(temporaryFolder_);
        rt::DataError error;
        if (rt::finishSet(job_.target, &error) != 0)
            return fail("Файл " + targetFile_ + " не записан: " + because(error.code, error), &error);
        return true;
    }

    // A building file beside target, made a data file without tables when it is to be built by
    // tables rather than copied whole.
    bool startBuilding(std::unique_ptr<rt::BuildingFile>& building, const std::string& target,
                       bool asDataFile)
    {
        building = std::make_unique<rt::BuildingFile>(target);
        if (building->error() == 0 && asDataFile)
            building->write(rt::newDataFileBytes());
        if (const rt::DataError& e = building->failure(); e.code)
            return fail("Файл " + target + " не подготовлен: " + because(e.code, e), &e);
        return true;
    }

    // The run's stamp in the version record of the hospital file, its last write before the files
    // take their places.
    bool stampHospitalFile()
    {
        rt::DataError detail;
        if (const int e = stampVersion(hospital_->path(), stamp_, &detail))
            return tableFailed("Не записана таблица", VersionTable, hospital_->path(), e, detail);
        return true;
    }

    // The region and act files are copied whole, each as one consistent state of the working file
    // taken in steps (snapshotDataFile), under their building names; the copy then holds every table
    // its file declares, the ones the station never opened made empty. A working file that does not
    // exist yet holds no records: its copy is made of its declared tables, empty. The region file's
    // version record (made with the program's version where the station has none yet, which the
    // receiving side checks) takes the run's stamp.
    bool prepareDataFiles()
    {
        for (auto [name, made] : {std::pair{RegionFile, &region_}, std::pair{ActFile, &act_}}) {
            show(name);
            const std::string source = job_.dataFolder + name, target = job_.target + name;
            std::error_code ec;
            const bool present = fs::exists(source, ec);
            if (!startBuilding(*made, target, !present))
                return false;
            const std::string building = (*made)->path();
            rt::DataError detail;
            if (present && rt::snapshotDataFile(source, building, &detail) != 0) {
                if (detail.keptChanging)
                    return fail(keptChangingText(source));
                detail = named(detail, **made);
                return fail("Файл " + source + " не скопирован: " + because(detail.code, detail), &detail);
            }
            int e = 0;
            {
                rt::DataSession session;
                e = rt::createTables(session, building, data::declaredTables(name), &detail);
            }
            if (e == 0 && name == std::string_view(RegionFile))
                e = stampVersion(building, stamp_, &detail);
            if (e)
                return fail("Файл " + target + " не подготовлен: " + because(e, detail), &detail);
        }
        return true;
    }

    // The working hospital file is read from a snapshot: one consistent state of it, copied in steps
    // that give way to the stations' saves, into the program's temporary folder on the local disk
    // as a file of the run's own (never onto the target's medium, which may be small or slow). It
    // is removed once the tables are copied, and by the next run or start when this one is
    // stopped. Its tables are then read at leisure, and no transaction of the run holds the working
    // file. A working file that does not exist yet is read as it is: every table missing.
    bool takeSnapshot()
    {
        std::error_code ec;
        if (!fs::exists(baseFile_, ec))
            return true;
        show(HospitalFile);
        if (temporaryFolder_.empty())
            return fail("Не найдена папка временных файлов");
        fs::create_directories(temporaryFolder_, ec);
        const std::string copyFile = temporaryFolder_ + HospitalFile;
        if (!startBuilding(snapshot_, copyFile, false))
            return false;
        rt::DataError detail;
        if (rt::snapshotDataFile(baseFile_, snapshot_->path(), &detail) != 0) {
            if (detail.keptChanging)
                return fail(keptChangingText(baseFile_));
            // What failed is either the working file, read, or the copy in the temporary folder.
            if (detail.fileError.rfind(snapshot_->path(), 0) == 0) {
                detail = named(detail, *snapshot_);
                return fail("Файл " + copyFile + " не записан: " + because(detail.code, detail), &detail);
            }
            return fail("Файл " + baseFile_ + " не прочитан: " + because(detail.code, detail), &detail);
        }
        readFrom_ = snapshot_->path();
        return true;
    }

    // A working file that the stations saved into all the while: the run gave way to them.
    static std::string keptChangingText(const std::string& file)
    {
        return "Файл " + file +
               " не прочитан: другие станции всё время сохраняли в него записи, и выгрузка уступила им. "
               "Повторите выгрузку позже.";
    }

    // Once its tables are copied (their session closed) the snapshot goes, before the files take their
    // places: the temporary folder holds it no longer than that.
    bool dropSnapshot()
    {
        snapshot_.reset();
        readFrom_ = baseFile_;
        return true;
    }

    // The target's hospital file holds every table its file declares. A period unload builds it
    // anew. The archive builds it from a copy of the earlier one, where the whole tables are made
    // empty and the dated ones kept (made when missing); an empty file, as an interrupted run may
    // have left, holds nothing to keep, while an archive that cannot be read is not replaced: its
    // earlier years would be lost.
    bool prepareTarget()
    {
        std::error_code ec;
        const auto size = fs::file_size(targetFile_, ec);
        const bool kept = job_.archive && !ec && size > 0;
        if (!startBuilding(hospital_, targetFile_, !kept) ||
            (job_.archive && !startBuilding(staging_, job_.target + StagingFile, true)))
            return false;
        if (kept) {
            std::vector<std::string> replaced;
            for (const std::string& label : wholeTables())
                replaced.push_back(inFile(*data::tableByLabel(label)));
            rt::DataError detail;
            if (rt::backupDataFile(targetFile_, hospitalBuilding(), &detail) != 0)
                return fail("Файл " + targetFile_ + " не подготовлен: " + because(detail.code, detail),
                            &detail);
            if (const int e = rt::dropDataTables(hospitalBuilding(), replaced, &detail))
                return fail("Файл " + targetFile_ + " не подготовлен: " + because(e, detail), &detail);
        }
        rt::DataSession session;
        rt::DataError detail;
        if (const int e =
                rt::createTables(session, hospitalBuilding(), data::declaredTables(HospitalFile), &detail))
            return fail("Файл " + targetFile_ + " не подготовлен: " + because(e, detail), &detail);
        if (job_.archive) {
            std::vector<rt::TableInFile> staged;
            for (const data::TableHandle t : datedTableList())
                staged.push_back({&data::tableOf(t), inFile(data::tableOf(t))});
            if (const int e = rt::createTables(session, staging_->path(), staged, &detail))
                return fail("Файл " + job_.target + StagingFile + " не подготовлен: " + because(e, detail),
                            &detail);
        }
        return true;
    }

    // Opens a table of the working base as the run read it (its snapshot), or, for the archive's
    // deletions, as it is now: false when it failed; missing set when the base does not hold it (an
    // empty table for the unload). A table is only read (so that a base the station may not write,
    // a read-only folder or file, unloads too) except where the archive deletes from it.
    bool openBase(rt::TableCopy& copy, bool& missing, Base base = Base::Read)
    {
        missing = false;
        const std::string& path = base == Base::Read ? readFrom_ : baseFile_;
        const int mode =
            base == Base::Delete ? rt::OpenMode::Exclusive : rt::OpenMode::ReadOnly | rt::OpenMode::DenyNone;
        const int e = copy.openExisting(path, inFile(copy.description()), mode);
        if (e == 0)
            return true;
        if (isMissing(e)) {
            missing = true;
            return true;
        }
        return tableFailed("Не открыта таблица", copy.description().label, path, e, copy.lastError());
    }
    // Opens a table of the target (or the staging file), which prepareTarget made.
    bool openTarget(rt::TableCopy& copy, const std::string& path)
    {
        const int e = copy.openExisting(path, inFile(copy.description()));
        return e == 0 ||
               tableFailed("Не открыта таблица", copy.description().label, path, e, copy.lastError());
    }

    // Adds the rows of from that the selection keeps (all when it is empty) to to, counted under the
    // table's label: only the kept rows are read and written, whatever share of the table they are.
    bool addRows(rt::TableCopy& from, rt::TableCopy& to, const rt::RowSelection& selection)
    {
        std::int64_t added = 0;
        if (const int e = rt::TableTransfer(to).addRowsOf(from, selection, &added)) {
            // The target is new and only written: damage met on the way is that of the file read.
            if (e == rt::DataErr::BadDataFile)
                return tableFailed("Не прочитана таблица", from.description().label, from.path(), e,
                                   to.lastError());
            return tableFailed("Не записана таблица", to.description().label, to.path(), e, to.lastError());
        }
        outcome_.copied[to.description().label] += added;
        return true;
    }

    // One table to write: its copy in the working base, its copy in the target (or the staging
    // file), and what of it is kept.
    struct Step {
        std::unique_ptr<rt::TableCopy> from, to;
        rt::RowSelection kept;
    };

    // Adds a step for the table unless the working base does not hold it; false when an open failed.
    bool addStep(std::vector<Step>& steps, rt::DataSession& session, const rt::TableDescription& d,
                 const std::string& target, rt::RowSelection kept)
    {
        Step step{std::make_unique<rt::TableCopy>(d, session), std::make_unique<rt::TableCopy>(d, session),
                  std::move(kept)};
        bool missing = false;
        if (!openBase(*step.from, missing) || !openTarget(*step.to, target))
            return false;
        if (!missing)
            steps.push_back(std::move(step));
        return true;
    }

    std::vector<rt::FieldRange> periodRanges(const Dated& d) const
    {
        return {{d.start, std::numeric_limits<std::int64_t>::min(), job_.period.last, false},
                {d.end, job_.period.first, std::numeric_limits<std::int64_t>::max(), true}};
    }

    // The whole tables, then the kept records of the dated tables with the children of their links,
    // read from the snapshot, in one transaction of the target (with the staging file for the
    // archive): the target's hospital file is written whole or not at all, and the working base is
    // not in the transaction. Every other window is closed while an unload runs, so its own window
    // may repaint inside the transaction.
    bool copyHospitalTables()
    {
        rt::DataSession session;
        std::vector<Step> steps;
        for (const std::string& label : wholeTables())
            if (!addStep(steps, session, *data::tableByLabel(label), hospitalBuilding(), {}))
                return false;
        const std::string datedTarget = job_.archive ? stagingBuilding() : hospitalBuilding();
        for (const Dated& d : datedTables()) {
            const std::vector<rt::FieldRange> ranges = periodRanges(d);
            const std::size_t parent = steps.size();
            if (!addStep(steps, session, data::tableOf(d.table), datedTarget, {ranges}))
                return false;
            if (steps.size() == parent)
                continue; // no such table in the working base: no records, and none of its children
            for (const Child& c : d.children)
                if (!addStep(steps, session, data::tableOf(c.table), datedTarget,
                             {ranges, steps[parent].to.get(), d.link, c.link}))
                    return false;
        }
        std::vector<rt::TableCopy*> written;
        for (const Step& step : steps)
            written.push_back(step.to.get());
        rt::DataTransaction transaction(session, written, WriteTimeout);
        if (transaction.error())
            return tablesFailed("Не записана таблица", "Не записаны таблицы", written, hospitalBuilding(),
                                transaction.error(), session.lastError());
        for (const Step& step : steps) {
            show(step.to->description().label);
            if (!addRows(*step.from, *step.to, step.kept))
                return false;
        }
        if (const int e = transaction.commit())
            return tablesFailed("Не записана таблица", "Не записаны таблицы", written, hospitalBuilding(), e,
                                session.lastError());
        return true;
    }

    // The archive's dated tables take the unloaded records, matched by their keys, in one
    // transaction of the archive's hospital file.
    bool addToArchive()
    {
        if (!job_.archive)
            return true;
        std::vector<std::pair<data::TableHandle, int>> tables;
        for (const Dated& d : datedTables()) {
            tables.push_back({d.table, d.order});
            for (const Child& c : d.children)
                tables.push_back({c.table, c.key});
        }
        rt::DataSession stagingSession, targetSession;
        std::vector<std::unique_ptr<rt::TableCopy>> from, to;
        std::vector<rt::TableCopy*> written;
        for (const auto& [table, key] : tables) {
            const rt::TableDescription& d = data::tableOf(table);
            from.push_back(std::make_unique<rt::TableCopy>(d, stagingSession));
            to.push_back(std::make_unique<rt::TableCopy>(d, targetSession));
            if (!openTarget(*from.back(), stagingBuilding()) || !openTarget(*to.back(), hospitalBuilding()))
                return false;
            written.push_back(to.back().get());
        }
        rt::DataTransaction transaction(targetSession, written, WriteTimeout);
        if (transaction.error())
            return tablesFailed("Не записана таблица", "Не записаны таблицы", written, hospitalBuilding(),
                                transaction.error(), targetSession.lastError());
        for (std::size_t i = 0; i < tables.size(); ++i) {
            CopyOptions options;
            options.key = tables[i].second;
            const CopyCounts counts = copyRecords(*from[i], *to[i], options);
            const std::string& label = labelOf(tables[i].first);
            if (counts.readError)
                return tableFailed("Не прочитана таблица", label, stagingBuilding(), counts.readError,
                                   from[i]->lastError());
            if (counts.failure)
                return tableFailed("Не записана таблица", label, targetFile_, counts.failure.code,
                                   counts.failure);
            if (counts.unwritten)
                return fail("Не записана таблица " + label + " (" + targetFile_ +
                            "): " + counts.firstErrorText);
        }
        if (const int e = transaction.commit())
            return tablesFailed("Не записана таблица", "Не записаны таблицы", written, hospitalBuilding(), e,
                                targetSession.lastError());
        return true;
    }

    // The complete files take their targets' places as one set.
    bool placeTargets()
    {
        rt::DataError error;
        if (rt::placeSet({region_.get(), act_.get(), hospital_.get()}, {}, &error, UnloadRun) != 0)
            return fail("Файл " + targetFile_ + " не записан: " + because(error.code, error), &error);
        return true;
    }

    // The records that leave the working base: the closed ones among those unloaded, which keep
    // their positions in the staging file, and the children of their links.
    bool listMoving()
    {
        if (!job_.archive)
            return true;
        for (const Dated& d : datedTables()) {
            rt::DataSession session;
            const rt::TableDescription& pd = data::tableOf(d.table);
            rt::TableCopy parent(pd, session), sharing(pd, session);
            std::vector<std::unique_ptr<rt::TableCopy>> children;
            if (!openTarget(parent, stagingBuilding()))
                return false;
            bool missing = false;
            if (d.link >= 0 && !openBase(sharing, missing, Base::Now))
                return false;
            if (missing)
                continue; // the working base has no such table: nothing was unloaded from it
            for (const Child& c : d.children) {
                children.push_back(std::make_unique<rt::TableCopy>(data::tableOf(c.table), session));
                if (!openTarget(*children.back(), stagingBuilding()))
                    return false;
                children.back()->setReadAhead(ChildReadAhead);
            }
            std::set<std::string> links;
            std::vector<std::string> closedLinks;
            int e = parent.setStart();
            while (e == 0 && (e = parent.next()) == 0) {
                const rt::Record& r = parent.record();
                if (!closedInPeriod(long(r.integer(d.end)), job_.period))
                    continue;
                moving_[pd.label].push_back({parent.position(-1), r});
                if (d.link < 0)
                    continue;
                const std::string link(rt::clip(r.text(d.link)));
                if (!link.empty() && links.insert(rt::upperText(link)).second)
                    closedLinks.push_back(link);
            }
            if (e != rt::DataErr::RecordNotAvailable)
                return tableFailed("Не прочитана таблица", pd.label, stagingBuilding(), e,
                                   parent.lastError());
            for (const std::string& link : closedLinks)
                if (!listChildrenMoving(d, link, sharing, children))
                    return false;
        }
        return true;
    }

    // Positions the copy at the first record of a key whose first component is the link field.
    static int startAtLink(rt::TableCopy& copy, int key, int linkField, const std::string& link)
    {
        rt::Record& r = copy.record();
        r.clear();
        const rt::KeyDescription& k = copy.description().keys[std::size_t(key)];
        for (std::size_t i = 1; i < k.components.size(); ++i)
            r.setLowest(k.components[i].field);
        r.setText(linkField, link);
        return copy.setAtBuffer(key);
    }
    static bool sameLink(const rt::TableCopy& copy, int linkField, const std::string& link)
    {
        return rt::compareText(rt::clip(copy.record().text(linkField)), link, rt::Case::Insensitive) == 0;
    }

    // The children of a closed parent leave the working base with it, unless a parent that stays
    // there shares their link.
    bool listChildrenMoving(const Dated& d, const std::string& link, rt::TableCopy& sharing,
                            std::vector<std::unique_ptr<rt::TableCopy>>& children)
    {
        const std::string label = labelOf(d.table);
        int e = startAtLink(sharing, d.linkKey, d.link, link);
        while (e == 0 && (e = sharing.next()) == 0 && sameLink(sharing, d.link, link)) {
            const rt::Record& r = sharing.record();
            if (!keptInPeriod(long(r.integer(d.start)), long(r.integer(d.end)), job_.period) ||
                !closedInPeriod(long(r.integer(d.end)), job_.period))
                return true; // a parent that stays
        }
        if (e != 0 && e != rt::DataErr::RecordNotAvailable)
            return tableFailed("Не прочитана таблица", label, baseFile_, e, sharing.lastError());
        for (std::size_t i = 0; i < d.children.size(); ++i) {
            const Child& c = d.children[i];
            rt::TableCopy& child = *children[i];
            e = startAtLink(child, c.key, c.link, link);
            while (e == 0 && (e = child.next()) == 0 && sameLink(child, c.link, link))
                moving_[labelOf(c.table)].push_back({child.position(-1), child.record()});
            if (e != 0 && e != rt::DataErr::RecordNotAvailable)
                return tableFailed("Не прочитана таблица", labelOf(c.table), stagingBuilding(), e,
                                   child.lastError());
        }
        return true;
    }

    // The moved records leave the working base in one transaction of its hospital file; a record
    // that another station changed since it was unloaded stays. The archive is in place by then and
    // the run has taken long already: the transaction waits a long run's while for another
    // station's transaction to end. Where it cannot delete, the failure says what is where: the
    // archive is written, the records stay in the base, and the archive run again deletes them
    // (the archive matches them by their keys and does not take them twice).
    void removeMoved()
    {
        if (!job_.archive || moving_.empty())
            return;
        if (job_.betweenArchiveAndDeletion)
            job_.betweenArchiveAndDeletion();
        if (!deleteMoved())
            outcome_.failure += "|" + leftInBaseText();
    }
    bool deleteMoved()
    {
        rt::DataSession session;
        std::vector<std::unique_ptr<rt::TableCopy>> copies;
        std::vector<rt::TableCopy*> tables;
        for (auto& [label, records] : moving_) {
            copies.push_back(std::make_unique<rt::TableCopy>(*data::tableByLabel(label), session));
            bool missing = false;
            if (!openBase(*copies.back(), missing, Base::Delete))
                return false;
            if (missing)
                return tableFailed("Не открыта таблица", label, baseFile_, rt::DataErr::FileNotFound, {});
            tables.push_back(copies.back().get());
        }
        rt::DataTransaction deleting(session, tables, job_.deletionWaitSeconds);
        if (deleting.error())
            return tablesFailed("Не удалены записи таблицы", "Не удалены записи таблиц", tables, baseFile_,
                                deleting.error(), session.lastError());
        std::size_t n = 0;
        std::map<std::string, std::int64_t> moved;
        for (auto& [label, records] : moving_) {
            rt::TableCopy& copy = *copies[n++];
            for (const Moving& m : records) {
                int e = copy.getAt(m.position);
                if (e == rt::DataErr::RecordNotFound || (e == 0 && !sameRecord(copy.record(), m.record)))
                    continue;
                if (e == 0)
                    e = copy.erase();
                if (e)
                    return tableFailed("Не удалены записи таблицы", label, baseFile_, e, copy.lastError());
                ++moved[label];
            }
        }
        if (const int e = deleting.commit())
            return tablesFailed("Не удалены записи таблицы", "Не удалены записи таблиц", tables, baseFile_, e,
                                session.lastError());
        outcome_.moved = std::move(moved);
        return true;
    }
    // What a failed deletion leaves: the archive written, the records that stay in the base beside
    // their copies in it, and how to finish.
    std::string leftInBaseText() const
    {
        std::string left;
        for (const auto& [label, records] : moving_)
            left += (left.empty() ? "" : ", ") + label + " - " + rt::numberText(std::int64_t(records.size()));
        return "Архив записан в " + targetFile_ +
               ", но перенесённые в него записи остались и в рабочей базе (" + left +
               ").|Повторите выгрузку архива за этот год: записи будут удалены из базы, а в архиве " +
               "не появятся дважды.";
    }

    const UnloadJob& job_;
    const std::string baseFile_, targetFile_, stamp_, temporaryFolder_;
    // The files being built: the region, act and hospital files, and the archive's staging file; and
    // the snapshot of the working hospital file, which the run reads.
    std::unique_ptr<rt::BuildingFile> region_, act_, hospital_, staging_, snapshot_;
    std::string readFrom_ = baseFile_;
    UnloadOutcome outcome_;
    std::map<std::string, std::vector<Moving>> moving_;
};

} // namespace

UnloadOutcome runUnload(const UnloadJob& job)
{
    return Unload(job).run();
}

} // namespace shell
