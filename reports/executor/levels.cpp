// The SELECT levels of a run: opened over their source (a table read through a view, a memory
// table, no source, an SQL recordset, an Excel sheet), stepped record by record and closed; and
// the LOOKUP and GET of table lines.
#include "reports/executor/job_run.h"

#include "reports/executor/run_output.h"
#include "reports/jobs/recordset_op.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/functions/shared_functions.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "runtime/data/data_view.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_state.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace reports::executor {

using namespace jobs;

// Defined here, where rt::DataView and rt::TableCopyState are complete types, as destroying the
// reader's owning pointers to them requires.
LevelReader::LevelReader() = default;
LevelReader::~LevelReader() = default;

JobRun::JobRun() = default;
JobRun::~JobRun() = default;

// One run per program thread: the levels, the fetch status and the read direction found here are
// the calling thread's own.
JobRun& jobRun()
{
    return rt::threadLocal<JobRun>();
}

namespace {

// The end-of-data status LevelNext puts into fetchStatus. Table reads return it as it is, and the
// recordset's text "33" is turned into it.
constexpr int EndOfData = 33;

// Hooks set from outside so that the executor can run without the marking list or the macro
// output. There is one set for the process, not one per thread.
struct Seams {
    std::function<void(LineQueueEntry&)> markingList;
    std::function<std::string()> excelMacros;
};
Seams& seams()
{
    static Seams s;
    return s;
}

// The number indexes lib::memoryTable and formulaState().memory, so the -1 for any other name must
// be tested before it is used.
int memoryNumber(std::string_view name)
{
    const std::string label = HandleKind(name);
    return label == "_MEMORY_" ? 0 : label == "_MEM1_" ? 1 : label == "_MEM2_" ? 2 : -1;
}

const char* memoryPrefix(int number)
{
    return number == 0 ? "M_" : number == 1 ? "M1_" : "M2_";
}

// Blank orders, a reader that is not on a memory table, or orders that do not parse leave the rows
// in the order they have.
void sortMemory(LevelReader& reader, const std::string& orders)
{
    if (rt::blank(orders) || reader.memory < 0)
        return;
    int error = 0;
    const lib::MemoryOrder order = lib::parseMemoryOrder(orders, memoryPrefix(reader.memory), &error);
    if (error == 0)
        lib::memoryTable(reader.memory).sort(order);
}

rt::TableCopy* runTable(const std::string& label)
{
    for (const lib::RunTable& t : lib::runTables())
        if (t.label == label)
            return t.table;
    return nullptr;
}

void viewFailed(const std::string& name, int code)
{
    if (code != 0)
        rt::currentBindings().setError(code);
    lib::setERR("Open(VIEW) " + name + " " + lib::ERR_(""));
}

// The level reads its table in the chosen key from the start values of its key items (the key
// range ends where SFILTER no longer holds), or without a key through a view in ORDERS; the view
// filter VFILTER holds back the records it rejects.
void openTableLevel(LevelReader& reader, LevelQueueEntry& level, LineQueueEntry& line)
{
    // LevelOpenClose does not copy these two fields with the rest, because only a table level
    // needs them.
    level.HKEY = line.HKEY;
    level.FHAND = line.FHAND;
    const std::string label = lib::TableByName("OPEN", level.FNAME);
    rt::TableCopy* table = label.empty() ? nullptr : runTable(label);
    if (!table) {
        lib::setERR("Open(VIEW) " + level.FNAME + " " + lib::ERR());
        return;
    }
    reader.table = table;
    // The reader knows its table but reading stays false, so LevelNext answers end of data at
    // once.
    if (level.TYPE >= 2 && line.OPER == "BROWSE")
        return; // left to the marking list
    int rc = 0;
    // The sign is tested before the cast, which would turn -1 into a huge index. With three keys,
    // HKEY 0 to 2 read by key, while -1 or 3 goes through a view.
    if (level.HKEY >= 0 && std::size_t(level.HKEY) < table->description().keys.size()) {
        reader.key = level.HKEY;
        // The key fields must be in the record buffer before setAtBuffer, which takes the start
        // position from them.
        SetKeyFields(line.QC);
        rc = table->setAtBuffer(reader.key);
    } else {
        reader.view = std::make_unique<rt::DataView>(*table);
        // The filter text is captured by value, so the view does not depend on the queue entry
        // staying in place. A record passes when Filtr gives a non-empty text.
        if (!rt::blank(level.VFILTER))
            reader.view->setFilter([filter = level.VFILTER] { return !Filtr(filter).empty(); });
        std::vector<rt::ViewOrder> order;
        if (!rt::blank(level.ORDERS) &&
            rt::parseViewOrder(table->description(), std::string(rt::clip(level.ORDERS)), order))
            reader.view->setOrder(std::move(order));
        rc = reader.view->open();
        if (rc == 0)
            rc = reader.view->setStart();
    }
    // After a failed open the reader keeps neither view nor key and is not marked as reading, so
    // the level yields no records.
    if (rc != 0) {
        viewFailed(level.FNAME, rc);
        reader.view.reset();
        reader.key = -1;
        return;
    }
    reader.reading = true;
}

// The next record of a table level that passes its view filter.
int nextTableRecord(LevelReader& reader, const LevelQueueEntry& level, bool backward)
{
    // The view applies VFILTER itself; only a read by key has to test it in the loop below.
    if (reader.view)
        return backward ? reader.view->previous() : reader.view->next();
    for (;;) {
        const int rc = backward ? reader.table->previous() : reader.table->next();
        // The status is tested first, so the filter is never evaluated after a failed read or at
        // the end. If the filter rejects two records and accepts the third, one call reads three.
        if (rc != 0 || rt::blank(level.VFILTER) || !Filtr(level.VFILTER).empty())
            return rc;
    }
}

} // namespace

// Calls a formula procedure by name. The parameters are fitted to the declared count: with three
// declared, {"CLOSE"} becomes "CLOSE" and two empty texts, and surplus ones are dropped. An
// unknown name, or one that is no procedure, gives a text beginning with "Er", which callers test
// for.
std::string callFormula(std::string_view name, std::vector<std::string> params)
{
    const auto binding = rt::currentBindings().find(rt::normalName(name));
    if (!binding || binding->kind != rt::Binding::Kind::Procedure)
        return "Er " + std::string(name);
    params.resize(std::size_t(binding->parameters));
    return binding->procedure(params);
}

// Replaces the list set before; an empty function brings back the RTMESS message of
// handToMarkingList.
void setMarkingList(std::function<void(LineQueueEntry& line)> list)
{
    seams().markingList = std::move(list);
}

void setExcelMacroOutput(std::function<std::string()> output)
{
    seams().excelMacros = std::move(output);
}

void handToMarkingList(LineQueueEntry& line)
{
    if (seams().markingList) {
        seams().markingList(line);
        return;
    }
    lib::SetTEMP("RTMESS", "BROWSE(" + line.FNAME + "): список отметки не построен, уровень не читается");
}

std::string excelMacroOutput()
{
    return seams().excelMacros ? seams().excelMacros() : std::string("Er ExcelMacroOutput");
}

// Puts the start position of a key read into the record buffer, item by item. An item with a start
// expression gets its calculated value; a table field without one gets the end of its range where
// reading begins. Callers follow this with setAtBuffer.
void SetKeyFields(const jobs::ItemQueue& items)
{
    const bool reverse = jobRun().reverseKeys;
    for (const ItemQueueEntry& item : items) {
        if (!rt::blank(item.SOP)) {
            item.AF.set(CALC(item.SOP, ""));
            continue;
        }
        if (item.AF.kind != FieldTarget::Kind::TableField || !item.AF.record)
            continue;
        // The two conditions cancel out: a "-" item starts at the highest value, but at the lowest
        // when reverseKeys is set, and other items do the opposite.
        const bool highest = (item.AD == "-") != reverse;
        if (highest)
            item.AF.record->setHighest(item.AF.field);
        else
            item.AF.record->setLowest(item.AF.field);
    }
}

// Opens the level of a line (numbered from 1) or closes the innermost one. LevelQueue and
// run.readers are parallel stacks: an entry and its reader are pushed and popped together, and the
// code takes the back of both as one level. Any other operation changes nothing.
void LevelOpenClose(const std::string& operation, int lineNumber)
{
    JobRun& run = jobRun();
    ExecutorQueues& queues = executorQueues();
    lib::JobState& js = lib::jobState();
    if (operation == "OPEN") {
        // The enclosing table level's state, put back when this level closes (it may read the
        // same table).
        if (!run.readers.empty() && run.readers.back() && run.readers.back()->reading)
            run.readers.back()->saved =
                std::make_unique<rt::TableCopyState>(rt::saveTableState(*run.readers.back()->table));
        LineQueueEntry& line = queues.LineQueue[std::size_t(lineNumber - 1)];
        LevelQueueEntry level;
        level.FNAME = line.FNAME;
        level.TYPE = line.TYPE;
        level.SEL = line.SEL;
        level.SUMSTR = line.SUMSTR;
        level.VID = line.VID;
        level.ORDERS = line.ORDERS;
        level.VFILTER = line.VFILTER;
        level.NFILTER = line.NFILTER;
        level.HFILTER = line.HFILTER;
        level.SFILTER = line.SFILTER;
        level.RS = line.RS;
        queues.LevelQueue.push_back(level);
        run.readers.push_back(std::make_unique<LevelReader>());
        LevelReader& reader = *run.readers.back();
        reader.line = lineNumber;
        // From here on the entry in the queue is changed, not the local copy, since LevelNext and
        // CLOSE read the queue.
        LevelQueueEntry& open = queues.LevelQueue.back();
        switch (open.VID) {
        case HandleVid::Memory:
            reader.memory = memoryNumber(open.FNAME);
            if (js.RTNOSORT == 0)
                sortMemory(reader, open.ORDERS);
            // LevelNext applies no filter to memory rows, so the view and key filters are joined
            // to NFILTER with "and" and then cleared, leaving each condition in one place.
            open.NFILTER = lib::MkEXP(lib::MkEXP(open.NFILTER, "and", open.VFILTER), "and", open.SFILTER);
            open.VFILTER.clear();
            open.SFILTER.clear();
            break;
        case HandleVid::Group:
            break;
        case HandleVid::Sql:
            RecordsetOp("OPEN", open.RS);
            break;
        case HandleVid::Excel: {
            // The answer is the row count as text, which LevelNext uses as the end of the sheet,
            // or a text beginning with "Er", which becomes the ERR message.
            const std::string rows = callFormula("XLSwork", {"OPENF", open.RS.COMM});
            if (rows.starts_with("Er"))
                lib::setERR(rows);
            open.ROWCOUNT = std::int32_t(lib::textNumber(rows));
            open.CANAL = js.THAND;
            break;
        }
        default:
            // A name that resolved to no handle has VID 0 and also comes here; openTableLevel
            // reports it in ERR.
            openTableLevel(reader, open, line);
            break;
        }
        return;
    }
    // The first entry of the queue is never closed, so there is always an enclosing level to go
    // back to.
    if (operation != "CLOSE" || queues.LevelQueue.size() <= 1)
        return;
    // The source is closed before the pops below, which end the life of both the entry and its
    // reader.
    LevelQueueEntry& level = queues.LevelQueue.back();
    LevelReader* reader = run.readers.back().get();
    switch (level.VID) {
    case HandleVid::Sql:
        RecordsetOp("CLOSE", level.RS);
        break;
    case HandleVid::Excel:
        callFormula("XLSwork", {"CLOSE"});
        break;
    case HandleVid::Table:
        if (reader && reader->view)
            reader->view->close();
        break;
    default:
        break;
    }
    queues.LevelQueue.pop_back();
    run.readers.pop_back();
    LevelReader* outer = run.readers.back().get();
    const LevelQueueEntry& now = queues.LevelQueue.back();
    // The enclosing level may have no reader, and then there is nothing to put back.
    if (!outer)
        return;
    // The inner level may have moved the same table or sorted the same memory rows, so the outer
    // level gets back its saved position and buffer, or its own sort order.
    if (outer->saved) {
        rt::restoreTableState(*outer->table, *outer->saved);
        outer->saved.reset();
    } else if (now.VID == HandleVid::Memory) {
        sortMemory(*outer, now.ORDERS);
    }
}

// Moves the innermost level one record on and leaves the result in fetchStatus: 0 for a record,
// EndOfData at the end, otherwise an error code.
void LevelNext()
{
    JobRun& run = jobRun();
    LevelQueueEntry& level = executorQueues().LevelQueue.back();
    LevelReader* reader = run.readers.back().get();
    run.fetchStatus = 0;
    // Counted for every kind of source. For memory tables it is the row number from 1, for Excel
    // it is compared with ROWCOUNT: starting from 0 with three rows, calls one to three succeed
    // and the fourth ends the level.
    ++level.POSMEMO;
    switch (level.VID) {
    case HandleVid::Table:
        if (!reader || !reader->reading) {
            run.fetchStatus = EndOfData;
            return;
        }
        run.fetchStatus = nextTableRecord(*reader, level, run.backward);
        // Reaching the end is a normal outcome and is not recorded as an error.
        if (run.fetchStatus != 0 && run.fetchStatus != EndOfData)
            rt::currentBindings().setError(run.fetchStatus);
        return;
    case HandleVid::Memory: {
        if (!reader || reader->memory < 0) {
            run.fetchStatus = EndOfData;
            return;
        }
        lib::MemoryTable& table = lib::memoryTable(reader->memory);
        if (level.POSMEMO < 1 || std::size_t(level.POSMEMO) > table.size()) {
            run.fetchStatus = EndOfData;
            return;
        }
        // POSMEMO counts from 1 and current from 0. The row is copied to the formula state, where
        // formulas find its values.
        table.current = std::size_t(level.POSMEMO - 1);
        table.copyRow(table.current, formulaState().memory[reader->memory]);
        return;
    }
    case HandleVid::Group:
        return;
    case HandleVid::Sql:
        run.fetchStatus = RecordsetOp("NEXT", level.RS) == "33" ? EndOfData : 0;
        return;
    case HandleVid::Excel:
        if (level.POSMEMO > level.ROWCOUNT)
            run.fetchStatus = EndOfData;
        return;
    default:
        run.fetchStatus = rt::currentBindings().errorCode();
        return;
    }
}

// Finds a single record for a LOOKUP or GET line. A name that gives no table returns with
// everything unchanged.
void LookupLine(LineQueueEntry& line)
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    const std::string label = lib::TableByName("OPEN", line.FNAME);
    rt::TableCopy* table = label.empty() ? nullptr : runTable(label);
    if (!table)
        return;
    // A level reading the same table goes on where it was; a LOOKUP leaves its record in the
    // buffer, a GET the record found.
    bool levelReads = false;
    // All open levels are checked, not just the innermost, because an outer one may be in the
    // middle of the same table.
    for (const auto& reader : run.readers)
        levelReads = levelReads || (reader && reader->reading && reader->table == table);
    std::unique_ptr<rt::TableCopyState> saved;
    if (levelReads)
        saved = std::make_unique<rt::TableCopyState>(rt::saveTableState(*table));

    rt::Record& record = table->record();
    bool found = false;
    if (line.HKEY >= 0 && std::size_t(line.HKEY) < table->description().keys.size()) {
        SetKeyFields(line.QC);
        int rc = table->setAtBuffer(line.HKEY);
        // Stops at the first record that VFILTER accepts, at once when there is no filter, or on a
        // nonzero status. The key range is not tested here.
        while (rc == 0 && (rc = table->next()) == 0 && !rt::blank(line.VFILTER) &&
               Filtr(line.VFILTER).empty()) {
        }
        found = rc == 0;
    } else {
        rt::DataView view(*table);
        if (!rt::blank(line.VFILTER))
            view.setFilter([filter = line.VFILTER] { return !Filtr(filter).empty(); });
        std::vector<rt::ViewOrder> order;
        if (!rt::blank(line.ORDERS) &&
            rt::parseViewOrder(table->description(), std::string(rt::clip(line.ORDERS)), order))
            view.setOrder(std::move(order));
        found = view.open() == 0 && view.setStart() == 0 && view.next() == 0;
        view.close();
    }
    // Reading by key finds the next record even when the wanted value is absent: looking for 6
    // among 5 and 7 stops at 7. SFILTER then rejects it, and the line counts as not found.
    if (!found || (!rt::blank(line.SFILTER) && Filtr(line.SFILTER).empty())) {
        js.TST = 0;
        record.clear();
        // A missing record is no failure of the job, so the error code and ERR are cleared along
        // with the buffer.
        rt::currentBindings().clearError();
        lib::setERR("");
    }
    if (saved) {
        // Restoring also brings back the old record, so a GET first puts its own into the saved
        // state. The level keeps its position while the buffer holds the record found, or an empty
        // one after a miss.
        if (line.OPER == "GET")
            saved->record = record;
        rt::restoreTableState(*table, *saved);
    }
}

} // namespace reports::executor
