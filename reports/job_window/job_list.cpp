// The job list: the jobs of a group (or of one of its subgroups, or every job) of the job tables it
// is handed, to choose one to run with an output, or to add, change and delete jobs while report
// editing is allowed.
#include "reports/job_window/job_actions.h"
#include "reports/job_window/job_window.h"

#include "reports/executor/run_jobs.h"

#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/globals/globals.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reports::job_window {
namespace {

// Choose leaves "Выполнить" as the one run button; the other two keep what offerRunButtons()
// shows. Other also keeps the group and subgroup columns in view and the editing buttons hidden.
enum class Mode { Choose, ChooseOutput, Other };

// The list's columns; the first two are hidden when the list chooses a job of one group.
const std::vector<std::string> Headers = {"Группа", "Подгруппа", "Номер",        "Название",
                                          "Пароль", "Настройки", "Размер ЗП(б)", "Размер ПР(б) из 64000б"};

// The characters of a text field without its trailing blanks: the job's limits count characters.
std::size_t trimmedLength(rt::TableCopy& jobs, const char* label)
{
    return rt::charCount(rt::clip(jobs.record().text(lib::libraryField(lib::ZSQL, label))));
}

// Shows the jobs and carries out what is done with them. The table has one record buffer, which
// fill() walks from end to end, so offer(), choose() and edit() each call readCurrent() before
// they look at a job. The outcome is letter_ as the result of run() and the thread's RESPONSE.
class JobListWindow {
public:
    // Dereferences tables.jobs at once, so the caller must have checked it, as JobList() does.
    JobListWindow(Mode mode, std::int64_t group, std::int64_t subgroup, const lib::JobTables& tables)
        : mode_(mode), group_(group), subgroup_(subgroup), tables_(tables), jobs_(*tables.jobs),
          w_(mode == Mode::Other
                 ? std::string("Список заданий. Все группы")
                 : "Выполнить из списка! (" + std::to_string(group) + "," + std::to_string(subgroup) + ")")
    {
        w_.addLabel(jobs_.path(), "?File");
        w_.sameLine();
        hot_ = w_.addButton("", "?Editing");
        list_ = w_.addList(Headers, "?List");
        addRunButtons(w_);
        addButtonLine(w_, {{&insert_, "Добавить запись", "?Insert"},
                           {&change_, "Изменить запись", "?Change"},
                           {&erase_, "Удалить запись", "?Delete"},
                           {&close_, "Закрыть", "?Close"}});
        // These keys reach take() as AlertKey events of the list, where they do the same as the
        // three editing buttons.
        w_.alert(rt::key::Insert, list_);
        w_.alert(rt::key::Delete, list_);
        w_.alert(rt::key::Ctrl + rt::key::Enter, list_);
        if (mode_ != Mode::Other) {
            w_.setColumnHidden(list_, 1, true);
            w_.setColumnHidden(list_, 2, true);
        }
    }

    std::string run()
    {
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        fill({});
        showEditing();
        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            take(ev);
        }
        resizer.Kill();
        // Set after the loop because edit() and the format editor write RESPONSE while the window
        // is open. Only a job that choose() accepted gives 1; closing in any other way gives 2.
        glo::thread().RESPONSE = chosen_ ? 1 : 2;
        return letter_;
    }

private:
    void take(const rt::Event& ev)
    {
        if (ev.control == list_ && ev.number == rt::event::NewSelection) {
            offer();
        } else if (ev.control == list_ && ev.number == rt::event::AlertKey) {
            if (ev.keyCode == rt::key::Insert)
                edit(glo::request::Insert);
            else if (ev.keyCode == rt::key::Delete)
                edit(glo::request::Delete);
            else if (ev.keyCode == rt::key::Ctrl + rt::key::Enter)
                edit(glo::request::Change);
        } else if (ev.number == rt::event::Accepted) {
            if (const char* letter = letterOf(w_, ev.control))
                choose(letter);
            else if (ev.control == insert_)
                edit(glo::request::Insert);
            else if (ev.control == change_)
                edit(glo::request::Change);
            else if (ev.control == erase_)
                edit(glo::request::Delete);
            else if (ev.control == hot_)
                switchEditing(), showEditing();
            else if (ev.control == close_)
                w_.close();
        }
    }

    bool wanted()
    {
        // Zero stands for no restriction: (5,0) lists every subgroup of group 5, (5,2) only its
        // subgroup 2, and (0,0) every job.
        if (group_ != 0 && lib::fieldNumber(jobs_, "ZSQ:GR") != group_)
            return false;
        return subgroup_ == 0 || lib::fieldNumber(jobs_, "ZSQ:PGR") == subgroup_;
    }

    // The list again from the table in key order, the row of that position current (the first row
    // when it is not listed).
    void fill(const std::string& current)
    {
        // positions_ grows in step with rows, and only for wanted jobs, so list row n belongs to
        // positions_[n-1]. readCurrent() relies on this.
        positions_.clear();
        std::vector<std::vector<std::string>> rows;
        const int key = lib::libraryKey(lib::ZSQL, "ZSQ:KNUM");
        int row = 1;
        // When the walk cannot start, rows stays empty and setRows() below still replaces the old
        // contents.
        if (jobs_.setStart(key) == 0) {
            while (jobs_.next() == 0) {
                if (!wanted())
                    continue;
                positions_.push_back(jobs_.position());
                // The size after the push is the row's number counted from 1: a match on the third
                // listed job gives 3.
                if (positions_.back() == current)
                    row = int(positions_.size());
                // The three settings texts are shown as one size: 120, 30 and 0 characters give
                // 150. The size of ZSQ:FIELDS has a column of its own.
                const std::size_t settings = trimmedLength(jobs_, "ZSQ:GRFUNC") +
                                             trimmedLength(jobs_, "ZSQ:GRHEAD") +
                                             trimmedLength(jobs_, "ZSQ:GRFOOT");
                rows.push_back(
                    {std::to_string(lib::fieldNumber(jobs_, "ZSQ:GR")),
                     std::to_string(lib::fieldNumber(jobs_, "ZSQ:PGR")),
                     std::to_string(lib::fieldNumber(jobs_, "ZSQ:NUM")), lib::fieldText(jobs_, "ZSQ:NAME"),
                     guardText(guardOf(jobs_)), rt::firstChars(lib::fieldText(jobs_, "ZSQ:GRFUNC"), 80),
                     std::to_string(settings), std::to_string(trimmedLength(jobs_, "ZSQ:FIELDS"))});
            }
        }
        w_.setRows(list_, rows);
        if (!rows.empty())
            w_.setChoice(list_, row);
        // The walk left another record in the buffer; offer() reads the current row's job again
        // and sets the buttons for it.
        offer();
    }

    // The current row's job read again by its position; false on an empty list or a job gone.
    bool readCurrent()
    {
        const int row = w_.choice(list_);
        if (row < 1 || row > int(positions_.size()))
            return false;
        // On success the job is in the buffer of jobs_, which the callers then use. Row 3 reads
        // positions_[2].
        return jobs_.getAt(positions_[std::size_t(row - 1)]) == 0;
    }

    void offer()
    {
        const bool job = readCurrent();
        if (job)
            executor::loadSettings(jobs_);
        // Without a job the buffer may hold a record that is not on the current row, so its
        // settings are not looked at.
        const bool quiet = job && noReport(jobs_);
        offerRunButtons(w_, job, quiet);
        // Has to follow offerRunButtons(), whose choice it overrides: here ?Run is shown for a job
        // with or without NOREPORT.
        if (mode_ == Mode::Choose) {
            // Choosing to run: "Выполнить" only.
            const int run = w_.controlNumber("?Run");
            job ? w_.unhide(run) : w_.hide(run);
            for (const OutputButton& b : OutputButtons)
                w_.hide(w_.controlNumber(b.name));
        }
    }

    void showEditing()
    {
        const bool editing = glo::process().YESEDIT != 0;
        w_.setColours(hot_, rt::DefaultColour, editing ? EditingColour : ReadingColour);
        for (int control : {insert_, change_, erase_}) {
            if (mode_ == Mode::Other || !editing)
                w_.hide(control);
            else
                w_.unhide(control);
        }
    }

    void choose(const std::string& letter)
    {
        // With nothing listed a run button just closes the window; chosen_ stays false and the
        // answer is 2.
        if (positions_.empty()) {
            w_.close();
            return;
        }
        // The row is read first because the password test works on the buffer. A refused password
        // leaves the window open for another choice.
        if (!readCurrent() || !passesToRun(jobs_))
            return;
        // From here the buffer is not read again, so the window closes with the chosen job still
        // in the handed table and its settings loaded.
        executor::loadSettings(jobs_);
        chosen_ = true;
        letter_ = letter;
        w_.close();
    }

    void edit(long request)
    {
        // Tested here as well as in showEditing(): hiding the buttons does not stop the alerted
        // keys from arriving.
        if (glo::process().YESEDIT == 0)
            return;
        const bool row = readCurrent();
        // A job can be added to an empty list; changing and deleting need a row.
        if (!row && request != glo::request::Insert)
            return;
        if (row) {
            const Guard guard = guardOf(jobs_);
            // Adding asks only when the current job's password guards running, changing and
            // deleting ask for either kind. On a job with "abc" Insert goes straight on and Change
            // asks; with "!abc" both ask.
            const bool asks = request == glo::request::Insert ? guard == Guard::Run : guard != Guard::None;
            if (asks && !passesToEdit(jobs_))
                return;
        }
        // The record is cleared before the numbers are set, since clearing afterwards would lose
        // them. They are the window's own group and subgroup, so the new job falls within the
        // list.
        if (request == glo::request::Insert) {
            jobs_.record().clear();
            lib::setFieldNumber(jobs_, "ZSQ:GR", group_);
            lib::setFieldNumber(jobs_, "ZSQ:PGR", subgroup_);
        }
        if (editJob(request, tables_) != 1)
            return;
        // Taken before fill() moves the buffer. After an insert or a change the list returns to
        // that job, even if its place in key order is new; after a delete there is no job to
        // return to.
        const std::string edited = request == glo::request::Delete ? std::string() : jobs_.position();
        fill(edited);
        glo::thread().RESPONSE = 0;
    }

    Mode mode_;
    std::int64_t group_, subgroup_;
    lib::JobTables tables_;
    // The same table as tables_.jobs, so the format editor and this list work on one record
    // buffer.
    rt::TableCopy& jobs_;
    rt::Window w_;
    int hot_ = 0, list_ = 0, insert_ = 0, change_ = 0, erase_ = 0, close_ = 0;
    std::vector<std::string> positions_;
    bool chosen_ = false;
    std::string letter_;
};

} // namespace

std::string JobList(std::string_view command, const lib::JobTables& tables)
{
    // The executor is asked first; if it has an answer, no window is made and RESPONSE is left as
    // the executor set it.
    if (std::optional<std::string> answer = executor::JobListWithoutWindow(command, tables))
        return *answer;
    // Set ahead of the table check, so that returning early on a missing or closed table reads as
    // nothing chosen.
    glo::thread().RESPONSE = 2;
    if (!tables.jobs || !tables.jobs->isOpen())
        return {};
    const std::size_t comma = command.find(',');
    // Blanks around the word and its case do not matter: " selprin ,5,2" gives SELPRIN, and the
    // text after the first comma is the key. Without a comma the whole command is the mode and the
    // key text is empty.
    const std::string mode(rt::clip(rt::upperText(lib::trimLeft(command.substr(0, comma)))));
    const executor::JobKey key = executor::parseJobKey(
        comma == std::string_view::npos ? std::string_view() : command.substr(comma + 1));
    Mode kind = Mode::Other;
    // An empty mode chooses a job to run; a word not listed here leaves Other.
    if (mode == "SELEXEC" || mode == "EXEC" || mode == "ASP" || mode.empty())
        kind = Mode::Choose;
    else if (mode == "SELPRIN")
        kind = Mode::ChooseOutput;
    return JobListWindow(kind, key.group, key.subgroup, tables).run();
}

} // namespace reports::job_window
