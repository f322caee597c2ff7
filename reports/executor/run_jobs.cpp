/*
 * Finds a job by its key and prepares the thread's state for running it. The steps pass data
 * through the job table's record buffer and the thread's run output: readJob fills the buffer,
 * loadSettings takes the settings from it, and SetOutputKind consults those settings to choose the
 * viewer. RunJobByKey goes through all of them and runs the job, while JobListWithoutWindow stops
 * after loading and hands the output kind back to its caller.
 */
#include "reports/executor/run_jobs.h"

#include "reports/executor/job_run.h"
#include "reports/executor/run_output.h"
#include "reports/jobs/job_file.h"

#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <cstdlib>

namespace reports::executor {
namespace {

std::int64_t number(std::string_view text)
{
    // Copied because strtoll needs a terminated string. " 7 " gives 7, "12x" gives 12, and an
    // empty text gives 0.
    const std::string digits(rt::trimBlanksAndTabs(text));
    return std::strtoll(digits.c_str(), nullptr, 10);
}

// A spreadsheet program whose workbooks the spreadsheet layer makes itself: LibreOffice (Calc)
// under its program names, or a path that names Excel.
bool drivenSpreadsheet(std::string_view program)
{
    if (rt::upperText(program).find("EXCEL") != std::string::npos)
        return true;
    std::string_view name = program;
    // Both kinds of slash are accepted, and only the start of the file name is compared, so
    // "/usr/bin/soffice.bin" matches "soffice".
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const std::string lower = rt::lowerText(name);
    for (const char* known : {"soffice", "libreoffice", "localc", "scalc"})
        if (lower.starts_with(known))
            return true;
    return false;
}

} // namespace

bool readJob(rt::TableCopy* jobs, const JobKey& key)
{
    if (!jobs || !jobs->isOpen())
        return false;
    // Cleared first, so that nothing of the previous record remains beside the three key fields.
    jobs->record().clear();
    lib::setFieldNumber(*jobs, "ZSQ:GR", key.group);
    lib::setFieldNumber(*jobs, "ZSQ:PGR", key.subgroup);
    lib::setFieldNumber(*jobs, "ZSQ:NUM", key.number);
    return jobs->get(lib::libraryKey(lib::ZSQL, "ZSQ:KNUM")) == 0;
}

void loadSettings(rt::TableCopy& jobs)
{
    runOutput().settings = jobs::readSettings(lib::fieldText(jobs, "ZSQ:GRFUNC"));
}

// "0,7,2,H" gives group 0, subgroup 7, number 2 and kind "H"; "5" gives group 5 and leaves the
// rest at their defaults. Anything after a fourth comma is ignored.
JobKey parseJobKey(std::string_view key)
{
    JobKey parsed;
    std::string_view rest = key;
    for (int element = 1; element <= 4; ++element) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        switch (element) {
        case 1:
            parsed.group = number(item);
            break;
        case 2:
            parsed.subgroup = number(item);
            break;
        case 3:
            parsed.number = number(item);
            break;
        default:
            parsed.kind = std::string(rt::trimBlanksAndTabs(item));
            break;
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return parsed;
}

void SetOutputKind(std::string_view kind)
{
    lib::JobState& js = lib::jobState();
    // Must come before YESHTML is set, which the clearing would otherwise undo.
    js.clear();
    const glo::ProcessGlobals& g = glo::process();
    RunOutput& out = runOutput();
    const std::string_view browser = rt::clip(g.EDITNAME3);
    if (kind == "E") {
        const std::string_view excel = rt::clip(g.EDITNAME1);
        out.viewer = std::string(excel);
        // With YESXLS set and a spreadsheet program that is driven directly, the run writes no
        // HTML; otherwise the spreadsheet program is given HTML.
        const bool template_ = !rt::clip(out.settings.YESXLS).empty() && drivenSpreadsheet(excel);
        js.YESHTML = template_ ? 0 : 1;
    } else if (kind == "W") {
        out.viewer = std::string(rt::clip(g.EDITNAME2));
        js.YESHTML = 1;
    } else if (kind == "T") {
        out.viewer = std::string(rt::clip(g.EDITNAME4));
        js.YESHTML = 0;
    } else if (kind.empty()) {
        out.viewer.clear();
        js.YESHTML = 0;
        // Returns before the fallback below, which would otherwise give the empty kind a browser.
        return;
    } else { // "H" and any other kind
        out.viewer = std::string(browser);
        js.YESHTML = 1;
    }
    if (out.viewer.empty()) {
        out.viewer = std::string(browser);
        js.YESHTML = 1;
    }
}

std::optional<std::string> JobListWithoutWindow(std::string_view command, const lib::JobTables& tables)
{
    const std::size_t comma = command.find(',');
    const std::string mode(rt::clip(lib::upperText(lib::trimLeft(command.substr(0, comma)))));
    // In "EXEC,0,7,2,H" the text before the first comma is the mode and the rest is the key.
    // Without a comma the key is empty, its number is 0, and the window is needed.
    const JobKey key =
        parseJobKey(comma == std::string_view::npos ? std::string_view() : command.substr(comma + 1));
    if ((mode != "EXEC" && mode != "ASP" && !mode.empty()) || key.number == 0)
        return std::nullopt;
    if (readJob(tables.jobs, key)) {
        loadSettings(*tables.jobs);
        glo::thread().RESPONSE = 1;
    } else {
        glo::thread().RESPONSE = 2;
    }
    return key.kind;
}

std::string RunJobByKey(std::string_view key)
{
    lib::LibraryTableDirectory("", "ZSQL", 1);
    rt::TableCopy& jobs = lib::libraryThreadTable(lib::ZSQL);
    // Emptied before the run, so that the result cannot be a message left by earlier work.
    lib::setERR("");
    const JobKey parsed = parseJobKey(key);
    if (!readJob(&jobs, parsed)) {
        lib::setERR("Нет задания " + std::string(key));
    } else {
        loadSettings(jobs);
        SetOutputKind(parsed.kind);
        RunJobWindow(jobs);
    }
    // ERR is copied before the directory call below, so that call cannot change the result. There
    // is no early return above, which keeps the calls with 1 and 0 paired.
    const std::string result = lib::ERR();
    lib::LibraryTableDirectory("", "ZSQL", 0);
    return result;
}

} // namespace reports::executor
