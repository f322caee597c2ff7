/*
 * Walks a named data source row by row, whether it is a table read through its view, a queue in
 * memory or a single record. Open resolves the name and settles TYP, on which the other methods
 * branch: 0 one record, 1 a queue, 2 or 3 a table. Reopen must come next: it joins the filters,
 * applies the order and places the reading before the first row, after which Next steps either
 * way. Each row is put in a buffer (REC or memoryRow) before the filter's formula looks at it.
 * Close puts back the table's saved state and ends the borrowing.
 */
#include "library/lists/data_cursor.h"

#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_order.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/lent_queue.h"
#include "library/runtables/table_by_name.h"
#include "library/sql/connection_string.h"
#include "runtime/data/data_view.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/text.h"

#include <algorithm>

namespace lib {

namespace {

MemoryBufferFunction& memoryBufferFunction()
{
    // A local static is set up at first use, so a function installed while another source file is
    // still starting up is kept.
    static MemoryBufferFunction f = nullptr;
    return f;
}

// The width limits what ParamValue returns, not the text passed in. Open passes one less than the
// CSTRING sizes in the header, such as 7999 for 8000.
std::string normalised(std::string_view text, std::size_t width)
{
    return rt::firstChars(ParamValue(text), width);
}

bool blank(std::string_view text)
{
    return rt::clip(text).empty();
}

bool bound(std::string_view upperName)
{
    const auto b = rt::currentBindings().find(upperName);
    return b && b->kind == rt::Binding::Kind::Procedure && b->procedure;
}

int memoryNumberOf(std::string_view label)
{
    if (label == "_MEMORY_")
        return 0;
    if (label == "_MEM1_")
        return 1;
    if (label == "_MEM2_")
        return 2;
    return -1;
}

HandleResolver& handleResolver()
{
    static HandleResolver f = nullptr;
    return f;
}

// Handles of the formula engine first (through its vocabulary), else a table of the directory.
data::CurrentTable resolved(std::string_view name)
{
    // This refers to shared state, cleared first so that a name nobody resolves does not show the
    // result of an earlier lookup. The caller gets a copy, which later lookups cannot change.
    data::CurrentTable& current = data::currentTable();
    current = data::CurrentTable{};
    if (HandleResolver resolve = handleResolver())
        resolve(name);
    else
        data::TableDirectory("HAND", name);
    return current;
}

} // namespace

void setHandleResolver(HandleResolver function)
{
    handleResolver() = function;
}

void setMemoryBuffer(MemoryBufferFunction function)
{
    memoryBufferFunction() = function;
}

// The label is checked as well as the kind because a lent queue also has kind 2: its label "Q_"
// gives -1 here. The lookup replaces the thread's current table.
int memoryTableNumber(std::string_view name)
{
    const data::CurrentTable found = resolved(name);
    return found.VID1 == 2 ? memoryNumberOf(rt::clip(found.LABEL1)) : -1;
}

MemoryRow* threadMemoryBuffer(int number)
{
    MemoryBufferFunction f = memoryBufferFunction();
    return f ? f(number) : nullptr;
}

// The parentheses keep an "or" inside one filter: "A or B" with "C" becomes "(A or B) and (C)".
// Two blank filters give an empty text.
std::string joinFilters(std::string_view base, std::string_view given)
{
    const std::string b(rt::clip(ParamValue(base))), g(rt::clip(ParamValue(given)));
    if (b.empty() || g.empty())
        return b.empty() ? g : b;
    return "(" + b + ") and (" + g + ")";
}

DataCursor::DataCursor() = default;

DataCursor::~DataCursor()
{
    // A refused Open leaves TYP at -1 and has already ended its own borrowing, so there is nothing
    // to give back.
    if (TYP >= 0)
        Close();
}

long DataCursor::Open(std::string_view name, std::string_view sql, std::string_view filter,
                      std::string_view order)
{
    // The former source must be given back before the fields below are overwritten, since Close
    // works from the old V, F and SAV.
    if (TYP >= 0)
        Close();
    FN = rt::firstChars(name, 40);
    SSQL = normalised(sql, 7999);
    NFLTR = normalised(filter, 499);
    ORD = normalised(order, 254);
    TYP = -1;
    SAV = {};
    Q = nullptr;
    F = nullptr;
    V = nullptr;
    REC = nullptr;
    memoryRow = nullptr;
    memoryNumber_ = -1;
    POS = 0;

    const data::CurrentTable found = resolved(name);

    if (found.VID1 == 1 && found.FILE1) {
        // A refused open still counted the cursor as a user of the run's tables.
        if (TableByName("OPEN", found.LABEL1).empty()) {
            TableByName("CLOSE");
            return -1;
        }
        // Set only once the open has succeeded, so that Close makes exactly one matching "CLOSE"
        // call.
        tableBorrowed_ = true;
        // The name is looked up again now that the table is open; found is a copy taken before
        // that.
        data::TableDirectory("HAND", found.LABEL1);
        const data::CurrentTable& table = data::currentTable();
        F = table.FILE1;
        V = table.VIEW1;
        REC = table.REC1;
        FN = rt::firstChars(table.LABEL1, 40);
        PRF = rt::firstChars(table.PRE1, 20);
        if (!V || !F) {
            TableByName("CLOSE");
            tableBorrowed_ = false;
            setERR("Er-" + std::string(name));
            return -1;
        }
        // Saved before anything here touches the view, because Reopen changes its fields, filter
        // and order.
        TableState(*V, SAV, "SAVE");
        // The application's tables are read through their data-file driver, which takes no SQL.
        if (rt::clip(table.SQL1) != "1")
            SSQL.clear();
        // Kind 3 means that a statement in SSQL is to be used; Reopen lowers it to 2 once there is
        // a filter or an order.
        TYP = blank(SSQL) ? 2 : 3;
    } else if (found.VID1 == 2 && (memoryNumber_ = memoryNumberOf(rt::clip(found.LABEL1))) >= 0) {
        // The condition above has already set memoryNumber_; any other label left it at -1 and
        // fell through to the next branch.
        TYP = 1;
        Q = &memoryTable(memoryNumber_);
        FN = rt::firstChars(found.LABEL1, 40);
        PRF = rt::firstChars(found.PRE1, 20);
        memoryRow = threadMemoryBuffer(memoryNumber_);
        if (!memoryRow)
            memoryRow = &ownRow_;
    } else if (LentQueue* lent = found.VID1 == 2 && rt::clip(found.LABEL1) == "Q_" ? lentQueue() : nullptr) {
        // The queue a window lends: read from the copy made when the scan starts, into its record.
        TYP = 1;
        Q = &lent->rows;
        FN = rt::firstChars(found.LABEL1, 40);
        PRF = rt::firstChars(found.PRE1, 20);
        memoryRow = &lent->buffer;
    } else if (found.VID1 == 3 || found.VID1 == 4) {
        // This kind has neither a view nor a queue, so the other methods must check TYP before
        // they use V or Q.
        TYP = 0;
        REC = found.REC1;
    }
    // No branch took the name. A table handle without FILE1 ends here too.
    if (TYP < 0)
        setERR("Er-" + std::string(name));
    return TYP;
}

// The formula is compiled once for each Reopen instead of once for each row. With a procedure
// bound as FILTR nothing is compiled, and passes hands the text to that procedure.
void DataCursor::setFilter()
{
    filter_.reset();
    if (!blank(FLTR) && !bound("FILTR"))
        filter_ = std::make_unique<rt::Expression>(rt::Expression::compile(FLTR));
}

bool DataCursor::passes()
{
    if (blank(FLTR))
        return true;
    if (!filter_)
        return !blank(sql::callVocabulary("Filtr", {FLTR}));
    rt::Bindings& scope = rt::currentBindings();
    const bool ok = filter_->test(scope);
    // An error raised while testing one row is dropped, so that it does not carry over to the
    // next; the answer has been taken before.
    scope.clearError();
    return ok;
}

long DataCursor::Reopen(std::string_view filter, std::string_view order)
{
    // Zero stands before the first row: a forward Next moves to 1, a backward one to -1, which
    // Next turns into the last row.
    POS = 0;
    rowGiven_ = false;
    atStart_ = true;
    if (TYP < 0)
        return TYP;
    if (TYP >= 2) {
        V->view->close();
        ERR_("1");
    }
    // Joined from NFLTR afresh each time, so a filter given to one Reopen does not carry over to
    // the next. A given order, by contrast, replaces the base order.
    FLTR = rt::firstChars(joinFilters(NFLTR, filter), 999);
    const std::string ord = blank(order) ? ORD : std::string(rt::clip(ParamValue(order)));
    setFilter();
    std::string error;
    // Sorting rearranges the rows of Q, which Next reads by number. Close has no step that undoes
    // it.
    if (TYP == 1 && !blank(ord)) {
        int rc = 0;
        const MemoryOrder terms = parseMemoryOrder(ord, rt::clip(PRF), &rc);
        if (rc != 0)
            error = std::to_string(rc) + " " + rt::errorText(rc);
        else
            Q->sort(terms);
    } else if (TYP >= 2) {
        // A table whose driver took SQL would be given the statement here; none does, so a
        // filter or an order always reads through the view.
        if (TYP == 3)
            sql::quietValue(SSQL);
        if (TYP == 3 && (!blank(ord) || !blank(FLTR)))
            TYP = 2;
        rt::DataView& view = *V->view;
        if (someFields_) {
            view.setFields(0, *someFields_);
            // Close must know whether the buffer holds a row read in part: Next notes each row it
            // gives, a filter each row it looks at (those it turns down stay in the buffer too).
            view.setFilter(blank(FLTR) ? std::function<bool()>() : std::function<bool()>([this] {
                readInPart_ = true;
                return passes();
            }));
        } else {
            // The view calls back into this object for its rows, so the cursor must stay at the
            // same address while the view reads.
            view.setFilter(blank(FLTR) ? std::function<bool()>()
                                       : std::function<bool()>([this] { return passes(); }));
        }
        int rc = 0;
        // A nonzero YESSET leaves the order and the starting place of the view to the caller; Next
        // then does not jump to the end either.
        if (YESSET == 0) {
            std::vector<rt::ViewOrder> terms;
            if (!blank(ord) && !parseViewOrder(F->description(), ord, terms))
                rc = rt::DataErr::Unsupported;
            view.setOrder(std::move(terms));
        }
        // An order that could not be parsed has set rc, and the view is then not opened at all.
        if (rc == 0)
            rc = view.open();
        if (rc == 0 && YESSET == 0)
            rc = view.setStart();
        if (rc != 0)
            error = std::to_string(rc) + " " + rt::errorText(rc);
    }
    // Even when the steps above succeeded, an error still pending makes the result -1.
    if (error.empty())
        error = pendingError();
    setERR(error);
    return blank(error) ? 0 : -1;
}

long DataCursor::Next(bool backwards)
{
    const long step = backwards ? -1 : 1;
    POS += step;
    if (TYP < 0)
        return NoRecord;
    if (TYP == 0) {
        // One row, then the end: a reader looking for a row that never comes stops.
        if (rowGiven_)
            return NoRecord;
        rowGiven_ = true;
        return 0;
    }
    if (TYP == 1) {
        // With 5 rows, the first backward step after Reopen gives -1 and becomes 5. Stepping back
        // from row 1 gives 0, which is not negative and ends the reading below.
        if (POS < 0)
            POS = long(Q->size());
        for (;;) {
            if (POS < 1 || std::size_t(POS) > Q->size()) {
                rt::currentBindings().clearError();
                return NoRecord;
            }
            // The row must be in the buffer before passes runs, as the formula reads its fields
            // there. A row turned down moves POS one further in the same direction.
            Q->current = std::size_t(POS - 1);
            Q->copyRow(Q->current, *memoryRow);
            if (passes())
                break;
            POS += step;
        }
        if (keepsPositions)
            FPOS = std::to_string(POS);
        return 0;
    }
    rt::DataView& view = *V->view;
    // Set to its start, the view reads backward from its end, as a memory table does.
    if (atStart_ && backwards && YESSET == 0)
        view.setEnd();
    atStart_ = false;
    // No loop is needed here: the view applies the filter itself through the function that Reopen
    // gave it.
    if ((backwards ? view.previous() : view.next()) != 0)
        return NoRecord;
    if (someFields_)
        readInPart_ = true;
    if (keepsPositions) {
        VPOS = view.position();
        F->position(-1, FPOS);
    }
    return 0;
}

void DataCursor::Reget(std::string_view fpos, std::string_view vpos)
{
    // The position kept for a queue is its row number, so after a new sort or a removal it may
    // name another row.
    if (TYP == 1) {
        const long n = textNumber(fpos);
        if (n >= 1 && std::size_t(n) <= Q->size()) {
            Q->current = std::size_t(n - 1);
            Q->copyRow(Q->current, *memoryRow);
        } else {
            memoryRow->clear();
        }
    } else if (TYP >= 2) {
        // By the file position: the view's reading stays where it is.
        if (blank(fpos) || F->getAt(rt::clip(fpos)) != 0) {
            (void)vpos;
            REC->clear();
        }
    }
}

void DataCursor::ResetTo(std::string_view fpos, std::string_view vpos, bool backwards)
{
    if (TYP == 0) {
        rowGiven_ = false;
    } else if (TYP == 1) {
        // Set one row short, so that the step in Next lands on the kept row: for position 4,
        // forward sets 3 and backward sets 5.
        POS = textNumber(fpos) + (backwards ? 1 : -1);
    } else if (TYP >= 2) {
        // Without this, a backward Next right after Reopen would move to the view's end and lose
        // the position set here.
        atStart_ = false;
        V->view->resetTo(vpos);
    }
}

void DataCursor::setReadAhead(int rows)
{
    if (TYP >= 2 && V)
        V->view->setReadAhead(rows);
}

void DataCursor::readOnly(std::vector<int> fields)
{
    if (TYP < 2 || !V)
        return;
    // Kept at the first call only; a later call would take this cursor's own selection for the
    // view's original fields.
    if (!someFields_)
        viewFields_ = V->view->fields(0);
    // The view learns of these fields in Reopen, not here.
    someFields_ = std::move(fields);
}

void DataCursor::Close()
{
    // The order matters: the fields and the record come first, then the saved state, and the table
    // is released last, as the earlier steps still use it.
    if (TYP >= 2 && V && someFields_) {
        // The buffer is left as a whole read would leave it.
        if (readInPart_ && F->recordId() != 0)
            F->getAt(F->position());
        if (viewFields_)
            V->view->setFields(0, std::move(*viewFields_));
        else
            V->view->setAllFields(0);
    }
    someFields_.reset();
    viewFields_.reset();
    readInPart_ = false;
    if (TYP >= 2 && V) {
        V->view->setReadAhead(0);
        TableState(*V, SAV, "REST");
        freeTableState(SAV.CURSTATE);
        // Emptied after its CURSTATE is freed, so that no pointer to the freed state stays behind.
        SAV = {};
    }
    if (tableBorrowed_) {
        tableBorrowed_ = false;
        TableByName("CLOSE");
    }
    // With TYP at -1 a second Close leaves the view alone.
    TYP = -1;
    filter_.reset();
}

bool DataCursor::fewerRecordsThan(long long n)
{
    if (TYP == 1)
        return static_cast<long long>(Q->size()) < n;
    if (TYP < 2)
        return false;
    rt::DataView& view = *V->view;
    view.close();
    view.setFilter({});
    view.setOrder({});
    // The cap of 1048576 rows keeps a large n within an int. The reset below also drops a number
    // set earlier through setReadAhead.
    view.setReadAhead(int(std::min<long long>(n, 1 << 20)));
    long long read = 0;
    // With n at 100, a table of 5000 records stops after 100 reads and gives false; one of 30 ends
    // at 30 and gives true.
    if (view.open() == 0 && view.setStart() == 0)
        while (read < n && view.next() == 0)
            ++read;
    view.close();
    view.setReadAhead(0);
    return read < n;
}

} // namespace lib
