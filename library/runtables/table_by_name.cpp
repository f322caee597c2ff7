/*
 * Lends tables to a run by name and puts them back when the run ends. TableByName counts the users
 * and, on OPEN, records each table with either a saved-state handle or 0; giveBack walks that
 * record backwards, restoring the tables that have a handle and closing the others. The record,
 * the count and the saved states belong to the program thread, whereas the two hooks are shared by
 * the process. TableState uses the same handles to suspend and resume a view's reading.
 */
#include "library/runtables/table_by_name.h"

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/job_state.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_state.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <map>
#include <memory>

namespace lib {

namespace {

struct SavedTable {
    rt::TableCopyState state;
    std::vector<rt::ViewOrder> viewOrder; // the view's order, kept by TableState
};

struct RunTablesState {
    int users = 0;
    std::vector<RunTable> tables;
    std::map<long, std::unique_ptr<SavedTable>> saved;
    // Raised before use, so the first handle is 1 and 0 is free to mean that no state was saved.
    long lastHandle = 0;
};

RunTablesState& state()
{
    return rt::threadLocal<RunTablesState>();
}

struct Hooks {
    std::function<void()> bindEveryTable;
    std::function<void()> release;
};
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// A name as formulas pass it: CR LF as blanks, left-justified, upper-cased, at most 40 characters.
std::string normalisedName(std::string_view name)
{
    std::string text(name);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    return rt::firstChars(rt::upperText(text), 40);
}

std::string normalisedWord(std::string_view word)
{
    return normalisedName(rt::clip(word));
}

void startUse()
{
    // Only the step from 0 to 1 binds the fields; nested users just raise the count.
    if (++state().users == 1 && hooks().bindEveryTable)
        hooks().bindEveryTable();
}

std::string openForRun(std::string_view given)
{
    // The user is counted before the name is examined, so an OPEN that fails still needs its
    // CLOSE.
    startUse();
    const std::string name(rt::clip(normalisedName(given)));
    if (name.empty())
        return {};
    RunTablesState& s = state();
    for (const RunTable& t : s.tables)
        if (t.label == name)
            return t.label;
    const std::string label = data::TableDirectory("HAND", name);
    const data::CurrentTable& current = data::currentTable();
    if (label.empty() || !current.FILE1) {
        setERR(name + " - такой таблицы нет в приложении!");
        return {};
    }
    rt::TableCopy* table = current.FILE1;
    // Another name may lead to a table copy already borrowed. Matching by pointer returns the
    // first label and keeps the state from being saved a second time, when the run has already
    // moved it.
    for (const RunTable& t : s.tables)
        if (t.table == table)
            return t.label;
    RunTable entry{label, table, 0};
    // An open table gets a handle here; a closed one keeps savedState 0, which tells giveBack to
    // close it.
    if (table->isOpen()) {
        entry.savedState = takeTableState(*table);
    } else {
        if (!current.NAME1 || rt::clip(*current.NAME1).empty()) {
            setERR("Нет пути к: " + name);
            return {};
        }
        data::TableDirectory("", label, 1, 1);
        if (!table->isOpen())
            return {};
    }
    table->setStart(-1);
    s.tables.push_back(std::move(entry));
    return label;
}

void giveBack()
{
    RunTablesState& s = state();
    // The hook runs while the tables are still borrowed and listed, before any state is put back.
    if (hooks().release)
        hooks().release();
    // Set outright, not counted down: KILL ends the run however many users remain, and a CLOSE
    // with no user leaves no negative count.
    s.users = 0;
    // The last borrowed first: a table met twice under different names is given back once.
    for (auto it = s.tables.rbegin(); it != s.tables.rend(); ++it) {
        if (it->savedState != 0) {
            restoreTableStateHandle(it->savedState, *it->table);
        } else {
            it->table->setStart(-1);
            data::TableDirectory("", it->label, 0);
        }
    }
    s.tables.clear();
}

} // namespace

std::string TableByName(std::string_view operation, std::string_view name)
{
    const std::string op = normalisedWord(operation);
    if (op == "INIT") {
        startUse();
    } else if (op == "OPEN") {
        return openForRun(name);
    } else if (op == "CLOSE") {
        // After two OPENs the count is 2: the first CLOSE leaves 1 and the tables stay, the second
        // reaches 0 and gives them back.
        if (--state().users <= 0)
            giveBack();
    } else if (op == "KILL") {
        giveBack();
    }
    return {};
}

const std::vector<RunTable>& runTables()
{
    return state().tables;
}

void setRunReleaseHook(std::function<void()> hook)
{
    hooks().release = std::move(hook);
}

void setBindEveryTable(std::function<void()> bind)
{
    hooks().bindEveryTable = std::move(bind);
}

long takeTableState(rt::TableCopy& table)
{
    RunTablesState& s = state();
    const long handle = ++s.lastHandle;
    s.saved.emplace(handle, std::make_unique<SavedTable>(SavedTable{rt::saveTableState(table), {}}));
    return handle;
}

int restoreTableStateHandle(long handle, rt::TableCopy& table)
{
    RunTablesState& s = state();
    const auto it = s.saved.find(handle);
    if (it == s.saved.end())
        return 0;
    const int rc = rt::restoreTableState(table, it->second->state);
    // The handle is spent even when the restore answers an error, so it cannot be tried again.
    s.saved.erase(it);
    return rc;
}

void freeTableState(long handle)
{
    state().saved.erase(handle);
}

void TableState(data::TableView& view, data::CurrentTable::SavedReading& saved, std::string_view operation)
{
    const std::string op = normalisedWord(operation);
    rt::DataView& reader = *view.view;
    if (op == "SAVE") {
        // A second SAVE on the same record drops the earlier state first; once saved is reset,
        // nothing would refer to it.
        freeTableState(saved.CURSTATE);
        saved = {};
        if (!reader.isOpen())
            return;
        saved.CURPOS = reader.position();
        if (rt::clip(saved.CURPOS).empty())
            return;
        // State and order are taken before setStart and close below can alter them.
        saved.CURSTATE = takeTableState(*view.file);
        state().saved[saved.CURSTATE]->viewOrder = reader.order();
        view.file->setStart(-1);
        reader.close();
    } else if (op == "REST") {
        reader.close();
        if (rt::clip(saved.CURPOS).empty())
            return;
        RunTablesState& s = state();
        // The order must be read first: restoreTableStateHandle erases the entry that holds it.
        if (const auto it = s.saved.find(saved.CURSTATE); it != s.saved.end())
            reader.setOrder(it->second->viewOrder);
        restoreTableStateHandle(saved.CURSTATE, *view.file);
        saved.CURSTATE = 0;
        // The view is reopened only after the file's state is back, and the record is read only
        // when both reopening and repositioning answer 0.
        if (reader.open() == 0 && reader.resetTo(saved.CURPOS) == 0)
            reader.next();
    }
}

} // namespace lib
