#include "standards/standards_procedures.h"

#include "standards/departments.h"
#include "standards/positions.h"
#include "standards/workplaces.h"

#include "library/setup/installation.h"

namespace standards {

void registerStandardsProcedures()
{
    registerDepartments();
    registerPositions();
    registerWorkplaces();
}

lib::InstallationPart installationPart()
{
    return {registerStandardsProcedures};
}

} // namespace standards
