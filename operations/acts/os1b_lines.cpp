// A line of the act OS-1b (AOC11B), its columns numbered as on the printed form: the device button
// fills it from a device card, with the time in service, the depreciation accrued and the residual
// value computed from the date the device was put on the balance.
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/equipment/release_year.h"
#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/decimal.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

const char* const DeviceButton = "?BDEVICE";
// Used for the amounts in columns 10, 11 and 15, so that all three are written alike.
const char* const MoneyPicture = "@N_10.2b";

// Spreads the printed form's columns over three pages, with the column number at the start of the
// prompts. The group names must be the same as those given to the pages in os1bLines().
ActFields fields()
{
    ActFields f;
    const std::string c1 = "?Columns1", c2 = "?Columns2", c3 = "?Columns3";
    f.entry("1 п/п:", "AOC11B:PP", "@n_6", c1);
    f.entry("2 Наименование:", "AOC11B:NAME", "@s255", c1).button(DeviceButton, c1, "Выбрать изделие");
    f.entry("3 Номер амортизационной группы:", "AOC11B:NAM", "@s10", c1)
        .entry("4 Инвентарный номер:", "AOC11B:INVN", "@s20", c1)
        .entry("5 Код:", "AOC11B:KOD", "@s10", c1)
        .entry("6 Год выпуска:", "AOC11B:GOD", "@n4b", c1)
        .date("7 Дата ввода в эксплуатацию:", "AOC11B:DV", c1)
        .entry("8 Кол-во:", "AOC11B:KOL", "@n5", c1);
    f.entry("9 Фактический срок эксплуатации (лет, месяцев):", "AOC11B:FSR", "@s10", c2)
        .entry("10 Сумма начисленной амортизации, руб.:", "AOC11B:S1", "@s10", c2)
        .entry("11 Остаточная стоимость, руб.:", "AOC11B:S2", "@s10", c2)
        .entry("12 Стоимость приобретения (договорная стоимость) за 1-у, руб.:", "AOC11B:S3", "@s10", c2)
        .entry("13 Стоимость приобретения (договорная стоимость) всего, руб.:", "AOC11B:S4", "@s10", c2)
        .entry("14 Доля в праве общей собствен-ности, %:", "AOC11B:S44", "@s10", c2)
        .entry("15 Первоначальная стоимость на дату принятия к бухгалтерскому учету, руб.:", "AOC11B:S5",
               "@s10", c2)
        .entry("16 Срок полезного использования:", "AOC11B:S6", "@s4", c2)
        .entry("17 Способ начисления амортизации:", "AOC11B:S7", "@s10", c2);
    f.entry("18 Краткая индивидуальная характеристика объекта:", "AOC11B:KX", "@s100", c3);
    f.label("20-23 Драгоценные металлы:", c3);
    f.metals("AOC11B", c3, "@N_13.8b");
    f.entry("24 Примечание:", "AOC11B:COMM", "@s100", c3);
    return f;
}

// Reads the device last brought into the AA15 buffer, so it is meaningful only after a pick.
// number() below does the same for integers and dates.
double real(const char* label)
{
    const rt::Record& r = lib::tableOf("AA15").record();
    return r.real(r.description().fieldIndex(label));
}

long number(const char* label)
{
    const rt::Record& r = lib::tableOf("AA15").record();
    return long(r.integer(r.description().fieldIndex(label)));
}

// Zero and negative amounts come out as an empty string, so a fully depreciated device shows a
// blank residual value and not "0.00".
std::string money(double value)
{
    return value > 0 ? rt::formatValue(plainNumber(value), MoneyPicture) : std::string();
}

// The name followed by ", Зав.№" and the serial number; either alone when the other is blank.
std::string withSerialNumber(const std::string& name, const std::string& serial)
{
    // Both parts are clipped before the test, so one made up of blanks counts as missing and
    // leaves no stray separator. "Весы, M2" and "17" give "Весы, M2, Зав.№ 17".
    const std::string n(rt::clip(name)), s(rt::clip(serial));
    return n.empty() || s.empty() ? n + s : n + ", Зав.№ " + s;
}

// The device in the AA15 buffer into the line.
void fillFromDevice(lib::RecordForm& form)
{
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    rt::Record& r = form.record();
    const auto setNumber = [&r](const char* label, long value) {
        r.setInteger(r.description().fieldIndex(label), value);
    };
    setNumber("AOC11B:GOD", lib::releaseYear(d("AA15:GODVYP")));
    // Column 7 is taken from AA15:OBNAME, whereas the time in service below is counted from
    // AA15:DBAL. The two dates may differ.
    setNumber("AOC11B:DV", number("AA15:OBNAME"));
    setFormText(form, "AOC11B:INVN", d("AA15:INVN"));
    setFormText(form, "AOC11B:NAME", d("AA15:NAMEMT") + ", " + d("AA15:MODEL"));
    setNumber("AOC11B:KOL", number("AA15:KOL"));
    const double cost = real("AA15:BALS");
    setFormText(form, "AOC11B:S3", plainNumber(cost));
    // Column 12 holds the cost of one unit and column 13 that cost times the quantity: 1500.5 for
    // 2 pieces gives 3001.
    setFormText(form, "AOC11B:S4", plainNumber(cost * double(number("AA15:KOL"))));
    for (const char* unit : {"AOC11B:ED1", "AOC11B:ED2", "AOC11B:ED3", "AOC11B:ED4"})
        setFormText(form, unit, "г");
    setFormText(form, "AOC11B:AU", d("AA15:AU"));
    setFormText(form, "AOC11B:AG", d("AA15:AG"));
    setFormText(form, "AOC11B:PT", d("AA15:PT"));
    setFormText(form, "AOC11B:PD", d("AA15:PD"));
    // Reads back the name and model written above and adds the serial number, so it has to come
    // after that assignment.
    setFormText(form, "AOC11B:NAME", withSerialNumber(formText(form, "AOC11B:NAME"), d("AA15:SERNUM")));
    setFormText(form, "AOC11B:S5", rt::formatValue(plainNumber(cost), MoneyPicture));

    // Months in service from the month the device was put on the balance, with the years it had
    // served before (AA15:IZN, a decimal: 2.5 years are 30 months); a device without that date has
    // no time in service. Column 9 shows the whole months.
    const long balance = number("AA15:DBAL");
    const rt::CivilDate now = rt::civilDate(rt::today());
    // Starts at zero and stays there for a device without a balance date, which leaves column 9
    // blank and the depreciation at nothing.
    rt::Decimal months;
    if (balance != 0) {
        const rt::CivilDate since = rt::civilDate(std::int32_t(balance));
        // Only years and months count, not days. On the balance since March 2020, with 2.5 earlier
        // years, a device seen in January 2023 has (2.5 + 3) * 12 + (1 - 3) = 64 months.
        months = (rt::textToNumber(d("AA15:IZN")) + rt::Decimal::fromInt(now.year - since.year)) *
                     rt::Decimal::fromInt(12) +
                 rt::Decimal::fromInt(now.month - since.month);
    }
    const std::int64_t whole = months.toInt();
    // Written as years, a comma and the remaining months: 64 months become "5,4", which is 5 years
    // and 4 months, not a decimal fraction. Zero or negative time is left blank.
    setFormText(form, "AOC11B:FSR",
                rt::Decimal() < months ? std::to_string(whole / 12) + "," + std::to_string(whole % 12) : "");
    const double period = real("AA15:AMOSROK");
    double used = 0;
    // AA15:AMOSROK is in years, hence the factor of 12. A zero period would mean a division by
    // zero, and a balance date in the future can make the months negative; in both cases no
    // depreciation is counted.
    if (!months.isNegative() && period != 0 && balance != 0)
        used = months.toDouble() / (period * 12);
    // Past the end of the period the share stays at 1, so the residual value stops at zero instead
    // of going negative.
    if (used > 1)
        used = 1;
    // The accrued amount is taken as the rest of the cost, so the two add up to it before
    // rounding. For a cost of 1200, 64 months of a 10-year period use 64/120, leaving 560 as
    // residual value and 640 as depreciation.
    const double residual = (1 - used) * cost;
    setFormText(form, "AOC11B:S2", money(residual));
    setFormText(form, "AOC11B:S1", money(cost - residual));
}

bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    // fillFromDevice() is passed as the step to take with the chosen device, and the result tells
    // the form whether the event was this button's.
    return pickerButton(form, ev, DeviceButton, "TRLPU1", "4", fillFromDevice);
}

} // namespace

// Describes a part of the act rather than a list of its own: there are pages, fields and defaults
// here, but the browse columns are in os1bActs().
const lib::DictionaryDescription& os1bLines()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actPartForm(d, "AOC11B", {"AA156", "AA15", "AAA15", "AOC1B"}, "UPAOC11B", "Строка акта ОС-1б");
        d.form.groups = {{"?Columns1", "Колонки 1-8", ActSheet},
                         {"?Columns2", "Колонки 9-17", ActSheet},
                         {"?Columns3", "Колонки 18-24", ActSheet}};
        const ActFields f = fields();
        f.into(d);
        // A new line takes its act's identifier from the AOC1B record, which ties it to that act.
        // The units are marked as Text because they are literal values, not the name of a field to
        // copy from.
        d.form.insertDefaults = {{"AOC11B:ID", "AOC1B:ID"},
                                 {"AOC11B:ED1", "г", lib::InsertValue::Text},
                                 {"AOC11B:ED2", "г", lib::InsertValue::Text},
                                 {"AOC11B:ED3", "г", lib::InsertValue::Text},
                                 {"AOC11B:ED4", "г", lib::InsertValue::Text}};
        // Column 1 is numbered along the key AOC11B:KID, the same key by which the act's list and
        // firstLineDevice() read the lines.
        d.form.numbering = {{"AOC11B:KID", "AOC11B:PP"}};
        actButtons(d, f.signatories, ownEvent);
        return d;
    }();
    return d;
}

} // namespace operations::acts
