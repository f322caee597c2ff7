// A device's service-life extensions: the list "BRAA15S" of the extensions of the device in the
// AA15 buffer with their total, and their form "UPAA15S". At the region the list adds and deletes
// nothing, while "Изменить" still opens an extension for editing.
#include "hospital/hospital_procedures.h"
#include "hospital/usage_records.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace hospital {

namespace {

using lib::FieldKind;

// The name of the device's resource unit (S7ED by AA15:COD), "ед.*" when it has none.
std::string resourceUnit()
{
    rt::TableCopy& units = tableOf("S7ED");
    units.record().clear();
    units.record().setText(units.description().fieldIndex("S7:COD"),
                           fieldText(tableOf("AA15").record(), "AA15:COD"));
    const bool found = units.get(units.description().keyIndex("S7:KCOD")) == 0;
    const std::string name = found ? fieldText(units.record(), "S7:NAME") : std::string();
    return name.empty() ? "ед.*" : name;
}

lib::FormDescription extensionForm()
{
    lib::FormDescription f;
    f.title = "Продление срока службы";
    f.viewRule = lib::ViewRule::None;
    f.fields = {{.prompt = "Дата продления:", .field = "AA15S:DT", .picture = "@D6.b"},
                {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true},
                {.prompt = "№ документа:", .field = "AA15S:NDOC", .picture = "@s60"},
                {.prompt = "Продление:",
                 .field = "AA15S:KOLGOD",
                 .picture = "@n5",
                 .kind = FieldKind::Spin,
                 .high = 32767},
                {.prompt = " ", .kind = FieldKind::Label, .name = "?ED", .beside = true},
                {.prompt = "Комментарий:", .field = "AA15S:COMM", .picture = "@s250"}};
    f.dateButtons = {{"?BUTTON3", "AA15S:DT"}};
    // A new extension stores no costs and no residual value: these windows do not edit them.
    f.insertDefaults = {{"AA15S:IDMT", "AA15:IDMT"},
                        {.field = "AA15S:DT", .value = lib::InsertValue::Today},
                        {"AA15S:CENA", "0", lib::InsertValue::Text},
                        {"AA15S:OSTCENA", "0", lib::InsertValue::Text}};
    f.refresh = [](lib::RecordForm& form) {
        form.window().setText(form.window().controlNumber("?ED"), resourceUnit());
    };
    f.update = [] { return data::RIUpdate({static_cast<std::uint16_t>(data::tableNumber("AA15S"))}, 1); };
    f.erase = [] { return data::RIDelete({static_cast<std::uint16_t>(data::tableNumber("AA15S"))}); };
    f.snapshot = [] { data::RISnap("AA15S"); };
    return f;
}

lib::DictionaryDescription extensions()
{
    lib::DictionaryDescription d;
    d.table = "AA15S";
    d.lookupTables = {"AA15", "S7ED"};
    d.browseProcedure = "BRAA15S";
    d.browseTitle = "Продление срока службы";
    d.columns = {
        {"Дата продления", "AA15S:DT", "@D6.b"},
        {"Срок продления", "AA15S:KOLGOD", "@n5b"},
        {"№ документа", "AA15S:NDOC", "@s60"},
        {"Комментарий", "AA15S:COMM", "@s250"},
        {.header = "Затраты", .field = "AA15S:CENA", .picture = "@n_12.2b", .hidden = true},
        {.header = "Остаточная стоимость", .field = "AA15S:OSTCENA", .picture = "@n_12.2b", .hidden = true},
        {"Унакальный индекс MT", "AA15S:IDMT", "@s40"}};
    d.orders = {
        {.key = "AA15S:KIDMT", .locator = "AA15S:DT", .range = {{"AA15S:IDMT", [] { return deviceId(); }}}}};
    d.levelRule = lib::BrowseLevelRule::Reg;
    d.levelTestInCallback = false;
    d.selectable = false;
    d.totals = true;
    d.form = extensionForm();
    d.hooks.buildBrowse = [](rt::Window& w) {
        w.addLabel(fieldText(tableOf("AA15").record(), "AA15:NAMEMT"), "?AA15:NAMEMT");
        w.addLabel("Итого:");
        w.addLabel("0", "?SUM1");
    };
    auto sum = std::make_shared<long>(0);
    d.hooks.browseCallBack = [sum](lib::ViewBrowse& list, int code, int) -> std::optional<int> {
        switch (code) {
        case lib::browseCode::TotalsStart:
            *sum = 0;
            return 0;
        case lib::browseCode::TotalsRow: {
            const rt::Record& r = list.table().record();
            *sum += static_cast<long>(r.integer(r.description().fieldIndex("AA15S:KOLGOD")));
            return 0;
        }
        case lib::browseCode::TotalsEnd:
            list.window().setText(list.window().controlNumber("?SUM1"), std::to_string(*sum));
            return 0;
        default:
            return std::nullopt;
        }
    };
    return d;
}

} // namespace

void BRAA15S()
{
    lib::runDictionaryBrowse(extensions());
}

} // namespace hospital
