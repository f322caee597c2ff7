// The parties of an act from the hospital's records and the region's organisations.
#include "operations/acts/act_parties.h"

#include "operations/acts/act_shape.h"

#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

#include <stdexcept>

namespace operations::acts {

namespace {

// Fills the party fields of an act form from table buffers. A function sets key fields in a
// buffer, reads the record by key and then copies its fields with setFormText(), so the lookup has
// to come before the copying. The supplier lookup and the picker both leave an organisation in the
// AA_RO1 buffer and share organisationSender() for the copying. Labels are put together from
// prefix, name and party letter: "AOC1", "NAME" and 'P' give "AOC1:NAMEP", while a side of 0 adds
// no letter.
std::string field(const std::string& prefix, const char* name, char side)
{
    return prefix + ":" + name + (side ? std::string(1, side) : std::string());
}

std::string organisationAddress()
{
    return joined({lib::bufferText("AA_RO1", "RO1:INDEX"), lib::bufferText("AA_RO1", "RO1:ADDR"),
                   lib::bufferText("AA_RO1", "RO1:TL"), lib::bufferText("AA_RO1", "RO1:FX")});
}

} // namespace

void hospitalParty(lib::RecordForm& form, const std::string& prefix, char side)
{
    const std::string department = lib::bufferText("AA11", "AA11:NAME");
    lib::setBuffer("AA1", "AA1:ID", lib::bufferText("AA11", "AA11:ID"));
    lib::readByKey("AA1", "AA1:KID");
    // The test also does the reading: when it is true, the AA10 buffer holds the record copied
    // below.
    if (subordinateHospital()) {
        setFormText(form, field(prefix, "OKPO", side), lib::bufferText("AA10", "AA10:FOKPO"));
        setFormText(form, field(prefix, "NAME", side), lib::bufferText("AA10", "AA10:NAME"));
        setFormText(form, field(prefix, "FIO", side), lib::bufferText("AA10", "AA10:FIOR"));
        setFormText(form, field(prefix, "ATF", side),
                    joined({lib::bufferText("AA10", "AA10:INDEX"), lib::bufferText("AA10", "AA10:ADDR"),
                            lib::bufferText("AA10", "AA10:TL"), lib::bufferText("AA10", "AA10:FX")}));
        if (formText(form, field(prefix, "BANK", side)).empty())
            setFormText(form, field(prefix, "BANK", side), lib::bufferText("AA1", "AA1:BANK"));
    }
    setFormText(form, field(prefix, "SNAME", side), department);
}

bool deviceIdentity(lib::RecordForm& form, const std::string& prefix)
{
    const rt::Record& card = lib::tableOf("AA15").record();
    if (card.integer(card.description().fieldIndex("AA15:DSBAL")) != 0) {
        lib::Mes("Уже списан!");
        return false;
    }
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    const std::string p = prefix + ":";
    setFormText(form, p + "IDMT", d("AA15:IDMT"));
    setFormText(form, p + "INVN", d("AA15:INVN"));
    setFormText(form, p + "SERNUM", rt::firstChars(d("AA15:SERNUM"), 20));
    setFormText(form, p + "NAME", d("AA15:NAMEMT"));
    setFormText(form, p + "MOD", d("AA15:MODEL"));
    setFormText(form, p + "NAMEPR", lib::MkEXP(rt::clip(d("AA15:NAMEPR")), ",", d("AA15:OKCM")));
    return true;
}

void organisationSender(lib::RecordForm& form, const std::string& prefix)
{
    setFormText(form, field(prefix, "OKPOC", 0), lib::bufferText("AA_RO1", "RO1:OKPO"));
    setFormText(form, field(prefix, "NAMEC", 0), lib::bufferText("AA_RO1", "RO1:NAME"));
    setFormText(form, field(prefix, "ATFC", 0), organisationAddress());
    setFormText(form, field(prefix, "BANKC", 0), lib::bufferText("AA_RO1", "RO1:BANK"));
}

bool supplierSender(lib::RecordForm& form, const std::string& prefix, const std::string& okpo)
{
    // Refused before the buffer is touched, so a blank code is not used as a key value.
    if (okpo.empty())
        return false;
    lib::setBuffer("AA_RO1", "RO1:OKPO", okpo);
    if (!lib::readByKey("AA_RO1", "RO1:KOKPO"))
        return false;
    organisationSender(form, prefix);
    return true;
}

bool pickOrganisation(const std::string& name, const char* mode)
{
    // Cleared first, so that no organisation read earlier stays in the buffer when the name is
    // blank.
    lib::tableOf("AA_RO1").record().clear();
    if (!name.empty()) {
        lib::setBuffer("AA_RO1", "RO1:NAME", rt::firstChars(name, 125));
        // The result is not needed, since the picker opens whether or not the name was found.
        lib::readByKey("AA_RO1", "RO1:KNAME");
    }
    return pick("TRAA_RO11REM", mode);
}

void chooseOrganisationSender(lib::RecordForm& form, const std::string& prefix)
{
    // formText() reads the record, so what stands in the window has to be taken into it first.
    form.takeFields();
    if (pickOrganisation(formText(form, field(prefix, "NAMEC", 0)), "3"))
        organisationSender(form, prefix);
    form.showRecord();
}

bool subordinateHospital()
{
    lib::setBuffer("AA10", "AA10:IDF", lib::bufferText("AA11", "AA11:IDF"));
    // The blank test comes first, so a department without a subordinate hospital causes no read.
    return !lib::bufferText("AA11", "AA11:IDF").empty() && lib::readByKey("AA10", "AA10:KIDF");
}

void eachRecord(const char* table, const char* key, const std::string& value,
                const std::function<void()>& each)
{
    rt::TableCopy& t = lib::tableOf(table);
    const rt::TableDescription& desc = t.description();
    const int k = desc.keyIndex(key);
    if (k < 0)
        throw std::logic_error(std::string("act: no key ") + key);
    const auto& components = desc.keys[std::size_t(k)].components;
    rt::Record& r = t.record();
    r.clear();
    // A descending component sorts from its highest value down, so its extreme is the highest one;
    // with these extremes the position falls before the first record of the value.
    for (const auto& c : components)
        c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    const int first = components.front().field;
    // Set after the loop, which has filled this component with an extreme as well.
    r.setText(first, value);
    if (t.setAtBuffer(k) != 0)
        return;
    // Key order keeps equal values together, so the first different value ends the run. The
    // comparison uses the record next() has just loaded, before the function gets a chance to
    // change the buffer.
    while (t.next() == 0 && lib::textOf(r, desc.fields[std::size_t(first)].label) == value)
        each();
}

} // namespace operations::acts
