// The record forms of consumables: an invoice of a department (UPAN0), a line of an invoice (UPAN1)
// and a consumable issued to a device or a department (UPAA155). A new invoice takes the next
// number of its date and a new line the next number of its invoice; both are added before the form
// shows and removed again when it is cancelled.
#include "operations/consumables.h"
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/links/integrity.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/stores/settings_store.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <string>
#include <vector>

namespace operations {

namespace {

using lib::FieldKind;
using lib::InsertValue;

// The table's routines as the forms call them: the update as from a form, the delete, the snapshot.
void useRoutines(lib::FormDescription& d)
{
    const std::string table = d.table;
    d.viewRule = lib::ViewRule::None;
    d.update = [table] { return data::RIUpdate(handleOf(table.c_str()), 1); };
    d.erase = [table] { return data::RIDelete(handleOf(table.c_str())); };
    d.snapshot = [table] { data::RISnap(table); };
}

lib::FormDescription invoiceDescription()
{
    lib::FormDescription d;
    d.table = "AN0";
    d.title = "Накладная";
    d.lookupTables = {"AA11"};
    d.fields = {
        {.prompt = "Дата накладной:", .field = "AN0:DT", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDT", .beside = true},
        {.prompt = "N накладной:", .field = "AN0:NS", .picture = "@n9b"},
        {.prompt = "Наименование отделения :", .field = "AN0:NAME", .picture = "@s60"},
    };
    d.insertDefaults = {
        {"AN0:IDO", "AA11:IDO"}, {"AN0:NAME", "AA11:NAME"}, {"AN0:DT", "", InsertValue::Today}};
    d.setParent = [](rt::Record& r) { r.setText(r.description().fieldIndex("AN0:ID"), lib::NewID("")); };
    // The number after the highest of the invoice's date; invoices of other dates do not count.
    d.numbering = {{"AN0:KDTNS", "AN0:NS"}};
    d.dateButtons = {{"?BDT", "AN0:DT"}};
    useRoutines(d);
    return d;
}

// The kinds of consumables offered for a line: the setting's text, one kind per line.
std::vector<std::string> consumableKinds()
{
    std::vector<std::string> kinds;
    const std::string text = lib::Glo("ВИДС1");
    if (rt::clip(text).empty())
        return kinds;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", from);
        kinds.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    return kinds;
}

lib::FormDescription lineDescription()
{
    lib::FormDescription d;
    d.table = "AN1";
    d.title = "Строка накладной";
    d.lookupTables = {"S1OKSM"};
    d.fields = {
        {.prompt = "Номер строки в накладной:", .field = "AN1:PS", .picture = "@n9b"},
        {.prompt = "Наименование:", .field = "AN1:NAME", .picture = "@s60"},
        {.prompt = "Марка модель:", .field = "AN1:MARK", .picture = "@s60"},
        {.prompt = "Изготовитель:", .field = "AN1:IZGOT", .picture = "@s60"},
        {.prompt = "Страна:", .field = "AN1:STRANA", .picture = "@s3"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BSTRANA", .beside = true},
        {.prompt = "Единицы:", .field = "AN1:ED", .picture = "@s3"},
        {.prompt = "Кол-во:", .field = "AN1:KOL", .picture = "@s20"},
        {.prompt = "Сумма:", .field = "AN1:CENA", .picture = "@n-17.2b"},
        {.prompt = "Вид расходного материала:",
         .field = "AN1:VID",
         .picture = "@s255",
         .kind = FieldKind::Combo,
         .choices = consumableKinds()},
    };
    d.insertDefaults = {{"AN1:ID", "AN0:ID"}, {"AN1:STRANA", "RU", InsertValue::Text}};
    // The number after the highest line of the invoice; lines of other invoices do not count.
    d.numbering = {{"AN1:KIDPS", "AN1:PS"}};
    d.lookupRules = {
        {"?BSTRANA", "BRS1OKSM", "S1OKSM", {{"S1:A2", "AN1:STRANA"}}, {{"AN1:STRANA", "S1:A2"}}}};
    useRoutines(d);
    return d;
}

lib::FormDescription issuedDescription()
{
    lib::FormDescription d;
    d.table = "AA155";
    d.title = "Расходный материал";
    d.lookupTables = {"AA15", "RASH"};
    d.fields = {
        {.prompt = "Дата начала использования:", .field = "AA155:DP", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDP", .beside = true},
        {.prompt = "Дата окончания:", .field = "AA155:ID", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BID", .beside = true},
        {.prompt = "Наименование расходного материала:", .field = "AA155:NAME", .picture = "@s60"},
        {.prompt = "Марка, модель:", .field = "AA155:MODEL", .picture = "@s50"},
        {.prompt = "Изготовитель:", .field = "AA155:NAMEPR", .picture = "@s60"},
        {.prompt = "Страна:", .field = "AA155:OKCM", .picture = "@s3"},
        {.prompt = "Вид:", .field = "AA155:VID", .picture = "@s60"},
        {.prompt = "Количество:", .field = "AA155:KOL", .picture = "@s20"},
        {.prompt = "Цена за единицу:", .field = "AA155:CENA1", .picture = "@n-17.2b"},
        {.prompt = "Единица измерения:", .field = "AA155:ED", .picture = "@s20"},
        {.prompt = "Стоимость, руб.:", .field = "AA155:CENA", .picture = "@n-17.2b"},
    };
    d.dateButtons = {{"?BDP", "AA155:DP"}, {"?BID", "AA155:ID"}};
    useRoutines(d);
    return d;
}

// The issued consumable: an end of use before its start is refused. The quantity of a record issued
// from an invoice line is shown only: the line's used quantity is the sum of its records, and it
// changes by taking the record back and issuing again.
class IssuedForm final : public lib::RecordForm {
public:
    IssuedForm() : RecordForm(issuedDescription()) {}

    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        if (RQ != glo::request::Insert && RQ != glo::request::Change)
            return 0;
        const rt::Record& r = record();
        const long end = long(r.integer(r.description().fieldIndex("AA155:ID")));
        const long start = long(r.integer(r.description().fieldIndex("AA155:DP")));
        if (end != 0 && end < start) {
            lib::Mes("Ош: Дата окончания меньше начала!");
            return fieldControl("AA155:ID");
        }
        return 0;
    }

private:
    void recordShown() override
    {
        if (!rt::clip(textOf(record(), "AA155:IDN")).empty())
            window().disable(fieldControl("AA155:KOL"));
    }
};

} // namespace

void UPAN0()
{
    lib::RecordForm(invoiceDescription()).run();
}

void UPAN1()
{
    lib::RecordForm(lineDescription()).run();
}

void UPAA155()
{
    IssuedForm().run();
}

} // namespace operations
