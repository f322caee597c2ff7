// The equipment standards' entries in the procedure registry: the frame's menu starts the trees and
// lists, and the names of the call-by-name table open the pickers, the trees and the document form
// from formulas, job lines and batch lists. The forms of a kind, a group and a subgroup are reached
// from the windows of this folder only.
#include "standards/standards_procedures.h"

#include "standards/codifier.h"
#include "standards/comparison_windows.h"
#include "standards/department_links.h"
#include "standards/departments.h"
#include "standards/equipment_by_workplace.h"
#include "standards/kind_links.h"
#include "standards/kind_workplaces.h"
#include "standards/position_links.h"
#include "standards/positions.h"
#include "standards/requirements.h"
#include "standards/standard_forms.h"
#include "standards/type_departments.h"
#include "standards/type_equipment.h"
#include "standards/workplaces.h"

#include "library/dictionary/dictionary_registry.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

namespace standards {

void registerStandardsProcedures()
{
    lib::registerProcedure("BRBB4", BRBB4);
    lib::registerProcedure("BRABB4", BRABB4);
    lib::registerProcedure("TRBB4S", TRBB4S);
    for (auto describe : {kindForm, groupForm, subgroupForm, documentForm})
        lib::registerDictionary(describe);
    lib::registerProcedure("TRBB4SEL", TRBB4SEL);
    lib::registerProcedure("TRBB4N", TRBB4N);
    registerDepartments();
    registerPositions();
    registerWorkplaces();
    registerRequirements();
    registerKindWorkplaces();
    registerEquipmentByWorkplace();
    registerDepartmentLinks();
    registerPositionLinks();
    registerKindLinks();
    registerStandardsTree();
    registerTypeDepartments();
    registerTypeEquipment();
    registerCodifier();
    registerComparisonWindows();
}

lib::InstallationPart installationPart()
{
    return {registerStandardsProcedures};
}

} // namespace standards
