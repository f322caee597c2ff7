// The executor's own run state on the thread that runs a job: the job table it runs from, the run
// loop's record and IF states and counters, the block buffer of the innermost level, the readers
// of the open levels and the run window's display. Together with the executor's queues
// (reports/jobs/executor_queues.h) and the run output (run_output.h) it is everything a run keeps;
// all of it is per program thread, so two runs in two windows share nothing.
//
// A run: PrepareJob, then the top-level pass over block 1 (RunTopLevel), which opens each
// top-level SELECT (EnterSelect) and reads it in slices (RunLoop); FinishJob closes the output,
// shows it and ends the run (EndRun).
#pragma once

#include "reports/jobs/executor_queues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class DataView;
class TableCopy;
struct TableCopyState;
class Window;
} // namespace rt

namespace reports::executor {

// What an open level reads through.
struct LevelReader {
    LevelReader();
    ~LevelReader();
    int line = 0; // the SELECT line of the level
    rt::TableCopy* table = nullptr;
    int key = -1;                              // a keyed level reads the table in this key
    std::unique_ptr<rt::DataView> view;        // a level without a key reads through a view
    bool reading = false;                      // the table or view is open for the level
    std::unique_ptr<rt::TableCopyState> saved; // the table's state when a deeper level opened
    int memory = -1;                           // 0 _MEMORY_, 1 _MEM1_, 2 _MEM2_
};

// The run window's controls, as the run loop updates them.
struct RunDisplay {
    rt::Window* window = nullptr;
    int title = 0, records = 0, work = 0, table = 0, error = 0, cycle = 0, time = 0, stop = 0, progress = 0;
    int PRO1 = 0, PRO2 = 1;
};

struct JobRun {
    JobRun();
    ~JobRun();
    rt::TableCopy* job = nullptr; // the job table whose current record is the job run
    jobs::BlockQueueEntry block;  // the block buffer of the innermost level
    int recordState = 0;          // 0 rejected by NFILTER, 1 accepted, 2 the level ended
    int ifState = 0;              // 1 IFCYCLE fired, 2 IFBREAK fired
    bool listShown = false;       // a BROWSE level went to the marking list
    long reads = 0, accepted = 0;
    bool backward = false;    // levels over views read backwards (set by the marking list)
    bool reverseKeys = false; // the key fields' reverse switch (set by the marking list)
    int fetchStatus = 0;      // LevelNext's status: 0, 33 or the runtime's error
    long savedRequest = 0;
    long response = 2;                                 // GLO:RESPONSE at the end of the run
    std::vector<std::unique_ptr<LevelReader>> readers; // one per LevelQueue entry
    RunDisplay display;                                // no window: display.window is null
    std::unique_ptr<rt::Window> window;                // the run window, closed by EndRun
};

// The calling program thread's run.
JobRun& jobRun();

// ---- Preparation (job_preparation.cpp)

// Prepares the current job of the job table for its run; ERR is empty when the job may run, and
// otherwise it has been shown under "Ошибка RUNTIME".
void PrepareJob(rt::TableCopy& jobTable);

// ---- Levels (levels.cpp)

// "OPEN": a new innermost level for the SELECT line in the line buffer (line number); "CLOSE": the
// innermost level closes and the enclosing one reads its record again.
void LevelOpenClose(const std::string& operation, int line = 0);
// The innermost level's next record; fetchStatus 0, 33 at the end or the runtime's error.
void LevelNext();
// LOOKUP and GET of a table line.
void LookupLine(jobs::LineQueueEntry& line);
// The key fields of the line's table set from its key items (the reverse switch swaps the highest
// and the cleared values of the items without a value).
void SetKeyFields(const jobs::ItemQueue& items);

// ---- Seams to later work: each answers as stated until it is filled.

// A BROWSE level goes to the marking list. Until one is supplied the level reads nothing and the
// run's message log says so in one line.
void setMarkingList(std::function<void(jobs::LineQueueEntry& line)> list);
// The hand-over of text output to the Excel macros; its result goes into ERR. Until one is
// supplied it answers "Er ExcelMacroOutput".
void setExcelMacroOutput(std::function<std::string()> output);

// One pass of the run window's pending events while a formula function works at length (the
// spreadsheet's searches and computations): STOP sets the stop, close-down and Esc stop the run,
// and a timer event shows the elapsed time and the work text. Nothing without a run window with
// a STOP button. True when a timer event came.
bool PassRunWindowEvents(const std::string& work);

// For output that works in timer steps of its own (the output through the spreadsheet macros):
// the run window's events until its next timer event (STOP sets the stop, close-down and Esc stop
// the run). Without a run window it returns at once.
void WaitRunWindowTimer();
// The run window's elapsed time, work line and progress bar (a progress below 0 leaves the bar).
void ShowRunWork(const std::string& work, int progress);
// A formula function of the vocabulary called by its name, as a formula calls it (the parameters
// completed with empty texts); "Er <name>" when the name is not bound.
std::string callFormula(std::string_view name, std::vector<std::string> params);

// The seams as the run calls them.
void handToMarkingList(jobs::LineQueueEntry& line);
std::string excelMacroOutput();

// ---- The run (run_loop.cpp)

// Prepares the job and the output: false when the job does not run (the preparation failed).
bool RunJob(rt::TableCopy& jobTable);
// The top level's lines, each SELECT read through RunLoop, then the pending rows and FinishJob.
void RunTopLevel();
void RunLoop();
void EnterSelect(int line);
void CloseLevel();
void NextAcceptedRecord();
void RunLine(int line);
void FinishJob();
void EndRun();
// The run's progress: elapsed time and the progress bar (not under NOWIN).
void ShowProgress();

// The formula YesMARK: Filtr of the expression ("1", '' or "2" for an empty one).
std::string YesMARK(std::string_view expression, std::string_view unused);

// ---- The run window (run_window.cpp)

// Runs the current job of the job table in the window "Выполнение..." on the calling program
// thread, to the run's end.
void RunJobWindow(rt::TableCopy& jobTable);
// The same run without a window: no events are taken, nothing is shown while it runs.
void RunJobWithoutWindow(rt::TableCopy& jobTable);

} // namespace reports::executor
