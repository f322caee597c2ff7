// The state register of measuring instruments (R1REGCI): the list BRR1REGCI "Госреестр СИ" by
// register number, name or country, the kind of measurement's comment read per row, deleted entries
// in red and only with "Показать удаленные", the search and the soft delete; and the entry form
// UPR1REGCI. Only exactly "CENTER" edits; elsewhere "Просмотр" shows an entry read-only. A changed
// register number is carried into the products' built-in instruments by the update routine.
#include "catalogue/catalogue_procedures.h"

#include "library/dialogs/date_dialogs.h"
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

constexpr int Red = 255; // RGB 255, 0, 0
constexpr const char* YearButton = "?BYear";

// The field is read as text, its trailing blanks cut and the rest given to atol, so a blank or
// non-numeric field counts as 0. The callers rely on that: 0 stands for "no date" in the checks
// and for "not periodic" in the verification kind.
long number(const rt::Record& r, const char* field)
{
    std::string v;
    r.text(field, v);
    return std::atol(std::string(rt::clip(v)).c_str());
}

// The interval between verifications, with its prompt, only for a periodic verification.
void followVerification(lib::RecordForm& form)
{
    rt::Window& w = form.window();
    // The record holds the values of the option, not its captions: "0" for "первичная", "1" for
    // "периодическая". A new entry with a blank field reads as 0 and so counts as not periodic.
    const bool periodic = number(form.record(), "RCI:VPOV") != 0;
    // The entry is found by its field and the prompt by its control name, and both change together
    // so that a disabled entry doesn't keep a live caption.
    for (int control : {form.fieldControl("RCI:PERIODP"), w.controlNumber("?RCI:PERIODP:PROMPT")})
        periodic ? w.enable(control) : w.disable(control);
}

// The year button: the calendar "Выбрать год" opens on the registration date; the year of the day
// chosen is stored.
void pickYear(lib::RecordForm& form)
{
    // What is typed goes into the record first. The calendar then opens on the registration date
    // now on the screen, and showRecord below does not put older values back over the user's
    // typing.
    form.takeFields();
    rt::Record& r = form.record();
    // The date travels as a day number in text, both to the calendar and back. A blank
    // registration date is passed as "0".
    const std::string day = lib::UserDate(std::to_string(number(r, "RCI:DTR")), "Выбрать год");
    const long chosen = std::atol(day.c_str());
    // An answer that is empty or not positive leaves the stored year as it was. Only the year is
    // kept, and RCI:DTR itself is not changed by this button.
    if (chosen > 0)
        r.setText("RCI:GOD", std::to_string(rt::civilDate(chosen).year));
    form.showRecord();
    form.refresh();
}

// Hook for the form's events: true means the event was dealt with here, false leaves it to the
// form. It takes only the year button and the kind of verification.
bool entryEvent(lib::RecordForm& form, const rt::Event& ev)
{
    // An event without a control is turned away before the comparisons, so that 0 is never matched
    // against a control number.
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    if (ev.control == form.window().controlNumber(YearButton)) {
        pickYear(form);
        // The focus goes back to the year button after the calendar closes.
        form.window().select(ev.control);
        return true;
    }
    // The interval depends on this choice, so the form is refreshed at once instead of waiting for
    // another event.
    if (ev.control == form.fieldControl("RCI:VPOV")) {
        form.refresh();
        return true;
    }
    return false;
}

// OK: an expiry before the registration stops on the expiry; an expiry without a registration
// date passes.
long validateEntry(lib::RecordForm& form)
{
    // The checks read the record, so the entries must be taken from the screen first; otherwise
    // the values before the last typing would be tested.
    form.takeFields();
    const long expiry = number(form.record(), "RCI:DK");
    // Both dates are compared as day numbers. With a registration of 80000, an expiry of 79999
    // stops and 80000, the same day, passes. With no registration date the comparison is against
    // 0, which a positive expiry never falls below, and a blank expiry is let through by the first
    // test.
    if (expiry != 0 && expiry < number(form.record(), "RCI:DTR")) {
        lib::Mes("Ош: Дата окончания меньше даты регистрации!");
        // The result is the control to go back to; 0 below means that the entry may be saved.
        return form.fieldControl("RCI:DK");
    }
    return 0;
}

// The name given here is the only link between a "..." button and its action: the lookup rules,
// the date buttons and entryEvent all find it by this text, so a renamed button must be renamed
// there too.
lib::FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true};
}

// The kind is not set, so the field keeps the default kind of lib::FormField.
lib::FormField entry(const char* prompt, const char* field, const char* picture)
{
    return {.prompt = prompt, .field = field, .picture = picture};
}

lib::FormField textField(const char* prompt, const char* field)
{
    return {.prompt = prompt, .field = field, .kind = FieldKind::Text};
}

} // namespace

const lib::DictionaryDescription& measuringRegister()
{
    // Built once, at the first call, by the lambda that is called on the spot. Later calls return
    // the same object, so the reference stays valid until the program ends.
    static const lib::DictionaryDescription d = [] {
        // This inner d is the one being filled; it hides the static d of the same name, which
        // receives it on return.
        lib::DictionaryDescription d;
        d.table = "R1REGCI";
        d.rightsArea = "SERT";
        d.lookupTables = {"SVIZ", "S1OKSM"};
        d.browseProcedure = "BRR1REGCI";
        d.formProcedure = "UPR1REGCI";
        d.browseTitle = "Госреестр СИ";
        d.columns = {{"N госреестра СИ", "RCI:REGNUM", "@s30"},
                     {"Наименование СИ", "RCI:NAME", "@s255"},
                     {"Тип СИ", "RCI:MARKA", "@s255"},
                     {"Изготовитель", "RCI:NAMEP", "@s255"},
                     {"Адрес", "RCI:ADR", "@s255"},
                     {"N сертификата", "RCI:NUMSER", "@s30"},
                     {"Срок действия сертификата", "RCI:DK", "@d6.b"},
                     {"Дата регистрации", "RCI:DTR", "@d6.b"},
                     {"ТУ", "RCI:TU", "@s30"},
                     {"Страна", "RCI:SNAME", "@s80"},
                     {"Межповерочный интервал (мес.)", "RCI:PERIODP", "@s20"},
                     {"Примечание и ктх", "RCI:PRIM", "@s255"},
                     {"N госреестра СИ (взамен)", "RCI:NEWNUM", "@s30"},
                     {"Методика поверки", "RCI:METOD", "@s255"},
                     {"Комментарий", "RCI:COMM", "@s255"},
                     {"Вид измерений", "SVIZ:COMM", "@s255"},
                     {"На заводские номера", "RCI:LISTNUM", "@s255"},
                     {"Диапазон измерения", "RCI:DIAP", "@s20"},
                     {"Класс средства измерения", "RCI:CLAS", "@s20"},
                     {"Удален", "RCI:DEL", "@s1"}};
        // The orders and the tabs below go together by position: number, name, country. A new
        // order needs its tab at the same place.
        d.orders = {{"RCI:KREGNUM", "RCI:REGNUM"}, {"RCI:KNAME", "RCI:NAME"}, {"RCI:KSTR", "RCI:SNAME"}};
        d.tabs = {{"По рег. номеру", ""}, {"По наименованию", ""}, {"По стране", ""}};
        // RCI:VIDIZ of the row is put into SVIZ:VIDIZ and the entry read by SVIZ:KVIDIZ; this is
        // what fills the column SVIZ:COMM, which the register's own table does not hold.
        d.lookups = {{"SVIZ", "SVIZ:KVIDIZ", {{"SVIZ:VIDIZ", "RCI:VIDIZ"}}}};
        // The colour tests the same field that markField names below, so marking an entry deleted
        // is also what turns it red. The two must stay the same field.
        d.colours = {{"RCI:DEL", Red, -1, Red, -1, "RCI:REGNUM"}};
        // Away from "CENTER" only "Просмотр" reaches the form, which then shows the entry read-only.
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelTestInCallback = true;
        // The search sees just these four fields: number, maker, name and type. A column added to
        // the list is not searched until it is added here.
        d.findExpression = "clip(RCI:REGNUM) & clip(RCI:NAMEP) & clip(RCI:NAME) & clip(RCI:MARKA)";
        d.locator = true;
        d.counter = true;
        d.deletionMark = lib::DeletionMark::Mark;
        d.markField = "RCI:DEL";
        d.showDeletedCaption = "Показать удаленные";
        // The label is added by hand under this name because the shares below place it by the name
        // "?CounterLabel".
        d.hooks.buildBrowse = [](rt::Window& w) { w.addLabel("Зп:", "?CounterLabel"); };
        d.resizer = lib::DictionaryResizer::Proportional;
        d.shares = {{"?Sheet", 0, 0, 1, 0},        {"?List", 0, 0, 1, 1},    {"?ShowDeleted", 0, 1, 0, 0},
                    {"?Find", 0, 1, 0, 0},         {"?Select", 0, 1, 0, 0},  {"?Insert", 0, 1, 0, 0},
                    {"?Change", 0, 1, 0, 0},       {"?Delete", 0, 1, 0, 0},  {"?Close", 1, 1, 0, 0},
                    {"?CounterLabel", 0, 1, 0, 0}, {"?Counter", 0, 1, 0, 0}, {"?Locator", 0, 1, 0, 0}};

        d.form.title = "Запись госреестра СИ";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {
            entry("N госреестра СИ:", "RCI:REGNUM", "@s30"),
            entry("N госреестра СИ (взамен):", "RCI:NEWNUM", "@s30"),
            textField("Наименование СИ:", "RCI:NAME"),
            entry("Тип СИ:", "RCI:MARKA", "@s255"),
            entry("ТУ:", "RCI:TU", "@s30"),
            entry("Вид измерения:", "RCI:VIDIZ", "@s125"),
            button("?BViz"),
            entry("Класс средства измерения:", "RCI:CLAS", "@s20"),
            entry("Диапазон измерения:", "RCI:DIAP", "@s20"),
            {.prompt = "Вид поверки:",
             .field = "RCI:VPOV",
             .kind = FieldKind::Option,
             .choices = {"первичная", "периодическая"},
             .values = {"0", "1"}},
            entry("Межповерочный интервал (МПИ):", "RCI:PERIODP", "@s20"),
            textField("Применение:", "RCI:PRIM"),
            entry("Страна:", "RCI:SNAME", "@s80"),
            button("?BCountry"),
            entry("Изготовитель:", "RCI:NAMEP", "@s255"),
            entry("Адрес изготовителя:", "RCI:ADR", "@s255"),
            entry("Заявитель:", "RCI:NAMEZ", "@s255"),
            entry("Адрес заявителя:", "RCI:ADRZ", "@s255"),
            entry("N сертификата:", "RCI:NUMSER", "@s30"),
            entry("Срок действия:", "RCI:DK", "@d6.b"),
            button("?BDateExpiry"),
            textField("На заводские номера:", "RCI:LISTNUM"),
            textField("На заводские номера:", "RCI:LISTPRIM"),
            entry("Методика поверки:", "RCI:METOD", "@s255"),
            entry("Комментарий:", "RCI:COMM", "@s255"),
            entry("Дата регистрации:", "RCI:DTR", "@d6.b"),
            button("?BDateRegistered"),
            entry("Год регистрации:", "RCI:GOD", "@n4b"),
            button(YearButton),
            {.prompt = "Удален", .field = "RCI:DEL", .kind = FieldKind::Check},
        };
        d.form.viewHides = {"RCI:DEL"};
        // RCI:ID has no entry on the form: it is numbered by the program over the key RCI:KID,
        // while RCI:REGNUM is typed by the user.
        d.form.numbering = {{"RCI:KID", "RCI:ID"}};
        // The kind primed clipped, the country with its first 60 characters (the dictionary's width).
        d.form.lookupRules = {
            {"?BViz", "BRSVIZ", "SVIZ", {{"SVIZ:VIDIZ", "RCI:VIDIZ"}}, {{"RCI:VIDIZ", "SVIZ:VIDIZ"}}},
            {"?BCountry", "BRS1OKSM", "S1OKSM", {{"S1:SNAME", "RCI:SNAME"}}, {{"RCI:SNAME", "S1:SNAME"}}},
        };
        // The two buttons that store a whole date need only a pair here. The year button is not
        // among them, since it stores a part of the date, and so has its own code in pickYear.
        d.form.dateButtons = {{"?BDateExpiry", "RCI:DK"}, {"?BDateRegistered", "RCI:DTR"}};
        // Given to the form as its refresh step, so the interval's state is worked out again from
        // the record and not only when the option is clicked.
        d.form.refresh = followVerification;
        d.hooks.formEvent = entryEvent;
        d.hooks.validateForm = validateEntry;
        return d;
    }();
    return d;
}

} // namespace catalogue
