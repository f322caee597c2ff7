// A line of the act OS-3 (AOC31): an asset handed over for repair, filled from its device card, with
// its costs and kind of work typed in. The second line of every act is the heading "Установлено:":
// its form shows the name only and sets that text each time it opens.
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>

namespace operations::acts {

namespace {

const char* const DeviceButton = "?BDEVICE";
// The line number, the device button and the values: hidden on the heading line.
const char* const Values = "?Values";
const long HeadingLine = 2;
const char* const Heading = "Установлено:";

ActFields fields()
{
    ActFields f;
    const std::string g = Values;
    const std::string cost = "@N_13.2b";
    f.entry("Наименование:", "AOC31:NAME", "@s255", "").button(DeviceButton, "", "Выбрать изделие");
    f.entry("п/п:", "AOC31:PP", "@n_6", g)
        .entry("Инвентарный номер:", "AOC31:INVN", "@s20", g)
        .entry("Заводской номер:", "AOC31:SERNUM", "@s20", g)
        .entry("Номер паспорта:", "AOC31:NPASS", "@s20", g)
        .entry("Восстановительная (остаточная) стоимость, руб.:", "AOC31:CENA", cost, g)
        .entry("Фактический срок эксплуатации:", "AOC31:SROC", "@s20", g)
        .entry("Затраты на демонтаж, руб.:", "AOC31:DCENA", cost, g)
        .entry("Затраты на ремонт по договору, руб.:", "AOC31:RDCENA", cost, g)
        .choice("Вид работы:", "AOC31:VID", {"ремонт", "реконструкция", "модернизация"}, "", g)
        .entry("Затраты на модернизацию по договору, руб.:", "AOC31:MDCENA", cost, g)
        .entry("Затраты на ремонт фактическая, руб.:", "AOC31:RFCENA", cost, g)
        .entry("Затраты на модернизацию фактическая, руб.:", "AOC31:MFCENA", cost, g)
        .entry("Затраты на транспортировку фактическая, руб.:", "AOC31:TFCENA", cost, g)
        .entry("Примечание:", "AOC31:COMM", "@s100", g);
    return f;
}

const rt::Record& card()
{
    return lib::tableOf("AA15").record();
}

// The time in service from the day of putting into operation to today: whole months of 30 days
// plus the month begun, as "<years> лет " and "<months> мес." when there are months left over;
// blank without a day.
std::string timeInService(long since)
{
    if (since == 0)
        return {};
    const long months = (rt::today() - since) / 30 + 1;
    const long years = months / 12;
    const long rest = months - 12 * years;
    std::string text = std::to_string(years) + " лет ";
    if (rest > 0)
        text += std::to_string(rest) + " мес.";
    return text;
}

void fillFromDevice(lib::RecordForm& form)
{
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    setFormText(form, "AOC31:SPP", "");
    setFormText(form, "AOC31:NAME", d("AA15:NAMEMT") + " " + d("AA15:MODEL"));
    setFormText(form, "AOC31:INVN", d("AA15:INVN"));
    setFormText(form, "AOC31:NPASS", "");
    setFormText(form, "AOC31:SERNUM", rt::firstChars(d("AA15:SERNUM"), 20));
    setFormText(form, "AOC31:CENA",
                shortestNumber(card().real(card().description().fieldIndex("AA15:BALS"))));
    setFormText(form, "AOC31:SROC",
                timeInService(long(card().integer(card().description().fieldIndex("AA15:OBNAME")))));
}

// The heading line shows its name only, and the name is the heading's whatever was typed before.
void headingLine(lib::RecordForm& form)
{
    const rt::Record& r = form.record();
    if (r.integer(r.description().fieldIndex("AOC31:PP")) != HeadingLine)
        return;
    form.window().hide(form.groupControl(Values));
    form.window().hide(form.window().controlNumber(DeviceButton));
    form.takeFields();
    setFormText(form, "AOC31:NAME", Heading);
    form.showRecord();
}

bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number == rt::event::OpenWindow) {
        headingLine(form);
        return false;
    }
    return pickerButton(form, ev, DeviceButton, "TRLPU1", "4", fillFromDevice);
}

} // namespace

const lib::DictionaryDescription& os3Lines()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actPartForm(d, "AOC31", {"AA15", "AOC3"}, "UPAOC31", "Строка акта ОС-3");
        d.form.groups = {{Values, ""}};
        const ActFields f = fields();
        f.into(d);
        d.form.insertDefaults = {{"AOC31:ID", "AOC3:ID"}};
        d.form.numbering = {{"AOC31:KID", "AOC31:PP"}};
        actButtons(d, {}, ownEvent);
        d.hooks.form = [] { actFormProcedure(os3Lines()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
