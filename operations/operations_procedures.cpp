// The operations procedures' entries in the procedure registry.
#include "operations/operations_procedures.h"
#include "operations/acts/acts.h"
#include "operations/consumables.h"

#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

namespace operations {

void registerOperationsProcedures()
{
    // A department's schedule: the schedule tree's position rows and the call by name; its row form.
    lib::registerProcedure("UPBRAA12", UPBRAA12);
    lib::registerProcedure("UPAA12", UPAA12);
    // The personnel: the frame's menu "Персонал", the appointment form's picker, the call by name.
    registerPersonnel();
    // The hospitals' staff schedule: the frame's menu "Штатное расписание" and the call by name.
    lib::registerProcedure("TRLPU2", TRLPU2);
    // An appointment: the schedule tree's position and person rows.
    lib::registerProcedure("UPAA131", UPAA131);
    // Norms, responsible persons and the development plan: the frame's menu and the call by name;
    // the forms of its lists.
    lib::registerProcedure("BRAA133", BRAA133);
    lib::registerProcedure("UPAA134", UPAA134);
    lib::registerProcedure("UPAA133OT", UPAA133OT);
    lib::registerProcedure("UPAA133VD", UPAA133VD);
    // The accounting acts: the menu "Акты" and the call by name.
    acts::registerActs();
    // Consumables: an invoice, its line (the consumables window) and an issued consumable (the
    // consumables window and the call by name).
    lib::registerProcedure("UPAN0", UPAN0);
    lib::registerProcedure("UPAN1", UPAN1);
    lib::registerProcedure("UPAA155", UPAA155);
    // The consumables window: the frame's menu "Расходные материалы, накладные" and the call by name.
    lib::registerProcedure("TRLPU155", TRLPU155);
}

lib::InstallationPart installationPart()
{
    return {registerOperationsProcedures};
}

} // namespace operations
