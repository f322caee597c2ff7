// The entry form UPR1REG of the state register of medical devices (R1REG): the registration data,
// the applicant, developer and maker with their addresses, the kind, risk class and sphere, the
// exclusion and the description file. A new entry is added in advance with the next number and the
// registration number "?-" in front of what it held, which OK refuses until it is replaced; a
// cancelled new entry is removed with its marks. Edited at exactly "CENTER" under the "SERT"
// right; elsewhere, and for a view, it only shows.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/coded_lookup.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace catalogue {

namespace {

using lib::FieldKind;

rt::TableCopy& tableOf(const std::string& label)
{
    return data::threadTable(data::tableNumber(label));
}

std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

// A new entry's registration number: "?-" before what it held, cut to the field's 30 characters.
void placeholderNumber(rt::Record& entry)
{
    std::string v;
    entry.text("RG:REGNUM", v);
    entry.setText("RG:REGNUM", ("?-" + std::string(rt::clip(v))).substr(0, 30));
}

// The lookups prepared by code: the sphere's code kept as a number and looked up as text, and the
// enterprises copied only into a blank name.
CodedLookup enterpriseLookup(const char* button, const std::string& name, const std::string& address)
{
    return {button, "BRAPRED",
            [name](const rt::Record& entry) {
                rt::Record& r = tableOf("APRED").record();
                r.clear();
                r.setText("APR:NAME", text(entry, name));
            },
            [name, address](rt::Record& entry) {
                if (!text(entry, name).empty())
                    return;
                const rt::Record& r = tableOf("APRED").record();
                entry.setText(name, text(r, "APR:NAME"));
                entry.setText(address, text(r, "APR:ADDR"));
            }};
}

const std::vector<CodedLookup>& codedLookups()
{
    static const std::vector<CodedLookup> lookups = {
        {"?LookupSphere", "BRR1CP",
         [](const rt::Record& entry) {
             rt::Record& r = tableOf("R1CP").record();
             r.clear();
             r.setText("CP:KOD", std::to_string(std::atol(text(entry, "RG:CP").c_str())));
         },
         [](rt::Record& entry) {
             entry.setText("RG:CP",
                           std::to_string(std::atol(text(tableOf("R1CP").record(), "CP:KOD").c_str())));
         }},
        enterpriseLookup("?LookupApplicant", "RG:NAMEZ", "RG:ADRZ"),
        enterpriseLookup("?LookupDeveloper", "RG:NAMER", "RG:ADRR"),
        enterpriseLookup("?LookupMaker", "RG:NAMEP", "RG:ADRP"),
    };
    return lookups;
}

bool entryEvent(lib::RecordForm& form, const rt::Event& ev)
{
    return runCodedLookup(form, ev, codedLookups());
}

// OK: an expiry before the registration, or without one, is refused with its message on the
// offending date; a registration number still beginning with "?" keeps the form on it silently.
long validateEntry(lib::RecordForm& form)
{
    form.takeFields();
    const rt::Record& r = form.record();
    const long expiry = std::atol(text(r, "RG:DK").c_str());
    const long registered = std::atol(text(r, "RG:DTR").c_str());
    if (expiry != 0 && registered != 0 && expiry < registered) {
        lib::Mes("Ош: Дата окончания меньше начала!");
        return form.fieldControl("RG:DK");
    }
    if (expiry != 0 && registered == 0) {
        lib::Mes("Ош: Нет даты начала!");
        return form.fieldControl("RG:DTR");
    }
    const std::string number = text(r, "RG:REGNUM");
    const std::size_t first = number.find_first_not_of(' ');
    if (first != std::string::npos && number[first] == '?')
        return form.fieldControl("RG:REGNUM");
    return 0;
}

lib::FormField entry(const char* prompt, const char* field, const char* picture)
{
    return {.prompt = prompt, .field = field, .picture = picture};
}

lib::FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

} // namespace

const lib::DictionaryDescription& registerEntryForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "R1REG";
        d.rightsArea = "SERT";
        d.formProcedure = "UPR1REG";
        d.lookupTables = {"APRED", "BB4", "BB6", "BB8", "R1CP", "R1R1", "R1R2", "S5RISK"};
        d.form.title = "Запись госреестра МИ";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            entry("Регистрационный номер:", "RG:REGNUM", "@s30"),
            entry("N взамен (нов.):", "RG:NEWNUM", "@s30"),
            entry("Дата регистрации:", "RG:DTR", "@d6.b"),
            button("?DateRegistered"),
            entry("N приказа:", "RG:NPRIKAZ", "@s30"),
            entry("Срок действия:", "RG:DK", "@d6.b"),
            button("?DateExpiry"),
            {.prompt = "Бессрочно", .field = "RG:PR", .kind = FieldKind::Check, .beside = true},
            entry("ТУ:", "RG:TU", "@s30"),
            {.prompt = "Наименование МИ:", .field = "RG:NAME", .kind = FieldKind::Text},
            {.prompt = "Наименование вида:", .field = "BB4:NAME", .picture = "@s60", .readOnly = true},
            button("?LookupKind"),
            entry("Код сферы применения:", "RG:CP", "@n2b"),
            button("?LookupSphere"),
            {.field = "CP:NAME", .picture = "@s60", .readOnly = true, .beside = true},
            entry("Класс риска:", "RG:CLRISK", "@s2"),
            button("?LookupRisk"),
            entry("Код ОКП:", "RG:OKP", "@s15"),
            entry("Страна происхождения:", "RG:CTRANA", "@s125"),
            entry("Заявитель:", "RG:NAMEZ", "@s255"),
            button("?LookupApplicant"),
            entry("Адрес заявителя:", "RG:ADRZ", "@s255"),
            entry("Разработчик:", "RG:NAMER", "@s255"),
            button("?LookupDeveloper"),
            entry("Адрес разработчика:", "RG:ADRR", "@s255"),
            entry("Изготовитель:", "RG:NAMEP", "@s255"),
            button("?LookupMaker"),
            entry("Адрес изготовителя:", "RG:ADRP", "@s255"),
            entry("Организация выдавшая документ:", "RG:ORG", "@s255"),
            {.prompt = "Исключен", .field = "RG:ISKL", .kind = FieldKind::Check},
            entry("N об искл.:", "RG:NPRIKAZI", "@s30"),
            entry("Дата исключения:", "RG:DTI", "@d6.b"),
            button("?DateExcluded"),
            entry("Комментарий:", "RG:COMM", "@s255"),
            entry("Имя файла картинки с расширением:", "RG:FILEIMG", "@s80"),
            {.prompt = "Удален", .field = "RG:DEL", .kind = FieldKind::Check},
        };
        d.form.viewHides = {"RG:DEL"};
        d.form.numbering = {{"RG:KID", "RG:ID"}};
        d.form.numbered = placeholderNumber;
        d.form.lookupRules = {
            {"?LookupRisk", "BRS5RISK", "S5RISK", {{"S5:KOD", "RG:CLRISK"}}, {{"RG:CLRISK", "S5:KOD"}}},
            {"?LookupKind", "BRBB4", "BB4", {{"BB4:V", "RG:V"}}, {{"RG:V", "BB4:V"}}},
        };
        d.form.dateButtons = {
            {"?DateRegistered", "RG:DTR"}, {"?DateExpiry", "RG:DK"}, {"?DateExcluded", "RG:DTI"}};
        // The kind's and the sphere's names, read each time the entry is shown so that they are right
        // from the first opening.
        d.form.lookups = {{"BB4", "BB4:KVID", {{"BB4:V", "RG:V"}}},
                          {"R1CP", "CP:KNUM", {{"CP:KOD", "RG:CP"}}}};
        d.hooks.formEvent = entryEvent;
        d.hooks.validateForm = validateEntry;
        return d;
    }();
    return d;
}

} // namespace catalogue
