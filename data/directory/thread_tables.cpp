#include "data/directory/thread_tables.h"

#include "data/directory/thread_tables_state.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <stdexcept>

namespace data {
namespace {

constexpr std::size_t Slots = std::size_t(kApplicationTableCount) + 1; // indexed by table number

const rt::TableDescription& describe(int number)
{
    const rt::TableDescription* t = tableByNumber(number);
    if (!t)
        throw std::out_of_range("no application table number " + std::to_string(number));
    return *t;
}

struct Copies {
    std::array<std::unique_ptr<rt::TableCopy>, Slots> copies;
    std::array<RecordBindingPtr, Slots> bindings;
    // The binding scope the adapters were bound into, so that they can be taken out before the
    // records they read go away.
    const void* boundInto = nullptr;
    // The shared names of the records taken into that scope, if they were.
    const rt::SharedNames* sharedNames = nullptr;

    rt::TableCopy& copy(int number, rt::DataSession& session)
    {
        auto& slot = copies[std::size_t(number)];
        if (!slot)
            slot = std::make_unique<rt::TableCopy>(describe(number), session);
        return *slot;
    }

    RecordBinding& binding(int number, rt::DataSession& session)
    {
        RecordBinding& made = sharedBinding(number, session);
        boundInto = currentBindingScope();
        return made;
    }

    // The adapter, made on first use, without changing the scope it counts as bound into.
    RecordBinding& sharedBinding(int number, rt::DataSession& session)
    {
        auto& slot = bindings[std::size_t(number)];
        if (!slot)
            slot = makeRecordBinding(copy(number, session).record());
        return *slot;
    }

    // Closes what is open and destroys the copies: bindings first, then the copies.
    void release()
    {
        if (boundInto && boundInto == currentBindingScope()) {
            unbindRecordFields(bindings);
            if (sharedNames)
                unshareRecordFields(*sharedNames);
        }
        sharedNames = nullptr;
        boundInto = nullptr;
        for (auto& b : bindings)
            b.reset();
        for (auto& c : copies) {
            if (c && c->isOpen())
                c->close();
            c.reset();
        }
    }
};

struct ThreadTables {
    // Declared first: destroyed after every copy that uses it. A thread's connection serves the next
    // thread when it ends, with its files attached and its statements compiled.
    rt::DataSession session{rt::SessionScope::SeveralFiles, rt::SessionConnection::Reused};
    Copies tables;
    std::array<std::unique_ptr<TableView>, Slots> views;
    CurrentTable current;
    // State of the first TableRefByName: 0 before it, -1 while the marks are set, 1 afterwards.
    long firstRun = 0;

    ~ThreadTables()
    {
        // The views go before the copies they read; once TableRefByName has run in the thread,
        // every view that is still open is closed.
        for (auto& v : views) {
            if (v && firstRun == 1 && v->view->isOpen())
                v->view->close();
            v.reset();
        }
        tables.release();
    }
};

struct ProcessTables {
    rt::DataSession session;
    Copies tables;
    ~ProcessTables() { tables.release(); }
};

std::unique_ptr<ProcessTables>& processTablesSlot()
{
    static std::unique_ptr<ProcessTables> tables;
    return tables;
}

ProcessTables& processTables()
{
    auto& slot = processTablesSlot();
    if (!slot)
        slot = std::make_unique<ProcessTables>();
    return *slot;
}

ThreadTables& thread()
{
    return rt::threadLocal<ThreadTables>();
}

std::string unknownLibraryRef(std::string_view)
{
    currentTable().VIEW1 = nullptr;
    return {};
}

LibraryRefByName& libraryRefByName()
{
    static LibraryRefByName function = &unknownLibraryRef;
    return function;
}

} // namespace

TableView::TableView(int number, rt::TableCopy& file)
    : number(number), file(&file), view(std::make_unique<rt::DataView>(file))
{
}

TableView::~TableView() = default;

bool processWideTable(int number)
{
    return !describe(number).perThread;
}

rt::TableCopy& threadTable(int number)
{
    if (processWideTable(number))
        return processTables().tables.copy(number, processTables().session);
    ThreadTables& t = thread();
    return t.tables.copy(number, t.session);
}

rt::TableCopy* existingThreadTable(int number)
{
    if (processWideTable(number)) {
        auto& slot = processTablesSlot();
        return slot ? slot->tables.copies[std::size_t(number)].get() : nullptr;
    }
    rt::ProgramThread* current = rt::currentThread();
    ThreadTables* t = current ? current->findLocal<ThreadTables>() : nullptr;
    return t ? t->tables.copies[std::size_t(number)].get() : nullptr;
}

RecordBinding& threadRecordBinding(int number)
{
    if (processWideTable(number))
        return processTables().tables.binding(number, processTables().session);
    ThreadTables& t = thread();
    return t.tables.binding(number, t.session);
}

void shareThreadRecords(const rt::SharedNames& names)
{
    ThreadTables& t = thread();
    rt::currentBindings().share(names, &t);
    t.tables.boundInto = currentBindingScope();
    t.tables.sharedNames = &names;
    for (int number = 1; number <= kApplicationTableCount; ++number)
        if (processWideTable(number)) {
            processTables().tables.boundInto = currentBindingScope();
            break;
        }
    t.firstRun = 1;
}

rt::BoundRecord& sharedThreadRecord(void* context, int number)
{
    if (processWideTable(number))
        return boundRecord(processTables().tables.sharedBinding(number, processTables().session));
    ThreadTables& t = *static_cast<ThreadTables*>(context);
    return boundRecord(t.tables.sharedBinding(number, t.session));
}

TableView& threadTableView(int number)
{
    describe(number);
    auto& slot = thread().views[std::size_t(number)];
    if (!slot) {
        // Bound on first use: the view reads this thread's copy, or the process-wide table.
        slot = std::make_unique<TableView>(number, threadTable(number));
    }
    return *slot;
}

rt::DataSession& threadSession()
{
    return thread().session;
}

rt::DataSession& processSession()
{
    return processTables().session;
}

CurrentTable& currentTable()
{
    return thread().current;
}

void setLibraryTableRefByName(LibraryRefByName function)
{
    libraryRefByName() = function ? function : &unknownLibraryRef;
}

std::string TableRefByName(std::string_view name)
{
    ThreadTables& t = thread();
    if (t.firstRun == 0) {
        // Every view is marked before any is handed out; the thread's end closes them all.
        t.firstRun = -1;
        t.firstRun = 1;
    }
    const std::size_t first = name.find_first_not_of(' ');
    const std::string label =
        first == std::string_view::npos ? std::string() : rt::upperText(rt::clip(name.substr(first)));
    if (const int number = label.empty() ? 0 : tableNumber(label)) {
        t.current.VIEW1 = &threadTableView(number);
        return "1";
    }
    return libraryRefByName()(name);
}

bool threadViewsMarked()
{
    return thread().firstRun == 1;
}

void MainProgramEnd()
{
    processTablesSlot().reset();
}

} // namespace data
