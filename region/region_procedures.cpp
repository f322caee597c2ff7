/*
 * Ties each window and form of the folder to the text name by which lib::callProcedure starts it,
 * and offers that step to the program's installation. The compiler checks only the function beside
 * a name, not the text: a misspelt string still builds, and a call such as the service card's
 * callProcedure("UPAA_RO1LIZ") then has no entry to match.
 */
#include "region/region_procedures.h"

#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

namespace region {

void registerRegionProcedures()
{
    lib::registerProcedure("UPAA_RO1", UPAA_RO1);
    lib::registerProcedure("UPAA_RO1OKV", UPAA_RO1OKV);
    lib::registerProcedure("TRAA_RO11", TRAA_RO11);
    lib::registerProcedure("TRAA_RO11REM", TRAA_RO11REM);
    lib::registerProcedure("BRAAA1", BRAAA1);
    lib::registerProcedure("UPAA_RO1LIZ", UPAA_RO1LIZ);
    lib::registerProcedure("UPAA_RO1LIZD", UPAA_RO1LIZD);
    lib::registerProcedure("TRFIN3", TRFIN3);
    lib::registerProcedure("UPFIN3", UPFIN3);
    lib::registerProcedure("UPFIN3V", UPFIN3V);
    lib::registerProcedure("BRFIN3R", BRFIN3R);
    lib::registerProcedure("UPAA_RO1REM", UPAA_RO1REM);
    lib::registerProcedure("TRREG", TRREG);
    lib::registerProcedure("UPAA_R1", UPAA_R1);
    lib::registerProcedure("BRLPU1", BRLPU1);
    lib::registerProcedure("BRAA_RO2", BRAA_RO2);
    lib::registerProcedure("UPAA17REM", UPAA17REM);
    lib::registerProcedure("TRRTABF", TRRTABF);
    lib::registerProcedure("TRRTABFN", TRRTABFN);
    lib::registerProcedure("UPBRF11", UPBRF11);
    lib::registerProcedure("UPBRF12", UPBRF12);
    lib::registerProcedure("UPBRF13", UPBRF13);
    lib::registerProcedure("UPBRF13VVN", UPBRF13VVN);
    lib::registerProcedure("TRLTABF", TRLTABF);
    lib::registerProcedure("BRAA15", BRAA15);
    lib::registerProcedure("TRPLAN", TRPLAN);
}

lib::InstallationPart installationPart()
{
    // Hands over the function without calling it, so building the part registers nothing yet.
    return {registerRegionProcedures};
}

} // namespace region
