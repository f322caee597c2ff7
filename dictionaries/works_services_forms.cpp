// The record forms of the works and services classifier, one per level of its tree: a section
// (SMU0, a Latin capital letter), a type inside a section (SMU1), a class inside a type (SMU2) and a
// kind of work or service inside a class (SMU3). They are edited at the centre under the "DICT"
// right and reached from the classifier's tree only, which leaves the parent record in its table's
// buffer for an insert: a new type, class or kind is numbered inside that parent.
#include "dictionaries/dictionary_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/tables/SMU0.h"
#include "data/tables/SMU1.h"
#include "data/tables/SMU2.h"
#include "data/tables/SMU3.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/functions/shared_functions.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace dict {

namespace {

using lib::FieldKind;

// What the four forms share: the "DICT" right, the view rule also for a view request, the tables of
// the levels above as lookups.
lib::DictionaryDescription levelForm(const std::string& table, const std::string& procedure,
                                     std::vector<std::string> lookups)
{
    lib::DictionaryDescription d;
    d.table = table;
    d.rightsArea = "DICT";
    d.formProcedure = procedure;
    d.lookupTables = std::move(lookups);
    d.form.title = "РУ - Перечень работ и услуг в здравоохранении";
    d.form.viewRule = lib::ViewRule::LevelOrView;
    return d;
}

rt::Record& buffer(data::TableHandle table)
{
    return data::threadTable(table.number).record();
}

// Copies a parent's key field into the new record's field of the same meaning.
void copyField(rt::Record& to, data::FieldHandle toField, data::FieldHandle fromField)
{
    to.setText(toField.index, buffer(fromField.owner()).text(fromField.index));
}

// The section's letter, upper-cased in the record and on screen; a letter outside A..Z is refused
// with a message. Returns the letter's control when refused, else 0.
long refusedLetter(lib::RecordForm& form)
{
    rt::Record& r = form.record();
    const std::string letter = rt::upperText(rt::clip(r.text(SMU0::BUKVA.index)));
    r.setText(SMU0::BUKVA.index, letter);
    const int control = form.fieldControl("SMU0:BUKVA");
    form.window().setValue(control, letter);
    if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
        return 0;
    lib::Mes("Латинские буквы A-Z!", "Ошибка");
    return control;
}

// The shown names of the levels above: each read by its key from the form's record.
lib::FormLookup sectionOf(const std::string& prefix)
{
    return {"SMU0", "SMU0:KCHAR", {{"SMU0:BUKVA", prefix + ":BUKVA"}}};
}
lib::FormLookup typeOf(const std::string& prefix)
{
    return {"SMU1", "SMU1:KNUM", {{"SMU1:BUKVA", prefix + ":BUKVA"}, {"SMU1:TYP", prefix + ":TYP"}}};
}
lib::FormLookup classOf(const std::string& prefix)
{
    return {
        "SMU2",
        "SMU2:KNUM",
        {{"SMU2:BUKVA", prefix + ":BUKVA"}, {"SMU2:TYP", prefix + ":TYP"}, {"SMU2:CLA", prefix + ":CLA"}}};
}

} // namespace

const lib::DictionaryDescription& worksSectionForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = levelForm("SMU0", "UPSMU0", {"SMU1"});
        d.form.fields = {
            {.prompt = "Раздел РУ:", .field = "SMU0:BUKVA", .picture = "@s1", .tip = "Латинские буквы A-Z"},
            {.field = "SMU0:NAME", .picture = "@s255", .beside = true},
            {"Комментарий:", "SMU0:COMM", "@s255"}};
        d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
            if (ev.number != rt::event::Accepted || ev.control != form.fieldControl("SMU0:BUKVA"))
                return false;
            if (const long refused = refusedLetter(form))
                form.SelectControl(refused);
            return true;
        };
        d.hooks.validateForm = refusedLetter;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& worksTypeForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = levelForm("SMU1", "UPSMU1", {"SMU0"});
        d.form.fields = {{.prompt = "Раздел РУ:",
                          .field = "SMU1:BUKVA",
                          .picture = "@s1",
                          .tip = "Раздел ПМУ",
                          .readOnly = true},
                         {.prompt = "Тип:", .field = "SMU1:TYP", .picture = "@n02", .kind = FieldKind::Spin},
                         {.field = "SMU1:NAME", .picture = "@s255", .beside = true},
                         {"Комментарий:", "SMU1:COMM", "@s255"}};
        d.form.numbering = {{"SMU1:KNUM", "SMU1:TYP"}};
        d.form.setParent = [](rt::Record& r) { copyField(r, SMU1::BUKVA, SMU0::BUKVA); };
        d.form.lookups = {sectionOf("SMU1")};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& worksClassForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = levelForm("SMU2", "UPSMU2", {"SMU0", "SMU1"});
        d.form.fields = {
            {.prompt = "Раздел РУ:", .field = "SMU2:BUKVA", .picture = "@s1", .readOnly = true},
            {.prompt = "Тип:",
             .field = "SMU2:TYP",
             .picture = "@n02",
             .kind = FieldKind::Spin,
             .readOnly = true},
            {.field = "SMU1:NAME", .picture = "@s255", .readOnly = true, .beside = true},
            {.prompt = "Класс:", .field = "SMU2:CLA", .picture = "@n02", .kind = FieldKind::Spin},
            {.field = "SMU2:NAME", .picture = "@s255", .beside = true},
            {"Комментарий:", "SMU2:COMM", "@s255"}};
        d.form.numbering = {{"SMU2:KNUM", "SMU2:CLA"}};
        d.form.setParent = [](rt::Record& r) {
            copyField(r, SMU2::BUKVA, SMU1::BUKVA);
            copyField(r, SMU2::TYP, SMU1::TYP);
        };
        d.form.lookups = {sectionOf("SMU2"), typeOf("SMU2")};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& worksKindForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d = levelForm("SMU3", "UPSMU3", {"SMU0", "SMU1", "SMU2"});
        d.form.fields = {
            {.prompt = "Раздел РУ:", .field = "SMU3:BUKVA", .picture = "@s1", .readOnly = true},
            {.prompt = "Тип:",
             .field = "SMU3:TYP",
             .picture = "@n02",
             .kind = FieldKind::Spin,
             .readOnly = true},
            {.field = "SMU1:NAME", .picture = "@s255", .readOnly = true, .beside = true},
            {.prompt = "Класс:",
             .field = "SMU3:CLA",
             .picture = "@n02",
             .kind = FieldKind::Spin,
             .readOnly = true},
            {.field = "SMU2:NAME", .picture = "@s255", .readOnly = true, .beside = true},
            {.prompt = "Вид:", .field = "SMU3:VID", .picture = "@n04", .kind = FieldKind::Spin},
            {.field = "SMU3:NAME", .picture = "@s255", .beside = true},
            {"Комментарий:", "SMU3:COMM", "@s255"},
            {.prompt = "УЕТ врача:", .field = "SMU3:UETVR", .picture = "@s20", .tip = "УЕТ врача:"},
            {.prompt = "УЕТ среднего медперсонала:",
             .field = "SMU3:UETMC",
             .picture = "@s20",
             .tip = "УЕТ среднего медперсонала:"},
            {.prompt = "Значение УЕТ:", .field = "SMU3:UETZN", .picture = "@s20", .tip = "Значение УЕТ:"}};
        d.form.numbering = {{"SMU3:KNUM", "SMU3:VID"}};
        // The kind's identifier, by which other tables refer to it, is made once: a retried number
        // keeps it.
        d.form.setParent = [](rt::Record& r) {
            copyField(r, SMU3::BUKVA, SMU2::BUKVA);
            copyField(r, SMU3::TYP, SMU2::TYP);
            copyField(r, SMU3::CLA, SMU2::CLA);
            r.setText(SMU3::ID.index, lib::NewID(""));
        };
        d.form.lookups = {sectionOf("SMU3"), typeOf("SMU3"), classOf("SMU3")};
        return d;
    }();
    return d;
}

} // namespace dict
