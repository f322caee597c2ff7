// The record forms of the equipment standards, edited at the centre under the "DICT" right: a kind
// of medical help under a kind of work (UPBB91, BB91), a unit of a kind of help tied to a
// department kind with its capacity levels (UPBB92, BB92 and BB93), and a device-kind row of a unit
// with its quantity for each level (UPBB94, BB94 and BB95). A unit and a device-kind row are added
// before their form shows and removed again when it is cancelled; the levels and quantities are
// written at once as they are edited. Away from exactly "CENTER", and for a view request, the forms
// only show their record, with the level and quantity controls disabled.
#include "standards/standard_forms.h"

#include "standards/department_standard.h"
#include "standards/kind_windows.h"

#include "data/links/integrity.h"
#include "data/tables/BB4.h"
#include "data/tables/BB5.h"
#include "data/tables/BB9.h"
#include "data/tables/BB91.h"
#include "data/tables/BB92.h"
#include "data/tables/BB93.h"
#include "data/tables/BB94.h"
#include "data/tables/BB95.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/functions/shared_functions.h"
#include "library/standard_count/standard_count.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>
#include <vector>

namespace standards {

namespace {

using lib::FieldKind;

constexpr const char* LevelList = "?Q:BR";
constexpr const char* LevelEntry = "?MX";
constexpr const char* AddLevel = "?B1";
constexpr const char* ChangeLevel = "?B1:2";
constexpr const char* DeleteLevel = "?B1:3";
constexpr const char* QuantityEntry = "?KOL";
constexpr const char* CommentEntry = "?COMM";
constexpr const char* LookupButton = "?BUTTON3";

// The comment choice "." stands for a blank comment.
constexpr const char* NoComment = ".";

lib::FormField lookupButton()
{
    return {.prompt = "?", .kind = FieldKind::Button, .name = LookupButton, .beside = true};
}

lib::FormField shownName(const char* field)
{
    return {.field = field, .picture = "@s60", .readOnly = true, .beside = true};
}

std::string newIdentifier()
{
    return lib::NewID("");
}

// A record read by its single-field text key; false (and the buffer cleared) when there is none.
bool readByText(data::KeyHandle key, data::FieldHandle field, const std::string& value)
{
    rt::TableCopy& t = threadTable(field.owner());
    t.record().clear();
    t.record().setText(field.index, value);
    if (t.get(key.index) == 0)
        return true;
    t.record().clear();
    return false;
}

// The identifier of the level in the selected row of a list whose column holds it; empty when no row
// is selected.
std::string selectedLevel(rt::Window& w, int list, int column)
{
    const int row = w.choice(list);
    if (row < 1 || row > w.rowCount(list))
        return {};
    return std::string(rt::clip(w.cell(list, row, column)));
}

// The row (from 1) of a level in the list, 0 when it is not there.
int rowOfLevel(const std::vector<UnitLevel>& levels, const std::string& id)
{
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].id == id)
            return int(i) + 1;
    return 0;
}

// ---- UPBB91: a kind of medical help.

const lib::DictionaryDescription& helpKindForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB91";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB91";
        d.lookupTables = {"BB9"};
        d.form.title = "Редактирование файла BB91 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {{"Вид помощи:", "B91:NAME", "@s255"}, {"Комментарий:", "B91:COMM", "@s254"}};
        // A new kind of help stands under the kind of work in the BB9 buffer, with an identifier
        // of its own that never changes.
        d.form.setParent = [](rt::Record& r) {
            r.setInteger(BB91::NUM.index, bufferNumber(BB9::NUM));
            r.setText(BB91::ID.index, newIdentifier());
        };
        return d;
    }();
    return d;
}

// ---- UPBB92: a unit with its capacity levels.

void showUnitLevels(lib::RecordForm& form, const std::string& selectId)
{
    rt::Window& w = form.window();
    const int list = w.controlNumber(LevelList);
    const std::string unit(rt::clip(form.record().text(BB92::IDO.index)));
    const std::vector<UnitLevel> levels = unitLevels(unit);
    std::vector<std::vector<std::string>> rows;
    for (const UnitLevel& level : levels)
        rows.push_back({level.bound, unit, level.id});
    const int keep = w.choice(list);
    w.setRows(list, rows);
    int row = selectId.empty() ? keep : rowOfLevel(levels, selectId);
    if (row < 1 || row > int(rows.size()))
        row = rows.empty() ? 0 : std::min<int>(std::max(keep, 1), int(rows.size()));
    w.setChoice(list, row);
}

// The typed level in its stored form; nothing when it is refused.
std::optional<std::string> typedLevel(rt::Window& w)
{
    return lib::capacityLevel(w.value(w.controlNumber(LevelEntry)));
}

void addUnitLevel(lib::RecordForm& form)
{
    const auto bound = typedLevel(form.window());
    if (!bound)
        return;
    rt::TableCopy& t = threadTable(BB93::table);
    t.record().clear();
    t.record().setText(BB93::IDO.index, std::string(rt::clip(form.record().text(BB92::IDO.index))));
    t.record().setText(BB93::MAX.index, *bound);
    const std::string id = newIdentifier();
    t.record().setText(BB93::IDM.index, id);
    // A level already present is refused by the key and adds nothing.
    if (t.add() != 0)
        return;
    showUnitLevels(form, id);
}

void changeUnitLevel(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    const auto bound = typedLevel(w);
    const std::string id = selectedLevel(w, w.controlNumber(LevelList), 3);
    if (!bound || id.empty() || !readByText(BB93::KIDM, BB93::IDM, id))
        return;
    rt::TableCopy& t = threadTable(BB93::table);
    t.record().setText(BB93::MAX.index, *bound);
    t.put();
    showUnitLevels(form, id);
}

void deleteUnitLevel(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    const std::string id = selectedLevel(w, w.controlNumber(LevelList), 3);
    if (id.empty() || !readByText(BB93::KIDM, BB93::IDM, id))
        return;
    // The level's quantities go with it.
    data::RIDeleteFiles(BB93::table, 1);
    data::RIDelete(BB93::table);
    data::RIDeleteFiles(BB93::table, 0);
    showUnitLevels(form, {});
}

void buildUnitForm(lib::RecordForm&, rt::Window& w)
{
    w.addCombo({"10", "20", "30", "40", ">"}, "@s20", LevelEntry);
    w.addButton("Добавить", AddLevel);
    w.addButton("Изменить", ChangeLevel);
    w.addButton("Удалить", DeleteLevel);
}

bool unitEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        showUnitLevels(form, {});
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    // The department kind's name follows its code as soon as the code is taken.
    if (ev.control == form.fieldControl("B912:CODOID")) {
        form.refresh();
        return true;
    }
    if (form.readOnly())
        return false;
    if (ev.control == w.controlNumber(AddLevel))
        addUnitLevel(form);
    else if (ev.control == w.controlNumber(ChangeLevel))
        changeUnitLevel(form);
    else if (ev.control == w.controlNumber(DeleteLevel))
        deleteUnitLevel(form);
    else
        return false;
    return true;
}

const lib::DictionaryDescription& unitForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB92";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB92";
        d.lookupTables = {"BB5", "BB91", "BB93"};
        d.form.title = "Редактирование файла BB92 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            {"Подразделение:", "B912:NAME", "@s255"},
            {"Отделение из справочника:", "B912:CODOID", "@n4b"},
            lookupButton(),
            shownName("B5:NAME"),
            {.prompt = "Мощность подразделения:",
             .kind = FieldKind::List,
             .name = LevelList,
             .columns = {"Максимум", "Уид. отделения", "Ун.ид. мощ."}},
            {"Комментарий:", "B912:COMM", "@s255"},
        };
        // A new unit stands under the kind of help in the BB91 buffer and is added before the form
        // shows, under an identifier of its own (a new one for each attempt).
        d.form.setParent = [](rt::Record& r) { r.setText(BB92::ID.index, bufferText(BB91::ID)); };
        d.form.addInAdvance = true;
        d.form.numbered = [](rt::Record& r) { r.setText(BB92::IDO.index, newIdentifier()); };
        d.form.lookupRules = {
            {LookupButton, "BRBB5", "BB5", {{"B5:KOD", "B912:CODOID"}}, {{"B912:CODOID", "B5:KOD"}}}};
        d.form.lookups = {{"BB5", "B5:KNUM", {{"B5:KOD", "B912:CODOID"}}}};
        d.form.directWrites = {LevelEntry, AddLevel, ChangeLevel, DeleteLevel};
        d.hooks.buildForm = buildUnitForm;
        d.hooks.formEvent = unitEvent;
        return d;
    }();
    return d;
}

// ---- UPBB94: a device-kind row with its quantity for each level of its unit.

// The list's columns: bound, quantity, comment, unit, level, the quantity record's level and row.
constexpr int QuantityColumn = 2;
constexpr int CommentColumn = 3;
constexpr int LevelColumn = 5;

void showRowQuantities(lib::RecordForm& form, const std::string& selectId)
{
    rt::Window& w = form.window();
    const int list = w.controlNumber(LevelList);
    const std::string unit(rt::clip(form.record().text(BB94::IDO.index)));
    const std::string row(rt::clip(form.record().text(BB94::IDV.index)));
    const std::vector<UnitLevel> levels = unitLevels(unit);
    rt::TableCopy& quantities = threadTable(BB95::table);
    std::vector<std::vector<std::string>> rows;
    for (const UnitLevel& level : levels) {
        quantities.record().clear();
        quantities.record().setText(BB95::IDV.index, row);
        quantities.record().setText(BB95::IDM.index, level.id);
        if (quantities.get(BB95::KIDV.index) == 0) {
            const rt::Record& q = quantities.record();
            rows.push_back({level.bound, std::to_string(q.integer(BB95::KOL.index)),
                            std::string(rt::clip(q.text(BB95::COM.index))), unit, level.id,
                            std::string(rt::clip(q.text(BB95::IDM.index))),
                            std::string(rt::clip(q.text(BB95::IDV.index)))});
        } else {
            rows.push_back({level.bound, "", "", unit, level.id, "", ""});
        }
    }
    const int keep = w.choice(list);
    w.setRows(list, rows);
    int chosen = selectId.empty() ? keep : rowOfLevel(levels, selectId);
    if (chosen < 1 || chosen > int(rows.size()))
        chosen = rows.empty() ? 0 : 1;
    w.setChoice(list, chosen);
}

// The selected level's quantity and comment into the entries.
void showSelectedQuantity(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    const int list = w.controlNumber(LevelList);
    const int row = w.choice(list);
    const bool any = row >= 1 && row <= w.rowCount(list);
    const std::string quantity = any ? std::string(rt::clip(w.cell(list, row, QuantityColumn))) : "";
    w.setValue(w.controlNumber(QuantityEntry), quantity.empty() ? "0" : quantity);
    w.setValue(w.controlNumber(CommentEntry),
               any ? std::string(rt::clip(w.cell(list, row, CommentColumn))) : "");
}

// Stores the entries as the selected level's quantity: a quantity of 0 with a blank comment
// removes the record, anything else writes it in place or adds it. Nothing while the unit has no
// level.
void saveQuantity(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    const std::string level = selectedLevel(w, w.controlNumber(LevelList), LevelColumn);
    if (level.empty() || !readByText(BB93::KIDM, BB93::IDM, level))
        return;
    const std::string row(rt::clip(form.record().text(BB94::IDV.index)));
    const long quantity = std::atol(w.value(w.controlNumber(QuantityEntry)).c_str());
    std::string comment(rt::clip(w.value(w.controlNumber(CommentEntry))));
    if (comment == NoComment)
        comment.clear();
    rt::TableCopy& t = threadTable(BB95::table);
    t.record().clear();
    t.record().setText(BB95::IDV.index, row);
    t.record().setText(BB95::IDM.index, level);
    const bool found = t.get(BB95::KIDV.index) == 0;
    if (quantity == 0 && comment.empty()) {
        if (found)
            t.erase();
    } else {
        if (!found) {
            t.record().clear();
            t.record().setText(BB95::IDV.index, row);
            t.record().setText(BB95::IDM.index, level);
        }
        t.record().setInteger(BB95::KOL.index, quantity);
        t.record().setText(BB95::COM.index, comment);
        found ? t.put() : t.add();
    }
    showRowQuantities(form, level);
    showSelectedQuantity(form);
    w.select(w.controlNumber(LevelList));
}

void buildRowForm(lib::RecordForm&, rt::Window& w)
{
    w.addLabel("Кол-во");
    w.addSpin("@n4", 0, 9999, 1, QuantityEntry);
    w.addLabel("Комментарий");
    w.addCombo({NoComment, "По требованию", "По потребности"}, "@s59", CommentEntry);
}

bool rowEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        showRowQuantities(form, {});
        showSelectedQuantity(form);
        return false;
    }
    if (ev.control == 0)
        return false;
    if (ev.number == rt::event::NewSelection && ev.control == w.controlNumber(LevelList)) {
        showSelectedQuantity(form);
        return true;
    }
    if (ev.number != rt::event::Accepted)
        return false;
    if (ev.control == form.fieldControl("BB94:V")) {
        form.refresh();
        return true;
    }
    if (form.readOnly())
        return false;
    if (ev.control == w.controlNumber(QuantityEntry) || ev.control == w.controlNumber(CommentEntry)) {
        saveQuantity(form);
        return true;
    }
    return false;
}

const lib::DictionaryDescription& rowForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB94";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB94";
        d.lookupTables = {"BB4", "BB92", "BB93", "BB95"};
        d.form.title = "Редактирование файла BB94 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            {"Вид из справочника:", "BB94:V", "@n4b"},
            lookupButton(),
            shownName("BB4:NAME"),
            {.kind = FieldKind::List,
             .name = LevelList,
             .columns = {"Максимум", "Кол-во", "Комментарий", "Уид. отделения", "Ун.ид. мощ.",
                         "Системный код мощн.", "Системный код вида"}},
            {"Наименование вида:", "BB94:NAME", "@s255"},
        };
        // A new row stands under the unit in the BB92 buffer and is added before the form shows.
        d.form.setParent = [](rt::Record& r) { r.setText(BB94::IDO.index, bufferText(BB92::IDO)); };
        d.form.addInAdvance = true;
        d.form.numbered = [](rt::Record& r) { r.setText(BB94::IDV.index, newIdentifier()); };
        d.form.lookupRules = {{LookupButton, "BRBB4", "BB4", {{"BB4:V", "BB94:V"}}, {{"BB94:V", "BB4:V"}}}};
        d.form.lookups = {{"BB4", "BB4:KVID", {{"BB4:V", "BB94:V"}}}};
        d.form.directWrites = {QuantityEntry, CommentEntry};
        d.hooks.buildForm = buildRowForm;
        d.hooks.formEvent = rowEvent;
        return d;
    }();
    return d;
}

} // namespace

void registerStandardForms()
{
    for (auto describe : {helpKindForm, unitForm, rowForm})
        lib::registerDictionary(describe);
}

} // namespace standards
