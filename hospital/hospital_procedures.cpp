#include "hospital/hospital_procedures.h"

#include "library/setup/installation.h"

namespace hospital {

void registerHospitalProcedures() {}

lib::InstallationPart installationPart()
{
    return {registerHospitalProcedures};
}

} // namespace hospital
