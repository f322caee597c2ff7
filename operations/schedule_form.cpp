// The form of one schedule row "UPAA12" over AA12: the position with its pick button, the posts by
// the schedule (fractions of a post allowed) and the shifts. A new row belongs to the department in
// the AA11 buffer and takes the position standing in the DS1 buffer, 1 post and 1 shift; it is
// added on OK, and a position the department has already is refused by the table's key.
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/links/integrity.h"
#include "library/forms/record_form.h"

namespace operations {

void UPAA12()
{
    using lib::FieldKind;
    using lib::InsertValue;
    lib::FormDescription d;
    d.table = "AA12";
    d.title = "Должность отделения";
    d.viewRule = lib::ViewRule::None;
    d.lookupTables = {"AA1", "AA11", "DS1"};
    d.fields = {
        {.prompt = "Должность:", .field = "DS1:NAME", .picture = "@s100", .readOnly = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true},
        {.prompt = "Кол-во должностей по штату:", .field = "AA12:KOLD", .picture = "@n6.2b"},
        {.prompt = "Кол-во смен:", .field = "AA12:KOLS", .picture = "@n3b"},
    };
    d.insertDefaults = {{"AA12:IDO", "AA11:IDO"},
                        {"AA12:CODV", "DS1:COD"},
                        {"AA12:KOLD", "1", InsertValue::Text},
                        {"AA12:KOLS", "1", InsertValue::Text},
                        {"AA12:IDF", "AA11:IDF"},
                        {"AA12:ID", "AA11:ID"}};
    d.lookups = {{"DS1", "DS1:KNUM", {{"DS1:COD", "AA12:CODV"}}}};
    d.lookupRules = {{"?BUTTON3", "BRVRACH", "DS1", {{"DS1:COD", "AA12:CODV"}}, {{"AA12:CODV", "DS1:COD"}}}};
    d.update = [] { return data::RIUpdate(handleOf("AA12"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA12")); };
    d.snapshot = [] { data::RISnap("AA12"); };
    lib::RecordForm(std::move(d)).run();
}

} // namespace operations
