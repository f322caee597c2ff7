// The catalogue's entries in the procedure registry: every window is a dictionary description,
// registered with its list and form names.
#include "catalogue/catalogue_procedures.h"

#include "library/dictionary/dictionary_registry.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

namespace catalogue {

void registerCatalogueProcedures()
{
    for (const lib::DictionaryDescription* d :
         {&enterpriseForm(), &enterpriseTwinForm(), &okvedForm(), &enterpriseSelection(), &spheres(),
          &registerOfDevices(), &registerEntryForm(), &licenceForm(), &suspensionForm(),
          &descriptionFileForm(), &turnoverForm(), &productForm(), &productTwinForm(), &productSelection(),
          &imageForm(), &componentForm(), &serviceForm(), &characteristicForm(), &consumableForm(),
          &instrumentForm(), &certifyingOrganisations(), &organisationOkvedForm(), &priceAttributes(),
          &currencies(), &productionStates(), &measuringRegister()})
        lib::registerDictionary(*d);
    lib::registerProcedure("BRPREDSERT", BRPREDSERT);
}

lib::InstallationPart installationPart()
{
    return {registerCatalogueProcedures};
}

} // namespace catalogue
