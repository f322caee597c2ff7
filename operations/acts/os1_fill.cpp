// The OS-1 form's pickers: the receiver from the department of a chosen device, the sender from an
// organisation, and the act from a chosen device card, its supplier and its components.
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

// The label carries its table prefix and is resolved through the record's own description, so the
// value comes from whichever row was last read into that table's buffer. The caller must have
// picked or read the device first.
double deviceReal(const char* table, const std::string& label)
{
    const rt::Record& r = lib::tableOf(table).record();
    return r.real(r.description().fieldIndex(label));
}

// Reads the buffer in the same way as deviceReal, but as an integer day number. appendix() takes 0
// to mean that no date was entered.
long deviceDay(const char* table, const std::string& label)
{
    const rt::Record& r = lib::tableOf(table).record();
    return long(r.integer(r.description().fieldIndex(label)));
}

// Changes only the form's record. The caller redisplays the form with showRecord() once its
// changes are complete.
void setFormNumber(lib::RecordForm& form, const std::string& label, long value)
{
    rt::Record& r = form.record();
    r.setInteger(r.description().fieldIndex(label), value);
}

// "Регистр.удоств." with the registration and its term, then the certificate and its term.
std::string appendix()
{
    std::string text;
    const std::string registration = lib::bufferText("AA15", "AA15:GOSREESTR");
    if (!registration.empty())
        text = "Регистр.удоств." + registration;
    // The term belongs to the registration, so it is written only if the registration was. A date
    // in AA15:DKR without a registration number is dropped. Registration "123" without a term and
    // certificate "77" without one give "Регистр.удоств.123 сертификат 77".
    if (!text.empty() && deviceDay("AA15", "AA15:DKR") != 0)
        text += " срок действия до " + shortDate(deviceDay("AA15", "AA15:DKR"));
    const std::string certificate = lib::bufferText("AA15", "AA15:NUMSORT");
    if (!certificate.empty()) {
        text += " сертификат " + certificate;
        // A day number of 0 would otherwise be printed as if it were a term, so the phrase is left
        // out altogether.
        if (deviceDay("AA15", "AA15:DATEND") != 0)
            text += " срок действия до " + shortDate(deviceDay("AA15", "AA15:DATEND"));
    }
    return text;
}

// The component in the AAA15 buffer as a line of the act.
void addLine(const std::string& act)
{
    const auto c = [](const char* label) { return lib::bufferText("AAA15", label); };
    rt::TableCopy& lines = lib::tableOf("AOC11");
    rt::Record& r = lines.record();
    // The same buffer serves each component in turn. Clearing it keeps a field that is not set
    // below from carrying over the previous line's value.
    r.clear();
    const auto set = [&r](const char* label, const std::string& value) {
        r.setText(r.description().fieldIndex(label), value);
    };
    // The punctuation is fixed text: name "Датчик", model "D1" and serial number "55" give
    // "Датчик, D1 (Зав.№ 55)".
    std::string name = c("AAA15:NAMEMT") + ", " + c("AAA15:MODEL") + " (Зав.№ " + c("AAA15:SERNUM") + ")";
    const double price = deviceReal("AAA15", "AAA15:BALS");
    // The price goes into the name itself and only when it is not zero, so a component without a
    // price shows no "0.00". The formatted number is clipped before it is joined to the text.
    if (price != 0)
        name += "  (Цена " + std::string(rt::clip(rt::formatValue(plainNumber(price), "@n_13.2"))) + " руб.)";
    set("AOC11:ID", act);
    set("AOC11:INVN", c("AAA15:INVN"));
    set("AOC11:SERNUM", c("AAA15:SERNUM"));
    set("AOC11:NAME", name);
    set("AOC11:KOL", c("AAA15:KOL"));
    for (const char* unit : {"AOC11:ED1", "AOC11:ED2", "AOC11:ED3", "AOC11:ED4"})
        set(unit, "г");
    set("AOC11:AU", c("AAA15:AU"));
    set("AOC11:AG", c("AAA15:AG"));
    set("AOC11:PT", c("AAA15:PT"));
    set("AOC11:PD", c("AAA15:PD"));
    set("AOC11:PRDM", c("AAA15:PRDM"));
    lines.add();
}

// The act's lines replaced by one line per component of the device in the AA15 buffer.
void rebuildLines(const std::string& act, const std::string& device)
{
    // The old lines go before the device is checked, so a device with an empty identifier leaves
    // the act without lines rather than with those of the device chosen earlier.
    eachRecord("AOC11", "AOC11:KID", act, [] { lib::tableOf("AOC11").erase(); });
    if (device.empty())
        return;
    eachRecord("AAA15", "AAA15:KIDMTC", device, [&act] {
        // The add moves the lines' buffer only; the components' position stays.
        addLine(act);
    });
}

} // namespace

// Finds the receiver in three steps: the pick leaves a device in the AA15 buffer, its department
// identifier AA15:IDO is used to read AA11, and hospitalParty() fills the 'P' side of the act. A
// cancelled pick skips all three, and the form is still shown again.
void os1Receiver(lib::RecordForm& form)
{
    // What the user has typed must reach the record first, because showRecord() at the end redraws
    // the form from that record.
    form.takeFields();
    if (pick("TRLPU1", "4")) {
        lib::setBuffer("AA11", "AA11:IDO", lib::bufferText("AA15", "AA15:IDO"));
        lib::readByKey("AA11", "AA11:KIDO");
        hospitalParty(form, "AOC1", 'P');
    }
    form.showRecord();
}

void os1Sender(lib::RecordForm& form)
{
    chooseOrganisationSender(form, "AOC1");
}

// Copies the chosen device card into the act and then replaces the act's lines with the device's
// components. The lines are added straight to the AOC11 table, not held in the form until it is
// saved.
void os1Object(lib::RecordForm& form)
{
    form.takeFields();
    if (!pick("TRLPU1", "4")) {
        form.showRecord();
        return;
    }
    // Each call reads the AA15 buffer afresh, so the chosen device has to stay there until the
    // last use of d below.
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    supplierSender(form, "AOC1", d("AA15:OKPOV"));
    setFormNumber(form, "AOC1:DMG", 0);
    setFormText(form, "AOC1:INVN", d("AA15:INVN"));
    setFormText(form, "AOC1:SERNUM", d("AA15:SERNUM"));
    setFormText(form, "AOC1:OOC1", d("AA15:NAMEMT"));
    setFormText(form, "AOC1:OOC2", d("AA15:MODEL"));
    setFormText(form, "AOC1:OKPOZ", "");
    setFormText(form, "AOC1:NAMEZ", d("AA15:NAMEPR") + ", " + d("AA15:OKCM"));
    // Only the first four characters are kept: "2015 г." becomes "2015".
    setFormText(form, "AOC1:K1", rt::firstChars(d("AA15:GODVYP"), 4));
    setFormNumber(form, "AOC1:K2", deviceDay("AA15", "AA15:DBAL"));
    setFormText(form, "AOC1:K8", plainNumber(deviceReal("AA15", "AA15:BALS")));
    setFormNumber(form, "AOC1:DZ", 0);
    // These standard findings, and the blanks beside them, are written at each pick and replace
    // what was entered for an earlier device.
    setFormText(form, "AOC1:PN", "не проводилось");
    setFormText(form, "AOC1:SN", "соответствует");
    setFormText(form, "AOC1:SNS", "");
    setFormText(form, "AOC1:DR", "не требуется");
    setFormText(form, "AOC1:DRS", "");
    // Unlike the fields above, an appendix that already has text is kept, so choosing another
    // device does not overwrite it.
    if (formText(form, "AOC1:PRILOG").empty())
        setFormText(form, "AOC1:PRILOG", appendix());
    rebuildLines(formText(form, "AOC1:ID"), d("AA15:IDMT"));
    form.showRecord();
    // The lines were changed in their table behind the form's back, so the list has to be read
    // again as well as the fields.
    form.refreshLists();
}

} // namespace operations::acts
