#include "library/stores/settings_store.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>

#include "library/checked/checked_open.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/library_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/read_transaction.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

namespace lib {
namespace {

struct Bases {
    std::string global, local;
};

Bases& bases()
{
    static Bases b;
    return b;
}

PropertyListProcedure& propertyList()
{
    static PropertyListProcedure p;
    return p;
}

struct ThreadNames {
    std::vector<FormulaName> names;
};

// Operation words: leading blanks removed, upper case; the store is characters 1 to 3, the verb
// the characters from 4 to `verbEnd`, clipped.
struct Operation {
    std::string store, verb;
};

Operation splitOperation(std::string_view operation, std::size_t verbChars)
{
    const std::string op = rt::upperText(trimLeft(operation));
    return {rt::charSlice(op, 0, 3), std::string(rt::clip(rt::charSlice(op, 3, verbChars)))};
}

// The parameter table of one store, opened on the first call of a thread that reads it and kept
// open, with its statements prepared, for the thread's life. The tables are held per thread, so a
// store chosen by another call on another thread cannot redirect them.
class StoreTable {
public:
    StoreTable(const std::string& physical, rt::DataSession& session)
        : table_(libraryTable(PROPS), session), path_(rt::splitPhysicalName(physical).path)
    {
        CheckOpen(table_, physical, 1, 0, ModeReadWriteShared, 0);
        file_ = fileIdentity();
    }
    rt::TableCopy& operator*() { return table_; }
    rt::TableCopy* operator->() { return &table_; }

    // Whether the table is open on the file that is at its path now (not one removed or replaced).
    bool current() const { return table_.isOpen() && file_.valid && fileIdentity() == file_; }

    // Reads the parameter by name into the buffer; false (buffer cleared but for the name) when
    // there is none.
    bool find(const std::string& name)
    {
        table_.record().clear();
        setField(table_, "P_:NAME", name);
        return table_.get(0) == 0;
    }

private:
    struct Identity {
        bool valid = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity fileIdentity() const
    {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0)
            return {};
        return {true, st.st_dev, st.st_ino};
    }

    rt::TableCopy table_;
    std::string path_;
    Identity file_;
};

// A thread's open stores, on a session of their own: a transaction of the thread's own session
// takes the write lock of every file attached to it, and the shared global store must not be among
// them. Each write of a store writes one file, so the session needs no anchor file. Dropped when
// the store bases change.
struct OpenStores {
    rt::DataSession session{rt::SessionScope::OneFile};
    std::uint64_t bases = 0;
    int sharedReads = 0;                                       // SettingsReads guards alive on the thread
    std::unique_ptr<rt::ReadTransaction> reading;              // their read transaction, while one runs
    std::map<std::string, std::unique_ptr<StoreTable>> tables; // by physical name; closed first

    // Before a write, an open or anything that may wait.
    void endReading() { reading.reset(); }
    // Before a read: the guards' transaction, when a guard lives.
    void beginReading()
    {
        if (sharedReads > 0 && !reading)
            reading = std::make_unique<rt::ReadTransaction>(session);
    }
};

std::uint64_t& basesGeneration()
{
    static std::uint64_t generation = 0;
    return generation;
}

// The thread's open parameter table of the store, opened when missing or no longer current.
StoreTable& storeTable(const std::string& physical)
{
    OpenStores& open = rt::threadLocal<OpenStores>();
    if (open.bases != basesGeneration()) {
        open.endReading();
        open.tables.clear();
        open.bases = basesGeneration();
    }
    auto& slot = open.tables[physical];
    if (!slot || !slot->current()) {
        open.endReading();
        slot.reset();
        slot = std::make_unique<StoreTable>(physical, open.session);
    }
    return *slot;
}

} // namespace

SettingsReads::SettingsReads()
{
    ++rt::threadLocal<OpenStores>().sharedReads;
}

SettingsReads::~SettingsReads()
{
    OpenStores& open = rt::threadLocal<OpenStores>();
    if (--open.sharedReads == 0)
        open.endReading();
}

const std::string& globalBase()
{
    return bases().global;
}

const std::string& localBase()
{
    return bases().local;
}

void setStoreBases(std::string global, std::string local)
{
    bases() = {std::move(global), std::move(local)};
    ++basesGeneration();
}

std::string storeTableName(std::string_view store, std::string_view table)
{
    if (rt::clip(globalBase()).empty())
        return {};
    const std::string s = rt::upperText(rt::clip(store));
    if (s == "LOC")
        return table == "PROP" ? localBase() + ".L\\!PROP" : std::string();
    if (s == "GLO")
        return globalBase() + ".G\\!" + std::string(table);
    if (s == "SYS")
        return globalBase() + ".S\\!" + std::string(table);
    return {};
}

std::vector<FormulaName>& formulaNameList()
{
    return rt::threadLocal<ThreadNames>().names;
}

void setPropertyListProcedure(PropertyListProcedure procedure)
{
    propertyList() = std::move(procedure);
}

std::string Prop(std::string_view operation, std::string_view name, std::string_view value,
                 std::string_view description, std::string_view hide)
{
    if (RuntimeOnly(3))
        return {};
    if (rt::clip(globalBase()).empty())
        return {};
    const Operation op = splitOperation(operation, 20);
    const std::string file = storeTableName(op.store, "PROP");
    static constexpr std::string_view verbs[] = {"GET", "SET", "DEL", "LIST", "EDIT"};
    bool knownVerb = false;
    for (std::string_view v : verbs)
        knownVerb = knownVerb || op.verb == v;
    if (file.empty() || !knownVerb)
        return "PROP - нет функции ! " + std::string(operation);

    const bool hidden = !rt::clip(hide).empty();
    const int system = op.store == "SYS" ? 1 : op.store == "GLO" ? (hidden ? 1 : 0) : 0;
    const std::string key = rt::firstChars(rt::upperText(trimLeft(rt::clip(name))), 32);

    OpenStores& open = rt::threadLocal<OpenStores>();
    if (op.verb == "EDIT") {
        // The window opens and closes the parameter table itself.
        open.endReading();
        glo::thread().REQUEST = 0;
        if (propertyList())
            propertyList()(file);
        return {};
    }

    StoreTable& table = storeTable(file);
    rt::TableCopy& t = *table;
    if (op.verb == "GET" || op.verb == "SET")
        open.beginReading();
    else
        open.endReading();
    if (op.verb == "SET") {
        if (!table.find(key)) {
            open.endReading();
            t.record().clear();
            setField(t, "P_:NAME", key);
            setField(t, "P_:DSC", description);
            setField(t, "P_:FRM", "@S20");
            setField(t, "P_:VAL", value);
            setFieldNumber(t, "P_:HID", hidden ? 1 : 0);
            setFieldNumber(t, "P_:NS", system);
            t.add();
        } else if (fieldText(t, "P_:VAL") != rt::clip(value)) {
            // The start sets the same values every time: an unchanged value costs no write.
            open.endReading();
            setField(t, "P_:VAL", value);
            t.put();
        }
        // A failed write is not reported: the result is the text that was to be stored.
    } else if (op.verb == "DEL") {
        if (table.find(key))
            t.erase();
    } else if (op.verb == "GET") {
        table.find(key);
    } else if (op.verb == "LIST") {
        std::vector<FormulaName>& list = formulaNameList();
        list.clear();
        const char* heading = op.store == "GLO" ? "== Список параметров приложения"
                              : op.store == "LOC" ? "== Список параметров пользователя"
                                                  : "== Список системных параметров";
        list.push_back({"", heading, "", ""});
        t.record().clear();
        t.setStart(0);
        const std::string prefix = rt::lowerText(op.store);
        while (t.next() == 0) {
            if (fieldNumber(t, "P_:HID") != 0)
                continue;
            list.push_back({prefix + "('" + fieldText(t, "P_:NAME") + "')", fieldText(t, "P_:DSC"),
                            fieldText(t, "P_:TYP"), fieldText(t, "P_:FRM")});
        }
    }
    return fieldText(t, "P_:VAL");
}

std::string Loc(std::string_view name)
{
    return Prop("LOCGET", name);
}

std::string Glo(std::string_view name)
{
    return Prop("GLOGET", name);
}

std::string Sys(std::string_view name)
{
    return Prop("SYSGET", name);
}

} // namespace lib
