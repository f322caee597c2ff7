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
#include "data/tables/S11OKPD.h"
#include "data/tables/S3OKP.h"
#include "data/tables/S5RISK.h"
#include "library/dictionary/dictionary.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace standards {

namespace {

using lib::FieldKind;

constexpr const char* GroupsTitle = "Редактирование файла BB4g File";

// A lookup button of the kind form: the picker called by name with GLO:REQUEST 4, the kind's values
// primed into the picker's buffer, and the chosen values copied back only on response 1.
struct KindLookup {
    const char* button;
    const char* procedure;
    void (*prime)(const rt::Record& kind);
    void (*copyBack)(rt::Record& kind);
};

void setText(data::FieldHandle to, const rt::Record& from, data::FieldHandle field)
{
    buffer(to.owner()).setText(to.index, from.text(field.index));
}

const KindLookup kindLookups[] = {
    {"?LookupReplacing", "BRABB4",
     [](const rt::Record& k) { readByNumber(ABB4::KVID, ABB4::V, long(k.integer(BB4::CODZAM.index))); },
     [](rt::Record& k) { k.setInteger(BB4::CODZAM.index, bufferNumber(ABB4::V)); }},
    {"?LookupRisk", "BRS5RISK", [](const rt::Record& k) { setText(S5RISK::KOD, k, BB4::KODRISC); },
     [](rt::Record& k) { k.setText(BB4::KODRISC.index, buffer(S5RISK::table).text(S5RISK::KOD.index)); }},
    {"?LookupOkp", "BRS3OKP", [](const rt::Record& k) { setText(S3OKP::KOD, k, BB4::OKP); },
     [](rt::Record& k) { k.setText(BB4::OKP.index, buffer(S3OKP::table).text(S3OKP::KOD.index)); }},
    {"?LookupOkpd", "BRS11OKPD", [](const rt::Record& k) { setText(S11OKPD::OKPD, k, BB4::COD1); },
     [](rt::Record& k) { k.setText(BB4::COD1.index, buffer(S11OKPD::table).text(S11OKPD::OKPD.index)); }},
    {"?LookupGroup", "TRBB4SEL",
     [](const rt::Record& k) {
         buffer(BB4P::table).setInteger(BB4P::GR.index, k.integer(BB4::GR.index));
         buffer(BB4P::table).setInteger(BB4P::PGR.index, k.integer(BB4::PGR.index));
     },
     [](rt::Record& k) {
         k.setInteger(BB4::GR.index, bufferNumber(BB4P::GR));
         k.setInteger(BB4::PGR.index, bufferNumber(BB4P::PGR));
     }},
};

// The form's own events: a lookup button, and the deleted mark enabled once the window has opened on
// a marked kind (the form restores a kind, it never marks one).
bool kindEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        if (!bufferText(BB4::DEL).empty() || lib::fieldIsSet(form.record(), BB4::DEL.index))
            w.enable(form.fieldControl("BB4:DEL"));
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    for (const KindLookup& l : kindLookups) {
        if (ev.control != w.controlNumber(l.button))
            continue;
        form.takeFields();
        l.prime(form.record());
        if (callWith(l.procedure, lib::request::Select) == 1)
            l.copyBack(form.record());
        form.showRecord();
        w.select(ev.control);
        return true;
    }
    return false;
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
            lookupButton("?LookupReplacing"),
            {"Описание вида:", "BB4:DESC", "", FieldKind::Text},
        };
        d.form.numbering = {{"BB4:KVID", "BB4:V"}};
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
