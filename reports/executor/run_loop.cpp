// The run of a prepared job: the top-level pass, the record loop in timer slices, the line
// interpreter, and the run's end.
#include "reports/executor/job_run.h"

#include "reports/executor/run_output.h"
#include "reports/jobs/recordset_op.h"
#include "reports/jobs/table_operations.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/runtables/table_by_name.h"
#include "library/stores/library_tables.h"
#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "runtime/expressions/bindings.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace reports::executor {

using namespace jobs;

namespace {

// RunLoop lets the window handle its events before each slice of this many passes.
// ReadsBetweenEvents does the same for reads, since a filter that rejects a long run of records
// keeps control inside NextAcceptedRecord.
constexpr int RecordsPerSlice = 50;
constexpr int ReadsBetweenEvents = 50;
// The fetch status that means the level has no more records. ReadNextRecord ends the level on it
// without setting ERR.
constexpr int EndOfData = 33;

bool on(const std::string& setting)
{
    return !rt::blank(setting);
}

const GrFuncBlock& settings()
{
    return runOutput().settings;
}

// Job line numbers are 1-based while the queue is 0-based. The index is not checked here, so the
// number must come from a block's line lists or a reader.
LineQueueEntry& lineAt(int number)
{
    return executorQueues().LineQueue[std::size_t(number - 1)];
}

LevelQueueEntry& innermost()
{
    return executorQueues().LevelQueue.back();
}

bool showing()
{
    const JobRun& run = jobRun();
    return run.display.window && !on(settings().NOWIN) && !runOutput().markingList;
}

// A control number of 0 means the window has no such control, so callers can pass any display
// field without testing it first.
void show(int control, const std::string& text)
{
    RunDisplay& d = jobRun().display;
    if (d.window && control)
        d.window->setText(control, text);
}

std::string elapsed()
{
    const std::int32_t start = lib::jobState().TIMESTART;
    // A clock that has passed midnight gives a negative difference, which is shown as zero. A time
    // value of 1 is midnight, hence the added 1: a start at 1000 and a clock of 7000 give 6001,
    // one minute.
    const std::int32_t hundredths = start == 0 ? 0 : std::max(0, rt::clockNow() - start);
    return rt::formatValue(std::to_string(hundredths + 1), "@T4");
}

// One event of the run window: the close-down (514) and Esc stop the run without showing its
// output, the STOP button stops it with. True for a timer event.
bool handleRunEvent(RunDisplay& d, const rt::Event& ev)
{
    // STOPPROCESS goes from 0 to 1 (stop, show the output) or to 2 (stop, show nothing). STOP is
    // accepted only at 0, so a later press cannot turn a 2 back into a 1.
    lib::JobState& js = lib::jobState();
    if (ev.number == rt::event::Timer)
        return true;
    if (ev.number == rt::event::CloseDown || ev.number == rt::event::CloseWindow ||
        (ev.number == rt::event::AlertKey && ev.keyCode == rt::key::Esc)) {
        js.STOPPROCESS = 2;
        d.window->cycle(); // the output is finished before the window closes
    } else if (ev.number == rt::event::Accepted && ev.control == d.stop && js.STOPPROCESS == 0) {
        js.STOPPROCESS = 1;
    }
    return false;
}

// The window's events until its next timer event. Without a window nothing is waited for.
void waitForTimer()
{
    RunDisplay& d = jobRun().display;
    if (!d.window)
        return;
    rt::Event ev;
    // A stop request does not end the wait. It is only recorded, and the run loop acts on it at
    // its next read.
    while (d.window->next(ev))
        if (handleRunEvent(d, ev))
            return;
}

// A condition of IF: an empty one counts as true.
bool holds(const std::string& condition)
{
    return rt::blank(condition) || !Filtr(condition).empty();
}

// IFCYCLE and IFBREAK fire only on a condition that gives exactly "1".
bool fires(const LineQueueEntry& line, const BlockQueueEntry& block)
{
    return block.IFSKIP == 0 && rt::blank(line.NNO) && !rt::blank(line.PARAM) && Filtr(line.PARAM) == "1";
}

// IF and ENDIF; true when the line was one of them.
bool ifLine(std::string_view typ, const LineQueueEntry& line, BlockQueueEntry& block)
{
    // IFSKIP is the depth of IFs being skipped, 0 while lines run. A false IF sets 1, an IF inside
    // it makes 2, and the two ENDIFs bring it back to 1 and then 0. An IF with NNO set is not
    // tested, and its lines run.
    if (typ == "IF") {
        if (block.IFSKIP != 0)
            ++block.IFSKIP;
        else if (rt::blank(line.NNO) && !holds(line.PARAM))
            block.IFSKIP = 1;
        return true;
    }
    if (typ == "ENDIF") {
        if (block.IFSKIP != 0)
            --block.IFSKIP;
        return true;
    }
    return false;
}

// The record whose lines an IFCYCLE or IFBREAK left is not counted and writes no row.
void takeRecordBack()
{
    lib::JobState& js = lib::jobState();
    // Reverses the count ReadNextRecord made for this record, so COUNT again numbers only the
    // records that stay.
    if (js.NS >= 1) {
        --js.COUNTER[js.NS - 1];
        js.COUNT = js.COUNTER[js.NS - 1];
    }
    DiscardRow();
}

// The block's lines from position from on, for the current record of the innermost level.
void runBlockLines(int from)
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    BlockQueueEntry& block = run.block;
    for (int p = from; p <= block.KDC.K; ++p) {
        // IND remembers how far the record has got. When a nested level closes, RunLoop resumes
        // the outer block at IND + 1, the line after its SELECT.
        innermost().IND = std::int16_t(p);
        const int number = block.KDC.D[std::size_t(p - 1)];
        js.NC = number;
        LineQueueEntry& line = lineAt(number);
        const std::string_view typ = rt::clip(line.TYP);
        if (typ == "SELECT") {
            if (!rt::blank(line.NNO) || block.IFSKIP != 0)
                continue;
            // EnterSelect replaces run.block, which block refers to, so the loop must not go on.
            // RunLoop reads the nested records and comes back for the remaining lines.
            EnterSelect(number);
            return;
        }
        if (ifLine(typ, line, block))
            continue;
        if (typ == "IFCYCLE" || typ == "IFBREAK") {
            if (!fires(line, block))
                continue;
            takeRecordBack();
            // State 1 makes RunLoop read the next record of this level, and IND 0 makes that
            // record start at the first line. State 2 makes RunLoop close the level without
            // another read.
            run.ifState = typ == "IFCYCLE" ? 1 : 2;
            if (run.ifState == 1)
                innermost().IND = 0;
            return;
        }
        if (block.IFSKIP == 0)
            RunLine(number);
    }
}

// Reads one record and leaves the outcome in recordState: 1 for a record to process, 0 for one
// rejected by NFILTER, 2 for the end of the level. The state is 2 from the start, so a stop, a
// failed fetch, a failing SFILTER or an HFILTER giving "1" ends the level by returning early.
void ReadNextRecord()
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    // True at reads 0, 50, 100 and so on, so the window is already served before the first fetch.
    if (run.reads % ReadsBetweenEvents == 0 && showing()) {
        show(run.display.time, elapsed());
        waitForTimer();
    }
    ++run.reads;
    run.recordState = 2;
    if (js.STOPPROCESS != 0)
        return;
    LevelNext();
    if (run.fetchStatus != 0) {
        if (run.fetchStatus != EndOfData && rt::currentBindings().errorCode() != 0)
            lib::setERR(lib::ERR_(""));
        return;
    }
    LevelQueueEntry& level = innermost();
    js.ABSPOS = level.POSMEMO;
    if (!rt::blank(level.SFILTER) && Filtr(level.SFILTER).empty())
        return;
    // The KDL lines run before HFILTER and NFILTER, so both filters can use what these lines
    // fetched or computed. TST starts at 1 for each record, and a memory lookup that finds nothing
    // sets it to 0.
    js.TST = 1;
    for (int number : run.block.KDL.numbers())
        RunLine(number);
    if (!rt::blank(level.HFILTER) && Filtr(level.HFILTER) == "1")
        return;
    ++run.accepted;
    if (showing())
        show(run.display.cycle, std::to_string(run.accepted));
    run.recordState = 0;
    if (!rt::blank(level.NFILTER) && Filtr(level.NFILTER).empty())
        return;
    // Counted only after NFILTER, unlike run.accepted, which also includes the records that filter
    // rejects.
    ++js.COUNTER[js.NS - 1];
    js.COUNT = js.COUNTER[js.NS - 1];
    if (showing()) {
        std::string counters;
        // Entry 0 belongs to the top level and is left out. With NS at 3 the text shows COUNTER[1]
        // and COUNTER[2], outer level first.
        for (int n = 2; n <= js.NS; ++n)
            counters += " " + std::to_string(js.COUNTER[n - 1]);
        show(run.display.work, counters);
    }
    run.recordState = 1;
}

// A memory table searched by a LOOKUP or GET line.
void lookupMemory(LineQueueEntry& line)
{
    lib::JobState& js = lib::jobState();
    const std::string label = HandleKind(line.FNAME);
    const int number = label == "_MEMORY_" ? 0 : label == "_MEM1_" ? 1 : label == "_MEM2_" ? 2 : -1;
    if (number < 0)
        return;
    lib::MemoryRow& buffer = formulaState().memory[number];
    bool found = false;
    if (!rt::blank(line.VFILTER)) {
        line.NFILTER = lib::MkEXP(line.VFILTER, "and", line.SFILTER);
        lib::MemoryTable& table = lib::memoryTable(number);
        for (std::size_t i = 0; i < table.size() && !found; ++i) {
            // Each row is copied into the buffer before the condition is evaluated. The first
            // match ends the search, so the buffer and table.current both stay on that row.
            table.copyRow(i, buffer);
            if (!Filtr(line.NFILTER).empty()) {
                table.current = i;
                found = true;
            }
        }
    } else {
        SetKeyFields(line.QC);
        found = FileOp("GET", line.FNAME, line.ORDERS).empty();
    }
    if (!found) {
        // Clearing the buffer keeps the row of an earlier search from being taken for this
        // record's.
        js.TST = 0;
        buffer.clear();
    }
    // Finding nothing is a normal result. Without this, runTableLine would see the leftover error
    // code and report it in ERR.
    rt::currentBindings().clearError();
    lib::setERR("");
}

void runTableLine(LineQueueEntry& line)
{
    // B1 carries values both ways: the "Work" operations take its text as their last argument and
    // then overwrite it with their result.
    std::string& B1 = lib::runState().B[0];
    const std::string& op = line.OPER;
    switch (line.VID) {
    case HandleVid::Table:
        if (op == "LOOKUP" || op == "GET")
            LookupLine(line);
        else if (op == "RECORDS" || op == "NAME")
            B1 = FileOp(op, line.FNAME);
        else if (op == "COPY" || op == "NEWPATH" || op == "RENAME" || op == "REMOVE" || op == "EMPTY")
            B1 = callFormula("Work", {op, line.FNAME, B1});
        else
            FileOp(op, line.FNAME);
        break;
    case HandleVid::Memory:
        if (op == "LOOKUP" || op == "GET")
            lookupMemory(line);
        else
            FileOp(op, line.FNAME);
        break;
    case HandleVid::Group:
        FileOp(op, line.FNAME);
        break;
    case HandleVid::Sql:
        RecordsetOp(op == "RECORDS" ? "REC" : "OPEN", line.RS);
        break;
    default:
        break;
    }
    if (rt::currentBindings().errorCode() != 0)
        lib::setERR(lib::ERR_(""));
}

} // namespace

std::string YesMARK(std::string_view expression, std::string_view)
{
    return Filtr(expression);
}

// Chooses by line kind. A TYP beginning with HTML matters only in HTML-only output, a blank OPER
// means a column to evaluate, and anything else is a table operation, skipped when NNO is set.
void RunLine(int number)
{
    LineQueueEntry& line = lineAt(number);
    if (rt::clip(line.TYP).starts_with("HTML")) {
        if (on(settings().HTMLONLY))
            WriteHtmlLine(number);
        return;
    }
    if (rt::blank(line.OPER)) {
        EvalColumn(jobRun().block, number);
        return;
    }
    if (!rt::blank(line.NNO))
        return;
    runTableLine(line);
}

void EnterSelect(int number)
{
    JobRun& run = jobRun();
    ExecutorQueues& queues = executorQueues();
    lib::JobState& js = lib::jobState();
    LineQueueEntry& line = lineAt(number);
    // The running block is a working copy, so it is stored under the outer level's SEL before
    // being replaced. This must come before LevelOpenClose, while innermost() is still the outer
    // level; CloseLevel reads the copy back, IFSKIP included.
    queues.BlockQueue[std::size_t(innermost().SEL - 1)] = run.block;
    run.block = queues.BlockQueue[std::size_t(line.SEL - 1)];
    run.block.IFSKIP = 0;
    ClearBlockTexts(run.block);
    LevelOpenClose("OPEN", number);
    show(run.display.table, line.FNAME);
    if (!lib::ERR().empty())
        show(run.display.error, lib::ERR());
    ++js.NS;
    js.COUNTER[js.NS - 1] = 0;
    js.COUNT = 0;
}

void CloseLevel()
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    LevelOpenClose("CLOSE");
    // After the close, innermost() is the outer level, so its stored block, its count and its
    // table name come back together.
    run.block = executorQueues().BlockQueue[std::size_t(innermost().SEL - 1)];
    --js.NS;
    js.COUNT = js.NS >= 1 ? js.COUNTER[js.NS - 1] : 0;
    show(run.display.table, innermost().FNAME);
}

void NextAcceptedRecord()
{
    do
        ReadNextRecord();
    while (jobRun().recordState == 0);
}

void ShowProgress()
{
    RunDisplay& d = jobRun().display;
    if (!d.window || on(settings().NOWIN))
        return;
    show(d.time, elapsed());
    show(d.error, lib::ERR());
    // The total is unknown, so the bar just keeps moving. Each time it passes 100 it restarts one
    // step further along: with PRO2 at 4 it restarts at 5, and once PRO2 would reach 100 it
    // returns to 1.
    if (++d.PRO1 > 100) {
        if (++d.PRO2 >= 100)
            d.PRO2 = 1;
        d.PRO1 = d.PRO2;
    }
    if (d.progress)
        d.window->setValue(d.progress, std::to_string(d.PRO1));
}

// Runs a SELECT of the top level and all levels nested in it without recursion. Each pass reads a
// record or closes a level, then runs block lines until the record is complete, a nested SELECT
// opens or an IF line leaves the record. EnterSelect must have been called first.
void RunLoop()
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    if (js.TIMESTART == 0)
        js.TIMESTART = rt::clockNow();
    run.ifState = 0;
    run.listShown = false;
    for (;;) {
        waitForTimer();
        for (int slice = 0; slice < RecordsPerSlice; ++slice) {
            if (run.ifState < 2) {
                LineQueueEntry& select = lineAt(run.readers.back()->line);
                if (select.OPER == "BROWSE") {
                    handToMarkingList(select);
                    run.listShown = true;
                    run.recordState = 2;
                } else {
                    NextAcceptedRecord();
                }
            }
            if (run.recordState == 2 || run.ifState == 2) {
                run.ifState = 0;
                // Totals need the level and its block still in place, so they are written before
                // CloseLevel. A marking list has read no records here and gets none.
                if (!run.listShown)
                    WriteTotals(run.block);
                CloseLevel();
                // The top level counts as 1, so reaching it means the SELECT that started this
                // loop has ended.
                if (js.NS == 1) {
                    ShowProgress();
                    if (run.display.window && run.display.progress)
                        run.display.window->setValue(run.display.progress, "100");
                    return;
                }
            }
            const int ind = innermost().IND;
            // IND 0 means a freshly read record. After a nested level closes, IND is the position
            // of its SELECT, and the same outer record must not be tested for a group break twice.
            if (ind == 0 && run.ifState < 2)
                DetectBreak(run.block);
            run.ifState = 0;
            runBlockLines(ind + 1);
            // The record is not complete: a nested level has just opened, which relies on its IND
            // starting at 0, or an IFCYCLE or IFBREAK has fired.
            if (innermost().IND == 0 || run.ifState != 0)
                continue;
            ++run.block.GCOUNT[std::size_t(run.block.KBRK)];
            WriteRecordRow();
            innermost().IND = 0;
            ShowProgress();
        }
    }
}

bool RunJob(rt::TableCopy& jobTable)
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    lib::setERR("");
    run.savedRequest = glo::thread().REQUEST;
    glo::thread().REQUEST = 0;
    run.response = 2;
    run.reads = run.accepted = 0;
    PrepareJob(jobTable);
    if (!lib::ERR().empty()) {
        EndRun();
        return false;
    }
    RunDisplay& d = run.display;
    if (d.window) {
        show(d.title, js.NFM + " " + lib::fieldText(jobTable, "ZSQ:NAME"));
        if (on(settings().NOSTOP))
            d.window->hide(d.stop);
        if (on(settings().NOWIN)) {
            d.window->openHidden();
            d.window->hideWindow();
        }
        show(d.records, "Обработано ЗП:");
        show(d.work, "Поиск ... (Фильтр и сортировка)");
        d.window->select(d.stop);
    }
    // writeLine drops text while no file is open, so HTML-only output opens its file before the
    // first line runs.
    if (on(settings().HTMLONLY) && !on(settings().EXCELONLY) && !on(settings().NOREPORT))
        OpenOutput();
    return true;
}

void RunTopLevel()
{
    JobRun& run = jobRun();
    lib::JobState& js = lib::jobState();
    run.block.IFSKIP = 0;
    for (int p = 1; p <= run.block.KDC.K; ++p) {
        innermost().IND = std::int16_t(p);
        const int number = run.block.KDC.D[std::size_t(p - 1)];
        js.NC = number;
        LineQueueEntry& line = lineAt(number);
        const std::string_view typ = rt::clip(line.TYP);
        if (typ == "SELECT") {
            if (rt::blank(line.NNO) && run.block.IFSKIP == 0 && js.STOPPROCESS == 0) {
                EnterSelect(number);
                RunLoop();
            }
        } else if (ifLine(typ, line, run.block)) {
        } else if (typ == "IFCYCLE") {
            if (fires(line, run.block)) {
                // There is no record to read again at the top level, so the pass restarts; the
                // loop's increment makes p 1.
                DiscardRow();
                p = 0;
            }
        } else if (typ == "IFBREAK") {
            if (fires(line, run.block)) {
                js.STOPPROCESS = 2;
                break;
            }
        } else if (run.block.IFSKIP == 0) {
            RunLine(number);
        }
    }
    // TS 2 makes WriteRow choose the HTMLFUTER lines and keeps WriteHtmlLine from writing more
    // record lines.
    if (on(settings().HTMLONLY))
        js.TS = 2;
    if (glo::process().HEADALWAYS && !runOutput().headerWritten)
        WriteHeader();
    if (!runOutput().GRPRN.empty())
        WriteRecordRow();
    FinishJob();
}

void FinishJob()
{
    lib::JobState& js = lib::jobState();
    // CloseOutput stands first in the test so that the file is closed even when a cancelled run
    // will not show it. EndRun must come last because it clears the file name and settings used
    // here.
    if (CloseOutput() && js.STOPPROCESS < 2) {
        if (js.YESHTML == 0 && on(settings().YESXLS))
            lib::setERR(excelMacroOutput());
        ShowOutput();
    }
    EndRun();
}

void EndRun()
{
    JobRun& run = jobRun();
    ExecutorQueues& queues = executorQueues();
    // Read before runOutput().clear(), which resets the settings.
    const bool noWindow = on(settings().NOWIN);
    queues.LineQueue.clear();
    queues.BlockQueue.clear();
    queues.LevelQueue.clear();
    run.readers.clear();
    run.block = BlockQueueEntry{};
    runOutput().clear();
    RunDisplay& d = run.display;
    if (d.window && !noWindow) {
        // The final state stays on screen for a moment.
        d.window->setTimer(50);
        waitForTimer();
        d.window->setTimer(1);
    }
    run.window.reset();
    d = RunDisplay{};
    glo::thread().RESPONSE = run.response;
    // The tables go back first: a transaction the job left open is rolled back there, and the
    // message log then says so.
    lib::TableByName("KILL");
    lib::SetTEMP("RTVIEW");
}

bool PassRunWindowEvents(const std::string& work)
{
    RunDisplay& d = jobRun().display;
    if (!d.window || !d.stop)
        return false;
    bool timer = false;
    rt::Event ev;
    // Takes only events already waiting, so a long operation can call this without being held up.
    // Several timer events in one call refresh the display once.
    while (d.window->pending() && d.window->next(ev)) {
        if (handleRunEvent(d, ev) && !timer) {
            timer = true;
            show(d.time, elapsed());
            show(d.work, work);
        }
    }
    return timer;
}

void WaitRunWindowTimer()
{
    waitForTimer();
}

void ShowRunWork(const std::string& work, int progress)
{
    RunDisplay& d = jobRun().display;
    if (!d.window)
        return;
    show(d.time, elapsed());
    show(d.work, work);
    if (progress >= 0 && d.progress)
        d.window->setValue(d.progress, std::to_string(progress));
}

} // namespace reports::executor
