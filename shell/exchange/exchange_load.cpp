#include "shell/exchange/exchange_load.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_result.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_transfer.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/device_use_cleanup.h"
#include "shell/exchange/matched_copy.h"

namespace shell {
namespace {

// A table of an exchange file in its place in the loading order: its matching key and the name
// the log gives it.
struct LoadedTable {
    const char* label;
    const char* key;
    const char* logName;
};

const LoadedTable regionTables[] = {
    {"AA_R1", "AAR1:KKOD", "AA_R1"},
    {"AA_RO1", "RO1:KOKPO", "AA_RO1"},
    {"AA_RO1OK", "AA1ROK:KOKPO", "AA_RO1ok"},
    {"AA_RO1OKV", "AA1ROKV:KOKPO", "AA_RO1okv"},
    {"AA_RO1LIZ", "AL:KOKPO", "AA_RO1LIZ"},
    {"AA_RO1LIZD", "ALD:KOKPO", "AA_RO1LIZD"},
    {"AA_RO1LIZVID", "ALV:KOKPO", "AA_RO1LIZVID"},
    {"AA_RO1VD", "AV:KOKPO", "AA_RO1VD"},
    {"AA_RO2", "RO2:KIDMT", "AA_RO2"},
    {"F11", "F11:KTYP", "F11"},
    {"F12", "F12:KTYP", "F12"},
    {"F121", "F121:KID", "F121"},
    {"F13", "F13:KID", "F13"},
    {"F130", "F130:KIDNAME", "F130"},
    {"F131", "F131:KIDV", "F131"},
    {"FIN3", "F3:KCOD", "FIN3"},
};

const LoadedTable hospitalTables[] = {
    {"AA1", "AA1:KID", "AA1"},
    {"AA1OR", "AA1OR:KID", "AA1OR"},
    {"AA1OKV", "AA1OK1:KID", "AA1OKV"},
    {"AA1L", "AL1L:KIDL", "AA1L"},
    {"AA1LP", "AA1LP:KIDL", "AA1LP"},
    {"AA1LV", "AA1LV:KID", "AA1LV"},
    {"AA1V", "AA1V:KID", "AA1V"},
    {"AA10", "AA10:KIDF", "AA10"},
    {"AA11", "AA11:KIDO", "AA11"},
    {"AA12", "AA12:KIDOC", "AA12"},
    {"AA13", "AA13:KNUM", "AA13"},
    {"AA15", "AA15:KIDMT", "AA15"},
    {"AA15V", "AA15V:KIDO", "AA15V"},
    {"AA15S", "AA15S:KIDMT", "AA15S"},
    {"AA131", "AA131:KIDO", "AA131"},
    {"AA132", "AA132:KIDMT", "AA132"},
    {"AA133", "AA133:KID", "AA133"},
    {"AA134", "AA134:KID", "AA134"},
    {"AA150", "AA150:KIDMTPP", "AA150"},
    {"AA151", "AA151:KIDMTPP", "AA151"},
    {"AA152", "AA152:KID", "AA152"},
    {"AA153", "AA153:KID", "AA153"},
    {"AA155", "AA155:KIDMTMO", "AA155"},
    {"AA156", "AA156:KMDT", "AA156"},
    {"AA16", "AA16:KIDMTKOD", "AA16"},
    {"AA3", "AA3:KIDMT", "AA3"},
    {"AA31", "AA31:KIDMT", "AA31"},
    {"AA17", "AA17:KOKPOPP", "AA17"},
    {"AA17VD", "AA17V:KIDDKOD", "AA17VD"},
    {"AA18", "AA18:KIDD", "AA18"},
};

// The sets that decide, when replacing, which stored records belong to the incoming hospitals,
// kept by the session for the transaction. Blank values are never members: a record with a blank
// link belongs to no hospital.
enum class Column { Id, IdF, IdO, Device };

const char* setOf(Column c)
{
    return c == Column::Id ? "id" : c == Column::IdF ? "idf" : c == Column::IdO ? "ido" : "devices";
}

int keyOf(const rt::TableDescription& d, const char* label)
{
    const int k = d.keyIndex(label);
    if (k < 0)
        throw std::logic_error(std::string("no key ") + label);
    return k;
}

// One table of the file: its source and target copies and what the check before writing found.
struct TablePair {
    const LoadedTable* loadedTable = nullptr;
    const rt::TableDescription* desc = nullptr;
    int key = -1;
    std::unique_ptr<rt::TableCopy> source, target;
    // Of the source's open and its check: 0, or why it is not read. 2: the file does not hold the
    // table, which then is an empty one.
    int sourceError = 0;
    std::int64_t unfit = 0; // the source's records with a value that does not fit its field
    std::int64_t uncut = 0; // of the others, those with a text that adding cuts
    bool empty = false;

    bool absent() const { return sourceError == rt::DataErr::FileNotFound; }
};

// Why a source table cannot be read, for the log and the failure.
std::string unreadable(int error)
{
    if (error == rt::DataErr::FileNotFound)
        return "нет в файле";
    return "ошибка " + std::to_string(error) + " " + rt::dataErrorText(error);
}

std::string refused(std::int64_t rows)
{
    return "не принято записей: " + std::to_string(rows) + ", значение не подходит к типу поля";
}

class FileLoader {
public:
    FileLoader(HeldFile& source, const std::string& target, const LoadHooks& hooks, bool replace = false)
        : sourcePath_(source.path()), targetPath_(target), hooks_(hooks), replace_(replace),
          session_(source.session()), held_(source.error() == 0)
    {
    }

    // How a table goes in: replacing adds the incoming hospitals' records after their stored ones
    // were deleted, but matches the medical workers, which it never deletes; otherwise every table
    // is matched.
    CopyWay wayOf(const LoadedTable& table) const
    {
        return replace_ && std::string_view(table.label) != "AA13" ? CopyWay::Add : CopyWay::Match;
    }

    // Creates the target tables that are missing, opens every target and source table: nothing is
    // written after this but inside the transaction. 0, or the failure with its reason.
    int prepare(const LoadedTable* loaded, std::size_t count)
    {
        if (rt::sameFileOrFolder(sourcePath_, targetPath_))
            return fail(rt::DataErr::AccessDenied, "Запись в самого себя запрещено!");
        // A table the file does not hold is an empty one; a file that is not there holds nothing. A
        // file held is there, whatever its name leads to now.
        std::error_code ec;
        if (!held_ && !std::filesystem::is_regular_file(sourcePath_, ec))
            return fail(rt::DataErr::FileNotFound, sourcePath_);
        std::vector<rt::TableInFile> created;
        for (std::size_t i = 0; i < count; ++i) {
            TablePair t;
            t.loadedTable = &loaded[i];
            t.desc = data::tableByLabel(loaded[i].label);
            if (!t.desc)
                throw std::logic_error(std::string("no table ") + loaded[i].label);
            t.key = keyOf(*t.desc, loaded[i].key);
            created.push_back({t.desc, {}});
            tables_.push_back(std::move(t));
        }
        rt::DataError creation;
        if (rt::createTables(session_, targetPath_, created, &creation))
            return failOn(creation, targetPath_);
        for (TablePair& t : tables_) {
            t.target = std::make_unique<rt::TableCopy>(*t.desc, session_);
            if (t.target->open(targetPath_, {}, rt::OpenMode::Exclusive))
                return failOn(t.target->lastError(), targetPath_ + " " + t.desc->nameInFile);
            if (&t == &tables_.front())
                if (t.target->setFileCache(LoadCacheKiB))
                    return failOn(t.target->lastError(), targetPath_);
            t.source = std::make_unique<rt::TableCopy>(*t.desc, session_);
            // Read only: an exchange file on a read-only disk or folder loads all the same.
            t.sourceError =
                t.source->openExisting(sourcePath_, {}, rt::OpenMode::ReadOnly | rt::OpenMode::DenyWrite);
            // A file of another program, or a damaged one, may hold other columns than its layout
            // record declares, or values that do not fit their fields: read as they are, they would
            // arrive as 0 or blank.
            if (t.sourceError == 0)
                t.sourceError = rt::TableTransfer(*t.source).checkColumns();
            // Matched against stored records, the table is read in its key's order through the
            // file's own key entries, which must be sound. Into an empty table its records are
            // added in file order, and the working base builds its own key entries.
            if (t.sourceError == 0 && wayOf(*t.loadedTable) == CopyWay::Match) {
                const rt::DataResult<std::int64_t> stored = t.target->count();
                if (!stored)
                    return failOn(stored.error(), t.desc->nameInFile);
                if (*stored > 0)
                    t.sourceError = rt::TableTransfer(*t.source).checkStored();
            }
            // The count of unfit records reads every record and value: a table that passes it
            // reads whole.
            if (t.sourceError == 0) {
                const rt::DataResult<std::int64_t> unfit = rt::TableTransfer(*t.source).unfitRows(&t.uncut);
                t.sourceError = unfit ? 0 : unfit.error().code;
                t.unfit = unfit ? *unfit : 0;
            }
            if (t.sourceError == 0) {
                const rt::DataResult<std::int64_t> records = t.source->count();
                t.sourceError = records ? 0 : records.error().code;
                t.empty = records && *records == 0;
            }
            if (t.sourceError != 0 && t.source->isOpen())
                t.source->close();
        }
        return 0;
    }

    // Replacing deletes the stored records of the incoming hospitals: a table of the file that
    // cannot be read whole would leave them deleted and not replaced, so it fails the file before
    // anything is written. A table the file does not hold is judged later, by what replacing would
    // delete from it (see refuseAbsent). 0, or the failure naming the table.
    int checkWhole()
    {
        for (const TablePair& t : tables_) {
            if (t.absent())
                continue;
            const std::string why = t.sourceError ? unreadable(t.sourceError)
                                    : t.unfit     ? refused(t.unfit)
                                                  : "";
            if (!why.empty())
                return refuse(t, t.sourceError ? t.sourceError : rt::DataErr::BadLayout, why);
        }
        return 0;
    }

    // The file fails for a table of it, before anything is written: the log line and the reason
    // name the table.
    int refuse(const TablePair& t, int error, const std::string& why)
    {
        const std::string name = t.loadedTable->logName;
        line(name + " - " + why);
        outcome_.error = error;
        outcome_.reason = "таблица " + name + ": " + why;
        return error;
    }

    TablePair& table(const char* label)
    {
        for (TablePair& t : tables_)
            if (t.desc->label == label)
                return t;
        throw std::logic_error(std::string("not loaded: ") + label);
    }

    // Every copy, for the transaction.
    std::vector<rt::TableCopy*> copies(std::vector<rt::TableCopy*> more = {})
    {
        for (TablePair& t : tables_) {
            more.push_back(t.target.get());
            if (t.source->isOpen())
                more.push_back(t.source.get());
        }
        return more;
    }

    // One table into the working base, with its log line.
    void copy(TablePair& t, CopyWay way, std::function<void(rt::Record&, const rt::Record&)> merge = {})
    {
        const std::string name = t.loadedTable->logName;
        // A table the file does not hold has no records to bring, as an empty one.
        if (t.empty || t.absent()) {
            line(name + " ");
            return;
        }
        if (t.sourceError != 0) {
            line(name + " - таблица пропущена, " + unreadable(t.sourceError));
            outcome_.whole = false;
            return;
        }
        CopyOptions options{way, t.key, std::move(merge), hooks_.step};
        options.leaveOutUnfit = t.unfit > 0;
        options.textsFit = t.uncut == 0;
        const CopyCounts c = copyRecords(*t.source, *t.target, options);
        std::string text = "Add !Ok " + name;
        if (t.unfit)
            text += " - " + refused(t.unfit);
        if (c.unwritten)
            text += " - не записано записей: " + std::to_string(c.unwritten) + ", первая ошибка " +
                    std::to_string(c.firstError) + " " + c.firstErrorText;
        if (c.readError)
            text += " - чтение прервано, ошибка " + std::to_string(c.readError) + " " +
                    rt::dataErrorText(c.readError);
        line(text);
        if (t.unfit || c.unwritten || c.readError)
            outcome_.whole = false;
        if (c.failure)
            failOn(c.failure, t.target->nameInFile());
        // Replacing deleted the stored records this table was to replace.
        else if (c.readError && replace_)
            fail(c.readError, name);
        resetProgress();
    }

    void line(const std::string& text)
    {
        if (hooks_.line)
            hooks_.line(text);
    }
    void step()
    {
        if (hooks_.step)
            hooks_.step();
    }
    void resetProgress()
    {
        if (hooks_.resetProgress)
            hooks_.resetProgress();
    }

    int fail(int error, const std::string& detail)
    {
        outcome_.error = error;
        outcome_.reason = rt::dataErrorText(error) + (detail.empty() ? "" : ": " + detail);
        return error;
    }
    // The same with the driver's own reason; a full disk said first, as what the user can mend.
    int failOn(const rt::DataError& error, const std::string& detail)
    {
        const int e = error.code ? error.code : rt::DataErr::DriverError;
        fail(e, detail);
        if (!error.fileError.empty())
            outcome_.reason += " (" + error.fileError + ")";
        if (error.diskFull)
            outcome_.reason = std::string(DiskFullText) + " " + outcome_.reason;
        return e;
    }

    // The file's load ends: committed, or rolled back with its reason in the log.
    FileLoad finish(rt::DataTransaction* transaction)
    {
        if (transaction && outcome_.error == 0) {
            if (transaction->commit())
                failOn(session_.lastError(), targetPath_);
        }
        if (outcome_.error) {
            outcome_.whole = false;
            line("Файл " + sourcePath_ + " не загружен: " + outcome_.reason);
        }
        return outcome_;
    }

    rt::DataSession& session() { return session_; }
    FileLoad& outcome() { return outcome_; }

private:
    std::string sourcePath_, targetPath_;
    const LoadHooks& hooks_;
    bool replace_;
    // The held file's session: every table of the file opened in it is the file held.
    rt::DataSession& session_;
    bool held_;
    std::vector<TablePair> tables_;
    FileLoad outcome_;
};

// ---- Replacing: the incoming hospitals' records go before the incoming ones are added.

// Gathers the source table's fields' values, of the records whose first listed field is not blank.
// A table the file does not hold gives none. False when the source could not be read: the
// collection stops there.
bool collect(TablePair& t, const std::vector<std::pair<const char*, Column>>& fields)
{
    if (t.absent())
        return true;
    if (t.sourceError != 0)
        return false;
    const int first = t.desc->requiredField(fields.front().first);
    rt::TableTransfer source(*t.source);
    for (const auto& [label, column] : fields)
        if (source.gatherValues(setOf(column), t.desc->requiredField(label), first) != 0)
            return false;
    return true;
}

// One deletion of replacing: the stored records of the table whose field's value is in the set.
// after: the log line that follows it; none (the line "Delete OK" and the table's name inside its
// file goes before it instead).
struct Erasure {
    const char* label;
    const char* field;
    const char* set;
    const char* after = nullptr;
};

// In the order of deletion. The contract work kinds go by the contracts of the incoming hospitals,
// the parts and units of works by the works of the incoming devices.
const Erasure erasures[] = {
    {"AA1", "AA1:ID", "id"},
    {"AA1OKV", "AA1OK1:ID", "id"},
    {"AA1OR", "AA1OR:ID", "id"},
    {"AA1L", "AL1L:ID", "id"},
    {"AA1LV", "AA1LV:ID", "id"},
    {"AA1LP", "AA1LP:ID", "id"},
    {"AA1V", "AA1V:ID", "id"},
    {"AA17VD", "AA17V:IDD", "contracts", "Delete OK AA17VD"},
    {"AA17", "AA17:ID", "id"},
    {"AA10", "AA10:ID", "id"},
    {"AA11", "AA11:ID", "id"},
    {"AA12", "AA12:IDF", "idf"},
    {"AA131", "AA131:IDF", "idf"},
    {"AA132", "AA132:IDMT", "devices"},
    {"AA133", "AA133:ID", "id"},
    {"AA134", "AA134:ID", "id"},
    {"AA15V", "AA15V:IDO", "ido"},
    {"AA15", "AA15:IDO", "ido"},
    {"AA152", "AA152:ID", "works", ""},
    {"AA153", "AA153:ID", "works", "Delete OK AA152 AA153"},
    {"AA150", "AA150:IDMT", "devices"},
    {"AA3", "AA3:IDMT", "devices"},
    {"AA31", "AA31:IDMT", "devices"},
    {"AA16", "AA16:IDMT", "devices"},
    {"AA15S", "AA15S:IDMT", "devices"},
    {"AA151", "AA151:IDMT", "devices"},
    {"AA155", "AA155:IDMTO", "devices"},
    {"AA156", "AA156:IDMT", "devices"},
    {"AA18", "AA18:IDMT", "devices"},
};

class Deletion {
public:
    explicit Deletion(FileLoader& loader) : loader_(loader) {}

    // Gathers into set the values of a field of the stored records whose other field is in a set.
    // When each stored record added a value of its own to set, every one of them has that field in
    // that set: a deletion by it takes the whole table.
    void valuesOf(const char* label, const char* test, const char* in, const char* wanted, const char* set)
    {
        TablePair& t = loader_.table(label);
        std::int64_t added = 0;
        if (rt::TableTransfer(*t.target).gatherValues(set, t.desc->requiredField(wanted), -1,
                                                      t.desc->requiredField(test), in, &added)) {
            failOn(t);
            return;
        }
        if (added == 0)
            return;
        const rt::DataResult<std::int64_t> stored = t.target->count();
        if (!stored)
            failOn(t);
        else if (added == *stored)
            whole_.push_back({&t, test, in});
    }

    // The sets of the contracts and the works, from the stored records of the incoming hospitals
    // and devices (the sets of those complete).
    void gatherStored()
    {
        valuesOf("AA17", "AA17:ID", "id", "AA17:IDD", "contracts");
        valuesOf("AA151", "AA151:IDMT", "devices", "AA151:ID", "works");
    }

    // A table the file does not hold would leave the stored records that replacing deletes from it
    // deleted and not replaced: the file fails for it before anything is deleted. Where nothing
    // stored would go, it is an empty table.
    void refuseAbsent()
    {
        for (const Erasure& e : erasures) {
            if (loader_.outcome().error)
                return;
            TablePair& t = loader_.table(e.label);
            if (!t.absent())
                continue;
            const rt::DataResult<bool> held =
                rt::TableTransfer(*t.target).holdsValuesIn(t.desc->requiredField(e.field), e.set);
            if (!held)
                failOn(t);
            else if (*held)
                loader_.refuse(t, rt::DataErr::FileNotFound, unreadable(t.sourceError));
        }
    }

    void run()
    {
        for (const Erasure& e : erasures) {
            if (loader_.outcome().error)
                return;
            TablePair& t = loader_.table(e.label);
            if (!e.after)
                loader_.line("Delete OK " + t.desc->nameInFile);
            erase(t, e.field, e.set);
            if (e.after && *e.after)
                loader_.line(e.after);
        }
        loader_.resetProgress();
    }

private:
    struct WholeTable {
        const TablePair* table;
        std::string field, set;
    };

    // Deletes the stored records of the table whose field's value is in set, in one statement; all
    // of them, without a look at each, when a gathering found every one of them in that set.
    void erase(TablePair& t, const char* field, const char* set)
    {
        std::int64_t n = 0;
        int e = 0;
        if (goesWhole(t, field, set)) {
            const rt::DataResult<std::int64_t> stored = t.target->count();
            e = stored ? t.target->empty() : stored.error().code;
            n = stored ? *stored : 0;
        } else {
            e = rt::TableTransfer(*t.target).eraseValuesIn(t.desc->requiredField(field), set, &n);
        }
        if (e != 0) {
            failOn(t);
            return;
        }
        for (std::int64_t i = 0; i < n; ++i)
            loader_.step();
    }

    void failOn(TablePair& t)
    {
        if (loader_.outcome().error == 0)
            loader_.failOn(t.target->lastError(), t.target->nameInFile());
    }

    bool goesWhole(const TablePair& t, const char* field, const char* set) const
    {
        for (const WholeTable& w : whole_)
            if (w.table == &t && w.field == field && w.set == set)
                return true;
        return false;
    }

    FileLoader& loader_;
    std::vector<WholeTable> whole_;
};

void replaceHospitals(FileLoader& loader)
{
    TablePair& hospitals = loader.table("AA1");
    for (const char* set : {"id", "idf", "ido", "devices", "contracts", "works"})
        if (rt::TableTransfer(*hospitals.target).emptyValues(set)) {
            loader.failOn(hospitals.target->lastError(), hospitals.target->nameInFile());
            return;
        }
    const bool departments =
        collect(hospitals, {{"AA1:ID", Column::Id}}) &&
        collect(loader.table("AA10"), {{"AA10:ID", Column::Id}, {"AA10:IDF", Column::IdF}}) &&
        collect(loader.table("AA11"),
                {{"AA11:ID", Column::Id}, {"AA11:IDF", Column::IdF}, {"AA11:IDO", Column::IdO}});
    Deletion deletion(loader);
    // The stored devices of the incoming departments go with their departments: their own records
    // go with them instead of staying behind without a device. Gathered into the empty set before
    // the incoming devices, so that it shows whether every stored device goes.
    deletion.valuesOf("AA15", "AA15:IDO", "ido", "AA15:IDMT", "devices");
    if (departments)
        collect(loader.table("AA15"), {{"AA15:IDMT", Column::Device}});
    deletion.gatherStored();
    deletion.refuseAbsent();
    deletion.run();
}

} // namespace

HeldFile::HeldFile(std::string path) : path_(std::move(path))
{
    version_ = std::make_unique<rt::TableCopy>(*data::tableByLabel("VERSIA"), session_);
    error_ = version_->openExisting(path_, {}, rt::OpenMode::ReadOnly);
}

HeldFile::~HeldFile() = default;

std::optional<std::string> HeldFile::versionText()
{
    if (error_ != 0 || version_->setStart() != 0)
        return std::nullopt;
    const int e = version_->next();
    std::optional<std::string> text;
    if (e == 0)
        text = std::string(rt::clip(version_->record().text(0)));
    else if (e == rt::DataErr::RecordNotAvailable)
        text = std::string();
    // Nothing of the file stays read between the load's reads.
    version_->setStart();
    return text;
}

FileLoad loadRegionFile(const std::string& source, const std::string& baseFolder, bool wholeOrganisations,
                        const LoadHooks& hooks)
{
    HeldFile held(source);
    return loadRegionFile(held, baseFolder, wholeOrganisations, hooks);
}

FileLoad loadHospitalFile(const std::string& source, const std::string& baseFolder, bool replace,
                          const LoadHooks& hooks)
{
    HeldFile held(source);
    return loadHospitalFile(held, baseFolder, replace, hooks);
}

FileLoad loadRegionFile(HeldFile& source, const std::string& baseFolder, bool wholeOrganisations,
                        const LoadHooks& hooks)
{
    FileLoader loader(source, baseFolder + "REG_MT.TPS", hooks);
    if (loader.prepare(regionTables, std::size(regionTables)))
        return loader.finish(nullptr);
    rt::DataTransaction transaction(loader.session(), loader.copies(), 1);
    if (transaction.error()) {
        loader.failOn(loader.session().lastError(), baseFolder + "REG_MT.TPS");
        return loader.finish(nullptr);
    }
    for (const LoadedTable& loadedTable : regionTables) {
        if (loader.outcome().error)
            break;
        TablePair& t = loader.table(loadedTable.label);
        if (!wholeOrganisations && std::string_view(loadedTable.label) == "AA_RO1")
            loader.copy(t, CopyWay::Match, fillEmptyFields);
        else
            loader.copy(t, CopyWay::Match);
    }
    return loader.finish(&transaction);
}

FileLoad loadHospitalFile(HeldFile& source, const std::string& baseFolder, bool replace,
                          const LoadHooks& hooks)
{
    const std::string target = baseFolder + "LPU_MT.TPS";
    FileLoader loader(source, target, hooks, replace);
    if (loader.prepare(hospitalTables, std::size(hospitalTables)) || (replace && loader.checkWhole()))
        return loader.finish(nullptr);
    rt::TableCopy periods(*data::tableByLabel("A156"), loader.session());
    if (periods.open(target, {}, rt::OpenMode::Exclusive)) {
        loader.failOn(periods.lastError(), target);
        return loader.finish(nullptr);
    }
    rt::DataTransaction transaction(loader.session(), loader.copies({&periods}), 1);
    if (transaction.error()) {
        loader.failOn(loader.session().lastError(), target);
        return loader.finish(nullptr);
    }
    if (replace)
        replaceHospitals(loader);
    for (const LoadedTable& loadedTable : hospitalTables) {
        if (loader.outcome().error)
            break;
        loader.copy(loader.table(loadedTable.label), loader.wayOf(loadedTable));
    }
    if (loader.outcome().error == 0) {
        const CleanupCounts c = tidyDeviceUse(*loader.table("AA156").target, periods, hooks.step);
        if (c.readError)
            loader.fail(c.readError, "AA156");
        else if (c.unwritten)
            loader.line("AA156 - не записано записей: " + std::to_string(c.unwritten) + ", первая ошибка " +
                        std::to_string(c.firstError) + " " + rt::dataErrorText(c.firstError));
    }
    return loader.finish(&transaction);
}

} // namespace shell
