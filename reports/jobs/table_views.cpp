#include "reports/jobs/table_views.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/runtables/table_by_name.h"
#include "reports/formula_functions.h"
#include "reports/vocabulary.h"
#include "runtime/data/data_file_moves.h"
#include "runtime/data/data_session.h"
#include "runtime/data/data_view.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_query.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <QGuiApplication>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace reports::jobs {

namespace {

namespace fs = std::filesystem;

// The time-out of a transaction's start, in seconds.
constexpr int TransactionTimeout = 1;
// The runtime's "Некорректное имя файла".
constexpr int BadFileName = 45;

// What the thread reads a table through after "VOPEN" (a view) or "SQL" (a query).
struct RunReader {
    std::unique_ptr<rt::DataView> view;
    std::unique_ptr<rt::TableQuery> query;
};

struct ViewState {
    std::map<rt::TableCopy*, RunReader> readers;
    std::vector<rt::TableCopy*> marked; // the tables that take part in the next transaction
    rt::DataSession* transaction = nullptr; // the session of the transaction "LOGOUT" began
};

ViewState& viewState()
{
    return rt::threadLocal<ViewState>();
}

void fail(int code, const std::string& detail = {})
{
    if (code != 0)
        rt::currentBindings().setError(code, detail);
}

void closeReader(ViewState& s, rt::TableCopy* table)
{
    if (const auto it = s.readers.find(table); it != s.readers.end()) {
        if (it->second.view)
            it->second.view->close();
        s.readers.erase(it);
    }
}

// The data file a text names ("folder/NEW.TPS", or a physical name with its "\!" part), as the
// data layer keeps paths.
std::string filePath(const std::string& text)
{
    std::error_code ec;
    const std::string path = rt::splitPhysicalName(text).path;
    return path.empty() ? path : fs::absolute(fs::path(path), ec).lexically_normal().string();
}

// "RENAME" and "REMOVE": the table is closed, its open count set to 0, and its file renamed to
// target or deleted. Nothing is done, the table left open, while it is in a transaction or the move
// is refused (data_file_moves.h: another copy of the process holds the file or the target, or the
// target lies on another file system).
void moveFileAway(rt::TableCopy& t, const std::string& target, bool remove)
{
    if (!t.isOpen()) {
        fail(rt::DataErr::FileNotOpen, t.path());
        return;
    }
    if (t.session().inTransaction()) {
        fail(rt::DataErr::TransactionActive, t.path());
        return;
    }
    const std::string to = filePath(target);
    if (!remove && to.empty()) {
        fail(BadFileName, target);
        return;
    }
    const rt::OwnHold own{1, [&t] {
                              closeReader(viewState(), &t);
                              t.close();
                              t.openCount() = 0;
                          }};
    const std::string path = t.path();
    rt::DataError error;
    if (remove)
        rt::removeFile(path, &error, own);
    else
        rt::moveFile(path, to, &error, own);
    fail(error.code, error.fileError);
}

// "COPY": a consistent copy of the live file through SQLite's backup API; the table stays open
// where it was. A target that a copy of the process has open is not overwritten.
void copyTableFile(rt::TableCopy& t, const std::string& target)
{
    const std::string to = filePath(target);
    if (to.empty()) {
        fail(BadFileName, target);
        return;
    }
    if (!t.isOpen()) {
        fail(rt::DataErr::FileNotOpen, t.description().label);
        return;
    }
    rt::DataError error;
    rt::copyFile(t.path(), to, &error);
    fail(error.code, error.fileError);
}

void openView(rt::TableCopy& t, const std::string& filter, const std::string& order)
{
    ViewState& s = viewState();
    closeReader(s, &t);
    RunReader& reader = s.readers[&t];
    reader.view = std::make_unique<rt::DataView>(t);
    if (!order.empty()) {
        std::vector<rt::ViewOrder> terms;
        if (!rt::parseViewOrder(t.description(), order, terms)) {
            closeReader(s, &t);
            fail(rt::DataErr::Unsupported, order);
            return;
        }
        reader.view->setOrder(std::move(terms));
    }
    if (!filter.empty())
        reader.view->setFilter([filter] { return !Filtr(filter).empty(); });
    int rc = reader.view->open();
    if (rc == 0)
        rc = reader.view->setStart();
    if (rc != 0) {
        const rt::DataError error = reader.view->lastError();
        closeReader(s, &t);
        fail(rc, error.fileError);
    }
}

// "SQL": the statement, narrowed by the filter and the order when given, read as a query.
void openQuery(rt::TableCopy& t, const std::string& statement, const std::string& filter, const std::string& order)
{
    ViewState& s = viewState();
    closeReader(s, &t);
    std::string text = statement;
    while (!text.empty() && (text.back() == ' ' || text.back() == ';' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (!filter.empty() || !order.empty()) {
        text = "SELECT * FROM (" + text + ")";
        if (!filter.empty())
            text += " WHERE " + filter;
        if (!order.empty())
            text += " ORDER BY " + order;
    }
    auto query = std::make_unique<rt::TableQuery>(t);
    if (const int rc = query->open(text)) {
        fail(rc, query->lastError().fileError);
        return;
    }
    s.readers[&t].query = std::move(query);
}

void readNext(rt::TableCopy& t, bool backward)
{
    ViewState& s = viewState();
    const auto it = s.readers.find(&t);
    if (it == s.readers.end()) {
        fail(rt::DataErr::FileNotOpen, t.description().label);
        return;
    }
    RunReader& reader = it->second;
    if (reader.query) {
        fail(backward ? reader.query->previous() : reader.query->next());
        return;
    }
    int rc = backward ? reader.view->previous() : reader.view->next();
    // Read again by its position: the record is then the table's current one, to be written back.
    if (rc == 0)
        rc = t.getAt(t.position(-1));
    fail(rc, rc ? reader.view->lastError().fileError : std::string());
}

// ---- Transactions

void unmark(ViewState& s, rt::TableCopy* t)
{
    s.marked.erase(std::remove(s.marked.begin(), s.marked.end(), t), s.marked.end());
}

void beginMarked(ViewState& s)
{
    if (s.marked.empty())
        return;
    if (s.transaction && s.transaction->inTransaction()) {
        fail(rt::DataErr::TransactionActive);
        return;
    }
    rt::DataSession& session = s.marked.front()->session();
    if (const int rc = session.begin(s.marked, TransactionTimeout)) {
        fail(rc, session.lastError().fileError);
        return;
    }
    s.transaction = &session;
    s.marked.clear();
}

void logout(rt::TableCopy& t, const std::string& a)
{
    ViewState& s = viewState();
    if (a.empty() || a == "1") {
        if (std::find(s.marked.begin(), s.marked.end(), &t) == s.marked.end())
            s.marked.push_back(&t);
    } else if (lib::upperText(a) != "SET") {
        unmark(s, &t);
    }
    if (a.empty() || lib::upperText(a) == "SET")
        beginMarked(s);
}

// Ends the thread's transaction; 0 or the data error.
int endTransaction(ViewState& s, bool commit)
{
    rt::DataSession* session = std::exchange(s.transaction, nullptr);
    if (!session || !session->inTransaction())
        return 0;
    const int rc = commit ? session->commit() : session->rollback();
    if (rc != 0)
        fail(rc, session->lastError().fileError);
    return rc;
}

// What the thread leaves behind when its run gives the tables back or it ends: its readers close,
// its marks go, and a transaction still open is rolled back and noted in the run-time log.
void releaseThread(ViewState& s)
{
    for (auto& [table, reader] : s.readers)
        if (reader.view)
            reader.view->close();
    s.readers.clear();
    s.marked.clear();
    if (s.transaction && s.transaction->inTransaction()) {
        endTransaction(s, false);
        lib::SetTEMP("RTMESS", "Незавершённая транзакция отменена");
    }
    s.transaction = nullptr;
}

void releaseCurrentThread()
{
    if (rt::ProgramThread* thread = rt::currentThread())
        if (ViewState* s = thread->findLocal<ViewState>())
            releaseThread(*s);
}

std::string endUnderWaitCursor(bool commit)
{
    const bool shown = qGuiApp != nullptr;
    if (shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    endTransaction(viewState(), commit);
    if (shown)
        QGuiApplication::restoreOverrideCursor();
    const std::string result = lib::ERR_("");
    lib::setERR(result);
    return result;
}

} // namespace

std::optional<std::string> viewWord(rt::TableCopy& t, long number, const std::string& word, const std::string& a,
                                    const std::string& b, const std::string& c)
{
    if (word == "VOPEN") {
        openView(t, a, b);
        return std::to_string(number);
    }
    if (word == "VNEXT" || word == "VPREV")
        readNext(t, word == "VPREV");
    else if (word == "VCLOSE") {
        closeReader(viewState(), &t);
        lib::TableByName("CLOSE");
    } else if (word == "SQL")
        openQuery(t, a, b, c);
    else if (word == "LOGOUT")
        logout(t, a);
    else if (word == "RENAME" || word == "REMOVE")
        moveFileAway(t, a, word == "REMOVE");
    else if (word == "COPY")
        copyTableFile(t, a);
    else if (word == "EMPTY")
        fail(t.empty());
    else
        return std::nullopt;
    return std::string();
}

std::string CommitTrans()
{
    return endUnderWaitCursor(true);
}

std::string RollbackTrans()
{
    return endUnderWaitCursor(false);
}

void supplyViewFunctions(bool supply)
{
    setFormulaFunction("CommitTrans", supply ? FormulaFunction([](Params) { return CommitTrans(); }) : FormulaFunction());
    setFormulaFunction("RollbackTrans",
                       supply ? FormulaFunction([](Params) { return RollbackTrans(); }) : FormulaFunction());
    lib::setRunReleaseHook(supply ? std::function<void()>(releaseCurrentThread) : std::function<void()>());
    // Thread hooks stay for the process's life; the one installed first serves every later supply.
    static std::once_flag installed;
    if (supply)
        std::call_once(installed, [] {
            rt::addThreadHooks([](rt::ProgramThread&) {},
                               [](rt::ProgramThread& thread) {
                                   if (ViewState* s = thread.findLocal<ViewState>())
                                       releaseThread(*s);
                               });
        });
}

} // namespace reports::jobs
