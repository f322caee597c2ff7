// The card of a subordinate hospital "UPAA10" over AA10: the unit's names, type, territory and
// contacts, and its head hospital. A change completed with another head hospital moves the unit's
// departments, staff schedule, appointments and the devices of its departments to the new head in
// the same transaction as the unit's own write: all of them move, or nothing does and the card
// stays open.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/links/integrity.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

// A field of the "?TabCard" tab under its own prompt, on a new line since `beside` is not set. The
// three helpers here differ only in what they preset, so a field for the other tab has to be
// written out in full, as "AA10:POG" is.
FormField onCard(const char* prompt, const char* field, const char* picture)
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = "?TabCard"};
}

// A "..." button standing beside the field before it. Its name is what ties it to an action:
// `UnitCard::takeEvent` tests four of these names, and "?BUTTON4" is served by the lookup rule in
// `unitCard`.
FormField button(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true, .group = "?TabCard"};
}

// A value without a prompt that the user cannot type into; it changes only through a button or a
// lookup, such as the head hospital's code and name.
FormField shown(const char* field, const char* picture)
{
    return {.field = field, .picture = picture, .readOnly = true, .beside = true, .group = "?TabCard"};
}

// The order of the entries is the layout: an entry with `beside` joins the one before it, so a
// button or a shown name must stay right after the field it belongs to. The "?CD" label starts as
// a blank and gets its text from `refreshUnit`.
std::vector<FormField> unitFields()
{
    return {
        {.prompt = "Головное ЛПУ:", .kind = FieldKind::Label, .name = "?HeadPrompt", .group = "?TabCard"},
        button("?BHEAD"),
        shown("AA1:OKPO", "@s11"),
        shown("AA1:NAME", "@s60"),
        onCard("Системный код ЛПУ:", "AA10:FOKPO", "@s11"),
        {.prompt = "(для подчиненного ЛПУ генерируется автоматически)",
         .kind = FieldKind::Label,
         .beside = true,
         .group = "?TabCard"},
        {.prompt = "Тип ЛПУ:", .kind = FieldKind::Label, .name = "?TypePrompt", .group = "?TabCard"},
        button("?BUTTON11"),
        {.prompt = " ", .kind = FieldKind::Label, .name = "?CD", .beside = true, .group = "?TabCard"},
        onCard("Полное наименование:", "AA10:NAME", "@s255"),
        onCard("Краткое наименование:", "AA10:LNAME", "@s60"),
        onCard("Число коек или посещений в смену:", "AA10:MO", "@s10"),
        onCard("Числ. контингента:", "AA10:KOLC", "@s10"),
        onCard("Регион:", "AA10:OKATO1", "@s2"),
        button("?BRG"),
        shown("AA10:RNAME", "@s40"),
        onCard("Район:", "AA10:OKATO2", "@s3"),
        button("?BRA"),
        shown("AA10:RANAME", "@s60"),
        onCard("Насел.\nпункт:", "AA10:SITY", "@s50"),
        button("?BUTTON4"),
        onCard("Индекс:", "AA10:INDEX", "@s6"),
        onCard("Адрес:", "AA10:ADDR", "@s150"),
        onCard("Телефонный код населенного пункта:", "AA10:KG", "@s10"),
        onCard("Факс:", "AA10:FX", "@s60"),
        onCard("Руководитель:", "AA10:FIOR", "@s120"),
        onCard("Телефон руководителя:", "AA10:TL", "@s60"),
        onCard("Контактная персона:", "AA10:CONTACT", "@s120"),
        onCard("Контактный телефон:", "AA10:TLC", "@s60"),
        onCard("Эл. почта:", "AA10:ML", "@s60"),
        onCard("Адрес сайта в интернет:", "AA10:WW", "@s60"),
        onCard("Дополнительно:", "AA10:DOP", "@s255"),
        {.prompt = "Замечания:", .field = "AA10:POG", .kind = FieldKind::Text, .group = "?TabMore"},
    };
}

// Sets `field` to `head` in every record of `label` whose `unitField` is the unit, read by `key`
// from the unit on; false on a failed write.
bool moveRecords(const char* label, const char* key, const std::string& prefix, const std::string& unit,
                 const std::string& head)
{
    // `prefix` carries the colon, so "AA12:" gives the fields "AA12:IDF" and "AA12:ID". The
    // table's own buffer is used, and what it held before is lost.
    rt::TableCopy& t = tableOf(label);
    t.record().clear();
    t.record().setText(prefix + "IDF", unit);
    // When the table cannot be positioned at the unit, there is taken to be nothing to move, which
    // counts as success.
    if (t.setAtBuffer(t.description().keyIndex(key)) != 0)
        return true;
    // The records of one unit lie together in the key, so the first record of another unit ends
    // the walk.
    while (t.next() == 0 && textOf(t.record(), prefix + "IDF") == unit) {
        t.record().setText(prefix + "ID", head);
        // Records already written stay changed when a later one fails; undoing them is left to the
        // caller's rollback.
        if (t.put() != 0)
            return false;
    }
    return true;
}

// The devices of the old head hospital that stand in one of the unit's departments.
bool moveDevices(const std::string& unit, const std::string& from, const std::string& to)
{
    rt::TableCopy& devices = tableOf("AA15");
    // The devices are gathered first and written afterwards, because the walk follows
    // "AA15:KIDLPU" and the write changes "AA15:IDLPU", the field it walks by: a device rewritten
    // on the way would shift its place in the key.
    std::vector<std::string> moving;
    devices.record().clear();
    devices.record().setText("AA15:IDLPU", from);
    if (devices.setAtBuffer(devices.description().keyIndex("AA15:KIDLPU")) != 0)
        return true;
    while (devices.next() == 0 && textOf(devices.record(), "AA15:IDLPU") == from) {
        // A device names its department, not its unit, so the department is read to learn the
        // unit. With head "H1" holding units "U1" and "U2", moving "U1" takes a device in a
        // department of "U1" and leaves one in a department of "U2", or one whose department is
        // not found.
        setBuffer("AA11", "AA11:IDO", textOf(devices.record(), "AA15:IDO"));
        if (readByKey("AA11", "AA11:KIDO") && bufferText("AA11", "AA11:IDF") == unit)
            moving.push_back(textOf(devices.record(), "AA15:IDMT"));
    }
    for (const std::string& device : moving) {
        devices.record().clear();
        devices.record().setText("AA15:IDMT", device);
        // A gathered device that can no longer be read fails the whole move rather than being
        // passed over.
        if (devices.get(devices.description().keyIndex("AA15:KIDMT")) != 0)
            return false;
        devices.record().setText("AA15:IDLPU", to);
        if (devices.put() != 0)
            return false;
    }
    return true;
}

// The unit's write with its move to the head hospital in AA10:ID, in one transaction; 0 done, 1
// rolled back and reported.
int writeMovedUnit(const std::string& from)
{
    rt::TableCopy& unit = tableOf("AA10");
    // Every table the move writes is named to the transaction, the unit's own included; a table
    // added to the move must be added here too.
    std::vector<rt::TableCopy*> tables = {&unit};
    for (const char* label : {"AA11", "AA12", "AA131", "AA15"})
        tables.push_back(&tableOf(label));
    rt::DataTransaction transaction(unit.session(), tables, 1);
    const std::string id = textOf(unit.record(), "AA10:IDF");
    const std::string to = textOf(unit.record(), "AA10:ID");
    // The chain stops at the first failure, so nothing more is written after it. `moveDevices` can
    // follow the move of AA11 because it looks at "AA11:IDF", which that move leaves as it was.
    bool done = transaction.error() == 0 && unit.put() == 0 &&
                moveRecords("AA11", "AA11:KPP", "AA11:", id, to) &&
                moveRecords("AA12", "AA12:KIDF", "AA12:", id, to) &&
                moveRecords("AA131", "AA131:KIDF", "AA131:", id, to) && moveDevices(id, from, to);
    if (done)
        done = transaction.commit() == 0;
    if (done)
        return 0;
    // Reached alike when the transaction reports an error at its start, when a write fails and
    // when the commit fails.
    transaction.rollback();
    lib::StandardWarning(15, "AA10", "");
    return 1;
}

class UnitCard : public lib::RecordForm {
public:
    using RecordForm::RecordForm;

protected:
    // Handles the four buttons whose choice goes into the unit's record; for other controls it
    // returns false.
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        const auto is = [&](const char* name) { return ev.control == window().controlNumber(name); };
        // What the user has typed goes into the record before a lookup reads or changes it, so
        // that `refresh` below does not show older values over it.
        takeFields();
        if (is("?BHEAD")) {
            // The list of head hospitals is called with the present head in its buffer. Only the
            // answer 1 changes "AA10:ID", and only in the record: the unit's departments and
            // devices are not moved until the card is completed.
            setBuffer("AAA1", "AAA1:ID", textOf(record(), "AA10:ID"));
            if (select("BRAAA1") == 1)
                record().setText("AA10:ID", bufferText("AAA1", "AAA1:ID"));
        } else if (is("?BUTTON11")) {
            lookUpType(record(), "AA10:");
        } else if (is("?BRG")) {
            lookUpRegion(record(), "AA10:");
        } else if (is("?BRA")) {
            lookUpDistrict(record(), "AA10:");
        } else {
            return false;
        }
        refresh();
        return true;
    }
};

// Fills what the record's fields do not show by themselves. A new unit skips the region's name, as
// it has just taken "AA10:RNAME" from the head hospital through the insert defaults.
void refreshUnit(lib::RecordForm& form)
{
    rt::Record& r = form.record();
    if (glo::thread().REQUEST != glo::request::Insert) {
        readRegionName(r, "AA10:");
        form.window().setValue(form.fieldControl("AA10:RNAME"), textOf(r, "AA10:RNAME"));
    }
    if (const int cd = form.window().controlNumber("?CD"))
        form.window().setText(cd, typeText(r.integer(r.description().fieldIndex("AA10:TLPU"))));
}

// `openedHead` is shared because the update step runs later, from inside the form, and needs the
// head hospital as it was before any edit.
lib::FormDescription unitCard(const std::shared_ptr<std::string>& openedHead)
{
    lib::FormDescription d;
    d.table = "AA10";
    d.title = "Карточка подчиненного ЛПУ";
    d.fields = unitFields();
    d.groups = {{"?TabCard", "Карточка", "?Tabs"}, {"?TabMore", "Дополнительно", "?Tabs"}};
    // AA11, AA12, AA131 and AA15 serve no field of the card; they are listed for the move to
    // another head hospital, which writes them.
    d.lookupTables = {"AA1", "AAA1", "AA11", "AA12", "AA131", "AA15", "B2", "S23OKATOR", "S2OKATO", "S9GO"};
    d.viewRule = lib::ViewRule::Reg;
    d.insertDefaults = {{"AA10:ID", "AA1:ID"},         {"AA10:OKATO1", "AA1:OKATO1"},
                        {"AA10:GAI", "AA1:GAI"},       {"AA10:OKATO2", "AA1:OKATO2"},
                        {"AA10:OKATO3", "AA1:OKATO3"}, {"AA10:RNAME", "AA1:RNAME"},
                        {"AA10:RANAME", "AA1:RANAME"}};
    d.numbering = {{"AA10:KIDF", "AA10:IDF"}};
    // A new unit gets its identifier and a provisional code here; "AA10:IDF" is the value its
    // departments refer to.
    d.numbered = [](rt::Record& r) {
        r.setText("AA10:FOKPO", provisionalOkpo());
        r.setText("AA10:IDF", lib::NewID(""));
    };
    d.lookupRules = {{"?BUTTON4", "BRS9GO1", "S9GO", {{"S9:SITY", "AA10:SITY"}}, {{"AA10:SITY", "S9:SITY"}}}};
    // The head hospital, shown beside its button.
    d.lookups = {{"AA1", "AA1:KID", {{"AA1:ID", "AA10:ID"}}}};
    d.refresh = refreshUnit;
    // Chooses between a plain update and a move. Opened with head "H1" and completed with "H1",
    // the card takes the plain update; completed with "H2", it calls `writeMovedUnit` with "H1",
    // the new head being already in the buffer. An empty `openedHead` means there is no head to
    // move from.
    d.update = [openedHead] {
        const std::string head = textOf(tableOf("AA10").record(), "AA10:ID");
        if (openedHead->empty() || head == *openedHead)
            return data::RIUpdate(handleOf("AA10"), 1);
        return writeMovedUnit(*openedHead);
    };
    d.erase = [] { return data::RIDelete(handleOf("AA10")); };
    d.snapshot = [] { data::RISnap("AA10"); };
    return d;
}

} // namespace

// For a change, the caller must have the unit in the AA10 buffer and the request set beforehand,
// since both are read before the form runs.
void UPAA10()
{
    // A card opened for a change keeps the head hospital it opened with: moving the unit away from
    // it rewrites the unit's records.
    auto openedHead = std::make_shared<std::string>();
    if (glo::thread().REQUEST == glo::request::Change)
        *openedHead = textOf(tableOf("AA10").record(), "AA10:ID");
    UnitCard(unitCard(openedHead)).run();
}

} // namespace hospital
