// The run window "Выполнение...": what the run is doing, its counters and progress, and the STOP
// button. The window's procedure runs the job on its own thread to the run's end.
#include "reports/executor/job_run.h"

#include "library/dialogs/job_state.h"
#include "library/runtables/table_by_name.h"
#include "runtime/windows/window.h"

namespace reports::executor {

namespace {

void runOn(rt::TableCopy& jobTable)
{
    lib::TableByName("INIT");
    if (RunJob(jobTable))
        RunTopLevel();
}

} // namespace

void RunJobWindow(rt::TableCopy& jobTable)
{
    JobRun& run = jobRun();
    run.window = std::make_unique<rt::Window>("Выполнение...");
    rt::Window& w = *run.window;
    RunDisplay& d = run.display;
    d = RunDisplay{};
    d.window = &w;
    d.title = w.addLabel("", "?TIT");
    w.addGroup("", "?PANEL");
    d.records = w.addLabel("", "?SREC");
    d.work = w.addLabel("", "?WORK");
    d.table = w.addLabel("", "?TABLE");
    d.error = w.addLabel("", "?ERR");
    d.cycle = w.addLabel("", "?CYC");
    d.time = w.addLabel("", "?TIM");
    d.stop = w.addButton("СТОП", "?STOP");
    d.progress = w.addProgress(0, 100, "?PRO1");
    w.alert(rt::key::Esc);
    w.setTimer(1);
    runOn(jobTable);
}

void RunJobWithoutWindow(rt::TableCopy& jobTable)
{
    jobRun().display = RunDisplay{};
    runOn(jobTable);
}

} // namespace reports::executor
