// The form of one department "UPAA11" over AA11. A new department belongs to the subordinate
// hospital in the AA10 buffer and takes the kind in the BB5 buffer: its code and name, the next
// order number within the subordinate hospital and an identifier of its own; it is added at once.
// A delete request deletes without asking; the delete routine refuses a department that still has
// devices or staff.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/links/integrity.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "runtime/data/table_copy.h"

namespace hospital {

void UPAA11()
{
    using lib::FieldKind;
    using namespace card;
    lib::FormDescription d;
    d.table = "AA11";
    d.title = "Отделение";
    d.viewRule = lib::ViewRule::None;
    d.deleteMode = 1; // no confirmation
    d.lookupTables = {"AA10", "BB5"};
    d.fields = {
        {.prompt = "По справочнику:", .kind = FieldKind::Label, .name = "?STRING3", .group = "?GROUP1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true, .group = "?GROUP1"},
        {.field = "AA11:CODOID", .picture = "@n4", .readOnly = true, .beside = true, .group = "?GROUP1"},
        {.field = "B5:NAME", .picture = "@s60", .readOnly = true, .beside = true, .group = "?GROUP1"},
        {.prompt = "N п/п:", .field = "AA11:PP", .picture = "@n4"},
        {.prompt = "Наименование:", .field = "AA11:NAME", .picture = "@s200"},
        {.prompt = "Число коек или посещений в смену:", .field = "AA11:MO", .picture = "@s10"},
        {.prompt = "Руководитель подразделения:", .field = "AA11:FIOR", .picture = "@s120"},
        {.prompt = "Материально-ответственное лицо:", .field = "AA11:FIOMO", .picture = "@s120"},
        {.prompt = "Где находится (корпус / адрес):", .field = "AA11:ADDR", .picture = "@s250"},
    };
    d.groups = {{"?GROUP1", "Наименование по справочнику"}};
    d.insertDefaults = {{"AA11:IDF", "AA10:IDF"},
                        {"AA11:ID", "AA10:ID"},
                        {"AA11:CODOID", "B5:KOD"},
                        {"AA11:NAME", "B5:NAME"}};
    d.numbering = {{"AA11:KPP", "AA11:PP"}};
    d.numbered = [](rt::Record& r) { r.setText("AA11:IDO", lib::NewID("")); };
    d.lookups = {{"BB5", "B5:KNUM", {{"B5:KOD", "AA11:CODOID"}}}};
    d.lookupRules = {{"?BUTTON3",
                      "BRBB5",
                      "BB5",
                      {{"B5:KOD", "AA11:CODOID"}},
                      {{"AA11:CODOID", "B5:KOD"}, {"AA11:NAME", "B5:NAME"}}}};
    d.update = [] { return data::RIUpdate(handleOf("AA11"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA11")); };
    d.snapshot = [] { data::RISnap("AA11"); };
    lib::RecordForm(std::move(d)).run();
}

} // namespace hospital
