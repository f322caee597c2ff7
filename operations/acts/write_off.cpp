// The technical conclusions and write-off certificates "Техническое заключение и справка о списании"
// (AKTS): one certificate per written-off device, filled from its card. It is the only act that
// changes the device card: the card's write-off date follows the certificate (write_off_mark.cpp).
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"
#include "operations/acts/write_off_mark.h"

#include "library/equipment/release_year.h"
#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

// Builds, once, the description of the AKTS list and its two-sheet form, which other code receives
// by reference. The device button leads through ownEvent to fillFromDevice, which turns the AA15
// buffer into field values, using the AA11 buffer for the department's name. Nothing here writes a
// device card: the insert, update and erase hooks hand that to write_off_mark.cpp, and an update
// depends on the snapshot hook having run before it.
const char* const DeviceButton = "?BDEVICE";

// An entry with an empty caption continues the one above it, as AKTS:D2 and AKTS:D3 continue
// AKTS:D1. The group names p1 and p3 must match those listed in d.form.groups.
ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", p3 = "?Page3";
    f.entry("Номер заключения:", "AKTS:N", "@s20", p1)
        .date("Дата составления:", "AKTS:DAKT", p1)
        .entry("Инвентарный номер:", "AKTS:INVN", "@s20", p1)
        .entry("Объект основных средств:", "AKTS:NAME", "@s255", p1)
        .button(DeviceButton, p1, "Выбрать изделие")
        .entry("", "AKTS:MOD", "@s50", p1)
        .entry("Заводской номер:", "AKTS:SERNUM", "@s20", p1)
        .entry("Балансовая стоимость (руб):", "AKTS:BCENA", "@N-_13.2b", p1)
        .entry("Находится на балансе в:", "AKTS:NAMEOT", "@s200", p1)
        .entry("Наименование изготовителя:", "AKTS:NAMEPR", "@s200", p1)
        .date("Дата ввода в эксплуатацию:", "AKTS:DV", p1)
        .entry("Срок эксплуатации:", "AKTS:SROC", "@s20", p1)
        .entry("Кол-во ремонтов:", "AKTS:KOLR", "@s10", p1)
        .entry("Содержание драгметаллов:", "AKTS:SOD", "@s60", p1)
        .entry("", "AKTS:SOD1", "@s70", p1)
        .entry("Вес изделия:", "AKTS:VES", "@s10", p1)
        .entry("При проверке технического состояния установлено:", "AKTS:D1", "@s70", p1)
        .entry("", "AKTS:D2", "@s70", p1)
        .entry("", "AKTS:D3", "@s70", p1)
        .entry("Год изготовления:", "AKTS:GOD", "@n4b", p1);
    f.nameOnly("Председатель комиссии:", "AKTS:F1", p3)
        .nameOnly("Члены комиссии:", "AKTS:F2", p3)
        .nameOnly("", "AKTS:F3", p3)
        .nameOnly("", "AKTS:F4", p3)
        .nameOnly("Начальник отделения лечебного учреждения:", "AKTS:F5", p3)
        .nameOnly("Техническое заключение составил:", "AKTS:F6", p3)
        .nameOnly("Ответственный за сбор ДМ:", "AKTS:F7", p3)
        .nameOnly("Главный бухгалтер:", "AKTS:GB", p3)
        .entry("СПРАВКА О СПИСАНИИ №", "AKTS:N1", "@s20", p3)
        .entry("Акт списания:", "AKTS:NAKT", "@s60", p3);
    return f;
}

// This is a reference to the table's own record, so cardReal and cardDay give the values of
// whichever card was read into it last.
const rt::Record& card()
{
    return lib::tableOf("AA15").record();
}

double cardReal(const char* label)
{
    return card().real(card().description().fieldIndex(label));
}

// Dates are held as day numbers, with 0 for no date, so two of them can be subtracted to count
// days.
long cardDay(const char* label)
{
    return long(card().integer(card().description().fieldIndex(label)));
}

// A metal appended to a line of the metals: after ", ", or after two blanks on a blank line.
std::string appended(const std::string& line, const std::string& metal)
{
    // Clipping first makes a line of blanks count as empty. With "Серебро 2" as the metal, an
    // empty line gives "  Серебро 2", and "Золото 1" gives "Золото 1, Серебро 2".
    const std::string clipped(rt::clip(line));
    return clipped + (clipped.empty() ? "  " : ", ") + metal;
}

void fillMetals(lib::RecordForm& form)
{
    std::string first, second;
    // Any text in AA15:PRDM replaces the amounts altogether, and the second line then stays empty.
    if (!std::string(rt::clip(lib::bufferText("AA15", "AA15:PRDM"))).empty()) {
        first = "Предположительно содержится";
    } else {
        // Gold and silver share the first line, platinum and palladium the second; a metal with a
        // zero amount is left out.
        if (cardReal("AA15:AU") != 0)
            first = "Золото " + shortestNumber(cardReal("AA15:AU"));
        if (cardReal("AA15:AG") != 0)
            first = appended(first, "Серебро " + shortestNumber(cardReal("AA15:AG")));
        if (cardReal("AA15:PT") != 0)
            second = "Платина " + shortestNumber(cardReal("AA15:PT"));
        if (cardReal("AA15:PD") != 0)
            second = appended(second, "Палладий " + shortestNumber(cardReal("AA15:PD")));
    }
    // Both lines are set even when empty, so picking another device leaves no metals of the
    // previous one.
    setFormText(form, "AKTS:SOD", first);
    setFormText(form, "AKTS:SOD1", second);
}

// The device in the AA15 buffer into the certificate; a device already written off is refused.
void fillFromDevice(lib::RecordForm& form)
{
    // This check comes before the other fields are filled, so a refusal leaves all those set below
    // as they were.
    if (!deviceIdentity(form, "AKTS"))
        return;
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    rt::Record& r = form.record();
    const auto setNumber = [&r](const char* label, long value) {
        r.setInteger(r.description().fieldIndex(label), value);
    };
    // The day is kept because the time in service is counted from it too, in years of 365 days
    // with the begun one included: 364 days give 0 + 1 = 1, 365 give 2, and 800 give 2 + 1 = 3.
    const long inService = cardDay("AA15:OBNAME");
    setNumber("AKTS:DV", inService);
    setNumber("AKTS:GOD", lib::releaseYear(d("AA15:GODVYP")));
    r.setReal(r.description().fieldIndex("AKTS:BCENA"), cardReal("AA15:BALS"));
    // A device without a date of putting into operation has no time in service to count.
    setFormText(form, "AKTS:SROC",
                inService == 0 ? std::string() : std::to_string((rt::today() - inService) / 365 + 1));
    // The key field has to be in the AA11 buffer before readByKey looks the department up; if the
    // read fails, the name is blanked and not taken from the buffer.
    lib::setBuffer("AA11", "AA11:IDO", d("AA15:IDO"));
    setFormText(form, "AKTS:NAMEOT",
                lib::readByKey("AA11", "AA11:KIDO") ? lib::bufferText("AA11", "AA11:NAME") : "");
    fillMetals(form);
}

bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    return pickerButton(form, ev, DeviceButton, "TRLPU1", "4", fillFromDevice);
}

} // namespace

const lib::DictionaryDescription& writeOffCertificates()
{
    // The static is initialised on the first call only, so later calls return the same object. The
    // d inside the lambda is a separate local that becomes its value.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        // Designated initialisers must keep the order in which the members are declared. The
        // tables include AA11 and AA15, which fillFromDevice reads.
        actList(d, {.table = "AKTS",
                    .tables = {"AA1", "AA10", "AA11", "AA15", "AOD"},
                    .browse = "BRAKTS",
                    .form = "UPAKTS",
                    .title = "Техническое заключение и справка о списании",
                    .formTitle = "Техническое заключение и справка о списании",
                    .order = {"AKTS:KDN", "AKTS:N"},
                    .copyOnInsert = false,
                    .findExpression = "AKTS:N,AKTS:NAME,AKTS:NAMEPR",
                    .printCaption = "Просмотр и печать акта списания",
                    .jobKey = "0,200,10"});
        d.columns = {{"Дата подписи", "AKTS:DAKT", "@D6.b"},
                     {"Номер", "AKTS:N", "@s20"},
                     {"Наименование", "AKTS:NAME", "@s60"},
                     {"Марка, модель", "AKTS:MOD", "@s40"},
                     {"Заводской номер", "AKTS:SERNUM", "@s20"},
                     {"Изготовитель страна, фирма, зовод", "AKTS:NAMEPR", "@s60"},
                     {"Инвентарный номер", "AKTS:INVN", "@s20"},
                     {"Унакальный индекс MT", "AKTS:IDMT", "@s40"}};
        d.form.groups = {{"?Page1", "ОС-1 страница-1", ActSheet}, {"?Page3", "Страница-3", ActSheet}};
        const ActFields f = fields();
        f.into(d);
        d.form.firstField = "AKTS:N";
        // Not added at opening: a cleared record with today's date and the first number free on it,
        // stored on OK.
        d.form.setParent = [](rt::Record& r) {
            // With AKTS:IDMT empty, a certificate stored before a device is picked marks no card,
            // because addWriteOff has no device to look up.
            for (const char* label : {"AKTS:IDMT", "AKTS:INVN", "AKTS:SERNUM"})
                r.setText(r.description().fieldIndex(label), "");
            r.setInteger(r.description().fieldIndex("AKTS:DAKT"), rt::today());
            r.setText(r.description().fieldIndex("AKTS:N"), freeNumber(r, "AKTS:N", 1));
        };
        // Keeps the device and date as they were before editing. changeWriteOff compares against
        // them: if device A is replaced by B, A's mark is set to 0 and B takes the date; if only
        // the date changed, the same card takes the new one.
        d.form.snapshot = rememberWriteOff;
        // Refuses a device whose card already has a write-off date, and returns 0 only once
        // certificate and mark are committed together.
        d.form.insert = addWriteOff;
        d.form.update = changeWriteOff;
        // Sets the card's mark back to 0 in the same transaction that deletes the certificate.
        d.form.erase = deleteWriteOff;
        actButtons(d, f.signatories, ownEvent);
        // The description is fetched again when the hook runs, after the static is complete;
        // calling writeOffCertificates() directly in this initialiser would re-enter its own
        // initialisation.
        d.hooks.form = [] { actFormProcedure(writeOffCertificates()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
