// The small forms of a product's detail records, each reached by name from the catalogue's tabs with
// the product in the R1PROD buffer: its description files (UPR2IMAGE), the items of a set
// (UPR2COMPL), its medical services (UPR2PMU), its characteristic values (UPR1X), its consumables
// (UPRASH) and its built-in measuring instruments (UPR2CIZM). Each links a new record to the product
// and numbers it within the product; edited at exactly "CENTER" under the "SERT" right, elsewhere
// read-only.
#include "catalogue/catalogue_procedures.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/descriptions/description_field.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace catalogue {

namespace {

using lib::FieldKind;

constexpr const char* FileButton = "?PickFile";
constexpr const char* FolderText = "?PATHIMAGE";

// The result is an own string built from the local buffer, so callers may read another record
// straight afterwards and still hold the text they asked for.
std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

// The entry has no record field: it is known by its name alone, which must match the name in a
// lookup rule or an event hook. Being placed beside the entry before it, it has to follow directly
// after the field it serves in the list.
lib::FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

// A read-only value, used for fields of the product or of a looked-up table, which the form
// displays but must not change.
lib::FormField shown(const char* prompt, const char* field, const char* picture, bool beside = false)
{
    return {.prompt = prompt, .field = field, .picture = picture, .readOnly = true, .beside = beside};
}

// The shape the six share: the product's number into the new record, the view rule of the level.
lib::DictionaryDescription detailForm(const char* table, const char* procedure, const char* productField,
                                      std::vector<std::string> lookupTables)
{
    // The caller must have the right product in the R1PROD buffer before the form opens, because a
    // new record takes its link from PRO:SYSMT there. A buffer left on another product would
    // attach the record to that one. The defaults are assigned here as a whole list, so a form
    // that needs more of them has to append after this call.
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "SERT";
    d.formProcedure = procedure;
    d.lookupTables = std::move(lookupTables);
    d.form.viewRule = lib::ViewRule::Level;
    d.form.insertDefaults = {{productField, "PRO:SYSMT"}};
    return d;
}

// The file button: a file picked under the descriptions folder, stored by its name there.
bool imageEvent(lib::RecordForm& form, const rt::Event& ev)
{
    // The width of 80 agrees with the @s80 picture of R2I:FILENAME in the form below; change the
    // two together. Both control names are the constants the form's fields use, so the handler and
    // the form cannot drift apart.
    return lib::descriptionFileEvent(
        form, ev, {.field = "R2I:FILENAME", .button = FileButton, .folderText = FolderText, .width = 80});
}

// A unit's text of the units dictionary, blank when its code is missing there.
std::string unitText(const rt::Record& characteristic, const char* code, const char* field)
{
    // This works in the thread's one S7ED buffer, and each call overwrites what the previous one
    // left there. That does no harm to two calls in a row, since the text is copied out before
    // returning.
    rt::TableCopy& units = data::threadTable(data::tableNumber("S7ED"));
    units.record().clear();
    units.record().setText("S7:COD", text(characteristic, code));
    // A non-zero result means no unit has this code. The buffer still holds the code just set as
    // the key, so it is cleared again and the field reads as blank.
    if (units.get(units.description().keyIndex("S7:KCOD")) != 0)
        units.record().clear();
    return text(units.record(), field);
}

void showUnits(lib::RecordForm& form)
{
    // One characteristic carries two unit codes, COD and CODU, that point into the same
    // dictionary. A single S7ED buffer cannot hold both units at once, so the two labels are
    // filled one after the other: the first from S7:ED of COD, the second from S7:EED of CODU.
    rt::Window& w = form.window();
    w.setText(w.controlNumber("?UnitText"), unitText(form.record(), "R1X:COD", "S7:ED"));
    w.setText(w.controlNumber("?EnglishUnitText"), unitText(form.record(), "R1X:CODU", "S7:EED"));
}

} // namespace

const lib::DictionaryDescription& imageForm()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers that hold on to it. The other forms here follow the same pattern,
    // and nothing that varies between calls may be put into the description.
    static const lib::DictionaryDescription d = [] {
        auto d = detailForm("R2IMAGE", "UPR2IMAGE", "R2I:SYSMT", {"R1PROD"});
        d.form.title = "Файл описания изделия";
        d.form.fields = {shown("", "PRO:NAME", "@s200"),
                         {.prompt = "П/П:", .field = "R2I:ID", .picture = "@n6", .kind = FieldKind::Spin},
                         {"Название:", "R2I:NAME", "@s100"},
                         {.prompt = "Путь к описаниям:", .kind = FieldKind::Label},
                         {.prompt = " ", .kind = FieldKind::Label, .name = FolderText, .beside = true},
                         {.prompt = "Имя файла:",
                          .field = "R2I:FILENAME",
                          .picture = "@s80",
                          .tip = "Имя файла картинки с раширением"},
                         button(FileButton)};
        // The pair names the key that orders the product's files and the field that takes the
        // number. The same field is shown above as a spin control, so the proposed number can be
        // altered.
        d.form.numbering = {{"R2I:KNUM", "R2I:ID"}};
        d.hooks.formEvent = imageEvent;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& componentForm()
{
    static const lib::DictionaryDescription d = [] {
        // Both ends of this record are products. COM:SYSNCOM is the owner, filled from R1PROD;
        // COM:SYSNIZD is the component, chosen through APROD. Keeping the component in its own
        // table buffer leaves the owner's PRO:SYSMT untouched while one is being chosen.
        auto d = detailForm("R2COMPL", "UPR2COMPL", "COM:SYSNCOM", {"APROD", "R1PROD"});
        d.form.title = "Комплектующее изделие";
        d.form.fields = {shown("Компектующее изделие:", "AP:NAME", "@s200"),
                         shown("", "AP:LNAME", "@s50", true),
                         button("?BComponent"),
                         {"Кол-во:", "COM:KOL", "@n5"},
                         {.prompt = "П/п:", .field = "COM:PP", .picture = "@n4", .kind = FieldKind::Spin},
                         {"Комментарий:", "COM:COMM", "@s255"}};
        d.form.numbering = {{"COM:KPP", "COM:PP"}};
        // In these pairs the target stands first and the source second. The first list hands the
        // present component to the selection list, and the second brings the chosen one back into
        // the record.
        d.form.lookupRules = {{"?BComponent",
                               "BRAPROD1",
                               "APROD",
                               {{"AP:SYSMT", "COM:SYSNIZD"}},
                               {{"COM:SYSNIZD", "AP:SYSMT"}}}};
        // The record stores just the component's number, so its name and mark are read from APROD
        // by that number for display.
        d.form.lookups = {{"APROD", "AP:KSYSMT", {{"AP:SYSMT", "COM:SYSNIZD"}}}};
        return d;
    }();
    return d;
}

// The service is picked, not typed: the form has no editable field, and everything it shows comes
// from SMU3. Unlike the other five forms it sets no numbering.
const lib::DictionaryDescription& serviceForm()
{
    static const lib::DictionaryDescription d = [] {
        auto d = detailForm("R2PMU", "UPR2PMU", "R2P:SYSMT", {"R1PROD", "SMU3"});
        d.form.title = "Медицинская услуга изделия";
        d.form.fields = {
            shown("", "SMU3:NAME", "@s255"),
            button("?BService"),
            {.prompt = "Раздел РУ:",
             .field = "SMU3:BUKVA",
             .picture = "@s1",
             .tip = "Раздел ПМУ",
             .readOnly = true},
            {.field = "SMU3:TYP", .picture = "@n2", .tip = "Тип РУ", .readOnly = true, .beside = true},
            {.field = "SMU3:CLA", .picture = "@n2", .tip = "Класс РУ", .readOnly = true, .beside = true},
            {.field = "SMU3:VID", .picture = "@n3", .tip = "Вид РУ", .readOnly = true, .beside = true}};
        // The first pair list is empty, so the selection list is given no present value; only the
        // chosen SMU3:ID comes back, into R2P:ID. The lookup below then finds the service's name
        // and classification by it.
        d.form.lookupRules = {{"?BService", "TRSMU1", "SMU3", {}, {{"R2P:ID", "SMU3:ID"}}}};
        d.form.lookups = {{"SMU3", "SMU3:KID", {{"SMU3:ID", "R2P:ID"}}}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& characteristicForm()
{
    static const lib::DictionaryDescription d = [] {
        auto d = detailForm("R1X", "UPR1X", "R1X:SYSMT", {"BX", "DV", "R1PROD", "S7ED"});
        d.form.title = "Характеристика изделия";
        // Appended, not assigned, so the product link set by detailForm survives. The value is the
        // literal text 0 and not a field name, and it is the "nothing chosen" state that
        // validateForm tests for.
        d.form.insertDefaults.push_back({"R1X:SYSID", "0", lib::InsertValue::Text});
        d.form.fields = {
            shown("", "PRO:NAME", "@s200"),
            {.prompt = "П/П:", .field = "R1X:PP", .picture = "@n4", .kind = FieldKind::Spin},
            shown("Характеристика:", "BX:NAME", "@s200"),
            button("?BCharacteristic"),
            shown("Performance:", "BX:ENAME", "@s200"),
            {.prompt = "Единицы измерения:", .kind = FieldKind::Label},
            {.prompt = " ", .kind = FieldKind::Label, .name = "?UnitText", .beside = true},
            button("?BUnit"),
            {.prompt = " ", .kind = FieldKind::Label, .name = "?EnglishUnitText", .beside = true},
            button("?BEnglishUnit"),
            {"Значение:", "R1X:V", "@s200"},
            {"Value:", "R1X:EV", "@s200"}};
        d.form.numbering = {{"R1X:KXPP", "R1X:PP"}};
        // Both unit buttons open the same TRED list and differ only in the code they exchange: COD
        // for the first, CODU for the English one.
        d.form.lookupRules = {
            {"?BCharacteristic", "TRBGX", "BX", {{"BX:SYSID", "R1X:SYSID"}}, {{"R1X:SYSID", "BX:SYSID"}}},
            {"?BUnit", "TRED", "S7ED", {{"S7:COD", "R1X:COD"}}, {{"R1X:COD", "S7:COD"}}},
            {"?BEnglishUnit", "TRED", "S7ED", {{"S7:COD", "R1X:CODU"}}, {{"R1X:CODU", "S7:COD"}}}};
        d.form.lookups = {{"BX", "BX:KSYS", {{"BX:SYSID", "R1X:SYSID"}}}};
        // The unit labels are not bound to fields, so they have to be written again by this hook
        // whenever the form refreshes.
        d.form.refresh = showUnits;
        // No characteristic chosen: the form stays on its button, the only way to choose one.
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            // The screen's values must reach the record before the test. A SYSID of 0 or blank
            // converts to 0 and sends the user back to the button's control number; 152, say,
            // passes, and 0 is returned for "accepted".
            form.takeFields();
            if (std::atol(text(form.record(), "R1X:SYSID").c_str()) != 0)
                return 0;
            return form.window().controlNumber("?BCharacteristic");
        };
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& consumableForm()
{
    static const lib::DictionaryDescription d = [] {
        // The chosen product's texts are copied into the consumable itself and no link to that
        // product is kept. That is why there is no lookups entry, and why the copied fields remain
        // editable, or can be typed without choosing a product.
        auto d = detailForm("RASH", "UPRASH", "RAS:SYSMT", {"APROD", "S7ED"});
        d.form.title = "Расходный материал";
        d.form.fields = {{"Номер по спецификации:", "RAS:NPP", "@n9"},
                         {"Наименование расходного материала:", "RAS:NAME", "@s255"},
                         button("?BProduct"),
                         {"Марка, модель:", "RAS:MODEL", "@s50"},
                         {"Сортамент, размер:", "RAS:SORTAM", "@s50"},
                         {"ТУ:", "RAS:TU", "@s30"},
                         {"Наименование предприятия изготовителя:", "RAS:NAMEPR", "@s125"},
                         {"Норма расхода:", "RAS:KOL", "@s30"},
                         {"Единица:", "RAS:ED", "@s20"},
                         button("?BUnit"),
                         {"Примечание:", "RAS:COMM", "@s255"}};
        d.form.numbering = {{"RAS:KSYSMT", "RAS:NPP"}};
        // The chosen product's name, mark, version and conditions; the maker stays as typed.
        d.form.lookupRules = {{"?BProduct",
                               "BRAPROD1",
                               "APROD",
                               {{"AP:NAME", "RAS:NAME"}},
                               {{"RAS:NAME", "AP:NAME"},
                                {"RAS:MODEL", "AP:LNAME"},
                                {"RAS:SORTAM", "AP:MOD"},
                                {"RAS:TU", "AP:TU"}}},
                              {"?BUnit",
                               "TRED",
                               "S7ED",
                               {{"S7:COD", "RAS:CODED"}},
                               {{"RAS:CODED", "S7:COD"}, {"RAS:ED", "S7:ED"}}}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& instrumentForm()
{
    static const lib::DictionaryDescription d = [] {
        // The number VC:PP is given through the numbering rule but is not among the form's fields,
        // so the user neither sees nor changes it here.
        auto d = detailForm("R2CIZM", "UPR2CIZM", "VC:SYSNMT", {"R1PROD"});
        d.form.title = "Средство измерения изделия";
        d.form.fields = {{"Кол-во:", "VC:KOL", "@n5"}, {"Комментарий:", "VC:COMM", "@s255"}};
        d.form.numbering = {{"VC:KPP", "VC:PP"}};
        return d;
    }();
    return d;
}

} // namespace catalogue
