// The ОКОФ classifier of fixed assets: its groups (S3OKOFG) and its codes (S3OKOF), each code in one
// group by the group's number, edited at the centre under the "CLAS" right. The table routines keep
// the two together: a group with codes is not deleted, a changed group number moves its codes.
#include "dictionaries/dictionary_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/application_tables.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace dict {

namespace {

using lib::FieldKind;

constexpr int Black = 0;
constexpr int Grey = 12632256;
constexpr const char* GroupButton = "?Group";

// The code form's group button: the group list in select mode, opened on the form's group number;
// a chosen group's number goes into the form. What the user typed is taken into the record first,
// so that the redisplay keeps it.
bool chooseGroup(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number != rt::event::Accepted || ev.control != form.window().controlNumber(GroupButton))
        return false;
    form.takeFields();
    rt::Record& code = form.record();
    rt::Record& group = data::threadTable(data::tableNumber("S3OKOFG")).record();
    group.setText("S311:NG", code.text(code.description().fieldIndex("S31:NG")));
    glo::thread().REQUEST = lib::request::Select;
    runDictionaryBrowse(fixedAssetGroups());
    if (glo::thread().RESPONSE == 1)
        code.setText("S31:NG", group.text(group.description().fieldIndex("S311:NG")));
    form.showRecord();
    return true;
}

} // namespace

const lib::DictionaryDescription& fixedAssetGroups()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S3OKOFG";
        d.rightsArea = "CLAS";
        d.browseProcedure = "BRS3OKOFG";
        d.formProcedure = "UPS3OKOFG";
        d.browseTitle = "Группы ОКОФ";
        d.orders = {{"S311:KNG", "S311:NG"}};
        d.columns = {{"Номер", "S311:NG", "@n4b"},
                     {"Наименование группы ОКОФ", "S311:NAME", "@s255"},
                     {"Примечание", "S311:COMM", "@s255"}};
        d.locator = true;
        d.resizer = lib::DictionaryResizer::Window;
        // Every action reaches the form; away from the centre the form writes nothing.
        d.levelRule = lib::BrowseLevelRule::HideInsertDelete;
        d.levelTestInCallback = false;
        d.form.title = "Группа ОКОФ";
        d.form.fields = {{.prompt = "Номер группы:", .field = "S311:NG", .picture = "@n4b", .kind = FieldKind::Spin,
                          .low = 1, .high = 10},
                         {"Наименование:", "S311:NAME", "@s255"},
                         {"Примечание:", "S311:COMM", "@s255"}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& fixedAssets()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S3OKOF";
        d.rightsArea = "CLAS";
        d.browseProcedure = "BRS3OKOF";
        d.formProcedure = "UPS3OKOF";
        d.browseTitle = "Классификатор ОКОФ";
        // Each code once, with its group's name, blank when the group does not exist.
        d.lookupTables = {"S3OKOFG"};
        d.lookups = {{"S3OKOFG", "S311:KNG", {{"S311:NG", "S31:NG"}}}};
        d.orders = {{"S31:KKOD", "S31:KOD"}};
        d.columns = {{"ОКОФ", "S31:KOD", "@s10"},
                     {"Наименование", "S31:NAME", "@s255", "S31:LVL"},
                     {"Примечание", "S31:COMM", "@s255"},
                     {"Группа", "S31:NG", "@n4b"},
                     {"Наименование группы", "S311:NAME", "@s255"}};
        d.colours = {{"S31:NS", Black, Grey, Black, Grey, "S31:KOD"}};
        d.notSelectableField = "S31:NS";
        d.findExpression = "clip(S31:NAME) & ' ' & clip(S31:COMM)";
        d.locator = true;
        d.resizer = lib::DictionaryResizer::Window;
        d.form.title = "Код ОКОФ";
        d.form.fields = {{"Код:", "S31:KOD", "@s10"},
                         {.prompt = "Номер группы:", .kind = FieldKind::Label, .name = "?GroupPrompt", .beside = true},
                         {.kind = FieldKind::Button, .name = GroupButton, .tip = "Группы ОКОФ", .beside = true},
                         {.field = "S31:NG", .picture = "@n4b", .beside = true},
                         {"Наименование:", "S31:NAME", "", FieldKind::Text},
                         {"Комментарий:", "S31:COMM", "", FieldKind::Text},
                         {"Контрольное число:", "S31:CD", "@n2b"},
                         {.prompt = "Уровень:", .field = "S31:LVL", .picture = "@n2b", .kind = FieldKind::Spin,
                          .high = 5},
                         {.prompt = "не выбирать", .field = "S31:NS", .kind = FieldKind::Check, .beside = true}};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.viewHides = {"S31:LVL", "S31:NS"};
        d.hooks.formEvent = chooseGroup;
        return d;
    }();
    return d;
}

} // namespace dict
