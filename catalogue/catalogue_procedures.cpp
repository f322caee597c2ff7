// The catalogue's entries in the procedure registry: every window is a dictionary description,
// registered with its list and form names.
#include "catalogue/catalogue_procedures.h"

#include "library/dialogs/job_state.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

#include <cstdlib>

namespace catalogue {

// Passes on the describing functions themselves, not finished descriptions. A new dictionary
// window has to be added to this list to be found by its names.
void registerCatalogueProcedures()
{
    // Built at their first use.
    for (auto describe : {enterpriseForm,
                          enterpriseTwinForm,
                          okvedForm,
                          enterpriseSelection,
                          spheres,
                          registerOfDevices,
                          registerEntryForm,
                          licenceForm,
                          suspensionForm,
                          descriptionFileForm,
                          turnoverForm,
                          productForm,
                          productTwinForm,
                          productSelection,
                          imageForm,
                          componentForm,
                          serviceForm,
                          characteristicForm,
                          consumableForm,
                          instrumentForm,
                          certifyingOrganisations,
                          organisationOkvedForm,
                          priceAttributes,
                          currencies,
                          productionStates,
                          measuringRegister,
                          certificateFormDescription,
                          yearlyOutputForm,
                          supplyPriceForm})
        lib::registerDictionary(describe);
    // These two are ordinary procedures without a dictionary description, so their call names are
    // given here explicitly.
    lib::registerProcedure("BRPREDSERT", BRPREDSERT);
    lib::registerProcedure("BRPRODSERT", BRPRODSERT);
}

namespace {
// The thread's named strings carry the code: each program thread has its own.
constexpr const char* CertificateCaller = "UPPP1SERT:CALLER";
} // namespace

// The old code is removed first, so one left by an earlier call cannot survive. Code 0 stores
// nothing, which the readers below turn back into 0.
void setCertificateCaller(int code)
{
    lib::removeNamed(CertificateCaller);
    if (code != 0)
        lib::keepNamed(CertificateCaller, std::to_string(code));
}

int peekCertificateCaller()
{
    const std::string code = lib::keepNamed(CertificateCaller, "");
    // Reading takes the string out, so it is put back under the same name for the later take.
    if (!code.empty())
        lib::keepNamed(CertificateCaller, code);
    // Without a stored code there are no digits to convert, and atoi gives 0, meaning neither side
    // is fixed.
    return std::atoi(code.c_str());
}

// After setCertificateCaller(1), a peek gives 1, the first take gives 1 and a second take gives 0.
int takeCertificateCaller()
{
    const std::string code = lib::keepNamed(CertificateCaller, "");
    return std::atoi(code.c_str());
}

lib::InstallationPart installationPart()
{
    // Hands over the registering function without calling it here.
    return {registerCatalogueProcedures};
}

} // namespace catalogue
