#include "shell/exchange/exchange_load.h"

#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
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

int fieldOf(const rt::TableDescription& d, const char* label)
{
    const int f = d.fieldIndex(label);
    if (f < 0)
        throw std::logic_error(std::string("no field ") + label);
    return f;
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
    int sourceError = 0;    // of the source's open and its columns' check: 0, or why it is not read
    std::int64_t unfit = 0; // the source's records with a value that does not fit its field
    bool empty = false;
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
    FileLoader(const std::string& source, const std::string& target, const LoadHooks& hooks,
               bool replace = false)
        : sourcePath_(source), targetPath_(target), hooks_(hooks), replace_(replace)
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
        if (sameFolder(sourcePath_, targetPath_))
            return fail(rt::DataErr::AccessDenied, "Запись в самого себя запрещено!");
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
        if (int e = rt::createTables(session_, targetPath_, created))
            return fail(e, targetPath_);
        for (TablePair& t : tables_) {
            t.target = std::make_unique<rt::TableCopy>(*t.desc, session_);
            if (int e = t.target->open(targetPath_, {}, rt::OpenMode::Exclusive))
                return fail(e, targetPath_ + " " + t.desc->nameInFile);
            if (&t == &tables_.front())
                if (int e = t.target->setFileCache(LoadCacheKiB))
                    return fail(e, targetPath_);
            t.source = std::make_unique<rt::TableCopy>(*t.desc, session_);
            // Read only: an exchange file on a read-only disk or folder loads all the same.
            t.sourceError =
                t.source->openExisting(sourcePath_, {}, rt::OpenMode::ReadOnly | rt::OpenMode::DenyWrite);
            // A file of another program, or a damaged one, may hold other columns than its layout
            // record declares, or values that do not fit their fields: read as they are, they would
            // arrive as 0 or blank.
            if (t.sourceError == 0)
                t.sourceError = t.source->checkColumns();
            // Matched against stored records, the table is read in its key's order through the
            // file's own key entries, which must be sound. Into an empty table its records are
            // added in file order, and the working base builds its own key entries.
            if (t.sourceError == 0 && wayOf(*t.loadedTable) == CopyWay::Match && t.target->records() > 0)
                t.sourceError = t.source->checkStored();
            if (t.sourceError == 0)
                t.sourceError = t.source->unfitRows(&t.unfit);
            if (t.sourceError != 0 && t.source->isOpen())
                t.source->close();
            t.empty = t.sourceError == 0 && t.source->records() == 0;
        }
        return 0;
    }

    // Replacing deletes the stored records of the incoming hospitals: a table of the file that
    // cannot be read whole would leave them deleted and not replaced, so it fails the file before
    // anything is written. 0, or the failure naming the table.
    int checkWhole()
    {
        for (const TablePair& t : tables_) {
            const std::string name = t.loadedTable->logName;
            const std::string why = t.sourceError ? unreadable(t.sourceError)
                                    : t.unfit     ? refused(t.unfit)
                                                  : "";
            if (why.empty())
                continue;
            line(name + " - " + why);
            outcome_.error = t.sourceError ? t.sourceError : rt::DataErr::BadLayout;
            outcome_.reason = "таблица " + name + ": " + why;
            return outcome_.error;
        }
        return 0;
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
        if (t.sourceError != 0) {
            line(name + " - таблица пропущена, " + unreadable(t.sourceError));
            outcome_.whole = false;
            return;
        }
        if (t.empty) {
            line(name + " ");
            return;
        }
        CopyOptions options{way, t.key, std::move(merge), hooks_.step};
        options.leaveOutUnfit = t.unfit > 0;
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

    // The file's load ends: committed, or rolled back with its reason in the log.
    FileLoad finish(rt::DataTransaction* transaction)
    {
        if (transaction && outcome_.error == 0) {
            if (int e = transaction->commit())
                fail(e, targetPath_);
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
    // A file's load writes that one file (its sources are read only): its transaction commits
    // through the file's own journal, without a super-journal over an anchor file.
    rt::DataSession session_{rt::SessionScope::OneFile};
    std::vector<TablePair> tables_;
    FileLoad outcome_;
};

// ---- Replacing: the incoming hospitals' records go before the incoming ones are added.

// Gathers the source table's fields' values, of the records whose first listed field is not blank.
// False when the source could not be opened or read: the collection stops there.
bool collect(TablePair& t, const std::vector<std::pair<const char*, Column>>& fields)
{
    if (t.sourceError != 0)
        return false;
    const int first = fieldOf(*t.desc, fields.front().first);
    for (const auto& [label, column] : fields)
        if (t.source->gatherValues(setOf(column), fieldOf(*t.desc, label), first) != 0)
            return false;
    return true;
}

class Deletion {
public:
    explicit Deletion(FileLoader& loader) : loader_(loader) {}

    // Deletes the stored records of the table whose field's value is in set, in one statement; all
    // of them, without a look at each, when a gathering found every one of them in that set.
    void erase(TablePair& t, const char* field, const char* set)
    {
        std::int64_t n = goesWhole(t, field, set) ? t.target->records() : 0;
        const int e = n > 0 ? t.target->empty() : t.target->eraseValuesIn(fieldOf(*t.desc, field), set, &n);
        if (e != 0)
            n = 0;
        for (std::int64_t i = 0; i < n; ++i)
            loader_.step();
        if (e != 0 && loader_.outcome().error == 0)
            loader_.fail(e, t.target->nameInFile());
    }

    void byColumn(const char* label, const char* field, Column column)
    {
        TablePair& t = loader_.table(label);
        loader_.line("Delete OK " + t.desc->nameInFile);
        erase(t, field, setOf(column));
    }

    // Gathers into set the values of a field of the stored records whose other field is in a set.
    // When each stored record added a value of its own to set, every one of them has that field in
    // that set: a deletion by it takes the whole table.
    void valuesOf(const char* label, const char* test, const char* in, const char* wanted, const char* set)
    {
        TablePair& t = loader_.table(label);
        std::int64_t added = 0;
        const int e =
            t.target->gatherValues(set, fieldOf(*t.desc, wanted), -1, fieldOf(*t.desc, test), in, &added);
        if (e != 0 && loader_.outcome().error == 0)
            loader_.fail(e, t.target->nameInFile());
        if (e == 0 && added > 0 && added == t.target->records())
            whole_.push_back({&t, test, in});
    }

    // The contract work kinds of the incoming hospitals' contracts.
    void contractKinds()
    {
        valuesOf("AA17", "AA17:ID", "id", "AA17:IDD", "contracts");
        erase(loader_.table("AA17VD"), "AA17V:IDD", "contracts");
        loader_.line("Delete OK AA17VD");
    }

    // The parts and units of the works of the incoming devices.
    void workParts()
    {
        valuesOf("AA151", "AA151:IDMT", "devices", "AA151:ID", "works");
        for (const char* label : {"AA152", "AA153"}) {
            TablePair& t = loader_.table(label);
            erase(t, (std::string(t.desc->prefix) + ":ID").c_str(), "works");
        }
        loader_.line("Delete OK AA152 AA153");
    }

    void run()
    {
        const std::pair<const char*, const char*> byId1[] = {
            {"AA1", "AA1:ID"},     {"AA1OKV", "AA1OK1:ID"}, {"AA1OR", "AA1OR:ID"}, {"AA1L", "AL1L:ID"},
            {"AA1LV", "AA1LV:ID"}, {"AA1LP", "AA1LP:ID"},   {"AA1V", "AA1V:ID"}};
        for (const auto& [t, f] : byId1)
            byColumn(t, f, Column::Id);
        contractKinds();
        for (const auto& [t, f] :
             {std::pair{"AA17", "AA17:ID"}, std::pair{"AA10", "AA10:ID"}, std::pair{"AA11", "AA11:ID"}})
            byColumn(t, f, Column::Id);
        byColumn("AA12", "AA12:IDF", Column::IdF);
        byColumn("AA131", "AA131:IDF", Column::IdF);
        byColumn("AA132", "AA132:IDMT", Column::Device);
        byColumn("AA133", "AA133:ID", Column::Id);
        byColumn("AA134", "AA134:ID", Column::Id);
        byColumn("AA15V", "AA15V:IDO", Column::IdO);
        byColumn("AA15", "AA15:IDO", Column::IdO);
        workParts();
        const std::pair<const char*, const char*> byDevice[] = {
            {"AA150", "AA150:IDMT"},  {"AA3", "AA3:IDMT"},     {"AA31", "AA31:IDMT"},
            {"AA16", "AA16:IDMT"},    {"AA15S", "AA15S:IDMT"}, {"AA151", "AA151:IDMT"},
            {"AA155", "AA155:IDMTO"}, {"AA156", "AA156:IDMT"}, {"AA18", "AA18:IDMT"}};
        for (const auto& [t, f] : byDevice)
            byColumn(t, f, Column::Device);
        loader_.resetProgress();
    }

private:
    struct WholeTable {
        const TablePair* table;
        std::string field, set;
    };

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
        if (int e = hospitals.target->emptyValues(set)) {
            loader.fail(e, hospitals.target->nameInFile());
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
    deletion.run();
}

} // namespace

FileLoad loadRegionFile(const std::string& source, const std::string& baseFolder, bool wholeOrganisations,
                        const LoadHooks& hooks)
{
    FileLoader loader(source, baseFolder + "REG_MT.TPS", hooks);
    if (loader.prepare(regionTables, std::size(regionTables)))
        return loader.finish(nullptr);
    rt::DataTransaction transaction(loader.session(), loader.copies(), 1);
    if (transaction.error()) {
        loader.fail(transaction.error(), baseFolder + "REG_MT.TPS");
        return loader.finish(nullptr);
    }
    for (const LoadedTable& loadedTable : regionTables) {
        TablePair& t = loader.table(loadedTable.label);
        if (!wholeOrganisations && std::string_view(loadedTable.label) == "AA_RO1")
            loader.copy(t, CopyWay::Match, fillEmptyFields);
        else
            loader.copy(t, CopyWay::Match);
    }
    return loader.finish(&transaction);
}

FileLoad loadHospitalFile(const std::string& source, const std::string& baseFolder, bool replace,
                          const LoadHooks& hooks)
{
    const std::string target = baseFolder + "LPU_MT.TPS";
    FileLoader loader(source, target, hooks, replace);
    if (loader.prepare(hospitalTables, std::size(hospitalTables)) || (replace && loader.checkWhole()))
        return loader.finish(nullptr);
    rt::TableCopy periods(*data::tableByLabel("A156"), loader.session());
    if (int e = periods.open(target, {}, rt::OpenMode::Exclusive)) {
        loader.fail(e, target);
        return loader.finish(nullptr);
    }
    rt::DataTransaction transaction(loader.session(), loader.copies({&periods}), 1);
    if (transaction.error()) {
        loader.fail(transaction.error(), target);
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
