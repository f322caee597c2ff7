// The hospital types (table B2): a tree in one list, each type shown by its dotted code and name.
// A delete first offers to mark the type deleted; answered no, the form deletes it for good unless
// other tables use the type. The system code, level code and replacement code of the form stay
// locked until the "." button unlocks them.
#include "dictionaries/dictionary_colours.h"
#include "dictionaries/dictionary_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/hospital_type_code.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace dict {

using lib::FieldKind;

namespace {

constexpr const char* Lower = "?Lower"; // the group from "." to OK, which the view rule hides
constexpr const char* Unlock = "?Unlock";

// "." unlocks the codes the hospitals refer to.
bool unlockCodes(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number != rt::event::Accepted || ev.control != w.controlNumber(Unlock))
        return false;
    for (const char* field : {"B2:T", "B2:U", "B2:TZ"})
        w.enable(form.fieldControl(field));
    return true;
}

// The form: a new type starts at tree level 1 and not selectable.
void hospitalTypeForm()
{
    if (glo::thread().REQUEST == lib::request::Insert) {
        rt::Record& r = data::threadTable(data::tableNumber("B2")).record();
        r.setInteger(r.description().fieldIndex("B2:LVL"), 1);
        r.setInteger(r.description().fieldIndex("B2:NS"), 1);
    }
    lib::runDictionaryForm(hospitalTypes());
}

} // namespace

const lib::DictionaryDescription& hospitalTypes()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "B2";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRB2";
        d.formProcedure = "UPB2";
        d.browseTitle = "ЛПУ";
        // The first column: the dotted code and the name.
        d.columns = {{.header = "Наименование ЛПУ",
                      .picture = "@s255",
                      .level = "B2:LVL",
                      .text =
                          [](const rt::Record& r) {
                              static const int cod = r.description().fieldIndex("B2:COD");
                              static const int name = r.description().fieldIndex("B2:NAME");
                              return lib::hospitalTypeCode(r.text(cod)) + " " +
                                     std::string(rt::clip(r.text(name)));
                          }},
                     {"Комментарий", "B2:COMM", "@s255"},
                     {"Код уровня ЛПУ", "B2:U", "@s20"},
                     {"Не выбирать", "B2:NS", "@s20"},
                     {"Код новый", "B2:COD", "@s8"},
                     {"Код старый", "B2:T", "@N7b"},
                     {"Код замены", "B2:TZ", "@n_7b"},
                     {"Наименование ЛПУ", "B2:NAME", "@s255"}};
        d.orders = {{"B2:KCOD", "B2:COD"}};
        d.colours = {{"B2:NS", -1, colour::LightGrey, colour::Black, colour::Grey, "Наименование ЛПУ"},
                     {"B2:DEL", colour::Red, -1, colour::Red, -1, "Наименование ЛПУ"}};
        d.levelHidesExtras = true;
        d.deletionMark = lib::DeletionMark::MarkOrDelete;
        d.markField = "B2:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.notSelectableField = "B2:NS";
        d.findExpression = "clip(B2:NAME) & ' ' & clip(B2:COMM)";
        d.firstControl = lib::dictionaryControl::Find;
        d.locator = true;
        d.counter = true;
        d.resizer = lib::DictionaryResizer::Window;
        d.resizerStrategy = 2;
        d.form.title = "ЛПУ";
        d.form.groups = {{Lower}};
        d.form.fields = {
            {"Код типа ЛПУ:", "B2:COD", "@s8"},
            {.prompt = "01010101", .kind = FieldKind::Label, .beside = true},
            {"Наименование ЛПУ:", "B2:NAME", "", FieldKind::Text},
            {"Комментарий:", "B2:COMM", "", FieldKind::Text},
            {.prompt = "Заменяющий код:", .field = "B2:TZ", .picture = "@N4b", .disabled = true},
            {.prompt = ".", .kind = FieldKind::Button, .name = Unlock, .group = Lower},
            {.prompt = "Уровнь в дереве:",
             .field = "B2:LVL",
             .picture = "@n1b",
             .kind = FieldKind::Spin,
             .group = Lower},
            {.prompt = "Не выбирать", .field = "B2:NS", .kind = FieldKind::Check, .group = Lower},
            {.prompt = "Код уровня ЛПУ:",
             .field = "B2:U",
             .picture = "@n1b",
             .disabled = true,
             .group = Lower},
            {.prompt = "1,2,3", .kind = FieldKind::Label, .beside = true, .group = Lower},
            {.prompt = "Системный код типа ЛПУ:",
             .field = "B2:T",
             .picture = "@N4b",
             .disabled = true,
             .group = Lower},
            {.prompt = "100 - 9999", .kind = FieldKind::Label, .beside = true, .group = Lower},
            {.prompt = "Удален", .field = "B2:DEL", .kind = FieldKind::Check, .group = Lower}};
        d.form.okGroup = Lower;
        d.form.viewHides = {Lower};
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.hooks.formEvent = unlockCodes;
        d.hooks.form = hospitalTypeForm;
        return d;
    }();
    return d;
}

void UPB2()
{
    hospitalTypeForm();
}

} // namespace dict
