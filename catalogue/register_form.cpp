// The entry form UPR1REG of the state register of medical devices (R1REG): the registration data,
// the applicant, developer and maker with their addresses, the kind, risk class and sphere, the
// exclusion and the description file. A new entry is added in advance with the next number and the
// registration number "?-" in front of what it held, which OK refuses until it is replaced; a
// cancelled new entry is removed with its marks. Beside the fields stand two lists of codes, the
// functional purposes (BB8) and the areas of application (BB6), marked where the entry's link record
// (R1R1, R1R2) exists; their "Отметить" boxes write a mark at once, whatever OK or Cancel do later.
// Edited at exactly "CENTER" under the "SERT" right; elsewhere, and for a view, it only shows.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/coded_lookup.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/BB6.h"
#include "data/tables/BB8.h"
#include "data/tables/R1R1.h"
#include "data/tables/R1R2.h"
#include "data/tables/R1REG.h"
#include "library/browse/view_browse.h"
#include "library/descriptions/description_field.h"
#include "library/descriptions/description_files.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/mark_list.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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
    entry.setText("RG:REGNUM", rt::firstChars("?-" + std::string(rt::clip(v)), 30));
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

namespace control {
constexpr const char* Purposes = "?Q:BR";
constexpr const char* MarkPurpose = "?MarkPurpose";
constexpr const char* AreaOrder = "?AreaOrder";
constexpr const char* Areas = "?Q:BR:1";
constexpr const char* MarkArea = "?MarkArea";
constexpr const char* AreaLocator = "?AreaLocator";
constexpr const char* PickFile = "?PickFile";
constexpr const char* ShowFile = "?ShowFile";
} // namespace control

constexpr int Silver = 0xC0C0C0; // RGB 192, 192, 192

long entryNumber(const rt::Record& entry)
{
    return long(entry.integer(R1REG::ID.index));
}

// A list of codes beside the entry, each row marked while the entry's link to its code exists. The
// box "Отметить" beside it shows the selected row's mark and, pressed, adds or removes that link at
// once, then shows the mark as stored.
class CodeMarks final : public lib::MarkedList {
public:
    CodeMarks(rt::Window& w, rt::TableCopy& codes, lib::BrowseDescription bd, lib::MarkListDescription marks,
              int box, std::function<void(lib::BrowseRow&)> style = {})
        : MarkedList(w, codes, std::move(bd), std::move(marks)), box_(box), style_(std::move(style))
    {
    }

    // Every event of the form; true when it was the box's.
    bool take(const rt::Event& ev)
    {
        if (ev.number == rt::event::Accepted && ev.control == box_) {
            marks().toggle();
            showMark();
            return true;
        }
        if (TakeEvent(ev) == 1 || ev.number == rt::event::OpenWindow)
            showMark();
        return false;
    }

protected:
    void styleRow(lib::BrowseRow& row) override
    {
        if (style_)
            style_(row);
    }

private:
    void showMark()
    {
        const bool marked = !rows().empty() && FetchSelected() && marks().read();
        window().setValue(box_, marked ? "1" : "0");
    }

    int box_;
    std::function<void(lib::BrowseRow&)> style_;
};

// The marks of one link table: the entry's number and the code of the list's current row.
lib::MarkListDescription entryMarks(const lib::RecordForm& form, const char* linkTable, const char* linkKey,
                                    int linkEntry, int linkCode, const rt::Record& code, int codeField,
                                    data::TableHandle table)
{
    return {.linkTable = linkTable,
            .linkKey = linkKey,
            .setLink =
                [&form, linkEntry, linkCode, &code, codeField](rt::Record& link) {
                    link.setInteger(linkEntry, entryNumber(form.record()));
                    link.setInteger(linkCode, code.integer(codeField));
                },
            .erase = [table] { return data::RIDelete(table); }};
}

// A code written with at least two digits: 5 is "05".
std::string twoDigits(long code)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02ld", code);
    return buffer;
}

class EntryForm final : public lib::DictionaryForm {
public:
    EntryForm() : DictionaryForm(registerEntryForm()) {}

protected:
    void build(rt::Window& w) override
    {
        DictionaryForm::build(w);
        rt::TableCopy& purposes = tableOf("BB8");
        rt::TableCopy& areas = tableOf("BB6");
        const rt::Record& purpose = purposes.record();
        const rt::Record& area = areas.record();
        const rt::Record& purposeLink = tableOf("R1R1").record();
        const rt::Record& areaLink = tableOf("R1R2").record();
        auto none = [] { return std::string(); };

        // The functional purposes: one order by code, group rows (10, 20 ...) outermost on silver.
        lib::BrowseDescription p;
        p.list = w.addList({"", "Функциональное назначение", "Код функционального назначения", "",
                            "Функциональное назначение"},
                           control::Purposes);
        w.setColumnHidden(p.list, 4, true);
        const int markPurpose = w.addCheck("Отметить", control::MarkPurpose);
        p.columns = {{-1, "", -1, none},
                     {-1, "", -1,
                      [&purpose] {
                          return twoDigits(long(purpose.integer(BB8::NUM.index))) + " " +
                                 lib::clipped(purpose, BB8::NAME.index);
                      }},
                     {BB8::NUM.index, "@n_5"},
                     {-1, "", -1,
                      [&purposeLink] {
                          const long n = long(purposeLink.integer(R1R1::NUM.index));
                          return n ? std::to_string(n) : std::string();
                      }},
                     {BB8::NAME.index, "@s100"}};
        p.orders = {lib::BrowseOrder(BB8::KNUM.index)};
        p.noUpdate = 1;
        p.popupUpdates = false;
        purposes_ =
            std::make_unique<CodeMarks>(w, purposes, p,
                                        entryMarks(*this, "R1R1", "R1:KSYS", R1R1::ID.index, R1R1::NUM.index,
                                                   purpose, BB8::NUM.index, R1R1::table),
                                        markPurpose, [&purpose](lib::BrowseRow& row) {
                                            const std::string code =
                                                twoDigits(long(purpose.integer(BB8::NUM.index)));
                                            rt::Window::CellStyle& s = row.style(2);
                                            if (code.size() > 1 && code[1] == '0') {
                                                s.background = Silver;
                                                s.level = 0;
                                            } else {
                                                s.level = 1;
                                            }
                                        });

        // The areas of application: by code or by name through the tabs, with the typed locator.
        lib::BrowseDescription a;
        const int sheet = w.addSheet(control::AreaOrder);
        w.addTab(sheet, "По коду", "?AreaByCode");
        w.addTab(sheet, "По наименованию", "?AreaByName");
        a.list = w.addList({"", "Код области применения", "Область применения", ""}, control::Areas);
        w.setColumnHidden(a.list, 4, true);
        const int markArea = w.addCheck("Отметить", control::MarkArea);
        w.sameLine();
        a.locatorControl = w.addLabel("", control::AreaLocator);
        a.columns = {{-1, "", -1, none},
                     {BB6::NUM.index, "@n03"},
                     {BB6::NAME.index, "@s100"},
                     {-1, "", -1, [&areaLink] {
                          const long n = long(areaLink.integer(R1R2::NUM.index));
                          return n ? std::to_string(n) : std::string();
                      }}};
        a.orders = {lib::BrowseOrder(BB6::KNUM.index, BB6::NUM.index),
                    lib::BrowseOrder(BB6::KNAME.index, BB6::NAME.index)};
        a.noUpdate = 1;
        a.popupUpdates = false;
        areas_ = std::make_unique<CodeMarks>(w, areas, a,
                                             entryMarks(*this, "R1R2", "R2:KSYS", R1R2::ID.index,
                                                        R1R2::NUM.index, area, BB6::NUM.index, R1R2::table),
                                             markArea);
        sheet_ = sheet;
    }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number == rt::event::NewSelection && ev.control == sheet_) {
            areas_->SetSortOrder(window().choice(sheet_));
            window().select(areas_->description().list);
            return true;
        }
        if (purposes_->take(ev) || areas_->take(ev))
            return true;
        if (lib::descriptionFileEvent(*this, ev,
                                      {.field = "RG:FILEIMG",
                                       .button = control::PickFile,
                                       .width = 80,
                                       .folderOnSecondLine = true}))
            return true;
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            rt::Window& w = window();
            if (ev.control == w.controlNumber(control::ShowFile)) {
                takeFields();
                lib::ShowDescriptionFile(glo::process().PATHIMAGE, text(record(), "RG:FILEIMG"));
                return true;
            }
        }
        return DictionaryForm::takeEvent(ev);
    }

private:
    int sheet_ = 0;
    std::unique_ptr<CodeMarks> purposes_, areas_;
};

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
            button(control::PickFile),
            {.prompt = "Показать", .kind = FieldKind::Button, .name = control::ShowFile, .beside = true},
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
        d.form.directWrites = {control::MarkPurpose, control::MarkArea};
        d.hooks.formEvent = entryEvent;
        d.hooks.form = [] { EntryForm().run(); };
        d.hooks.validateForm = validateEntry;
        return d;
    }();
    return d;
}

} // namespace catalogue
