// The job window "Задания (JOB)": the groups, subgroups and jobs of a job file as a tree, the job run
// with a chosen output, and, while report editing is allowed, the groups, subgroups and jobs added,
// changed and deleted. The window reads and writes job tables of its own, on the application's job
// file or the global store as its source switch says; the process's job file stays as it is.
#include "reports/job_window/job_actions.h"
#include "reports/job_window/job_window.h"

#include "reports/executor/own_job_tables.h"
#include "reports/executor/run_jobs.h"
#include "reports/jobs/job_file.h"

#include "data/directory/record_binding.h"
#include "library/browse/tree_browse.h"
#include "library/browse/window_resizer.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/registry/access_codes.h"
#include "library/registry/procedure_registry.h"
#include "library/stores/library_tables.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <string>

namespace reports::job_window {
namespace {

// The tree's icons, by their numbers in the icon list.
namespace icon {
// Positions, counted from 1, in the list that JobWindowState hands to setTreeIcons(). A bitmap
// added or moved there shifts these numbers.
constexpr int Green = 1, Red = 2, Root = 3, Folder = 4, FolderOpen = 5, Print = 6, PrintGuarded = 7;
}
// Colours are packed as red + green * 256 + blue * 65536, here 187, 233 and 255, a light blue. The
// next one has no red, 64 of green and 128 of blue, a dark blue.
constexpr int SubgroupBackground = 187 + 233 * 256 + 255 * 65536;
constexpr int TemplateText = 64 * 256 + 128 * 65536;

int field(int table, const char* label)
{
    return lib::libraryField(table, label);
}

// The tree over the window's job tables. The base class drives it through CallBack(), which
// decides what a row shows, whether a group is listed and how an edit is carried out. It holds
// references to the window's tables and hidden-group flag, so both must outlive it.
class JobTree final : public lib::TreeBrowse {
public:
    JobTree(rt::Window& w, int tree, executor::OwnJobTables& own, const short& hidden)
        : lib::TreeBrowse(w, tree, false, true, true, false), own_(own), hidden_(hidden)
    {
        // Levels are numbered in the order added: 1 groups, 2 subgroups, 3 jobs, the numbers
        // CallBack() and the row tests use. Each AddRange ties a field of the level just added to
        // one of its parent. Jobs need both ranges, for with the subgroup number alone the jobs of
        // equally numbered subgroups in different groups would mix.
        const lib::JobTables t = own.tables();
        AddLevel(*t.groups, lib::libraryKey(lib::ZSQG, "ZSQG:KNUM"), false, true);
        AddLevel(*t.subgroups, lib::libraryKey(lib::ZSQGP, "ZSQP:KNUM"), false, true);
        AddRange(field(lib::ZSQGP, "ZSQP:GR"), field(lib::ZSQG, "ZSQG:GR"));
        AddLevel(*t.jobs, lib::libraryKey(lib::ZSQL, "ZSQ:KNUM"), true, true);
        AddRange(field(lib::ZSQL, "ZSQ:GR"), field(lib::ZSQGP, "ZSQP:GR"));
        AddRange(field(lib::ZSQL, "ZSQ:PGR"), field(lib::ZSQGP, "ZSQP:PGR"));
    }

    int CallBack(int level, int code, int argument) override
    {
        rt::TreeRow& row = fillingRow().shown;
        // Four cells for the four columns the window gives the tree. They and the colours are
        // reset on each call, so a row keeps nothing from an earlier filling.
        row.cells.assign(4, std::string());
        row.text = row.background = rt::DefaultColour;
        if (level == 0 && code == lib::treeCode::Root) {
            row.cells[0] = "Группы \\ подгруппы \\ задания из : " + rt::lowerText(own_.file());
            // A long path gives up its middle: the file's name stays in view, the whole in the tip.
            row.cutInMiddle = true;
            row.icon = icon::Root;
            return 1;
        }
        if (code == lib::treeCode::Filter && level == 1) {
            const std::int64_t group = lib::fieldNumber(levelTable(1), "ZSQG:GR");
            // Positive groups are listed at all times, group 0 only while hidden_ is 1, and
            // negative ones not at all.
            return group > 0 || (group == 0 && hidden_ == 1) ? 1 : 0;
        }
        if (code == lib::treeCode::FillRow)
            return fill(level, row);
        if (code == lib::treeCode::Update)
            return update(level, argument);
        // The answer for whatever is not handled above, the filter at levels 2 and 3 included.
        return 2;
    }

private:
    int fill(int level, rt::TreeRow& row)
    {
        rt::TableCopy& t = levelTable(level);
        const bool open = fillingRow().loaded == 1;
        if (level == 1) {
            row.cells[0] =
                " " + std::to_string(lib::fieldNumber(t, "ZSQG:GR")) + "   " + lib::fieldText(t, "ZSQG:NAME");
            row.icon = open ? icon::FolderOpen : icon::Folder;
        } else if (level == 2) {
            row.cells[0] = " " + std::to_string(lib::fieldNumber(t, "ZSQP:PGR")) + "   " +
                           lib::fieldText(t, "ZSQP:NAME");
            row.icon = open ? icon::FolderOpen : icon::Folder;
            row.background = SubgroupBackground;
        } else {
            row.cells[0] = "    " + std::to_string(lib::fieldNumber(t, "ZSQ:NUM")) + "   " +
                           lib::fieldText(t, "ZSQ:NAME");
            row.cells[1] =
                rt::formatValue(std::to_string(t.record().integer(field(lib::ZSQL, "ZSQ:DATKOR"))), "@d6.b");
            row.cells[2] = rt::formatValue(std::to_string(lib::fieldNumber(t, "ZSQ:COUNT")), "@n_5b");
            row.cells[3] = lib::fieldText(t, "ZSQ:COMM");
            const Guard guard = guardOf(t);
            const bool quiet = noReport(t);
            // A password guarding the run gives Red whatever else is set. Otherwise NOREPORT gives
            // Green, even with an editing password: "abc" with NOREPORT is Green, "abc" without it
            // PrintGuarded, and no password without it Print.
            row.icon = guard == Guard::Run             ? icon::Red
                       : guard == Guard::None || quiet ? (quiet ? icon::Green : icon::Print)
                                                       : icon::PrintGuarded;
            if (hasTemplate(t))
                row.text = TemplateText;
        }
        return 0;
    }

    // Carries out an insert, change or delete for the base class and answers 1 only when the form
    // or the editor reported success through RESPONSE; a cancelled form, a refused password or a
    // missing editor gives 0.
    int update(int level, long action)
    {
        const lib::JobTables tables = own_.tables();
        glo::ThreadGlobals& g = glo::thread();
        g.DUPREC = 0;
        if (level == 1 || level == 2) {
            if (level == 2 && action == glo::request::Insert) {
                // The new subgroup's group is the one it is added under.
                const std::int64_t group = lib::fieldNumber(*tables.subgroups, "ZSQP:GR");
                // SubgroupForm takes the parent's number from the groups buffer, which may hold
                // another group at this point. The number is therefore carried over from the
                // subgroup record and the group read by key.
                tables.groups->record().clear();
                lib::setFieldNumber(*tables.groups, "ZSQG:GR", group);
                tables.groups->get(lib::libraryKey(lib::ZSQG, "ZSQG:KNUM"));
            }
            // The form learns its action from REQUEST. RESPONSE is cleared so that an old 1 does
            // not pass for a change made now.
            g.REQUEST = action;
            g.RESPONSE = 0;
            level == 1 ? GroupForm(tables) : SubgroupForm(tables);
            return g.RESPONSE == 1 ? 1 : 0;
        }
        rt::TableCopy& jobs = *tables.jobs;
        const long current = CUR;
        // CUR counts rows from 1, and the range check keeps the index valid in an empty tree. The
        // level's sign is dropped because only the depth matters here.
        const bool onJob = current >= 1 && current <= long(rows().size()) &&
                           std::abs(rows()[std::size_t(current - 1)].level) == 3;
        // With a job current, its password is asked for adding as well as for changing and
        // deleting. Adding with the cursor on a subgroup asks nothing.
        if (onJob && !passesToEdit(jobs))
            return 0;
        if (action == glo::request::Insert) {
            // Both numbers are saved before the record is cleared and put back after, so the new
            // job stays in the subgroup it is added under.
            const std::int64_t group = lib::fieldNumber(jobs, "ZSQ:GR");
            const std::int64_t subgroup = lib::fieldNumber(jobs, "ZSQ:PGR");
            jobs.record().clear();
            lib::setFieldNumber(jobs, "ZSQ:GR", group);
            lib::setFieldNumber(jobs, "ZSQ:PGR", subgroup);
        } else if (lib::fieldText(jobs, "ZSQ:NAME").empty()) {
            lib::setField(jobs, "ZSQ:FIELDS", "");
        }
        return editJob(action, tables) == 1 ? 1 : 0;
    }

    executor::OwnJobTables& own_;
    const short& hidden_;
};

// The window around the tree: it owns the job tables and the controls, while the tree itself lives
// only inside run(). Each event goes to take() first and to the tree only if take() did not use
// it. After anything that may change the current row, offer() brings the run buttons in step.
class JobWindowState {
public:
    JobWindowState() : w_("Задания (JOB)")
    {
        editing_ = w_.addButton("", "?Editing");
        w_.setTip(editing_, EditingTip);
        w_.sameLine();
        source_ = w_.addOption("", {"Work Job", "Global Job"}, "?Source");
        w_.sameLine();
        hiddenRegion_ = w_.addButton("", "?Hidden");
        w_.setIcon(hiddenRegion_, "~printpsw.bmp");
        w_.setTip(hiddenRegion_, "Скрытая группа");
        tree_ = w_.addTree({"Группы \\ подгруппы \\ задания", "Дата", "Релиз", "Комментарий"}, "?Tree");
        w_.setTreeIcons(tree_, {"~bul_g.bmp", "~bul_r.bmp", "~fold.bmp", "~folder1.bmp", "~foldop.bmp",
                                "~print.bmp", "~printpsw.bmp"});
        addRunButtons(w_);
        addButtonLine(w_, {{&comment_, "Комментарий к заданию", "?Comment"},
                           {&copy_, "Копировать в память", "?Copy"},
                           {&find_, "Найти в названии", "?Find"}});
        addButtonLine(w_, {{&insert_, "Добавить", "?Insert"},
                           {&change_, "Изменить", "?Change"},
                           {&erase_, "Удалить", "?Delete"},
                           {&zoomIn_, "+", "?ZoomIn"},
                           {&zoomOut_, "-", "?ZoomOut"},
                           {&bold_, "Ж", "?Bold"},
                           {&close_, "Закрыть", "?Close"}});
        // The first option, Work Job, matches the application's job file that run() opens;
        // switchSource() takes 2 as the global store.
        w_.setChoice(source_, 1);
    }

    void run()
    {
        // A failure to open is only logged and the window comes up all the same.
        if (const std::string failure = own_.openApplication(); !failure.empty())
            lib::logRunMessage("JobWindow: " + failure);
        // Formulas of the window's thread read NOHID, and the search's formula reads the window's own
        // job record under the job's names, while the window is open.
        rt::Bindings& names = rt::currentBindings();
        names.openLevel();
        // Closes the level on every way out of run(), an exception included, so the names bound
        // here do not stay with the thread.
        struct CloseLevel {
            rt::Bindings& names;
            ~CloseLevel() { names.closeLevel(); }
        } level{names};
        names.bindVariable("NOHID", nohidText_);
        data::RecordBindingPtr binding = data::makeRecordBinding(own_.tables().jobs->record());
        data::bindRecordFields(*binding, "ZSQ:");
        // Declared after the binding and the level, and so destroyed before them: the fields leave
        // the scope while their binding still exists and the level is still open.
        struct Unbind {
            const data::RecordBinding& binding;
            ~Unbind() { data::unbindRecordFields(binding); }
        } unbind{*binding};
        lib::WindowResizer resizer;
        resizer.Init(w_, 0, true);
        JobTree tree(w_, tree_, own_, NOHID_);
        // The tree is given the numbers of the three editing buttons. take() has no branch for
        // them, so their clicks pass on to tree.TakeEvent().
        tree.INS = insert_;
        tree.CHA = change_;
        tree.DEL = erase_;
        // showEditing() and offer() both go through this pointer, so it is set before their first
        // call.
        tree_ptr_ = &tree;
        showEditing();
        offer();
        // The tree loads once the window is laid out.
        w_.post(rt::event::AfterResize);
        rt::Event ev;
        while (w_.next(ev)) {
            resizer.TakeEvent(ev.number);
            if (take(ev))
                continue;
            if (tree.TakeEvent(ev))
                offer();
        }
        tree_ptr_ = nullptr;
        tree.Kill();
        resizer.Kill();
    }

private:
    bool take(const rt::Event& ev)
    {
        // Stands before the test that turns away everything but Accepted, because the source
        // switch also answers to NewSelection.
        if (ev.control == source_ &&
            (ev.number == rt::event::Accepted || ev.number == rt::event::NewSelection)) {
            switchSource();
            return true;
        }
        if (ev.number != rt::event::Accepted)
            return false;
        if (const char* letter = letterOf(w_, ev.control)) {
            runJob(letter);
        } else if (ev.control == editing_) {
            switchEditing();
            showEditing();
        } else if (ev.control == hiddenRegion_) {
            switchHidden();
        } else if (ev.control == comment_) {
            if (jobSelected())
                lib::MsgBX(lib::fieldText(*own_.tables().jobs, "ZSQ:COMM"), "Комментарий");
        } else if (ev.control == copy_) {
            copyJob();
        } else if (ev.control == find_) {
            // The formula's ZSQ:NAME and ZSQ:COMM are found through the names run() bound to the
            // jobs record.
            tree_ptr_->SearchDialog(find_, 3, "clip(ZSQ:NAME),clip(ZSQ:COMM)");
        } else if (ev.control == zoomIn_) {
            // Each "+" adds 2 to the size, 9 to 11 to 13; a font whose size is not above 0 starts
            // at 11. "-" does not step down but goes straight back to 9.
            zoom(w_.font(tree_).size > 0 ? w_.font(tree_).size + 2 : 11);
        } else if (ev.control == zoomOut_) {
            zoom(9);
        } else if (ev.control == bold_) {
            rt::Font f = w_.font(tree_);
            // The button's caption holds the state: "Ж" means the next click makes the tree bold
            // and turns the caption to "ж", and the click after that undoes both.
            const bool bold = w_.text(bold_) == "Ж";
            f.style = bold ? rt::fontStyle::Bold : rt::fontStyle::Regular;
            w_.setFont(tree_, f);
            w_.setText(bold_, bold ? "ж" : "Ж");
        } else if (ev.control == close_) {
            w_.close();
        } else {
            return false;
        }
        return true;
    }

    void zoom(int size)
    {
        // The current font is taken and only its size replaced, so bold set by the other button is
        // kept.
        rt::Font f = w_.font(tree_);
        f.size = size;
        w_.setFont(tree_, f);
    }

    // Whether the current row is a job, its record then in the buffer.
    bool jobSelected()
    {
        const int row = w_.choice(tree_);
        const auto& rows = tree_ptr_->rows();
        // The row number is checked before it indexes rows, and the level before anything is
        // fetched: on a group or subgroup row the jobs buffer is left alone.
        if (row < 1 || row > int(rows.size()) || std::abs(rows[std::size_t(row - 1)].level) != 3)
            return false;
        return tree_ptr_->FetchSelected();
    }

    void offer()
    {
        const bool job = jobSelected();
        rt::TableCopy& jobs = *own_.tables().jobs;
        if (job)
            executor::loadSettings(jobs);
        // NOREPORT is read only with a job selected; otherwise the buffer may hold a job that is
        // not on the current row.
        offerRunButtons(w_, job, job && noReport(jobs));
        job ? w_.unhide(comment_) : w_.hide(comment_);
    }

    void runJob(const std::string& letter)
    {
        // Fetches the job again, so that the password test and the key below are about the row
        // selected now.
        if (!jobSelected())
            return;
        rt::TableCopy& jobs = *own_.tables().jobs;
        if (!passesToRun(jobs))
            return;
        // The key is group, subgroup, number and output letter: job 14 of subgroup 2 in group 5
        // sent to Excel gives "5,2,14,E". "Выполнить" has an empty letter and gives "5,2,14,".
        const std::string key = std::to_string(lib::fieldNumber(jobs, "ZSQ:GR")) + "," +
                                std::to_string(lib::fieldNumber(jobs, "ZSQ:PGR")) + "," +
                                std::to_string(lib::fieldNumber(jobs, "ZSQ:NUM")) + "," + letter;
        // The window's own tables go along, so the job runs from the source chosen here and not
        // from the process's job file.
        executor::RunJobList("", key, own_.tables());
    }

    void copyJob()
    {
        if (!jobSelected())
            return;
        rt::TableCopy& jobs = *own_.tables().jobs;
        const rt::Record& r = jobs.record();
        // An aggregate filled by position: the order of the four texts has to follow the members
        // of JobTexts.
        jobs::JobTexts texts{r.text(field(lib::ZSQL, "ZSQ:GRFUNC")), r.text(field(lib::ZSQL, "ZSQ:GRHEAD")),
                             r.text(field(lib::ZSQL, "ZSQ:GRFOOT")), r.text(field(lib::ZSQL, "ZSQ:FIELDS"))};
        QGuiApplication::clipboard()->setText(QString::fromStdString(jobs::clipboardText(texts)));
    }

    void showEditing()
    {
        const bool editing = glo::process().YESEDIT != 0;
        w_.setColours(editing_, rt::DefaultColour, editing ? EditingColour : ReadingColour);
        // Copying a job is offered under the same switch as the three changes.
        for (int control : {insert_, change_, erase_, copy_})
            editing ? w_.unhide(control) : w_.hide(control);
        // The tree gets the same state through NOUPD, 1 while editing is off.
        tree_ptr_->NOUPD = editing ? 0 : 1;
    }

    void switchSource()
    {
        // Both calls return the failure's text, empty on success. The tree is reset and the
        // buttons are set again in either case.
        const std::string failure = w_.choice(source_) == 2 ? own_.openGlobal() : own_.openApplication();
        if (!failure.empty())
            lib::logRunMessage("JobWindow: " + failure);
        tree_ptr_->ResetExpansion();
        offer();
    }

    void switchHidden()
    {
        // Hiding the group again needs no code; only showing it asks, and any answer but Accepted
        // leaves everything as it was.
        if (NOHID_ == 1) {
            NOHID_ = 0;
        } else {
            if (lib::askAccessCode(HiddenGroupCodeSetting, "Код доступа") != lib::AccessAnswer::Accepted)
                return;
            NOHID_ = 1;
            // Nothing in this class shows the switch again, so once the code is accepted the
            // window stays on its present source until it is closed, even if the group is hidden
            // again.
            w_.hide(source_);
        }
        // The text is what formulas read as NOHID, the number what the tree's filter reads; both
        // change together, before the reset below filters the groups again.
        nohidText_ = std::to_string(NOHID_);
        tree_ptr_->ResetExpansion();
        offer();
    }

    executor::OwnJobTables own_;
    rt::Window w_;
    // Points at the tree local to run() and is null outside it.
    JobTree* tree_ptr_ = nullptr;
    // 1 while group 0 is shown. JobTree keeps a reference to it, so a change takes effect without
    // a new tree.
    short NOHID_ = 0;
    std::string nohidText_ = "0";
    int editing_ = 0, source_ = 0, hiddenRegion_ = 0, tree_ = 0, comment_ = 0, copy_ = 0, find_ = 0;
    int insert_ = 0, change_ = 0, erase_ = 0, zoomIn_ = 0, zoomOut_ = 0, bold_ = 0, close_ = 0;
};

} // namespace

void JobWindow()
{
    JobWindowState().run();
}

} // namespace reports::job_window
