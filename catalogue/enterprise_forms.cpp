// The forms of what belongs to an enterprise: its licences UPP1LIZ with their suspensions UPP1LIZD,
// its description files UPP2IMAGE and its yearly turnover UPP4GOBOROT. All are edited under the
// "SERT" right at exactly "CENTER"; elsewhere they only show, the suspensions of a licence included.
#include "catalogue/catalogue_procedures.h"

#include "library/descriptions/description_field.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace catalogue {

namespace {

using lib::FieldKind;

// The field's text, clipped, so that a blank field compares as an empty string. firstBlank and
// number both rely on this.
std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

// Goes through the text, so a blank field gives 0 and "15" gives 15; atol stops at the first
// character that is no digit. Callers take 0 as "not filled in".
long number(const rt::Record& r, const std::string& field)
{
    return std::atol(text(r, field).c_str());
}

// A small button standing beside the field declared before it. It carries no action of its own:
// the form finds that by the name, in dateButtons or, as for "?BVD", in lookupRules, so the name
// here and the name there must stay the same.
lib::FormField dateButton(const char* name, const std::string& group = {})
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true, .group = group};
}

// A captioned button known to the rest of the description by its name only. The suspension buttons
// are named again in childLists and in the form's event hook, so a renamed button has to be
// renamed there too.
lib::FormField button(const char* caption, const char* name, bool beside, const std::string& group = {})
{
    return {.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = beside, .group = group};
}

// The enterprise's name on top, read by the number the record holds.
lib::FormLookup enterpriseOf(const char* field)
{
    // The pair gives the key's component first and the form's own field second: for a licence
    // P1P:SYSPR is filled from P1L:SYSPR before P1PRED is read.
    return {"P1PRED", "P1P:KSYSPR", {{"P1P:SYSPR", field}}};
}

lib::FormField enterpriseName(const std::string& prompt = {})
{
    // Read only because the name belongs to P1PRED, not to the table the form writes.
    return {.prompt = prompt, .field = "P1P:NAME", .picture = "@s125", .readOnly = true};
}

// A period whose end lies before its start: the message, and the form stays on the end.
long reversedPeriod(lib::RecordForm& form, const std::string& start, const std::string& end)
{
    // Works on the record, not on the controls, so the caller must have run takeFields first.
    const rt::Record& r = form.record();
    const long from = number(r, start), to = number(r, end);
    // A date not filled in cannot be compared, so a period open at either end passes here, and
    // whether the date may be missing is left to firstBlank. Equal dates pass too: from 100 to 100
    // is accepted, from 100 to 99 is refused. 0 means no objection, otherwise the result is the
    // control to stay on.
    if (from == 0 || to == 0 || to >= from)
        return 0;
    lib::Mes("Ош: Дата окончания меньше начала!");
    return form.fieldControl(end);
}

// The first of the fields left blank (or 0): the form stays on it.
long firstBlank(lib::RecordForm& form, std::initializer_list<const char*> fields)
{
    // The order of the list decides which field is reported when several are blank, so callers
    // name the fields in the order they stand on the form.
    for (const char* field : fields) {
        const std::string v = text(form.record(), field);
        // Numbers and dates come as text too, and an unset one may read "0". The price is that a
        // real 0 also counts as blank in a required field.
        if (v.empty() || v == "0")
            return form.fieldControl(field);
    }
    return 0;
}

} // namespace

// The description is built on the first call and kept for the life of the program; later calls
// return the same object. It ties three things together by name: the controls in fields, the rules
// that act on them, and the hooks that run on events and before saving.
const lib::DictionaryDescription& licenceForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P1LIZ";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP1LIZ";
        d.lookupTables = {"P1LIZD", "P1PRED", "S4VIDDOC"};
        d.form.title = "Лицензия";
        d.form.viewRule = lib::ViewRule::Level;
        d.form.groups = {{"?TAB1", "Лицензия", "?SHEET1"}, {"?TAB2", "Содержание", "?SHEET1"}};
        // The fields carrying this name stand on the first tab; only the text P1L:MES goes to the
        // second, and the enterprise's name, without a group, stands outside both.
        const std::string t1 = "?TAB1";
        d.form.fields = {
            enterpriseName(),
            {.prompt = "Организация выдавшая документ:", .field = "P1L:ORG", .picture = "@s100", .group = t1},
            {.prompt = "Регистрационный номер:", .field = "P1L:REGNOM", .picture = "@s50", .group = t1},
            {.prompt = "Вид документа:",
             .field = "P1L:VID",
             .picture = "@s16",
             .readOnly = true,
             .group = t1},
            dateButton("?BVD", t1),
            {.field = "S41:NAME", .picture = "@s120", .readOnly = true, .beside = true, .group = t1},
            {.prompt = "Дата выдачи:",
             .field = "P1L:DATLIC",
             .picture = "@d6.b",
             .readOnly = true,
             .group = t1},
            dateButton("?BUTTON3", t1),
            {.prompt = "Срок действия:",
             .field = "P1L:DATENDLIC",
             .picture = "@d6.b",
             .readOnly = true,
             .group = t1},
            dateButton("?BUTTON4", t1),
            {.prompt = "Приостановки:",
             .kind = FieldKind::List,
             .name = "?Q:BR",
             .group = t1,
             .columns = {"Дата приостановки", "Дата возобновления", "Основание"}},
            button("Добавить", "?BINS", false, t1),
            button("Изменить", "?BCHAN", true, t1),
            button("Удалить", "?BDEL", true, t1),
            {.prompt = "Сведения о регистрации в реестрах:",
             .field = "P1L:REES",
             .picture = "@s100",
             .group = t1},
            {.prompt = "Основание:", .field = "P1L:OCN", .picture = "@s100", .group = t1},
            {.prompt = "Дата аннулирования:",
             .field = "P1L:DATAN",
             .picture = "@d6.b",
             .readOnly = true,
             .group = t1},
            dateButton("?BUTTON5", t1),
            {.field = "P1L:MES", .kind = FieldKind::Text, .group = "?TAB2"},
        };
        // The button calls BRS4VIDDOC over S4VIDDOC. Both pairs name the receiving field first:
        // the record's kind goes into S41:KOD before the call, and the chosen S41:KOD comes back
        // into P1L:VID. The field itself is read only, so this button is how the user changes it.
        d.form.lookupRules = {
            {"?BVD", "BRS4VIDDOC", "S4VIDDOC", {{"S41:KOD", "P1L:VID"}}, {{"P1L:VID", "S41:KOD"}}}};
        // The three date fields are read only and are filled through these buttons.
        d.form.dateButtons = {
            {"?BUTTON3", "P1L:DATLIC"}, {"?BUTTON4", "P1L:DATENDLIC"}, {"?BUTTON5", "P1L:DATAN"}};
        // A new licence takes its enterprise from the P1PRED buffer, so whoever calls the form for
        // an insert must have read the enterprise there first. The kind starts as the literal text
        // "1", not as a copy of a field.
        d.form.insertDefaults = {{"P1L:SYSPR", "P1P:SYSPR"}, {"P1L:VID", "1", lib::InsertValue::Text}};
        // The second lookup brings S41:NAME, shown beside the kind's code, from the code the
        // record holds.
        d.form.lookups = {enterpriseOf("P1L:SYSPR"), {"S4VIDDOC", "S41:KKOD", {{"S41:KOD", "P1L:VID"}}}};
        // A suspension belongs to its licence by three values together: enterprise, date of issue
        // and registration number. suspensionForm fills the same three into a new suspension, and
        // without any one of them the record would fall outside this range and not appear in the
        // list.
        d.form.childLists = {
            {.list = "?Q:BR",
             .table = "P1LIZD",
             .key = "P1LD:KSYSPR",
             .range = {{"P1LD:SYSPR", "P1L:SYSPR"},
                       {"P1LD:DATLIC", "P1L:DATLIC"},
                       {"P1LD:REGNOM", "P1L:REGNOM"}},
             .columns = {{"P1LD:DATP", "@d6.b"}, {"P1LD:DATAN", "@d6.b"}, {"P1LD:OCN", "@s100"}},
             .form = "UPP1LIZD",
             .insert = "?BINS",
             .change = "?BCHAN",
             .erase = "?BDEL"}};
        // A new licence has no suspensions yet: their buttons stand only for a recorded one.
        d.hooks.formEvent = [](lib::RecordForm& form, const rt::Event& ev) {
            // The controls are found by name once the window is opened, and only for an insert; on
            // a change the buttons keep their usual state.
            if (ev.number == rt::event::OpenWindow && form.ORQ == lib::request::Insert)
                for (const char* name : {"?BINS", "?BCHAN", "?BDEL"})
                    form.window().hide(form.window().controlNumber(name));
            return false;
        };
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            // The checks below read the record, so what was typed has to be moved into it first.
            form.takeFields();
            // The order of the two checks matters little for blank dates: a missing date passes
            // the period check and is then caught as blank. The date of annulment is in neither
            // check and may stay empty.
            if (const long end = reversedPeriod(form, "P1L:DATLIC", "P1L:DATENDLIC"))
                return end;
            return firstBlank(form, {"P1L:REGNOM", "P1L:DATLIC", "P1L:DATENDLIC"});
        };
        return d;
    }();
    return d;
}

// Opened from the licence form's list of suspensions. It shows no field for the licence itself;
// the link to it is set by the insert defaults alone.
const lib::DictionaryDescription& suspensionForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P1LIZD";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP1LIZD";
        d.lookupTables = {"P1LIZ"};
        d.form.title = "Приостановка лицензии";
        // Catalogue tables are written at exactly "CENTER" only, the suspensions as their licence.
        d.form.viewRule = lib::ViewRule::Level;
        d.form.fields = {
            {.prompt = "Дата приостановки:", .field = "P1LD:DATP", .picture = "@d6.b", .readOnly = true},
            dateButton("?BUTTON3"),
            {.prompt = "Дата возобновления:", .field = "P1LD:DATAN", .picture = "@d6.b", .readOnly = true},
            dateButton("?BUTTON4"),
            {.prompt = "Основание:", .field = "P1LD:OCN", .picture = "@s100"},
        };
        d.form.dateButtons = {{"?BUTTON3", "P1LD:DATP"}, {"?BUTTON4", "P1LD:DATAN"}};
        // Copied from the P1LIZ buffer, which must hold the licence the suspension is for. They
        // are the fields the licence form's list is ranged by.
        d.form.insertDefaults = {
            {"P1LD:SYSPR", "P1L:SYSPR"}, {"P1LD:DATLIC", "P1L:DATLIC"}, {"P1LD:REGNOM", "P1L:REGNOM"}};
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            form.takeFields();
            if (const long end = reversedPeriod(form, "P1LD:DATP", "P1LD:DATAN"))
                return end;
            // The date of renewal is not required: a suspension still in force has none, and with
            // 0 there the period check passes as well.
            return firstBlank(form, {"P1LD:DATP", "P1LD:OCN"});
        };
        return d;
    }();
    return d;
}

namespace {

// The names are shared by the field list, viewHides and the event handler, which find the controls
// through them.
constexpr const char* FileButton = "?BUTTON3";
constexpr const char* FolderText = "?PATHIMAGE";

// The file button: a file picked under the descriptions folder, stored by its name there.
bool imageEvent(lib::RecordForm& form, const rt::Event& ev)
{
    // The width equals the "@s80" picture of P2I:FILENAME.
    return lib::descriptionFileEvent(
        form, ev, {.field = "P2I:FILENAME", .button = FileButton, .folderText = FolderText, .width = 80});
}

} // namespace

// The file name is read only and set through the file button, whose work imageEvent hands to the
// shared description-file handler; the label named by FolderText is handed over with it.
const lib::DictionaryDescription& descriptionFileForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P2IMAGE";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP2IMAGE";
        d.lookupTables = {"P1PRED"};
        d.form.title = "Описание предприятия";
        d.form.viewRule = lib::ViewRule::Level;
        d.form.fields = {enterpriseName(),
                         {.prompt = "П/П:",
                          .field = "P2I:ID",
                          .picture = "@n5",
                          .kind = FieldKind::Spin,
                          .low = 1,
                          .high = 99999},
                         {.prompt = "Название:", .field = "P2I:NAME", .picture = "@s100"},
                         {.prompt = "Путь к описаниям:", .kind = FieldKind::Label},
                         {.prompt = " ", .kind = FieldKind::Label, .name = FolderText, .beside = true},
                         {.prompt = "Имя файла:",
                          .field = "P2I:FILENAME",
                          .picture = "@s80",
                          .tip = "Имя файла картинки с раширением",
                          .readOnly = true},
                         {.prompt = "...", .kind = FieldKind::Button, .name = FileButton, .beside = true}};
        // When the form only shows, the button is hidden, since picking a file would change the
        // record.
        d.form.viewHides = {FileButton};
        d.form.insertDefaults = {{"P2I:SYSPR", "P1P:SYSPR"}};
        // The number is given along P2I:KNUM, the key by which the enterprise's list of files is
        // ranged and ordered.
        d.form.numbering = {{"P2I:KNUM", "P2I:ID"}};
        d.form.lookups = {enterpriseOf("P2I:SYSPR")};
        d.hooks.formEvent = imageEvent;
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            form.takeFields();
            return firstBlank(form, {"P2I:NAME", "P2I:FILENAME"});
        };
        return d;
    }();
    return d;
}

// Unlike the other forms here it has no buttons of its own and its view rule is LevelOrView. The
// enterprise is again taken from the P1PRED buffer on insert.
const lib::DictionaryDescription& turnoverForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P4GOBOROT";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP4GOBOROT";
        d.lookupTables = {"P1PRED"};
        d.form.title = "Годовой оборот";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            enterpriseName("Предприятие:"),
            {.prompt = "Год:",
             .field = "GOBR:GOD",
             .picture = "@n4b",
             .kind = FieldKind::Spin,
             .low = 0,
             .high = 9999},
            {.prompt = "Оборот [руб]:", .field = "GOBR:OB", .picture = "@n_12"},
            {.prompt = "Из них по медицинским изделиям [руб]:", .field = "GOBR:OBMT", .picture = "@n_12"},
            {.prompt = "Количество работающих:", .field = "GOBR:RAB", .picture = "@n_9"},
            {.prompt = "Из них занятых в производстве МИ:", .field = "GOBR:RABMT", .picture = "@n_9"}};
        // The year of a new record is supplied by InsertValue::Year, so the empty source text is
        // not a field name.
        d.form.insertDefaults = {{"GOBR:SYSPR", "P1P:SYSPR"}, {"GOBR:GOD", "", lib::InsertValue::Year}};
        d.form.lookups = {enterpriseOf("GOBR:SYSPR")};
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            form.takeFields();
            // A turnover of 0 is refused like a blank one, and so is the year 0 although the spin
            // goes down to it. The turnover on medical devices and both head counts may stay
            // empty.
            return firstBlank(form, {"GOBR:GOD", "GOBR:OB"});
        };
        return d;
    }();
    return d;
}

} // namespace catalogue
