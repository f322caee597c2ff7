// The enterprises of the catalogue: the card UPP1PRED over P1PRED and its twin UPAPRED over the
// alias APRED (so that a window holding an enterprise in P1PRED can edit another), the form of an
// enterprise's OKVED code UPP5OKVED, and the selection list BRAPRED "Все предприятия". The card is
// edited at exactly "CENTER" under the "SERT" right; elsewhere, and for a view, it only shows.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/coded_lookup.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace catalogue {

namespace {

using lib::FieldKind;

constexpr int Red = 255; // RGB 255, 0, 0

rt::TableCopy& tableOf(const std::string& label)
{
    return data::threadTable(data::tableNumber(label));
}

// The text without its trailing blanks, so that a field holding blanks alone counts as empty in
// the tests below.
std::string text(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::string(rt::clip(v));
}

long number(const rt::Record& r, const std::string& field)
{
    return std::atol(text(r, field).c_str());
}

// "N" and the enterprise's number for a blank OKPO, at every opening.
void defaultOkpo(lib::RecordForm& form, const std::string& p)
{
    // Only the form's record and screen change here: number 1234 with a blank code gives "N1234".
    // showRecord() is needed because validateCard() later reads the fields back from the screen
    // and would otherwise bring the blank in again.
    rt::Record& r = form.record();
    if (!text(r, p + ":OKPO").empty())
        return;
    r.setText(p + ":OKPO", "N" + std::to_string(number(r, p + ":SYSPR")));
    form.showRecord();
}

// The twin's enterprise number where the OKVED form takes it from: the P1PRED buffer.
void passNumber(lib::RecordForm& form)
{
    // UPP5OKVED takes the enterprise of a new code from P1P:SYSPR, whichever card opened it. The
    // twin edits APRED, so without this copy the code would go to whatever enterprise the P1PRED
    // buffer happens to hold.
    tableOf("P1PRED").record().setText("P1P:SYSPR", std::to_string(number(form.record(), "APR:SYSPR")));
}

// Opening prepares the record and returns false, so the event is not claimed; every other event
// goes to runCodedLookup() with the lookups for this card's prefix.
bool cardEvent(lib::RecordForm& form, const rt::Event& ev, const std::string& p)
{
    const bool twin = p == "APR";
    if (ev.number == rt::event::OpenWindow) {
        defaultOkpo(form, p);
        if (twin)
            passNumber(form);
        return false;
    }
    return runCodedLookup(form, ev, classifierLookups(p));
}

// OK: a blank OKPO or full name keeps the form on that field without a message; otherwise the
// card is stamped with today and the user, so that only an OK by the same user on the same day
// without changes writes nothing.
long validateCard(lib::RecordForm& form, const std::string& p)
{
    // The screen is read into the record first, or the tests would see the values from before the
    // typing. The result is the control to stay on, or 0 to accept; with both fields blank the
    // form stops on OKPO. As defaultOkpo() fills a blank OKPO at opening, that test matters once
    // the user has cleared the field.
    form.takeFields();
    rt::Record& r = form.record();
    for (const std::string& field : {p + ":OKPO", p + ":NAME"})
        if (text(r, field).empty())
            return form.fieldControl(field);
    r.setText(p + ":DAT", std::to_string(rt::today()));
    r.setText(p + ":USERID", glo::currentUser().USERID);
    return 0;
}

// The beside flag puts the button on the line of the item before it, so in a field list it must
// directly follow the field it serves.
lib::FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

lib::FormField entry(const char* prompt, const std::string& field, const char* picture,
                     const std::string& group = {})
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = group};
}

// Describes both cards from one list of fields. The prefix p chooses the table buffer, and every
// name built with f() follows it; what belongs to the P1PRED card alone is added under !twin. A
// new field for both cards must go through f(), since a literal P1P: name would tie the twin to
// the wrong buffer.
lib::DictionaryDescription enterpriseCard(bool twin)
{
    const std::string p = twin ? "APR" : "P1P";
    auto f = [&p](const char* name) { return p + ":" + name; };
    lib::DictionaryDescription d;
    d.table = twin ? "APRED" : "P1PRED";
    d.rightsArea = "SERT";
    d.formProcedure = twin ? "UPAPRED" : "UPP1PRED";
    d.lookupTables = {"P5OKVED", "S11KFC", "S11KOPF", "S1OKSM", "S2OKATO"};
    if (!twin)
        d.lookupTables.insert(d.lookupTables.begin(), "APRED");
    d.form.title = "Предприятие";
    d.form.viewRule = lib::ViewRule::LevelOrView;
    d.form.groups = {{"?Original", "Оригинальное наименование"},
                     {"?Transcribed", "Транскрипция наименования"},
                     {"?Egrul", "Запись в ЕГРЮЛ"}};
    // The rules further down refer to the buttons by name, so a button and its rule must be
    // renamed together. ?BKFC, ?BKOPF, ?BUTTON5 and ?BUTTON5:2 have no rule in this description;
    // their events reach runCodedLookup() through cardEvent().
    d.form.fields = {
        entry("Код ОКПО:", f("OKPO"), "@s11"),
        entry("ОКФС:", f("KFC"), "@s2"),
        button("?BKFC"),
        entry("ОКОПФ:", f("KOPF"), "@s2"),
        button("?BKOPF"),
        entry("ОКОГУ:", f("OKOGU"), "@s10"),
        button("?BKOPF:2"),
        entry("Полное:", f("NAME"), "@s125", "?Original"),
        entry("Краткое:", f("LNAME"), "@s25", "?Original"),
        entry("Полное:", f("ENAME"), "@s125", "?Transcribed"),
        entry("Краткое:", f("ELNAME"), "@s25", "?Transcribed"),
        entry("Год основания:", f("GODOSN"), "@s25"),
        entry("ОГРН:", f("REGNOM"), "@s50", "?Egrul"),
        {.field = f("DATLIC"), .picture = "@d6.b", .beside = true, .group = "?Egrul"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON9", .beside = true, .group = "?Egrul"},
        entry("о ликвидации:", f("NUMLIC"), "@s50", "?Egrul"),
        {.field = f("DATENDLIC"), .picture = "@d6.b", .beside = true, .group = "?Egrul"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON9:2", .beside = true, .group = "?Egrul"},
        {.prompt = "Код страны:", .field = f("OKCM"), .picture = "@s2", .readOnly = true},
        button("?BUTTON5"),
        entry("Регион:", f("REGION"), "@s4"),
        button("?BUTTON5:2"),
        {.field = "S2:NAME", .picture = "@s60", .readOnly = true, .beside = true},
        entry("Почтовый индекс:", f("INDEX"), "@s6"),
        entry("Населен. пункт:", f("SITY"), "@s50"),
        button("?BUTTON7"),
        entry("Телефонный код населен. пункта:", f("KG"), "@s10"),
        entry("Юридический адрес предприятия:", f("ADDR"), "@s120"),
        entry(twin ? "Address:" : "Транскрипция адреса:", f("EADDR"), "@s120"),
        entry("Фактический адрес:", f("ADDRF"), "@s120"),
        entry("ФИО руководителя:", f("FIOR"), "@s120"),
        entry("Телефон руководителя:", f("TLR"), "@s60"),
        entry("Контактная персона:", f("FIOK"), "@s120"),
        entry("Контактный телефон:", f("TL"), "@s60"),
        entry("TT:", f("TT"), "@s22"),
        entry("Телекс:", f("ML"), "@s22"),
        entry("Факс:", f("FX"), "@s60"),
        entry("Электронная почта:", f("EML"), "@s60"),
        entry("Адрес интернет:", f("HTML"), "@s60"),
        entry("ИНН / КПП:", f("INN"), "@s50"),
        {.field = f("KPP"), .picture = "@s20", .beside = true},
        entry("Банк. реквизиты:", f("BANK"), "@s150"),
        entry("Доп. сведения:", f("DOP"), "@s255"),
        {.prompt = "ОКВЭД:",
         .kind = FieldKind::List,
         .name = "?Q:BR:1",
         .tip = "Ins - дабавить\r\nCtrl-Enter - Изменить\r\nDel - удалить",
         .columns = {"ОКВЭД"}},
    };
    if (!twin) {
        d.form.fields.push_back({.prompt = "Удален", .field = "P1P:DEL", .kind = FieldKind::Check});
        d.form.fields.push_back(entry("Код взамен:", "P1P:SYSPRNEW", "@n9b"));
        d.form.fields.push_back(button("?BUTTON11"));
    }
    d.form.numbering = {{f("KSYSPR"), f("SYSPR")}};
    // A rule gives the button, the list procedure, its table and two sets of pairs, each pair
    // written target first. For ?BUTTON7 the card's SITY goes into S9:SITY for the list to start
    // from, and the chosen S9:SITY comes back into SITY.
    d.form.lookupRules = {
        {"?BKOPF:2", "BRS11OKOGU", "S11OKOGU", {{"S11U:OKOGU", f("OKOGU")}}, {{f("OKOGU"), "S11U:OKOGU"}}},
        {"?BUTTON7", "BRS9GO1", "S9GO1", {{"S9:SITY", f("SITY")}}, {{f("SITY"), "S9:SITY"}}},
    };
    // The replacement is picked in BRAPRED, which works in the APRED buffer. The twin edits its
    // own record in that buffer, so a choice made from there would disturb the card; the button
    // and its rule must stay out of it.
    if (!twin)
        d.form.lookupRules.push_back({"?BUTTON11",
                                      "BRAPRED",
                                      "APRED",
                                      {{"APR:SYSPR", "P1P:SYSPRNEW"}},
                                      {{"P1P:SYSPRNEW", "APR:SYSPR"}}});
    d.form.dateButtons = {{"?BUTTON9", f("DATLIC")}, {"?BUTTON9:2", f("DATENDLIC")}};
    // Supplies the region's name: REGION goes into S2:GAI, the key S2:KGAI finds the record, and
    // the read-only field S2:NAME shows it.
    d.form.lookups = {{"S2OKATO", "S2:KGAI", {{"S2:GAI", f("REGION")}}}};
    d.form.childLists = {{.list = "?Q:BR:1",
                          .table = "P5OKVED",
                          .key = "P5VED:KID",
                          .range = {{"P5VED:SYSPR", f("SYSPR")}},
                          .columns = {{"P5VED:OKVED", "@s20"}},
                          .form = "UPP5OKVED"}};
    // The number is passed on at a refresh as well as at opening, because the P1PRED buffer is
    // shared with other code and may have changed in between.
    if (twin)
        d.form.refresh = passNumber;
    // The hooks outlive this call, so they copy p. The helper f holds p by reference and must not
    // be captured in them.
    d.hooks.formEvent = [p](lib::RecordForm& form, const rt::Event& ev) { return cardEvent(form, ev, p); };
    d.hooks.validateForm = [p](lib::RecordForm& form) { return validateCard(form, p); };
    return d;
}

} // namespace

const lib::DictionaryDescription& enterpriseForm()
{
    // Built at the first call and then kept until the program ends, so callers may hold on to the
    // reference. All threads share this one object, so it must stay unchanged.
    static const lib::DictionaryDescription d = enterpriseCard(false);
    return d;
}

const lib::DictionaryDescription& enterpriseTwinForm()
{
    static const lib::DictionaryDescription d = enterpriseCard(true);
    return d;
}

const lib::DictionaryDescription& okvedForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P5OKVED";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP5OKVED";
        d.lookupTables = {"P1PRED", "S11OKVED"};
        d.form.title = "ОКВЭД предприятия";
        d.form.viewRule = lib::ViewRule::None;
        d.form.fields = {
            {.prompt = "Код ОКВЭД:", .field = "P5VED:OKVED", .picture = "@s20", .readOnly = true},
            button("?LookupOkved")};
        // A new code belongs to the enterprise whose number is in the P1PRED buffer at that
        // moment: the P1PRED card's own record, or the number the twin put there with
        // passNumber().
        d.form.insertDefaults = {{"P5VED:SYSPR", "P1P:SYSPR"}};
        d.form.lookupRules = {{"?LookupOkved",
                               "BRS11OKVED",
                               "S11OKVED",
                               {{"S11V:OKVED", "P5VED:OKVED"}},
                               {{"P5VED:OKVED", "S11V:OKVED"}}}};
        // A blank code keeps the form open on the lookup, the only way to fill it, without a message.
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            if (!text(form.record(), "P5VED:OKVED").empty())
                return 0;
            return form.window().controlNumber("?LookupOkved");
        };
        return d;
    }();
    return d;
}

// The list runs over the alias APRED, so browsing and choosing leave the P1PRED record of the
// calling card as it was. The choice is read from the APR: fields, as the card's ?BUTTON11 rule
// does with APR:SYSPR.
const lib::DictionaryDescription& enterpriseSelection()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "APRED";
        d.rightsArea = "SERT";
        d.browseProcedure = "BRAPRED";
        d.browseTitle = "Все предприятия";
        d.columns = {{"Полное наименование предприятия", "APR:NAME", "@s125"},
                     {"Краткое наименование предприятия", "APR:LNAME", "@s25"},
                     {"Стр", "APR:OKCM", "@s2"},
                     {"Город", "APR:SITY", "@s50"},
                     {"Юридический адрес", "APR:ADDR", "@s120"},
                     {"Код ОКПО", "APR:OKPO", "@s11"}};
        d.orders = {{"APR:KNAME", "APR:NAME"}};
        // A liquidated enterprise: its short name in red, selected or not.
        d.colours = {{"APR:NUMLIC", Red, -1, Red, -1, "APR:LNAME"}};
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelTestInCallback = false;
        // One search text covers both names and the address. The spaces keep neighbouring fields
        // apart: "AB" and "CD" give "AB CD", so a search for "BC" does not match across them.
        d.findExpression = "clip(APR:LNAME) & ' ' & clip(APR:NAME) & ' ' & clip(APR:ADDR)";
        d.locator = true;
        d.counter = true;
        // Enterprises with the deletion mark are never offered; the list has no box to show them.
        d.markField = "APR:DEL";
        d.hooks.buildBrowse = [](rt::Window& w) {
            w.addLabel("Всего:", "?CounterLabel");
            const int legend = w.addLabel("Ликвидировано", "?Legend");
            w.setColours(legend, Red);
        };
        d.hooks.browseEvent = [](lib::ViewBrowse& list, const rt::Event& ev) {
            // Hiding the button is only half of the ban; the callback hook below refuses a delete
            // that is asked for without it.
            if (ev.number == rt::event::OpenWindow)
                list.window().hide(list.window().controlNumber(lib::dictionaryControl::Delete));
        };
        // No delete from the list by any road: the card is deleted only when called by name.
        d.hooks.browseCallBack = [](lib::ViewBrowse&, int code, int argument) -> std::optional<int> {
            // A 0 settles the request here with nothing done, while an empty optional hands it to
            // the usual handling. Returning 0 for every request would stop insert and change as
            // well.
            if (code == lib::browseCode::Update && argument == lib::request::Delete)
                return 0;
            return std::nullopt;
        };
        // Only the centre chooses an enterprise; elsewhere "Выбрать" (and Enter) chooses nothing.
        d.hooks.selectable = [](const rt::Record&) { return glo::atCentre(); };
        // The card opened from the list is the twin, which edits the same APRED buffer the list
        // reads; UPP1PRED would work on P1PRED instead.
        d.hooks.form = [] { lib::callProcedure("UPAPRED"); };
        return d;
    }();
    return d;
}

} // namespace catalogue
