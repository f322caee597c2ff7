/*
 * Works out from a job record what both job windows need to know, and builds the row of run
 * buttons they share. The guard kind comes from the first character of ZSQ:PSW, NOREPORT and the
 * template from the settings text in ZSQ:GRFUNC, so the job has to be in the table's record buffer
 * first. A window calls addRunButtons once, then offerRunButtons as its row changes and letterOf
 * on a click, all three finding controls by name. Editing goes through one process-wide editor
 * slot.
 */
#include "reports/job_window/job_actions.h"
#include "reports/job_window/job_window.h"

#include "reports/jobs/job_file.h"

#include "library/dialogs/date_dialogs.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace reports::job_window {
namespace {

JobFormatEditor& editorSlot()
{
    // Built at the first call, so an editor may be installed during static initialization without
    // depending on the order of source files.
    static JobFormatEditor editor;
    return editor;
}

std::string password(rt::TableCopy& jobs)
{
    return lib::fieldText(jobs, "ZSQ:PSW");
}

// The job's password, asked with the name of what it guards.
bool passes(const std::string& expected, const char* what)
{
    return expected.empty() || lib::PassW(expected, {}, what) == "1";
}

} // namespace

void setJobFormatEditor(JobFormatEditor editor)
{
    editorSlot() = std::move(editor);
}

Guard guardOf(rt::TableCopy& jobs)
{
    const std::string psw = password(jobs);
    if (psw.empty())
        return Guard::None;
    // The empty password has returned above, so front() has a character: "!abc" gives Run, "abc"
    // gives Edit.
    return psw.front() == '!' ? Guard::Run : Guard::Edit;
}

std::string guardText(Guard guard)
{
    switch (guard) {
    case Guard::Run:
        return "!*";
    case Guard::Edit:
        return "*";
    default:
        return {};
    }
}

bool programConfigured(const OutputButton& button)
{
    const glo::ProcessGlobals& g = glo::process();
    // Program numbers count from 1: ?Word has 2 and so reads EDITNAME2. A name of blanks counts as
    // not configured.
    const std::string* programs[] = {&g.EDITNAME1, &g.EDITNAME2, &g.EDITNAME3, &g.EDITNAME4};
    return !rt::clip(*programs[button.program - 1]).empty();
}

void addButtonLine(rt::Window& w, std::initializer_list<LineButton> buttons)
{
    bool first = true;
    for (const LineButton& b : buttons) {
        if (!first)
            w.sameLine();
        first = false;
        const int control = w.addButton(b.caption, b.name);
        if (b.target)
            *b.target = control;
    }
}

void addRunButtons(rt::Window& w)
{
    w.add({rt::ControlKind::Button, "?Run", "Выполнить"});
    for (const OutputButton& b : OutputButtons) {
        w.sameLine();
        w.add({.kind = rt::ControlKind::Button, .name = b.name, .text = b.caption, .tip = b.tip});
    }
}

void offerRunButtons(rt::Window& w, bool job, bool noReport)
{
    const int run = w.controlNumber("?Run");
    job&& noReport ? w.unhide(run) : w.hide(run);
    for (const OutputButton& b : OutputButtons) {
        const int control = w.controlNumber(b.name);
        job && !noReport && programConfigured(b) ? w.unhide(control) : w.hide(control);
    }
}

const char* letterOf(rt::Window& w, int control)
{
    // The empty letter is a hit, a run without an output; callers test the pointer, not the text.
    if (control == w.controlNumber("?Run"))
        return "";
    for (const OutputButton& b : OutputButtons)
        if (control == w.controlNumber(b.name))
            return b.letter;
    return nullptr;
}

bool noReport(rt::TableCopy& jobs)
{
    return !rt::clip(jobs::readSettings(lib::fieldText(jobs, "ZSQ:GRFUNC")).NOREPORT).empty();
}

bool hasTemplate(rt::TableCopy& jobs)
{
    return !rt::clip(jobs::readSettings(lib::fieldText(jobs, "ZSQ:GRFUNC")).NAME_XLS).empty();
}

bool passesToRun(rt::TableCopy& jobs)
{
    // A job guarded for editing only runs without a question. The expected password is handed on
    // whole, its leading "!" included.
    return guardOf(jobs) != Guard::Run || passes(password(jobs), "Пароль на выполнение задания");
}

bool passesToEdit(rt::TableCopy& jobs)
{
    return passes(password(jobs), "Пароль на редактирование задания");
}

long editJob(long request, const lib::JobTables& tables)
{
    glo::ThreadGlobals& thread = glo::thread();
    thread.REQUEST = request;
    // Cleared first, so an answer left by an earlier call is not taken for this one's; callers go
    // on only with 1.
    thread.RESPONSE = 0;
    if (!editorSlot()) {
        lib::logRunMessage("EditJobFormat: the format editor is not installed");
        thread.RESPONSE = 2;
    } else {
        editorSlot()(tables);
    }
    return thread.RESPONSE;
}

void switchEditing()
{
    glo::ProcessGlobals& g = glo::process();
    g.YESEDIT = g.YESEDIT ? 0 : 1;
    if (const int frame = glo::frameThread())
        rt::post(rt::event::MenuRefresh, frame);
}

} // namespace reports::job_window
