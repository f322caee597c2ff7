// A line of the act OS-2 (AOC21): an asset moved, filled from its device card. A device brings its
// components along as the lines of its set, numbered within the set ("1", "2", ...), right after
// its own line; deleting a line of a set takes the set's following lines with it.
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/checked/checked_steps.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace operations::acts {

namespace {

const char* const DeviceButton = "?BDEVICE";
// The indent of a component's name under its device's line: three no-break spaces.
const char* const ComponentIndent = "\u00A0\u00A0\u00A0";

// The device chosen in the open line form ("" none).
thread_local std::string chosenDevice;

ActFields fields()
{
    ActFields f;
    f.entry("п/п:", "AOC21:PP", "@n_6", "")
        .entry("Наименование:", "AOC21:NAME", "@s255", "")
        .button(DeviceButton, "", "Выбрать изделие")
        .entry("Дата приобретения (год выпуска, постройки):", "AOC21:DT", "@s100", "")
        .entry("Инвентарный номер:", "AOC21:INVN", "@s20", "")
        .entry("Заводской номер:", "AOC21:SERNUM", "@s20", "")
        .entry("Кол-во:", "AOC21:KOL", "@n5", "")
        .entry("Цена за единицу:", "AOC21:CENA1", "@n_13.2b", "")
        .entry("Цена всего:", "AOC21:CENA", "@n_13.2b", "");
    return f;
}

double realOf(const char* table, const std::string& label)
{
    const rt::Record& r = lib::tableOf(table).record();
    return r.real(r.description().fieldIndex(label));
}

// What a line takes from a device card (in the buffer of AA15 or its alias AAA15).
struct Asset {
    std::string name, year, inventory, serial, quantity, unitPrice, totalPrice;
};

Asset assetOf(const char* table)
{
    const std::string p = std::string(table) + ":";
    const auto c = [table, &p](const char* name) {
        return std::string(rt::clip(lib::bufferText(table, p + name)));
    };
    std::string maker = c("NAMEPR");
    if (!c("OKCM").empty()) {
        lib::setBuffer("S1OKSM", "S1:A2", c("OKCM"));
        const std::string country = lib::readByKey("S1OKSM", "S1:KA2")
                                        ? std::string(rt::clip(lib::bufferText("S1OKSM", "S1:SNAME")))
                                        : "";
        maker += "," + country;
    }
    std::string name = !c("NAMEN").empty() ? c("NAMEN") : c("NAMEMT") + " " + c("MODEL");
    if (!c("SERNUM").empty())
        name += ". Зав.№" + c("SERNUM");
    if (!maker.empty())
        name += " (" + maker + ")";
    const double price = realOf(table, p + "BALS");
    const long quantity = std::atol(c("KOL").c_str());
    return {name,
            c("GODVYP"),
            c("INVN"),
            rt::firstChars(c("SERNUM"), 20),
            c("KOL"),
            shortestNumber(price),
            shortestNumber(price * double(quantity))};
}

void setLine(rt::Record& r, const Asset& a)
{
    const auto set = [&r](const char* label, const std::string& value) {
        r.setText(r.description().fieldIndex(label), value);
    };
    set("AOC21:NAME", a.name);
    set("AOC21:DT", a.year);
    set("AOC21:INVN", a.inventory);
    set("AOC21:SERNUM", a.serial);
    set("AOC21:KOL", a.quantity);
    set("AOC21:CENA1", a.unitPrice);
    set("AOC21:CENA", a.totalPrice);
}

void fillFromDevice(lib::RecordForm& form)
{
    setFormText(form, "AOC21:SPP", "");
    setLine(form.record(), assetOf("AA15"));
    chosenDevice = std::string(rt::clip(lib::bufferText("AA15", "AA15:IDMT")));
}

// A unit price, a number written as text: as the program writes it ("1500.5", "1e+20"), or as a
// user types it, perhaps with a decimal comma ("1500,50"), read as an entry of its picture reads it.
double unitPrice(const std::string& text)
{
    if (const auto written = rt::textToDouble(text))
        return *written;
    return rt::leadingDouble(rt::deformatValue(text, "@n_13.2b"));
}

// The total of the line from its quantity and unit price.
void total(lib::RecordForm& form)
{
    form.takeFields();
    const double unit = unitPrice(formText(form, "AOC21:CENA1"));
    const double quantity = rt::leadingDouble(formText(form, "AOC21:KOL"));
    setFormText(form, "AOC21:CENA", shortestNumber(unit * quantity));
    form.showRecord();
}

bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    if (pickerButton(form, ev, DeviceButton, "TRLPU1", "4", fillFromDevice))
        return true;
    if (ev.number == rt::event::Accepted &&
        (ev.control == form.fieldControl("AOC21:KOL") || ev.control == form.fieldControl("AOC21:CENA1"))) {
        total(form);
        return true;
    }
    return false;
}

long lineNumber(const rt::Record& r)
{
    return long(r.integer(r.description().fieldIndex("AOC21:PP")));
}

// The numbers of the act's lines after the line, in order, with their set numbers.
std::vector<std::pair<long, std::string>> linesAfter(const std::string& act, long line)
{
    std::vector<std::pair<long, std::string>> after;
    eachRecord("AOC21", "AOC21:KID", act, [&after, line] {
        const rt::Record& r = lib::tableOf("AOC21").record();
        if (lineNumber(r) > line)
            after.emplace_back(lineNumber(r), std::string(rt::clip(lib::textOf(r, "AOC21:SPP"))));
    });
    return after;
}

bool readLine(const std::string& act, long line)
{
    rt::TableCopy& t = lib::tableOf("AOC21");
    t.record().clear();
    lib::setBuffer("AOC21", "AOC21:ID", act);
    t.record().setInteger(t.description().fieldIndex("AOC21:PP"), line);
    return lib::readByKey("AOC21", "AOC21:KID");
}

// The device's components added right after its line, the following lines of the act moved down
// to make room, in one transaction.
void addComponents(const std::string& act, long line, const std::string& device)
{
    std::vector<Asset> components;
    eachRecord("AAA15", "AAA15:KIDMTC", device, [&components] {
        Asset a = assetOf("AAA15");
        if (std::string(rt::clip(lib::bufferText("AAA15", "AAA15:OKOF"))).empty())
            a.inventory.clear();
        a.name = ComponentIndent + a.name;
        components.push_back(a);
    });
    if (components.empty())
        return;
    const auto after = linesAfter(act, line);
    rt::TableCopy& t = lib::tableOf("AOC21");
    rt::DataTransaction transaction(t.session(), {&t}, 5);
    if (transaction.error() != 0) {
        lib::StandardWarning(34, "", "Add для AOC21");
        return;
    }
    const long shift = long(components.size());
    for (auto it = after.rbegin(); it != after.rend(); ++it) {
        if (!readLine(act, it->first)) {
            lib::StandardWarning(35, "AOC21", "");
            return;
        }
        t.record().setInteger(t.description().fieldIndex("AOC21:PP"), it->first + shift);
        if (t.put() != 0) {
            lib::StandardWarning(15, "AOC21", "");
            return;
        }
    }
    long number = line;
    int inSet = 0;
    for (const Asset& a : components) {
        rt::Record& r = t.record();
        r.clear();
        r.setText(r.description().fieldIndex("AOC21:ID"), act);
        r.setInteger(r.description().fieldIndex("AOC21:PP"), ++number);
        r.setText(r.description().fieldIndex("AOC21:SPP"), std::to_string(++inSet));
        setLine(r, a);
        if (t.add() != 0) {
            lib::StandardWarning(14, "", "");
            return;
        }
    }
    if (transaction.commit() != 0)
        lib::StandardWarning(34, "", "Commit для AOC21");
}

// The line and the lines of its set that follow it, up to the next line of a device, deleted in one
// transaction: all of them go, or none.
int deleteLineWithSet()
{
    rt::TableCopy& t = lib::tableOf("AOC21");
    const std::string act(rt::clip(lib::textOf(t.record(), "AOC21:ID")));
    const long line = lineNumber(t.record());
    std::vector<long> lines{line};
    for (const auto& [number, inSet] : linesAfter(act, line)) {
        if (inSet.empty())
            break;
        lines.push_back(number);
    }
    rt::DataTransaction transaction(t.session(), {&t}, 5);
    if (transaction.error() != 0) {
        lib::StandardWarning(34, "", "Delete для AOC21");
        return 1;
    }
    for (long number : lines) {
        if (!readLine(act, number)) {
            lib::StandardWarning(35, "AOC21", "");
            return 1;
        }
        if (lib::CheckedDelete(t, lib::NoKey, "DEL") != 0)
            return 1;
    }
    if (transaction.commit() != 0) {
        lib::StandardWarning(34, "", "Commit для AOC21");
        return 1;
    }
    return 0;
}

void lineForm()
{
    const long request = glo::thread().REQUEST;
    const rt::Record& r = lib::tableOf("AOC21").record();
    const std::string act(rt::clip(request == glo::request::Insert ? lib::bufferText("AOC2", "AOC2:ID")
                                                                   : lib::textOf(r, "AOC21:ID")));
    chosenDevice.clear();
    actFormProcedure(os2Lines());
    if (glo::thread().RESPONSE != 1)
        return;
    if (request == glo::request::Insert && !chosenDevice.empty()) {
        const long line = lineNumber(lib::tableOf("AOC21").record());
        addComponents(act, line, chosenDevice);
        readLine(act, line);
    }
    chosenDevice.clear();
}

} // namespace

const lib::DictionaryDescription& os2Lines()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actPartForm(d, "AOC21", {"AA15", "AAA15", "AOC2", "S1OKSM"}, "UPAOC21", "Строка акта ОС-2");
        const ActFields f = fields();
        f.into(d);
        d.form.insertDefaults = {{"AOC21:ID", "AOC2:ID"}};
        d.form.numbering = {{"AOC21:KID", "AOC21:PP"}};
        actButtons(d, {}, ownEvent);
        d.form.erase = deleteLineWithSet;
        d.hooks.form = lineForm;
        return d;
    }();
    return d;
}

} // namespace operations::acts
