/*
 * Carries out one request on the job in the table's current record: adding, changing or deleting
 * it. EditJobFormat takes the request from the thread's globals and hands it to run, which calls
 * open to prepare the record and, if there is something to edit, builds the window and binds its
 * controls. The controls work on copies, namely strings, job_ and list_, so takeRecord has to
 * gather them into the record before anything is compared or written. save and closeWith set
 * response_, which goes back to the caller through the globals. An added job is in the table
 * before the window appears, so run removes it again if the user does not complete it.
 */
#include "reports/format_editor/editor_window.h"

#include "library/dialogs/message_function.h"
#include "library/globals/globals.h"
#include "library/registry/job_starts.h"
#include "library/stores/library_tables.h"
#include "reports/format_editor/job_record.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>

namespace reports::format_editor {

namespace {

using lib::FieldKind;

// One set of hooks for the whole process, built at the first call, so it can be set during static
// initialisation too. Replacing it takes no lock.
EditorHooks& hooks()
{
    static EditorHooks h;
    return h;
}

// Compares field texts and stops at the first difference. Both records must have the same layout,
// since the count comes from the first alone.
bool sameRecord(const rt::Record& a, const rt::Record& b)
{
    for (int i = 0; i < a.fieldCount(); ++i)
        if (a.text(i) != b.text(i))
            return false;
    return true;
}

// Blank or non-numeric text gives 0, and reading stops at the first character that is not a digit:
// "12a" gives 12. An emptied group is therefore stored as 0.
std::int64_t number(const std::string& text)
{
    return std::atoll(std::string(rt::clip(text)).c_str());
}

} // namespace

void setEditorHooks(EditorHooks h)
{
    hooks() = std::move(h);
}

const EditorHooks& editorHooks()
{
    return hooks();
}

void EditorWindow::describeRecord(lib::WindowDescription& d)
{
    const std::string group = "?HEAD";
    d.groups.push_back({.name = group, .caption = "   Заголовок формата"});
    // The control names must be those bindRecord uses. The number is read-only because
    // numberNewJob assigns it, and takeRecord does not write it back.
    d.fields.insert(
        d.fields.end(),
        {{.prompt = "П/П", .picture = "@n_6", .name = "?ZSQ:NUM", .readOnly = true, .group = group},
         {.prompt = "Группа", .picture = "@n_6", .name = "?ZSQ:GR", .beside = true, .group = group},
         {.prompt = "Подгруппа", .picture = "@n_6", .name = "?ZSQ:PGR", .beside = true, .group = group},
         {.prompt = "Название формата", .picture = "@S130", .name = "?ZSQ:NAME", .group = group}});
}

// Puts controls of two origins on one tab: the "?ZSQ:" ones are bound by bindRecord to copies of
// record fields, the rest by bindSettings.
void EditorWindow::describeParameters(lib::WindowDescription& d)
{
    const std::string tab = "?TABPARAMS";
    d.groups.push_back({.name = tab, .caption = "Параметры", .sheet = "?SHEET"});
    // The two helpers differ in their default: a check starts a new row, a button continues the
    // current one.
    auto check = [&](const char* caption, const char* name, bool beside = false) {
        d.fields.push_back(
            {.prompt = caption, .kind = FieldKind::Check, .name = name, .beside = beside, .group = tab});
    };
    auto button = [&](const char* caption, const char* name, bool beside = true) {
        d.fields.push_back(
            {.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = beside, .group = tab});
    };
    check("Вывод только в HTML", "?HTMLONLY");
    check("Вывод только в EXCEL", "?EXCELONLY", true);
    check("Скрыть", "?ZSQ:HID");
    d.fields.push_back(
        {.prompt = "Релиз:", .picture = "@n_6", .name = "?ZSQ:COUNT", .beside = true, .group = tab});
    d.fields.push_back({.prompt = "Пароль:", .picture = "@S10", .name = "?ZSQ:PSW", .group = tab});
    d.fields.push_back({.prompt = "psw - пароль на  редактирование", .kind = FieldKind::Label, .group = tab});
    d.fields.push_back(
        {.prompt = " !psw - пароль на выполненое и редактирование", .kind = FieldKind::Label, .group = tab});
    check("Использовать заготовку", "?YESXLS");
    d.fields.push_back({.prompt = "Размер (байт):",
                        .picture = "@S20",
                        .name = "?NAME_XLS",
                        .readOnly = true,
                        .beside = true,
                        .group = tab});
    button("Изменить", "?CHEXCEL");
    button("Удалить", "?DELEXCEL");
    button("Общие настройки", "?BCXLS");
    d.fields.push_back(
        {.prompt = "Комментарий к заданию:", .kind = FieldKind::Text, .name = "?ZSQ:COMM", .group = tab});
    // Passes false to begin a row of its own.
    button("Вставить из памяти", "?COPY", false);
    d.fields.push_back({.prompt = "Дата корекции:",
                        .picture = "@D6.b",
                        .name = "?ZSQ:DATKOR",
                        .beside = true,
                        .group = tab});
    check("Не выводить REPORT", "?NOREPORT");
    check("Нет СТОПа отчета", "?NOSTOP", true);
    check("Нет окна выполнения", "?NOWIN", true);
    d.fields.push_back({.prompt = "Страница",
                        .kind = FieldKind::Choice,
                        .name = "?PAG",
                        .group = tab,
                        .choices = {"Книжная", "Альбомная"},
                        .noChoice = "Auto"});
}

void EditorWindow::describeHtml(lib::WindowDescription& d)
{
    const std::string tab = "?TABHTML";
    d.groups.push_back({.name = tab, .caption = "Настройка HTML", .sheet = "?SHEET"});
    struct Entry {
        const char* prompt;
        const char* name;
        int width;
    };
    // Each width becomes the picture and has to stay one below the length in SettingControls, as
    // with 200 here and 201 there.
    const Entry entries[] = {{"<title>", "?STITLE", 100}, {"<head>", "?STITLE1", 200},
                             {"<body", "?SBODY", 200},    {"", "?SBODY1", 200},
                             {"<table", "?STABLE", 200},  {"<tr", "?S_TR", 100},
                             {"height=", "?HEIGH", 4},    {"<th bgcolor=", "?THCOL", 16}};
    for (const Entry& e : entries)
        d.fields.push_back(
            {.prompt = e.prompt, .picture = "@S" + std::to_string(e.width), .name = e.name, .group = tab});
    d.fields.push_back({.picture = "@S20", .name = "?HCOLOR", .group = tab});
    d.fields.push_back({.prompt = "Выбрать COLOR",
                        .kind = FieldKind::Button,
                        .name = "?BGCOL",
                        .beside = true,
                        .group = tab});
    d.fields.push_back(
        {.prompt = "Default", .kind = FieldKind::Button, .name = "?BUTDEF", .beside = true, .group = tab});
}

// The table is held by reference and must outlive the window. saved_ is taken before open changes
// the record, so that save can tell whether anything was edited; numberedCopy_ gets its real
// content only when a new job is numbered.
EditorWindow::EditorWindow(rt::TableCopy& jobs, long request)
    : jobs_(jobs), request_(request), saved_(jobs.record()), numberedCopy_(jobs.record())
{
}

// The job's fields leave the formulas however the editor ends (a cancelled thread included).
EditorWindow::~EditorWindow()
{
    // Empty if open was not reached; then there is nothing to release.
    if (binding_)
        data::unbindRecordFields(*binding_);
}

// True means there is a job to show in the window. On false response_ holds the outcome: 1 after a
// deletion, otherwise still 2.
bool EditorWindow::open()
{
    binding_ = data::makeRecordBinding(jobs_.record());
    data::bindRecordFields(*binding_, "ZSQ:");
    template_ = readTemplate(jobs_);
    if (request_ == 1) {
        // A new job starts from the current record and its template; a record numbered 0
        // contributes no template.
        if (lib::fieldNumber(jobs_, "ZSQ:NUM") == 0)
            template_.clear();
        // Read before numbering, which works on the same record.
        const std::string oldName = lib::fieldText(jobs_, "ZSQ:NAME");
        if (!numberNewJob(jobs_, template_))
            return false;
        numbered_ = true;
        // Taken after numbering and before the edits below, so it holds the key under which run
        // can find the added record.
        numberedCopy_ = jobs_.record();
        lib::setField(jobs_, "ZSQ:PSW", "");
        // Number 57 and the name "Sales" give "? 57 Sales". The leading question mark is what save
        // refuses, so the user has to name the job before it can be completed.
        lib::setField(jobs_, "ZSQ:NAME",
                      "? " + std::to_string(lib::fieldNumber(jobs_, "ZSQ:NUM")) + " " + oldName);
    } else if (request_ == 3) {
        if (lib::Mes("Вы потребовали удалить||текущую запись||Ok-Удалить?", "Удаление", "65") != "1")
            return false;
        // Repeats as long as the erase fails and the user answers "2"; any other answer gives up
        // with response 2.
        while (eraseJob(jobs_) != 0)
            if (lib::Mes("Ошибка при удалении записи. |Повторить?", "Сообщение", "6") != "2")
                return false;
        // The deletion is done and no window is needed, hence success together with false.
        response_ = 1;
        return false;
    }
    jobs::ReadJobLines(jobs_, job_);
    // The line list works on its own copy. Its current line counts from 1, with 0 for an empty
    // list.
    list_.lines = job_.lines;
    list_.current = list_.lines.empty() ? 0 : 1;
    return true;
}

// The controls edit these strings and not the record, so Exit leaves the record's fields alone.
// takeRecord is the way back.
void EditorWindow::bindRecord()
{
    NUM = lib::fieldText(jobs_, "ZSQ:NUM");
    GR = lib::fieldText(jobs_, "ZSQ:GR");
    PGR = lib::fieldText(jobs_, "ZSQ:PGR");
    NAME = lib::fieldText(jobs_, "ZSQ:NAME");
    PSW = lib::fieldText(jobs_, "ZSQ:PSW");
    COMM = lib::fieldText(jobs_, "ZSQ:COMM");
    COUNT = lib::fieldText(jobs_, "ZSQ:COUNT");
    DATKOR = lib::fieldText(jobs_, "ZSQ:DATKOR");
    // A check box holds "1" or an empty text; takeRecord turns any non-blank text back into 1.
    HID = lib::fieldNumber(jobs_, "ZSQ:HID") ? "1" : "";
    w_->bind("?ZSQ:NUM", NUM, 12);
    w_->bind("?ZSQ:GR", GR, 12);
    w_->bind("?ZSQ:PGR", PGR, 12);
    w_->bind("?ZSQ:NAME", NAME, 131);
    w_->bind("?ZSQ:PSW", PSW, 11);
    w_->bind("?ZSQ:COMM", COMM, 1501);
    w_->bind("?ZSQ:COUNT", COUNT, 12);
    w_->bind("?ZSQ:DATKOR", DATKOR, 12);
    w_->bind("?ZSQ:HID", HID, 2);
}

void EditorWindow::takeRecord()
{
    lib::setFieldNumber(jobs_, "ZSQ:GR", number(GR));
    lib::setFieldNumber(jobs_, "ZSQ:PGR", number(PGR));
    lib::setField(jobs_, "ZSQ:NAME", NAME);
    lib::setField(jobs_, "ZSQ:PSW", PSW);
    lib::setField(jobs_, "ZSQ:COMM", COMM);
    lib::setFieldNumber(jobs_, "ZSQ:COUNT", number(COUNT));
    lib::setFieldNumber(jobs_, "ZSQ:DATKOR", number(DATKOR));
    lib::setFieldNumber(jobs_, "ZSQ:HID", rt::clip(HID).empty() ? 0 : 1);
    // The edited lines live in list_, so they must be in job_ before WriteJobLines puts the job
    // into the record.
    job_.lines = list_.lines;
    jobs::WriteJobLines(jobs_, job_);
}

// Closes the window on success or when the user gives up on a failed change. A refused name or a
// failed insert leaves it open for correction.
void EditorWindow::save()
{
    takeRecord();
    if (rt::clip(NAME).starts_with("?")) {
        w_->select("?ZSQ:NAME");
        return;
    }
    // A null pointer tells writeJob that the template was not touched.
    const std::string* changedTemplate = templateChanged_ ? &template_ : nullptr;
    if (request_ == 1) {
        // On failure the cursor goes to the group, and the user can change the entries and press
        // Ok again.
        if (const int rc = writeJob(jobs_, changedTemplate, false); rc != 0) {
            lib::Mes(rc == rt::DataErr::DuplicateKey ? "УЖЕ ЕСТЬ! Повторяющийся ключ!"
                                                     : "Ошибка при обновлении записи!",
                     "Сообщение");
            w_->select("?ZSQ:GR");
            return;
        }
        closeWith(1);
        return;
    }
    // Compared before the date and count below are set, or the records would differ each time. The
    // flag is tested as well because a new template of the same size gives the same NAME_XLS.
    if (!templateChanged_ && sameRecord(jobs_.record(), saved_)) {
        closeWith(1);
        return;
    }
    lib::setFieldNumber(jobs_, "ZSQ:DATKOR", rt::today());
    // Done once, before the loop: a count of 4 becomes 5 however many attempts the write takes.
    // mine is copied after this, so a retry keeps the new date and count.
    lib::setFieldNumber(jobs_, "ZSQ:COUNT", lib::fieldNumber(jobs_, "ZSQ:COUNT") + 1);
    const rt::Record mine = jobs_.record();
    while (writeJob(jobs_, changedTemplate, true) != 0) {
        if (lib::Mes("Ошибка при изменении записи. Повторить?", "Ошибка", "6") != "2") {
            closeWith(2);
            return;
        }
        jobs_.record() = mine; // a retry writes the user's job, not what a collision read back
    }
    closeWith(1);
}

// run returns response_ once the window has ended. A window closed without passing here keeps the
// initial 2, the same as Exit.
void EditorWindow::closeWith(long response)
{
    response_ = response;
    w_->close();
}

// The display comes last because refreshSettingControls may clear a switch that the controls then
// have to show.
void EditorWindow::refresh()
{
    refreshSettingControls();
    refreshLineControls();
    w_->display();
}

// The order matters: the description must be complete before the window is made from it, and the
// controls must be bound and the lists filled before the first refresh. The parts are described in
// the order they appear.
long EditorWindow::run()
{
    const bool opened = open();
    if (opened) {
        lib::WindowDescription d;
        d.title = request_ == 1 ? "Добавление ФОРМАТА " : "Редактирование ФОРМАТА ";
        describeRecord(d);
        describeParameters(d);
        describeHeaders(d);
        describeHtml(d);
        describeLines(d);
        d.fields.push_back({.prompt = "Ok", .kind = FieldKind::Button, .name = "?OK"});
        d.fields.push_back({.prompt = "Exit", .kind = FieldKind::Button, .name = "?CANCEL", .beside = true});
        w_ = std::make_unique<lib::DescribedWindow>(d);
        bindRecord();
        bindSettings();
        bindLines();
        fillNameLists();
        showHeadLists();
        showLines();
        w_->on("?OK", [this] { save(); });
        w_->on("?CANCEL", [this] { closeWith(2); });
        w_->on(rt::event::NewSelection, "?SHEET", [this] { refresh(); });
        refresh();
        w_->run();
        // The handlers capture this and the bindings refer to members, so the window goes before
        // the record is touched again.
        w_.reset();
    }
    // A job added at opening and not completed is removed again.
    if (numbered_ && response_ != 1) {
        // The user may have changed the group or other fields, so the record is put back as it was
        // added before it is looked up by key. It is erased only if the lookup returns 0.
        jobs_.record() = numberedCopy_;
        if (readJobByKey(jobs_) == 0)
            eraseJob(jobs_);
    }
    return response_;
}

// Entry point of the editor. The outcome is 1 for a completed request and 2 otherwise, including a
// request outside 1 to 3 or a table that is missing or closed.
void EditJobFormat(const lib::JobTables& tables)
{
    glo::ThreadGlobals& thread = glo::thread();
    const long request = thread.REQUEST;
    // Cleared as soon as it is read, so the request is used once.
    thread.REQUEST = 0;
    thread.RESPONSE = 0;
    long response = 2;
    // The temporary window object is destroyed at the end of this statement, so the record's
    // fields have left the formulas before RESPONSE is set.
    if (tables.jobs && tables.jobs->isOpen() && request >= 1 && request <= 3)
        response = EditorWindow(*tables.jobs, request).run();
    glo::thread().RESPONSE = response;
}

} // namespace reports::format_editor
