// The catalogue's entries in the procedure registry: every window is a dictionary description,
// registered with its list and form names.
#include "catalogue/catalogue_procedures.h"

#include "library/dictionary/dictionary_registry.h"
#include "library/setup/installation.h"

namespace catalogue {

void registerCatalogueProcedures()
{
    for (const lib::DictionaryDescription* d : {&enterpriseForm(),
                                                &enterpriseTwinForm(),
                                                &okvedForm(),
                                                &enterpriseSelection(),
                                                &spheres(),
                                                &registerOfDevices(),
                                                &registerEntryForm(),
                                                &productForm(),
                                                &productTwinForm(),
                                                &productSelection(),
                                                &imageForm(),
                                                &componentForm(),
                                                &serviceForm(),
                                                &characteristicForm(),
                                                &consumableForm(),
                                                &instrumentForm(),
                                                &certifyingOrganisations(),
                                                &organisationOkvedForm(),
                                                &priceAttributes(),
                                                &currencies(),
                                                &productionStates(),
                                                &measuringRegister()})
        lib::registerDictionary(*d);
}

lib::InstallationPart installationPart()
{
    return {registerCatalogueProcedures};
}

} // namespace catalogue
