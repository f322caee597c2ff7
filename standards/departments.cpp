// The hospital departments: the dictionary shape over BB5 with what the departments add to it. The
// browse shows the departments as a tree in their hand-made order on its first tab (headings, the
// rows marked "Не выбирать", only there), moves them and changes their levels at the centre, and
// retires a department only by a deletion mark once it names the department replacing it. The
// form chooses that replacing department through the picker "BRABB5", which offers only current
// departments.
#include "standards/departments.h"

#include "standards/department_tree.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/deletion_mark.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/threads/program_thread.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <map>

namespace standards {

namespace {

using lib::FieldKind;
namespace control = departmentControl;

constexpr int Red = 255;
constexpr int Black = 0;
constexpr int Silver = 0xC0C0C0;
constexpr int TreeTab = 1;

rt::TableCopy& opened(const char* label)
{
    return data::threadTable(data::tableNumber(label));
}

// The fields of a department in one of the two buffers, BB5 or ABB5 (same layout).
struct DepartmentFields {
    int code, name, mark, replacement, order, level, heading;
    explicit DepartmentFields(const rt::TableDescription& d)
        : code(d.fieldIndex(d.prefix + ":KOD")), name(d.fieldIndex(d.prefix + ":NAME")),
          mark(d.fieldIndex(d.prefix + ":DEL")), replacement(d.fieldIndex(d.prefix + ":KODZAM")),
          order(d.fieldIndex(d.prefix + ":PP")), level(d.fieldIndex(d.prefix + ":LVL")),
          heading(d.fieldIndex(d.prefix + ":NS"))
    {
    }
};

const DepartmentFields& fieldsOf(const rt::TableCopy& t)
{
    static const DepartmentFields bb5(opened("BB5").description());
    static const DepartmentFields abb5(opened("ABB5").description());
    return t.description().prefix == "ABB5" ? abb5 : bb5;
}

bool checked(rt::Window& w, const char* name)
{
    const int c = w.controlNumber(name);
    return c != 0 && w.value(c) == "1";
}

// The name column: deleted departments red, headings on silver, both where both apply.
void colourName(lib::ViewBrowse& list)
{
    const rt::Record& r = list.table().record();
    const DepartmentFields& f = fieldsOf(list.table());
    const bool deleted = lib::fieldIsSet(r, f.mark);
    const bool heading = lib::fieldIsSet(r, f.heading);
    if (!deleted && !heading)
        return;
    rt::Window::CellStyle& s = list.fillingRow().style(1);
    if (deleted)
        s.text = s.selectedText = Red;
    if (heading) {
        s.background = s.selectedBackground = Silver;
        if (!deleted)
            s.selectedText = Black;
    }
}

// Rows shown: deleted departments only while the box is ticked, headings only where allowed.
int shown(lib::ViewBrowse& list, bool headings)
{
    const rt::Record& r = list.table().record();
    const DepartmentFields& f = fieldsOf(list.table());
    if (!headings && lib::fieldIsSet(r, f.heading))
        return 0;
    if (lib::fieldIsSet(r, f.mark) && !checked(list.window(), lib::dictionaryControl::ShowDeleted))
        return 0;
    return 1;
}

// ---- The browse "BRBB5" --------------------------------------------------------------------

// The department picked up by "Переместить", per open browse window of the thread: its code and
// its order (0: none picked up).
struct PendingMove {
    std::int64_t code = 0;
    std::int64_t order = 0;
};

PendingMove& pending(const rt::Window& w)
{
    return rt::threadLocal<std::map<const rt::Window*, PendingMove>>()[&w];
}

// Ends the move mode, moved or not: the arrow again, the list re-read at its current row.
void endMove(lib::ViewBrowse& list)
{
    pending(list.window()) = {};
    list.window().setPointer(rt::Window::Pointer::Arrow);
    list.ResetToCurrent();
    list.window().select(list.description().list);
}

void pressMove(lib::ViewBrowse& list)
{
    if (pending(list.window()).order != 0) {
        endMove(list);
        return;
    }
    if (list.rows().empty() || !list.FetchSelected())
        return;
    const rt::Record& r = list.table().record();
    const DepartmentFields& f = fieldsOf(list.table());
    pending(list.window()) = {r.integer(f.code), r.integer(f.order)};
    if (pending(list.window()).order != 0)
        list.window().setPointer(rt::Window::Pointer::DragDrop);
}

// A row chosen while a department is picked up: the department goes right after it.
void chooseTarget(lib::ViewBrowse& list)
{
    const PendingMove moving = pending(list.window());
    rt::TableCopy& t = list.table();
    const DepartmentFields& f = fieldsOf(t);
    if (list.FetchSelected() && t.record().integer(f.code) != moving.code) {
        const std::int64_t target = t.record().integer(f.code);
        moveDepartmentAfter(t, moving.order, t.record().integer(f.order));
        // The chosen department stays the current row, at its new place.
        t.record().clear();
        t.record().setInteger(f.code, target);
        t.get(t.description().keyIndex("B5:KNUM"));
    }
    endMove(list);
}

void stepLevel(lib::ViewBrowse& list, int step)
{
    if (!list.rows().empty() && list.FetchSelected()) {
        stepDepartmentLevel(list.table(), step);
        list.ResetToCurrent();
    }
    list.window().select(list.description().list);
}

// "Удалить" at the centre marks the department, once it names the department replacing it.
int markDepartment(rt::TableCopy& t)
{
    const DepartmentFields& f = fieldsOf(t);
    if (rt::clip(t.record().text(f.mark)) == "1")
        return 0;
    if (t.record().integer(f.replacement) == 0) {
        lib::Mes("Нет кода замены!");
        return 0;
    }
    return lib::MarkDeleted(t, f.mark, "DICT", "Вы действительно хотите пометить как удаленное?");
}

std::optional<int> departmentCallBack(lib::ViewBrowse& list, int code, int action)
{
    if (code == lib::browseCode::Filter)
        return shown(list, list.SORTORDER == TreeTab);
    if (code == lib::browseCode::FillRow) {
        colourName(list);
        const std::int64_t level = list.table().record().integer(fieldsOf(list.table()).level);
        if (list.SORTORDER == TreeTab && level > 0)
            list.fillingRow().style(1).level = int(level);
        return std::nullopt;
    }
    if (code == lib::browseCode::Update && action == glo::request::Delete)
        return glo::atCentre() ? markDepartment(list.table()) : 0;
    return std::nullopt;
}

void departmentEvent(lib::ViewBrowse& list, const rt::Event& ev)
{
    rt::Window& w = list.window();
    if (ev.number == rt::event::OpenWindow) {
        pending(w) = {};
        return;
    }
    if (ev.number == rt::event::CloseWindow) {
        rt::threadLocal<std::map<const rt::Window*, PendingMove>>().erase(&w);
        return;
    }
    if (ev.number == rt::event::NewSelection &&
        ev.control == w.controlNumber(lib::dictionaryControl::Sheet)) {
        w.select(list.description().list);
        return;
    }
    // The row chosen while a department is picked up: a click on another row, or Enter on the
    // current one (the picked-up row itself, which only ends the move mode).
    const bool enter = ev.number == rt::event::AlertKey && ev.keyCode == rt::key::Enter;
    if ((ev.number == rt::event::NewSelection || ev.number == rt::event::Accepted || enter) &&
        ev.control == list.description().list) {
        if (pending(w).order != 0)
            chooseTarget(list);
        return;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return;
    if (ev.control == w.controlNumber(control::Move))
        pressMove(list);
    else if (ev.control == w.controlNumber(control::LevelLeft))
        stepLevel(list, -1);
    else if (ev.control == w.controlNumber(control::LevelRight))
        stepLevel(list, +1);
}

// The level arrows and "Переместить" join the shape's up and down buttons in the tree group, which
// the level rule hides away from the centre.
void buildTreeGroup(rt::Window& w)
{
    w.into(w.controlNumber(lib::dictionaryControl::Reorder));
    w.setIcon(w.addButton("", control::LevelLeft), "LEFT.ICO");
    w.setIcon(w.addButton("", control::LevelRight), "RIGHT.ICO");
    w.addButton("Переместить", control::Move);
    w.into(0);
}

// ---- The form "UPBB5" ----------------------------------------------------------------------

void unlockFields(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    for (const char* label : {"B5:KOD", "B5:KODZAM", "B5:STSTAT"})
        w.enable(form.fieldControl(label));
    w.enable(w.controlNumber("?B5:KODZAM:PROMPT"));
    w.enable(w.controlNumber(control::PickReplacement));
}

// The replacing department, chosen in the picker.
void pickReplacement(lib::RecordForm& form)
{
    form.takeFields();
    rt::TableCopy& picker = opened("ABB5");
    const DepartmentFields& f = fieldsOf(form.table());
    picker.record().clear();
    picker.record().setInteger(f.code, form.record().integer(f.replacement));
    glo::thread().REQUEST = glo::request::Select;
    lib::callProcedure("BRABB5");
    if (glo::thread().RESPONSE == 1)
        form.record().setInteger(f.replacement, picker.record().integer(f.code));
    form.showRecord();
}

bool departmentFormEvent(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    rt::Window& w = form.window();
    if (ev.control == w.controlNumber(control::Unlock)) {
        unlockFields(form);
        return true;
    }
    if (ev.control == w.controlNumber(control::PickReplacement)) {
        pickReplacement(form);
        return true;
    }
    return false;
}

long validateDepartment(lib::RecordForm& form)
{
    const rt::Record& r = form.record();
    const DepartmentFields& f = fieldsOf(form.table());
    if (lib::fieldIsSet(r, f.mark) && r.integer(f.replacement) == 0) {
        lib::Mes("Нет кода замены!");
        return form.fieldControl("B5:DEL");
    }
    if (r.integer(f.replacement) == r.integer(f.code)) {
        lib::Mes("Кода замены равен коду!");
        return form.fieldControl("B5:KODZAM");
    }
    return 0;
}

// ---- The picker "BRABB5" -------------------------------------------------------------------

std::optional<int> pickerCallBack(lib::ViewBrowse& list, int code, int)
{
    if (code == lib::browseCode::Filter)
        return shown(list, false);
    if (code == lib::browseCode::FillRow)
        colourName(list);
    if (code == lib::browseCode::Update)
        return 0; // the picker edits nothing, from no key or menu either
    return std::nullopt;
}

void pickerEvent(lib::ViewBrowse& list, const rt::Event& ev)
{
    if (ev.number != rt::event::OpenWindow)
        return;
    rt::Window& w = list.window();
    for (const char* name :
         {lib::dictionaryControl::Insert, lib::dictionaryControl::Change, lib::dictionaryControl::Delete})
        w.hide(w.controlNumber(name));
}

// Only a current department replaces another: not deleted, not a heading, not replaced itself.
bool replacesOthers(const rt::Record& r)
{
    const DepartmentFields& f = fieldsOf(opened("ABB5"));
    return !lib::fieldIsSet(r, f.mark) && !lib::fieldIsSet(r, f.heading) && r.integer(f.replacement) == 0;
}

} // namespace

const lib::DictionaryDescription& departments()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB5";
        d.rightsArea = "DICT";
        d.lookupTables = {"ABB5"};
        d.browseProcedure = "BRBB5";
        d.formProcedure = "UPBB5";
        d.browseTitle = "Подразделения ЛПУ";
        d.columns = {{"Отделение", "B5:NAME", "@s200"},
                     {"Комментарий", "B5:COMM", "@s255"},
                     {"Статья статотчетности", "B5:STSTAT", "@s255"},
                     {"п/п", "B5:PP", "@n_7"},
                     {"Код", "B5:KOD", "@n_5"},
                     {"Заменяющий код", "B5:KODZAM", "@n_5b"},
                     {.header = "Заменяющее отделение",
                      .field = "",
                      .picture = "@s200",
                      .text = [](const rt::Record& r) -> std::string {
                          // ABB5 holds the department of the row's replacement code, or is cleared.
                          const DepartmentFields& f = fieldsOf(opened("BB5"));
                          if (r.integer(f.replacement) == 0)
                              return {};
                          return opened("ABB5").record().text(f.name);
                      }},
                     {"Не выбирать", "B5:NS", "@n1b"},
                     {"Уровень", "B5:LVL", "@n-3"}};
        d.lookups = {{"ABB5", "ABB5:KNUM", {{"ABB5:KOD", "B5:KODZAM"}}}};
        d.orders = {{"B5:KPP", "B5:PP"}, {"B5:KNAME", "B5:NAME"}, {"B5:KNUM", "B5:KOD"}};
        d.tabs = {{"Дерево", ""}, {"По наименованию", ""}, {"По коду", ""}};
        d.locator = true;
        d.findExpression = "B5:NAME";
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelHidesExtras = true; // the tree group and "Показать удаленные" too
        d.markField = "B5:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.notSelectableField = "B5:NS";
        d.reorderKey = "B5:Kpp";
        d.reorderField = "B5:PP";
        d.hooks.buildBrowse = buildTreeGroup;
        d.hooks.browseCallBack = departmentCallBack;
        d.hooks.browseEvent = departmentEvent;

        d.form.title = "Редактирование файла BB5 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.numbering = {{"B5:KNUM", "B5:KOD"}, {"B5:KPP", "B5:PP"}};
        d.form.fields = {
            {.prompt = "Код отделения:", .field = "B5:KOD", .picture = "@n_5", .disabled = true},
            {.kind = FieldKind::Button, .name = control::Unlock, .beside = true},
            {"Наименование:", "B5:NAME", "@s200"},
            {"Комментарий:", "B5:COMM", "@s255"},
            {.prompt = "Статья статотчетности:", .field = "B5:STSTAT", .picture = "@s255", .disabled = true},
            {.prompt = "Код взамен:", .field = "B5:KODZAM", .picture = "@n_5b", .disabled = true},
            {.prompt = "...",
             .kind = FieldKind::Button,
             .name = control::PickReplacement,
             .disabled = true,
             .beside = true},
            {"Отметка удаления", "B5:DEL", "", FieldKind::Check},
            {.prompt = "п/п:",
             .field = "B5:PP",
             .picture = "@n5",
             .kind = FieldKind::Spin,
             .low = 1,
             .high = 99999},
            {"Не выбирать", "B5:NS", "", FieldKind::Check},
            {.prompt = "Уровень:",
             .field = "B5:LVL",
             .picture = "@n1",
             .kind = FieldKind::Spin,
             .low = 0,
             .high = 9}};
        d.hooks.buildForm = [](lib::RecordForm&, rt::Window& w) {
            w.disable(w.controlNumber("?B5:KODZAM:PROMPT"));
        };
        d.hooks.formEvent = departmentFormEvent;
        d.hooks.validateForm = validateDepartment;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& departmentPicker()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "ABB5";
        d.lookupTables = {"BB5"};
        d.browseProcedure = "BRABB5";
        d.browseTitle = "Подразделения ЛПУ";
        d.columns = {{"Отделение", "ABB5:NAME", "@s200"},
                     {"Код", "ABB5:KOD", "@n_5"},
                     {"Заменяющий код", "ABB5:KODZAM", "@n_5b"},
                     {"Комментарий", "ABB5:COMM", "@s255"},
                     {"Статья статотчетности", "ABB5:STSTAT", "@s255"},
                     {"п/п", "ABB5:PP", "@n_7"},
                     {"Не выбирать", "ABB5:NS", "@n1b"},
                     {"LVL", "ABB5:LVL", "@n-3"},
                     {"Удален", "ABB5:DEL", "@s1"}};
        d.orders = {{"ABB5:KNAME", "ABB5:NAME"}};
        d.levelRule = lib::BrowseLevelRule::None;
        d.findExpression = "ABB5:NAME";
        d.markField = "ABB5:DEL";
        d.showDeletedCaption = "Показать скрытые";
        d.notSelectableField = "ABB5:NS";
        d.hooks.browseCallBack = pickerCallBack;
        d.hooks.browseEvent = pickerEvent;
        d.hooks.selectable = replacesOthers;
        return d;
    }();
    return d;
}

void registerDepartments()
{
    lib::registerDictionary(departments);
    lib::registerDictionary(departmentPicker);
}

} // namespace standards
