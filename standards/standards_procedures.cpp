#include "standards/standards_procedures.h"

#include "standards/department_links.h"
#include "standards/departments.h"
#include "standards/equipment_by_workplace.h"
#include "standards/kind_links.h"
#include "standards/kind_workplaces.h"
#include "standards/position_links.h"
#include "standards/positions.h"
#include "standards/requirements.h"
#include "standards/workplaces.h"

#include "library/setup/installation.h"

namespace standards {

void registerStandardsProcedures()
{
    registerDepartments();
    registerPositions();
    registerWorkplaces();
    registerRequirements();
    registerKindWorkplaces();
    registerEquipmentByWorkplace();
    registerDepartmentLinks();
    registerPositionLinks();
    registerKindLinks();
}

lib::InstallationPart installationPart()
{
    return {registerStandardsProcedures};
}

} // namespace standards
