// The product models of the catalogue: the card UPR1PROD over R1PROD and its twin UPAPROD1 over the
// alias APROD (so that a window holding a product in R1PROD, the card itself included, can edit
// another), and the selection list BRAPROD1 "Выбрать изделие" of the products not marked deleted.
// The card is edited at exactly "CENTER" under the "SERT" right; elsewhere, and for a view, it only
// shows.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/coded_lookup.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "library/memtables/memory_table.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>

namespace catalogue {

namespace {

using lib::FieldKind;

constexpr int Red = 255; // RGB 255, 0, 0

std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

bool isSet(const rt::Record& r, const std::string& field)
{
    const std::string v = text(r, field);
    return !v.empty() && v != "0";
}

// The report engine's first memory table moved into the second while the register of medical
// devices is open, and back afterwards, so that the register's own searches leave it as it was.
class ParkedMemory {
public:
    ParkedMemory() { move(lib::memoryTable(0), lib::memoryTable(1)); }
    ~ParkedMemory() { move(lib::memoryTable(1), lib::memoryTable(0)); }
    ParkedMemory(const ParkedMemory&) = delete;
    ParkedMemory& operator=(const ParkedMemory&) = delete;

private:
    static void move(lib::MemoryTable& from, lib::MemoryTable& to)
    {
        to.clear();
        for (std::size_t i = 0; i < from.size(); ++i)
            to.append(from.row(i));
        from.clear();
    }
};

// The registration number's lookup, the one that parks the memory table around its call.
CodedLookup registrationLookup(const std::string& p)
{
    return {"?BRegnum", "BRR1REG",
            [p](const rt::Record& card) {
                rt::Record& r = data::threadTable(data::tableNumber("R1REG")).record();
                r.clear();
                r.setText("RG:REGNUM", text(card, p + ":REGNUM"));
            },
            [p](rt::Record& card) {
                card.setText(p + ":REGNUM",
                             text(data::threadTable(data::tableNumber("R1REG")).record(), "RG:REGNUM"));
            }};
}

// "N" and the product's number for a blank OKP code, once the record is primed and numbered. The
// record copy was taken before, so a change then counts as changed and OK writes the code.
void defaultOkp(lib::RecordForm& form, const std::string& p)
{
    rt::Record& r = form.record();
    if (!text(r, p + ":OKP").empty())
        return;
    r.setText(p + ":OKP", "N" + std::to_string(std::atol(text(r, p + ":SYSMT").c_str())));
    form.showRecord();
}

// The measuring-instrument group follows its mark, the verification interval (with its prompt and
// unit) the periodic verification; values stay as they are.
void followMarks(lib::RecordForm& form, const std::string& p)
{
    rt::Window& w = form.window();
    const rt::Record& r = form.record();
    const int group = form.groupControl("?Measuring");
    isSet(r, p + ":SIMN") ? w.enable(group) : w.disable(group);
    const bool periodic = isSet(r, p + ":VPOV");
    for (int control : {form.fieldControl(p + ":PERIODP"), w.controlNumber("?" + p + ":PERIODP:PROMPT"),
                        w.controlNumber("?PeriodpUnit")})
        periodic ? w.enable(control) : w.disable(control);
}

bool cardEvent(lib::RecordForm& form, const rt::Event& ev, const std::string& p)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        defaultOkp(form, p);
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    if (ev.control == w.controlNumber("?BRegnum")) {
        ParkedMemory parked;
        return runCodedLookup(form, ev, {registrationLookup(p)});
    }
    if (ev.control == form.fieldControl(p + ":SIMN") || ev.control == form.fieldControl(p + ":VPOV")) {
        form.refresh();
        return true;
    }
    return false;
}

// OK stamps the day and the user; the write then follows only when the record differs from its
// copy, so an unchanged OK by the same user on the same day writes nothing.
long stampCard(lib::RecordForm& form, const std::string& p)
{
    form.takeFields();
    rt::Record& r = form.record();
    r.setText(p + ":DAT", std::to_string(rt::today()));
    r.setText(p + ":USERID", glo::currentUser().USERID);
    return 0;
}

lib::FormField button(const char* name, const std::string& group = {})
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true, .group = group};
}

lib::FormField label(const char* caption, const char* name, bool beside, const std::string& group = {})
{
    return {.prompt = caption, .kind = FieldKind::Label, .name = name, .beside = beside, .group = group};
}

lib::FormField entry(const char* prompt, const std::string& field, const char* picture,
                     const std::string& group = {})
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = group};
}

lib::DictionaryDescription productCard(bool twin)
{
    const std::string p = twin ? "AP" : "PRO";
    auto f = [&p](const char* name) { return p + ":" + name; };
    const std::string service = "?TabService", measuring = "?Measuring", description = "?TabDescription";
    lib::DictionaryDescription d;
    d.table = twin ? "APROD" : "R1PROD";
    d.rightsArea = "SERT";
    d.formProcedure = twin ? "UPAPROD1" : "UPR1PROD";
    // The twin opens R1PROD too, leaving its buffer alone: the alias's integrity routines work on
    // the table's file, which must be open for their transaction.
    d.lookupTables =
        twin ? std::vector<std::string>{"APRED", "R1PROD", "R1REG", "S7ED", "SVIZ"}
             : std::vector<std::string>{"APRED", "APROD", "R1REG", "S7ED", "SVIZ", "ZGUSER", "ZUSER"};
    d.form.title = "Изделие";
    d.form.viewRule = lib::ViewRule::LevelOrView;
    d.form.groups = {{.name = service, .caption = "Обслуживание", .sheet = "?Sheet"},
                     {.name = measuring, .caption = "  Для средств измерений ", .within = service},
                     {.name = description, .caption = "Описание изделия", .sheet = "?Sheet"}};
    auto& fields = d.form.fields;
    fields = {
        entry("Код ОКП:", f("OKP"), "@s15"),
        entry("Код ТНВЭД:", f("TNVD"), "@s12"),
        {.prompt = "Отметка средства измерения", .field = f("SIMN"), .kind = FieldKind::Check, .off = "0"},
        {.prompt = "Признак полноты учета", .field = f("PINV"), .kind = FieldKind::Check, .off = "0"},
        entry("Наименование ИМТ:", f("NAME"), "@s200"),
        entry("Марка:", f("LNAME"), "@s50"),
        entry("Исполнение:", f("MOD"), "@s50"),
        entry("Name:", f("ENAME"), "@s200"),
        // The twin's entry is narrower than the field; a stored model is kept whole all the same.
        entry("Model:", f("ELNAME"), twin ? "@s25" : "@s50"),
        entry("Рег. номер  Госреестра:", f("REGNUM"), "@s25"),
        button("?BRegnum"),
        entry("ТУ:", f("TU"), "@s30"),
        label("Дата", "?DateCaption", false),
        entry("введения ТУ в действие:", f("DATTU"), "@d6.b"),
        button("?BDateTu"),
        entry("Замен. ТУ:", f("TUZAM"), "@s40"),
        entry("окончания действия ТУ:", f("DATEND"), "@d6.b"),
        button("?BDateEnd"),
        entry("Документ о запрещении:", f("NPRIZ"), "@s25"),
        button("?BBan"),
        label("Организация разработчик/", "?DeveloperCaption", false),
        {.prompt = "держатель подлинника ТУ:", .field = "APR:NAME", .picture = "@s125", .readOnly = true},
        button("?BDeveloper"),
        entry("Код изделия у разработчика:", f("KODIZDRAZR"), "@s25"),
        entry("Код степени риска:", f("KODRISC"), "@s4"),
        button("?BRisk"),
        entry("N госреестра средств измерений:", f("REGNC"), "@s25", measuring),
    };
    if (!twin)
        fields.push_back(button("?BRegci", measuring));
    lib::FormField periodp = {.prompt = "Периодичность поверки (МПИ):",
                              .field = f("PERIODP"),
                              .picture = "n_5.2",
                              .kind = FieldKind::Spin,
                              .group = measuring};
    fields.insert(fields.end(), {
                                    entry("Класс точности, погрешность:", f("CLAS"), "@s50", measuring),
                                    {.prompt = "Поверка",
                                     .field = f("VPOV"),
                                     .kind = FieldKind::Option,
                                     .group = measuring,
                                     .choices = {"первичная", "периодическая"},
                                     .values = {"0", "1"}},
                                    label("Вид", "?KindCaption", false, measuring),
                                    entry("измерений:", f("VIDIZM"), "@s125", measuring),
                                    button("?BViz", measuring),
                                    entry("Предел (диапазон) измерений:", f("DIAP"), "@s200", measuring),
                                    periodp,
                                    label("мес.", "?PeriodpUnit", true, measuring),
                                    entry("Нормативный срок службы:", f("AMOSROK"), "n4.1b", service),
                                    label("лет", "?AmosrokUnit", true, service),
                                    entry("Гарантийный срок:", f("GARSROK"), "n4.1b", service),
                                    label("лет", "?GarsrokUnit", true, service),
                                    {.prompt = "Периодичность обслуживания:",
                                     .field = f("PERIODOB"),
                                     .picture = "N_5.2b",
                                     .kind = FieldKind::Spin,
                                     .group = service},
                                    label("мес.", "?PeriodobUnit", true, service),
                                });
    if (!twin) {
        fields.push_back(
            {.prompt = "Имплантируемое", .field = f("PRIMPL"), .kind = FieldKind::Check, .group = service});
        fields.push_back(
            {.prompt = "Одноразовое", .field = f("PRRAZ"), .kind = FieldKind::Check, .group = service});
    }
    fields.insert(
        fields.end(),
        {
            {.prompt = "Установленный ресурс:",
             .field = f("ED"),
             .picture = "N8_b",
             .kind = FieldKind::Spin,
             .group = service},
            {.field = "S7:ED", .picture = "@s30", .readOnly = true, .beside = true, .group = service},
            button("?BUnit", service),
            {.field = f("MES"), .kind = FieldKind::Text, .group = description},
            entry("Дополнительная информация:", f("DOP"), "@s200"),
        });
    if (!twin) {
        fields.push_back(entry("Код взамен:", f("SYSMTNEW"), "@n9b"));
        fields.push_back(button("?BReplacement"));
        fields.push_back({.prompt = "Удален", .field = f("DEL"), .kind = FieldKind::Check});
    }
    d.form.numbering = {{f("KSYSMT"), f("SYSMT")}};
    d.form.lookupRules = {
        {"?BBan", "BRR1REG", "R1REG", {{"RG:REGNUM", f("NPRIZ")}}, {{f("NPRIZ"), "RG:REGNUM"}}},
        {"?BDeveloper", "BRAPRED", "APRED", {{"APR:SYSPR", f("SYSTU")}}, {{f("SYSTU"), "APR:SYSPR"}}},
        {"?BRisk", "BRS5RISK", "S5RISK", {{"S5:KOD", f("KODRISC")}}, {{f("KODRISC"), "S5:KOD"}}},
        {"?BViz", "BRSVIZ", "SVIZ", {{"SVIZ:VIDIZ", f("VIDIZM")}}, {{f("VIDIZM"), "SVIZ:VIDIZ"}}},
        {"?BUnit", "TRED", "S7ED", {{"S7:COD", f("COD")}}, {{f("COD"), "S7:COD"}}},
    };
    if (!twin) {
        d.form.lookupRules.push_back({"?BRegci",
                                      "BRR1REGCI",
                                      "R1REGCI",
                                      {{"RCI:REGNUM", "PRO:REGNC"}},
                                      {{"PRO:REGNC", "RCI:REGNUM"},
                                       {"PRO:CLAS", "RCI:CLAS"},
                                       {"PRO:DIAP", "RCI:DIAP"},
                                       {"PRO:PERIODP", "RCI:PERIODP"},
                                       {"PRO:VIDIZM", "RCI:VIDIZ"},
                                       {"PRO:VPOV", "RCI:VPOV"}}});
        d.form.lookupRules.push_back({"?BReplacement",
                                      "BRAPROD1",
                                      "APROD",
                                      {{"AP:SYSMT", "PRO:SYSMTNEW"}},
                                      {{"PRO:SYSMTNEW", "AP:SYSMT"}}});
    }
    d.form.dateButtons = {{"?BDateTu", f("DATTU")}, {"?BDateEnd", f("DATEND")}};
    // The developer's name and the unit, read each time the product is shown (blank when missing).
    d.form.lookups = {{"APRED", "APR:KSYSPR", {{"APR:SYSPR", f("SYSTU")}}},
                      {"S7ED", "S7:KCOD", {{"S7:COD", f("COD")}}}};
    d.form.refresh = [p](lib::RecordForm& form) { followMarks(form, p); };
    d.hooks.formEvent = [p](lib::RecordForm& form, const rt::Event& ev) { return cardEvent(form, ev, p); };
    d.hooks.validateForm = [p](lib::RecordForm& form) { return stampCard(form, p); };
    return d;
}

} // namespace

const lib::DictionaryDescription& productForm()
{
    static const lib::DictionaryDescription d = productCard(false);
    return d;
}

const lib::DictionaryDescription& productTwinForm()
{
    static const lib::DictionaryDescription d = productCard(true);
    return d;
}

const lib::DictionaryDescription& productSelection()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "APROD";
        d.rightsArea = "SERT";
        d.browseProcedure = "BRAPROD1";
        d.browseTitle = "Выбрать изделие";
        d.columns = {{"Наименование МИ", "AP:NAME", "@s200"},
                     {"Марка", "AP:LNAME", "@s50"},
                     {"Исполнение", "AP:MOD", "@s50"},
                     {"ТУ", "AP:TU", "@s30"},
                     {"СИСТЕМНЫЙ НОМЕР", "AP:SYSMT", "@n9"}};
        d.orders = {{"AP:KNAMEID", "AP:NAME"}};
        // A product with a ban document: its name in red, selected or not.
        d.colours = {{"AP:NPRIZ", Red, -1, Red, -1, "AP:NAME"}};
        // Away from "CENTER" only a change reaches the card, which then only shows.
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelTestInCallback = true;
        d.findExpression = "clip(AP:NAME) & ' ' & clip(AP:LNAME) & ' ' & clip(AP:MOD)";
        d.locator = true;
        d.counter = true;
        // Products with the deletion mark are never offered; the list has no box to show them.
        d.markField = "AP:DEL";
        d.hooks.buildBrowse = [](rt::Window& w) { w.addLabel("Всего:", "?CounterLabel"); };
        // No delete button: the Delete key alone sends the card its delete request.
        d.hooks.browseEvent = [](lib::ViewBrowse& list, const rt::Event& ev) {
            if (ev.number == rt::event::OpenWindow)
                list.window().hide(list.window().controlNumber(lib::dictionaryControl::Delete));
        };
        // Only the centre chooses a product; elsewhere "Выбрать" (and Enter) chooses nothing.
        d.hooks.selectable = [](const rt::Record&) { return glo::atCentre(); };
        d.hooks.form = [] { lib::callProcedure("UPAPROD1"); };
        return d;
    }();
    return d;
}

} // namespace catalogue
