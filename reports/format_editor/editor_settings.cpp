// The format editor's settings: the switches and HTML settings of the settings block, the header
// and footer lists, the Excel template and the paste of a job from the clipboard.
#include "reports/format_editor/editor_window.h"

#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/stores/library_tables.h"
#include "reports/executor/run_output.h"
#include "reports/formula_functions.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <fstream>
#include <iterator>
#include <sstream>

namespace reports::format_editor {

namespace {

using lib::FieldKind;

// Marks the sheet settings button when a sheet format is stored.
constexpr int Red = 255;

// One row describes one of the two lists. describeHeaders, bindSettings and showHeadLists all walk
// these rows, so the controls they create, connect and fill agree by name.
struct HeadList {
    const char* tab;
    const char* caption;
    const char* list;
    const char* prefix; // of the buttons' names
    const char* title;  // of the list's text column
};
// The list name decides which entries a row stands for: "?QFT" means job_.footers, any other name
// job_.headers. headOperation spells both list names out again, so a renamed list has to be
// renamed there and in the comparisons as well.
constexpr HeadList HeadLists[] = {{"?TABHEADS", "Заголовки и окончания", "?QH", "?H", "Заголовки"},
                                  {"?TABHEADS", "", "?QFT", "?F", "Окончания"}};

// name and what are separate because the first completes a control's name while the second is the
// operation handed to headOperation.
struct HeadButton {
    const char* caption;
    const char* name; // after the list's prefix
    const char* what;
};
// The third column has to match the strings headOperation compares with; a code it does not know
// merely redraws the list. L, C and R are short because the code itself is stored in the entry's
// LCR.
constexpr HeadButton HeadButtons[] = {{"Add", "ADD", "ADD"},    {"Add (Duplicate)", "DUP", "DUP"},
                                      {"Edit", "EDIT", "EDIT"}, {"Удалить", "DEL", "DEL"},
                                      {"Вверх", "UP", "UP"},    {"Вниз", "DOWN", "DOWN"},
                                      {"LEFT", "LEFT", "L"},    {"CENTER", "CENTER", "C"},
                                      {"RIGHT", "RIGHT", "R"}};

// Joins a list's prefix and a button's name: "?F" and "UP" give "?FUP".
std::string name(const HeadList& l, const char* what)
{
    return std::string(l.prefix) + what;
}

// The settings block's switches and texts and the controls that show them.
struct SettingControl {
    // field points to a member of the settings, so the table holds no job data and serves every
    // window. length goes to bind and, for the text controls, is one more than the picture's
    // width: 101 for "@S100".
    const char* name;
    std::string jobs::GrFuncBlock::*field;
    std::size_t length;
};
const SettingControl SettingControls[] = {
    {"?HTMLONLY", &jobs::GrFuncBlock::HTMLONLY, 2}, {"?EXCELONLY", &jobs::GrFuncBlock::EXCELONLY, 2},
    {"?YESXLS", &jobs::GrFuncBlock::YESXLS, 2},     {"?NAME_XLS", &jobs::GrFuncBlock::NAME_XLS, 21},
    {"?NOREPORT", &jobs::GrFuncBlock::NOREPORT, 2}, {"?NOSTOP", &jobs::GrFuncBlock::NOSTOP, 2},
    {"?NOWIN", &jobs::GrFuncBlock::NOWIN, 2},       {"?STITLE", &jobs::GrFuncBlock::STITLE, 101},
    {"?STITLE1", &jobs::GrFuncBlock::STITLE1, 201}, {"?SBODY", &jobs::GrFuncBlock::SBODY, 201},
    {"?SBODY1", &jobs::GrFuncBlock::SBODY1, 201},   {"?STABLE", &jobs::GrFuncBlock::STABLE, 201},
    {"?S_TR", &jobs::GrFuncBlock::S_TR, 101},       {"?HEIGH", &jobs::GrFuncBlock::HEIGH, 5},
    {"?THCOL", &jobs::GrFuncBlock::THCOL, 17},
};

// Binary mode keeps the workbook's bytes as they are. A file that cannot be opened gives an empty
// string, without an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the spreadsheet program on the file and waits for its end, the thread yielding meanwhile.
void editInProgram(const std::string& program, const std::string& file)
{
    // The process object is local and QProcess kills a running program in its destructor, so this
    // function must not return before the program has ended.
    QProcess process;
    process.start(QString::fromStdString(program), {QString::fromStdString(file)});
    if (!process.waitForStarted())
        return;
    // The waiting thread is noted here, so the handler wakes this one whichever thread is current
    // when the signal arrives.
    rt::ProgramThread* thread = rt::currentThread();
    QObject::connect(&process, &QProcess::finished, &process, [thread] { rt::wake(thread); });
    // The wait tests the process state and not the signal, so a program that ended before the
    // connection was made is not waited for.
    rt::waitUntil([&] { return process.state() == QProcess::NotRunning; });
}

} // namespace

void EditorWindow::describeHeaders(lib::WindowDescription& d)
{
    d.groups.push_back({.name = "?TABHEADS", .caption = "Заголовки и окончания", .sheet = "?SHEET"});
    for (const HeadList& l : HeadLists) {
        // The column order must be that of the rows built in showHeadLists: LCR, HBEG, HEND,
        // HFBODY.
        d.fields.push_back({.kind = FieldKind::List,
                            .name = l.list,
                            .group = "?TABHEADS",
                            .columns = {"Смещение", "Begin HTML", "End HTML", l.title}});
        // The first button starts a row under its list; the others follow beside it.
        bool first = true;
        for (const HeadButton& b : HeadButtons) {
            d.fields.push_back({.prompt = b.caption,
                                .kind = FieldKind::Button,
                                .name = name(l, b.name),
                                .beside = !first,
                                .group = "?TABHEADS"});
            first = false;
        }
        // A starting text that showHeadLists replaces with the real count. The 30 is plain text in
        // both places, while the limit that is applied is jobs::MaxHeadEntries.
        d.fields.push_back({.prompt = "0 (из 30)",
                            .kind = FieldKind::Label,
                            .name = name(l, "COUNT"),
                            .beside = true,
                            .group = "?TABHEADS"});
    }
}

// Needs w_ and a loaded job_. The controls are bound straight to job_.settings, so there is no
// step that copies them back, unlike the record's fields, which takeRecord collects.
void EditorWindow::bindSettings()
{
    for (const SettingControl& c : SettingControls) {
        w_->bind(c.name, job_.settings.*c.field, c.length);
        // A changed switch can clear or disable others, so each change runs the whole refresh.
        w_->on(c.name, [this] { refresh(); });
    }
    w_->bind("?HCOLOR", HCOLOR, 21);
    w_->bind("?PAG", job_.settings.PAG, 11);
    // HCOLOR belongs to the window and not to the job's settings, and refreshSettingControls does
    // not look at it, so redrawing is enough.
    w_->on("?BGCOL", [this] {
        HCOLOR = COLORDIAL("", "");
        w_->display();
    });
    w_->on("?BUTDEF", [this] {
        job_.settings.DEFMARK.clear();
        jobs::HtmlDefaults(job_.settings);
        refresh();
    });
    // Mode "9" opens the sheet format dialog. On cancel it returns the value it was given, so the
    // assignment needs no check; the refresh then recolours the button.
    w_->on("?BCXLS", [this] {
        job_.settings.SHEET_XLS = ExcelFormatDialog("9", job_.settings.SHEET_XLS);
        refresh();
    });
    w_->on("?CHEXCEL", [this] { changeTemplate(); });
    w_->on("?DELEXCEL", [this] { deleteTemplate(); });
    w_->on("?COPY", [this] { paste(); });
    for (const HeadList& l : HeadLists) {
        // Converted to std::string because comparing two const char* would compare addresses. The
        // handlers keep their own copies of footers and what, as the loop variables are gone when
        // a button is pressed.
        const bool footers = l.list == std::string("?QFT");
        for (const HeadButton& b : HeadButtons)
            w_->on(name(l, b.name),
                   [this, footers, what = std::string(b.what)] { headOperation(footers, what); });
        // The list's own event does the same as its Edit button.
        w_->on(l.list, [this, footers] { headOperation(footers, "EDIT"); });
    }
}

// Rebuilds both lists from job_, so it has to follow any change of the headers or footers.
void EditorWindow::showHeadLists()
{
    for (const HeadList& l : HeadLists) {
        const std::vector<jobs::HeadEntry>& entries =
            l.list == std::string("?QFT") ? job_.footers : job_.headers;
        std::vector<std::vector<std::string>> rows;
        for (const jobs::HeadEntry& e : entries)
            rows.push_back({e.LCR, e.HBEG, e.HEND, e.HFBODY});
        rt::Window& w = w_->window();
        const int list = w_->control(l.list);
        // The choice is read before the rows are replaced and then forced into the new range:
        // choice 3 with two rows left becomes 2, and no choice (0) becomes 1. An empty list is
        // skipped because std::clamp needs a lower bound no greater than the upper.
        const int chosen = w.choice(list);
        w.setRows(list, rows);
        if (!rows.empty())
            w.setChoice(list, std::clamp(chosen, 1, int(rows.size())));
        w.setText(w_->control(name(l, "COUNT")), std::to_string(rows.size()) + " (из 30)");
    }
}

// Serves the buttons of both lists. It changes the entries, redraws, then selects the entry the
// operation was about. Choices count from 1 and vector positions from 0, hence chosen and at.
void EditorWindow::headOperation(bool footers, const std::string& what)
{
    std::vector<jobs::HeadEntry>& entries = footers ? job_.footers : job_.headers;
    const int list = w_->control(footers ? "?QFT" : "?QH");
    const int chosen = w_->window().choice(list);
    const bool onEntry = chosen >= 1 && std::size_t(chosen) <= entries.size();
    // std::max stops a choice of 0 from wrapping round to a huge index; at may be used only where
    // onEntry holds.
    const std::size_t at = std::size_t(std::max(chosen, 1)) - 1;
    int select = chosen;
    // Position size + 1 lies past the end, which HeaderEntryDialog takes as a request to add.
    if (what == "ADD") {
        if (entries.size() < jobs::MaxHeadEntries && HeaderEntryDialog(entries.size() + 1, entries))
            select = int(entries.size());
    } else if (what == "DUP") {
        // On an empty list there is nothing to copy, so the entry dialog opens instead. Otherwise
        // the copy goes right after its source: with entry 2 chosen, at is 1, the copy lands at
        // index 2 and entry 3 is selected.
        if (entries.empty())
            HeaderEntryDialog(1, entries);
        else if (onEntry && entries.size() < jobs::MaxHeadEntries)
            entries.insert(entries.begin() + std::ptrdiff_t(at) + 1, entries[at]), select = chosen + 1;
    } else if (!onEntry) {
        // Everything below needs a chosen entry; ADD and DUP come first because they also work on
        // an empty list.
        return;
    } else if (what == "EDIT") {
        HeaderEntryDialog(std::size_t(chosen), entries);
    } else if (what == "DEL") {
        // select stays, so the next entry moves under the selection. After deleting the last one
        // it is out of range, and the choice clamped by showHeadLists stands.
        entries.erase(entries.begin() + std::ptrdiff_t(at));
    } else if (what == "UP" && at > 0) {
        std::swap(entries[at], entries[at - 1]), --select;
    } else if (what == "DOWN" && at + 1 < entries.size()) {
        std::swap(entries[at], entries[at + 1]), ++select;
    } else if (what == "L" || what == "C" || what == "R") {
        // Pressing the same alignment a second time clears it.
        entries[at].LCR = entries[at].LCR == what ? "" : what;
    }
    // The rows come first, since select may name a row that exists only after the redraw.
    showHeadLists();
    if (select >= 1 && std::size_t(select) <= entries.size())
        w_->window().setChoice(list, select);
}

// Edits the template through a file: the current template is written out, or the user picks a file
// when there is none. The result is read back on confirmation, and the database is left for save.
void EditorWindow::changeTemplate()
{
    const std::string program(rt::clip(glo::process().EDITNAME1));
    if (program.empty())
        return;
    std::string file;
    if (!template_.empty()) {
        file = executor::OutFileName("") + ".XLS";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the program opens it.
        std::ofstream(file, std::ios::binary) << template_;
    } else {
        file = rt::fileDialog("Найдите файл с заготовкой", rt::dialogFilter("XLS|*.XLS|Все|*.*"),
                              rt::FileDialogMode::Open);
        if (file.empty())
            return;
    }
    editInProgram(program, file);
    if (lib::Mes("Записать изменения?", "Изменение шаблона", "6") != "2")
        return;
    template_ = fileBytes(file);
    // The size in bytes is what "?NAME_XLS" shows, and its being non-empty is how
    // refreshSettingControls knows there is a template.
    job_.settings.NAME_XLS = std::to_string(template_.size());
    // Without this flag save passes no template to writeJob.
    templateChanged_ = true;
    refresh();
}

void EditorWindow::deleteTemplate()
{
    if (lib::Mes("Вы потребовали удалить XLS заготовку.|Удалить?", "Сообщение", "6") != "2")
        return;
    template_.clear();
    job_.settings.NAME_XLS.clear();
    // Cleared along with the template because refreshSettingControls disables this switch when
    // there is none, and the user could not untick it.
    job_.settings.YESXLS.clear();
    templateChanged_ = true;
    refresh();
}

void EditorWindow::paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::optional<jobs::JobTexts> texts = jobs::fromClipboardText(clipboard->text().toStdString());
    // Checked before anything is stored, so a clipboard without a job leaves the current one
    // untouched.
    if (!texts) {
        lib::Mes("Не то!");
        return;
    }
    // The texts go through the record because ReadJobLines builds job_ from it. The number, name
    // and groups are not replaced.
    lib::setField(jobs_, "ZSQ:GRFUNC", texts->GRFUNC);
    lib::setField(jobs_, "ZSQ:GRHEAD", texts->GRHEAD);
    lib::setField(jobs_, "ZSQ:GRFOOT", texts->GRFOOT);
    lib::setField(jobs_, "ZSQ:FIELDS", texts->FIELDS);
    jobs::ReadJobLines(jobs_, job_);
    job_.settings.NAME_XLS.clear();
    // list_ holds its own copy of the lines, which takeRecord later copies back into job_.
    list_.lines = job_.lines;
    list_.current = list_.lines.empty() ? 0 : 1;
    clipboard->clear();
    showHeadLists();
    showLines();
    refresh();
}

// Besides enabling controls it corrects the settings: the two "only" switches exclude each other,
// and HTML wins if both are set.
void EditorWindow::refreshSettingControls()
{
    rt::Window& w = w_->window();
    auto enable = [&](const char* control, bool on) {
        const int c = w_->control(control);
        on ? w.enable(c) : w.disable(c);
    };
    jobs::GrFuncBlock& s = job_.settings;
    const bool withTemplate = !rt::clip(s.NAME_XLS).empty();
    for (const char* c : {"?BCXLS", "?YESXLS", "?DELEXCEL"})
        enable(c, withTemplate);
    w.setColours(w_->control("?BCXLS"),
                 withTemplate && !rt::clip(s.SHEET_XLS).empty() ? Red : rt::DefaultColour);
    const bool htmlOnly = !rt::clip(s.HTMLONLY).empty();
    const bool excelOnly = !rt::clip(s.EXCELONLY).empty();
    if (htmlOnly)
        s.EXCELONLY.clear();
    else if (excelOnly)
        s.HTMLONLY.clear();
    enable("?EXCELONLY", !htmlOnly);
    // htmlOnly was read before the clearing. Without it here, a job that came with both switches
    // set would have "?HTMLONLY" disabled while ticked, and no way to untick it.
    enable("?HTMLONLY", htmlOnly || !excelOnly);
    enable("?TABHEADS", !htmlOnly);
    enable("?TABHTML", !htmlOnly);
    enable("?CHEXCEL", !htmlOnly);
    // Comes last to override the enabling by template at the top.
    if (htmlOnly)
        for (const char* c : {"?BCXLS", "?YESXLS", "?DELEXCEL", "?NAME_XLS"})
            enable(c, false);
}

} // namespace reports::format_editor
