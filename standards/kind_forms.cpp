// The record forms of the device kinds' reference data, edited at the centre only under the "DICT"
// right: a kind (UPBB4, BB4) with its names, codes, flags and the lookups of its replacing kind, risk
// class, classifier codes and subgroup; a group of kinds (UPBB4G, BB4G) and a subgroup inside a
// group (UPBB4P, BB4P). Each numbers a new record before it shows (the last number plus 1) and adds it
// at once; away from exactly "CENTER", and for a view request, it only shows its record.
#include "standards/standards_procedures.h"

#include "standards/kind_windows.h"

#include "data/tables/ABB4.h"
#include "data/tables/BB4.h"
#include "data/tables/BB4G.h"
#include "data/tables/BB4P.h"
#include "library/dictionary/dictionary.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace standards {

namespace {

using lib::FieldKind;

constexpr const char* GroupsTitle = "Редактирование файла BB4g File";

// The replacing kind is picked through the alias ABB4, whose list opens on the record of the present
// replacing kind: its record is read by its code first (cleared, keeping the code, when there is
// none); the choice is copied back only on response 1. The other lookups are the form's lookup rules.
constexpr const char* ReplacingButton = "?LookupReplacing";

void lookUpReplacing(lib::RecordForm& form)
{
    form.takeFields();
    rt::Record& kind = form.record();
    readByNumber(ABB4::KVID, ABB4::V, long(kind.integer(BB4::CODZAM.index)));
    if (callWith("BRABB4", lib::request::Select) == 1)
        kind.setInteger(BB4::CODZAM.index, bufferNumber(ABB4::V));
    form.showRecord();
}

// The form's own events: the replacing kind's lookup, and the deleted mark enabled once the window
// has opened on a marked kind (the form restores a kind, it never marks one).
bool kindEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        if (!bufferText(BB4::DEL).empty() || lib::fieldIsSet(form.record(), BB4::DEL.index))
            w.enable(form.fieldControl("BB4:DEL"));
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0 || ev.control != w.controlNumber(ReplacingButton))
        return false;
    lookUpReplacing(form);
    w.select(ev.control);
    return true;
}

lib::FormField lookupButton(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

lib::FormField shownName(const char* field)
{
    return {.field = field, .picture = "@s60", .readOnly = true, .beside = true};
}

lib::FormField flag(const char* caption, const char* field)
{
    return {.prompt = caption, .field = field, .kind = FieldKind::Check, .on = "1", .off = "0"};
}

} // namespace

const lib::DictionaryDescription& kindForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB4";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB4";
        d.lookupTables = {"ABB4", "BB4G", "BB4P", "S11OKPD", "S3OKP", "S5RISK"};
        d.form.title = "Редактирование файла BB4 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            {"Наименование вида:", "BB4:NAME", "@s255"},
            flag("Признак полноты учета", "BB4:PRMI"),
            flag("Признак средства измерения", "BB4:SIMN"),
            flag("Признак общего назначения", "BB4:PROB"),
            {"Name:", "BB4:ENAME", "@s255"},
            {"Код ECRI:", "BB4:COD", "@s30"},
            {.prompt = "Удален", .field = "BB4:DEL", .kind = FieldKind::Check, .disabled = true},
            {"Степень риска:", "BB4:KODRISC", "@s4"},
            lookupButton("?LookupRisk"),
            shownName("S5:NAME"),
            {"Код по ОКП:", "BB4:OKP", "@s6"},
            lookupButton("?LookupOkp"),
            shownName("S3:NAME"),
            {"Комментарий:", "BB4:COMM", "@s255"},
            {.prompt = "Группа", .field = "BB4:GR", .picture = "@n4", .readOnly = true},
            lookupButton("?LookupGroup"),
            shownName("BB4G:NAME"),
            {.prompt = "Подгруппа", .field = "BB4:PGR", .picture = "@n4", .readOnly = true},
            shownName("BB4P:NAME"),
            {"Общепринятый термин:", "BB4:TERM", "@s255"},
            {"Adopted Term:", "BB4:ETERM", "@s255"},
            {"Шаблон:", "BB4:TEMPL", "@s255"},
            {"Template Term:", "BB4:ETEMPL", "@s255"},
            {"Синоним:", "BB4:SYNONYM", "@s255"},
            {"Synonym Term:", "BB4:ESYNONYM", "@s255"},
            {"Код GMDN:", "BB4:GMDN", "@s30"},
            {"Код ОКПД:", "BB4:COD1", "@s30"},
            lookupButton("?LookupOkpd"),
            {"Код замены:", "BB4:CODZAM", "@n6"},
            lookupButton(ReplacingButton),
            {"Описание вида:", "BB4:DESC", "", FieldKind::Text},
        };
        d.form.numbering = {{"BB4:KVID", "BB4:V"}};
        d.form.lookupRules = {
            {"?LookupRisk", "BRS5RISK", "S5RISK", {{"S5:KOD", "BB4:KODRISC"}}, {{"BB4:KODRISC", "S5:KOD"}}},
            {"?LookupOkp", "BRS3OKP", "S3OKP", {{"S3:KOD", "BB4:OKP"}}, {{"BB4:OKP", "S3:KOD"}}},
            {"?LookupOkpd",
             "BRS11OKPD",
             "S11OKPD",
             {{"S11V1:OKPD", "BB4:COD1"}},
             {{"BB4:COD1", "S11V1:OKPD"}}},
            {"?LookupGroup",
             "TRBB4SEL",
             "BB4P",
             {{"BB4P:GR", "BB4:GR"}, {"BB4P:PGR", "BB4:PGR"}},
             {{"BB4:GR", "BB4P:GR"}, {"BB4:PGR", "BB4P:PGR"}}}};
        // The names shown beside the codes, read each time the record is shown.
        d.form.lookups = {{"BB4P", "BB4P:KGR", {{"BB4P:GR", "BB4:GR"}, {"BB4P:PGR", "BB4:PGR"}}},
                          {"BB4G", "BB4G:KGR", {{"BB4G:GR", "BB4:GR"}}},
                          {"S5RISK", "S5:KNUM", {{"S5:KOD", "BB4:KODRISC"}}},
                          {"S3OKP", "S3:KKOD", {{"S3:KOD", "BB4:OKP"}}}};
        d.hooks.formEvent = kindEvent;
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& groupForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB4G";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB4G";
        d.form.title = GroupsTitle;
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {{"Группа:", "BB4G:GR", "@n4"}, {"Наименование группы видов:", "BB4G:NAME", "@s255"}};
        d.form.numbering = {{"BB4G:KGR", "BB4G:GR"}};
        return d;
    }();
    return d;
}

const lib::DictionaryDescription& subgroupForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB4P";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB4P";
        d.lookupTables = {"BB4G"};
        d.form.title = GroupsTitle;
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {{"Группа:", "BB4P:GR", "@n4"},
                         {"Подгруппа:", "BB4P:PGR", "@n4"},
                         {"Наименование группы видов:", "BB4P:NAME", "@s255"}};
        // A new subgroup is numbered inside the group standing in the BB4G buffer.
        d.form.numbering = {{"BB4P:KGR", "BB4P:PGR"}};
        d.form.setParent = [](rt::Record& r) { r.setInteger(BB4P::GR.index, bufferNumber(BB4G::GR)); };
        return d;
    }();
    return d;
}

} // namespace standards
