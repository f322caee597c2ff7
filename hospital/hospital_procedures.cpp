// The hospital procedures' entries in the procedure registry and the jobs the folder ships.
#include "hospital/hospital_procedures.h"

#include "library/registry/procedure_registry.h"
#include "library/registry/shipped_jobs.h"
#include "library/setup/installation.h"

namespace hospital {

void registerHospitalProcedures()
{
    // The hospital equipment tree: the frame's menu "Оснащение ЛПУ", the call by name and the
    // act forms' pickers.
    lib::registerProcedure("TRLPU1", TRLPU1);
    // A device's usage log entry, called by the log with the device in the AA15 buffer.
    lib::registerProcedure("UPAA156", UPAA156);
    // The hospital card, called by name and by the trees' hospital rows, and its OKVED code form.
    lib::registerProcedure("UPAA1", UPAA1);
    lib::registerProcedure("UPAA1OKV", UPAA1OKV);
    lib::registerProcedure("UPAA10", UPAA10);
    lib::registerProcedure("UPAA11", UPAA11);
    lib::registerProcedure("UPBRAA11", UPBRAA11);
    // A device's usage log: the card, the tree, the quick list and the call by name.
    lib::registerProcedure("BRAA156", BRAA156);
    // A device's service-life extensions: the card and the call by name.
    lib::registerProcedure("BRAA15S", BRAA15S);
    // A device's services per shift: the card's services and the call by name.
    lib::registerProcedure("UPAA16", UPAA16);
    // The staff permitted to use a device: the incident card's worker and the call by name.
    lib::registerProcedure("SELAA13", SELAA13);
    // The incident card: the device card's incidents, the incidents window and the call by name.
    lib::registerProcedure("UPAA3", UPAA3);
    // The quick device list of the frame's menu and the call by name.
    lib::registerProcedure("BRAA15X1", BRAA15X1);
    // The device card: the equipment trees, the quick device list, the hospital's and the service
    // organisation's cards and the equipment tables (not in the call-by-name table).
    lib::registerProcedure("UPAA15", UPAA15);
    // The service contract and its item: the hospital card's contracts, the service organisation's
    // contracts and the call by name.
    lib::registerProcedure("UPAA17", UPAA17);
    lib::registerProcedure("UPAA18", UPAA18);
    // A hospital licence and its suspension: the hospital card's licences and the call by name.
    lib::registerProcedure("UPAA1L", UPAA1L);
    lib::registerProcedure("UPAA1LP", UPAA1LP);
    // A device's works journal entry, its units and spare parts: the device card's works journal
    // and the call by name.
    lib::registerProcedure("UPAA151", UPAA151);
    lib::registerProcedure("UPAA153", UPAA153);
    lib::registerProcedure("UPAA152", UPAA152);
    lib::registerProcedure("BRAA18", BRAA18);
    // A consumable of a device: the device card's consumables and the call by name.
    lib::registerProcedure("UPAA1551", UPAA1551);
    // A measuring instrument built into a device and the catalogue's instruments of its product: the
    // device card's metrology and the call by name.
    lib::registerProcedure("UPAA150", UPAA150);
    lib::registerProcedure("SELR2CIZM", SELR2CIZM);
    // The incidents and their administrative actions: the frame's menu, the call by name and the
    // region's administrative actions.
    lib::registerProcedure("BRAA3", BRAA3);
    lib::registerProcedure("UPAA3RO2", UPAA3RO2);
    lib::shipJob(hospitalSearchJob());
}

lib::InstallationPart installationPart()
{
    return {registerHospitalProcedures, [] {
                const lib::JobSource job = hospitalSearchJob();
                lib::withdrawShippedJob(job.GR, job.PGR, job.NUM);
            }};
}

} // namespace hospital
