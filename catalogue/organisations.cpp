// The organisations that issue certificates (P2ORGAN), apart from the enterprises: the list
// BRP2ORGAN "Все предприятия", which is also the certificate form's lookup, the card UPPP2ORGAN and
// the form UPP5OKVEDO of one of an organisation's OKVED codes. A catalogue table: the card writes
// only at exactly "CENTER" under the "SERT" right; elsewhere, and for a view, it and its OKVED list
// only show.
#include "catalogue/catalogue_procedures.h"
#include "catalogue/coded_lookup.h"

#include "library/browse/view_browse.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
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

// A blank or non-numeric field gives 0, since atol finds no digits in it. The licence checks below
// use this to tell a missing date from a given one.
long number(const rt::Record& r, const std::string& field)
{
    std::string v;
    r.text(field, v);
    return std::atol(std::string(rt::clip(v)).c_str());
}

// "N" and the organisation's number for a blank OKPO, at every opening.
void defaultOkpo(lib::RecordForm& form)
{
    rt::Record& r = form.record();
    std::string okpo;
    r.text("P2R:OKPO", okpo);
    // A code already present is kept, whether typed or made here at an earlier opening, so the
    // step may run at each opening without changing it again.
    if (!rt::clip(okpo).empty())
        return;
    // An organisation numbered 152 gets "N152". The system number must already be in the record at
    // this point, since a blank one would read as 0 and give "N0".
    r.setText("P2R:OKPO", "N" + std::to_string(number(r, "P2R:SYSNUM")));
    // The new code has to reach the screen as well: validateCard takes the entries back into the
    // record, and a blank left on the screen would wipe it out.
    form.showRecord();
}

bool cardEvent(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number == rt::event::OpenWindow) {
        // Done when the window opens, as the record and its controls are there by then. The false
        // that follows lets the form carry on with its own handling of the opening.
        defaultOkpo(form);
        return false;
    }
    // The buttons "?BKFC", "?BKOPF", "?BUTTON5" and "?BUTTON5:2" have neither a lookup rule nor a
    // date pair in the description, so their events are offered to the coded lookups here, with
    // "P2R" as the prefix of the card's fields.
    return runCodedLookup(form, ev, classifierLookups("P2R"));
}

// OK: the licence's end before its start, or an end without a start, stops with its message on the
// offending date; otherwise the card is stamped with today and the user.
long validateCard(lib::RecordForm& form)
{
    // The record must hold what is on the screen before the dates are read from it.
    form.takeFields();
    rt::Record& r = form.record();
    const long begin = number(r, "P2R:DATLIC");
    const long end = number(r, "P2R:DATENDLIC");
    // Tested only with both dates given. A start of 80000 and an end of 79999 stops; an end of
    // 80000, the same day, passes.
    if (end != 0 && begin != 0 && end < begin) {
        lib::Mes("Ош: Дата окончания меньше начала!");
        return form.fieldControl("P2R:DATENDLIC");
    }
    // Here the missing start is the field to fill in, so the focus goes there and not to the end.
    // The reverse case, a start without an end, passes, and so does a card with neither date.
    if (end != 0 && begin == 0) {
        lib::Mes("Ош: Дата нет начала!");
        return form.fieldControl("P2R:DATLIC");
    }
    // The stamp comes after both checks, so a refused card keeps its earlier date and user.
    // Neither field has an entry on the form, so the user can't type over them.
    r.setText("P2R:DAT", std::to_string(rt::today()));
    r.setText("P2R:USERID", glo::currentUser().USERID);
    // 0 names no control to go back to and lets the save go on.
    return 0;
}

// The name must match the one used in the lookup rules, the date buttons or the coded lookups, as
// nothing else ties the button to its action.
lib::FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

lib::FormField entry(const char* prompt, const char* field, const char* picture)
{
    return {.prompt = prompt, .field = field, .picture = picture};
}

} // namespace

// The description is built at the first call and shared by all later ones, so it must be treated
// as constant. Its hooks capture nothing and get the list, the form or the record at each call.
const lib::DictionaryDescription& certifyingOrganisations()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P2ORGAN";
        d.rightsArea = "SERT";
        d.browseProcedure = "BRP2ORGAN";
        d.formProcedure = "UPPP2ORGAN";
        d.lookupTables = {"P5OKVEDO", "S11KFC", "S11KOPF", "S1OKSM", "S2OKATO", "S4VIDD", "S9GO"};

        d.browseTitle = "Все предприятия";
        d.columns = {{"Полное наименование предприятия", "P2R:NAME", "@s125"},
                     {"Краткое наименование предприятия", "P2R:LNAME", "@s25"},
                     {"Стр", "P2R:OKCM", "@s2"},
                     {"Город", "P2R:SITY", "@s50"},
                     {"Адрес предприятия", "P2R:ADDR", "@s60"},
                     {"Код ОКПО", "P2R:OKPO", "@s11"},
                     {"СИСТЕМНЫЙ НОМЕР", "P2R:SYSNUM", "@n9"}};
        d.orders = {{"P2R:KNAME", "P2R:NAME"}};
        // Every level keeps the edit buttons; the card decides what is written.
        d.levelRule = lib::BrowseLevelRule::None;
        d.levelTestInCallback = false;
        // The spaces keep the three texts apart: a short name "AB" before a full name "CD" gives
        // "AB CD", so a search for "BC" does not match across the boundary.
        d.findExpression = "clip(P2R:LNAME) & ' ' & clip(P2R:NAME) & ' ' & clip(P2R:ADDR)";
        d.locator = true;
        d.counter = true;
        d.hooks.buildBrowse = [](rt::Window& w) { w.addLabel("Всего:", "?CounterLabel"); };
        // Only the centre chooses an organisation: elsewhere "Выбрать" stays hidden, even after select
        // mode showed it, and Enter chooses nothing.
        d.hooks.browseEvent = [](lib::ViewBrowse& list, const rt::Event&) {
            if (!glo::atCentre())
                list.window().hide(list.window().controlNumber(lib::dictionaryControl::Select));
        };
        d.hooks.selectable = [](const rt::Record&) { return glo::atCentre(); };

        d.form.title = "Организации";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            {.prompt = "Организации", .kind = FieldKind::Label, .name = "?Heading"},
            entry("Код ОКПО:", "P2R:OKPO", "@s11"),
            entry("ОКФС:", "P2R:KFC", "@s10"),
            button("?BKFC"),
            entry("ОКОПФ:", "P2R:KOPF", "@s10"),
            button("?BKOPF"),
            entry("ОКОГУ:", "P2R:OKOGU", "@s10"),
            button("?BKOPF:2"),
            entry("Полное наименование:", "P2R:NAME", "@s125"),
            entry("Краткое наименование:", "P2R:LNAME", "@s25"),
            entry("Почтовый индекс:", "P2R:INDEX", "@s6"),
            entry("Адрес:", "P2R:ADDR", "@s60"),
            entry("Населенный пункт:", "P2R:SITY", "@s50"),
            button("?BUTTON7"),
            entry("Тел. код населенного пункта:", "P2R:KG", "@s10"),
            entry("Страна:", "P2R:OKCM", "@s2"),
            button("?BUTTON5"),
            entry("Рег. номер:", "P2R:REGNOM", "@s50"),
            entry("Дата выдачи лицензии:", "P2R:DATLIC", "@d6.b"),
            button("?BUTTON3"),
            entry("Регион:", "P2R:REGION", "@s4"),
            button("?BUTTON5:2"),
            entry("N лицензии:", "P2R:NUMLIC", "@s50"),
            entry("Срок действия лицензии:", "P2R:DATENDLIC", "@d6.b"),
            button("?BUTTON3:2"),
            {.prompt = "ОКВЭД:",
             .kind = FieldKind::List,
             .name = "?Q:BR:1",
             .tip = "Ins - дабавить\r\nCtrl-Enter - Изменить\r\nDel - удалить",
             .columns = {"ОКВЭД"}},
            entry("ФИО руководителя:", "P2R:FIOR", "@s120"),
            entry("Телефон руководителя:", "P2R:TLR", "@s60"),
            entry("Контактная персона:", "P2R:FIOK", "@s120"),
            entry("Контактный телефон:", "P2R:TL", "@s60"),
            entry("Факс:", "P2R:FX", "@s60"),
            entry("Электронная почта:", "P2R:EML", "@s60"),
            entry("Адрес сайта в интернет:", "P2R:HTML", "@s60"),
            {.prompt = "Численность контингента:",
             .field = "P2R:NPIPLE",
             .picture = "@n9",
             .kind = FieldKind::Spin},
            entry("Доп. сведения:", "P2R:DOP", "@s255"),
        };
        // The number is given by the program over P2R:KSYSNUM and has no entry on the card. The
        // default OKPO and the OKVED list both depend on it.
        d.form.numbering = {{"P2R:KSYSNUM", "P2R:SYSNUM"}};
        // A new record has its date from the start; validateCard writes it again at OK, together
        // with the user.
        d.form.insertDefaults = {{.field = "P2R:DAT", .value = lib::InsertValue::Today}};
        // Each rule has two lists of pairs: the first carries the card's value into the lookup's
        // table, so the list opens near it, and the second brings the chosen value back to the
        // card.
        d.form.lookupRules = {
            {"?BKOPF:2",
             "BRS11OKOGU",
             "S11OKOGU",
             {{"S11U:OKOGU", "P2R:OKOGU"}},
             {{"P2R:OKOGU", "S11U:OKOGU"}}},
            {"?BUTTON7", "BRS9GO1", "S9GO1", {{"S9:SITY", "P2R:SITY"}}, {{"P2R:SITY", "S9:SITY"}}},
        };
        d.form.dateButtons = {{"?BUTTON3", "P2R:DATLIC"}, {"?BUTTON3:2", "P2R:DATENDLIC"}};
        // The rows are those whose P5VEDO:SYSPR equals the card's P2R:SYSNUM. The list name must
        // be that of the list field above, and the form name that of organisationOkvedForm, which
        // edits one row.
        d.form.childLists = {{.list = "?Q:BR:1",
                              .table = "P5OKVEDO",
                              .key = "P5VEDO:KID",
                              .range = {{"P5VEDO:SYSPR", "P2R:SYSNUM"}},
                              .columns = {{"P5VEDO:OKVED", "@s20"}},
                              .form = "UPP5OKVEDO"}};
        d.hooks.formEvent = cardEvent;
        d.hooks.validateForm = validateCard;
        return d;
    }();
    return d;
}

// Describes a form without a list of its own: it is opened from the OKVED list of the
// organisation's card, which names it as "UPP5OKVEDO".
const lib::DictionaryDescription& organisationOkvedForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "P5OKVEDO";
        d.rightsArea = "SERT";
        d.formProcedure = "UPP5OKVEDO";
        // P2ORGAN is named here because a new row takes its owner's number from that table's
        // record.
        d.lookupTables = {"P2ORGAN", "S11OKVED"};
        d.form.title = "ОКВЭД организации";
        d.form.viewRule = lib::ViewRule::None;
        d.form.fields = {entry("Код ОКВЭД:", "P5VEDO:OKVED", "@s20"), button("?BUTTON3")};
        // The owner is not shown on the form. It is copied from the organisation's current record,
        // which must therefore still be the card's one when a row is added; the same pair is the
        // range of the card's list, so the new row appears there.
        d.form.insertDefaults = {{"P5VEDO:SYSPR", "P2R:SYSNUM"}};
        // A code already typed is carried into S11V:OKVED before the classifier opens, and the
        // chosen code replaces it. Only the code is stored, not its name.
        d.form.lookupRules = {{"?BUTTON3",
                               "BRS11OKVED",
                               "S11OKVED",
                               {{"S11V:OKVED", "P5VEDO:OKVED"}},
                               {{"P5VEDO:OKVED", "S11V:OKVED"}}}};
        return d;
    }();
    return d;
}

} // namespace catalogue
