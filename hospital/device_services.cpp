// The services a device gives per shift: the form "UPAA16" of one service of the device in the
// AA15 buffer (table AA16), the service a new record takes standing in the SMU3 buffer.
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/forms/record_form.h"

namespace hospital {

void UPAA16()
{
    lib::FormDescription d;
    d.table = "AA16";
    d.title = "Услуги за смену";
    d.lookupTables = {"AA15", "SMU3"};
    d.viewRule = lib::ViewRule::None;
    d.deleteMode = 1; // a delete request deletes at once, without a question
    d.fields = {{.prompt = "Среднее кол-во оказанных услуг за смену:",
                 .field = "AA16:KOLU",
                 .picture = "@n9b",
                 .kind = lib::FieldKind::Spin}};
    d.insertDefaults = {
        {"AA16:IDMT", "AA15:IDMT"}, {"AA16:ID", "SMU3:ID"}, {"AA16:KOLU", "1", lib::InsertValue::Text}};
    const auto table = [] { return static_cast<std::uint16_t>(data::tableNumber("AA16")); };
    d.update = [table] { return data::RIUpdate({table()}, 1); };
    d.erase = [table] { return data::RIDelete({table()}); };
    d.snapshot = [] { data::RISnap("AA16"); };
    lib::RecordForm(d).run();
}

} // namespace hospital
